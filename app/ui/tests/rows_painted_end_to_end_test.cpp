// The first lines of Holdings and of the Notes list are painted in the real window on the
// seeded M portfolio (about 400 notes) the first time each page shows, and again after a
// theme switch. The Notes list's heading and first notes once never painted: a grab of the
// window laid the page out with its updates off for a moment, and lines built then kept them
// off. The check reads the window's backing store, what was really painted, and holds each
// line's rectangle in it to what the line renders now; its own grab is that first grab.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <optional>
#include <string>

#include "app/tests/vek_harness.h"
#include "app/ui/kit/components/table/virtual_rows.h"
#include "app/ui/window/main_window.h"
#include "data/themes/load.h"

namespace vek::app::testing {
namespace {
namespace rows_painted_tests {

using ui::components::table::VirtualRows;

// How many lines from the top are held, at most; the issue saw the first four go blank.
constexpr size_t kLines = 6;

// The shown list body of that name inside the shown page of that name.
VirtualRows* shown_body(QWidget& window, const QString& page, const QString& body) {
  for (QWidget* p : window.findChildren<QWidget*>(page)) {
    if (!p->isVisible()) continue;
    for (auto* b : p->findChildren<VirtualRows*>(body))
      if (b->isVisible()) return b;
  }
  return nullptr;
}

// What the window's backing store holds: on the offscreen platform the screen's grab reads
// it, so a line never painted shows as whatever was there before.
QImage painted(QWidget* window) {
  return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

bool flat(const QImage& image) {
  const QRgb first = image.pixel(0, 0);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != first) return false;
  return true;
}

// Why the first lines of `body` are not as painted as they render; empty when they are.
std::string unpainted(QWidget* window, VirtualRows* body) {
  if (!body->window_built()) return "the lines in view are not built";
  const QRect viewport(body->viewport()->mapTo(window, QPoint(0, 0)), body->viewport()->size());
  if (viewport.isEmpty()) return "the list has no room";
  const QImage shown = painted(window);
  const QImage fresh = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
  if (shown.size() != fresh.size()) return "the backing store is not the window's size";
  size_t held = 0;
  for (size_t at = 0; at < kLines; ++at) {
    QWidget* line = body->line_view(at);
    const std::string which = "line " + std::to_string(at);
    if (!line) return which + " has no view";
    const QRect rect = QRect(line->mapTo(window, QPoint(0, 0)), line->size()) & viewport;
    if (rect.isEmpty()) break;  // below the viewport: the ones above were held
    if (!line->isVisible()) return which + " is hidden";
    if (at == 0 && rect.top() != viewport.top()) return "the first line is not at the top of the list";
    const QImage now = shown.copy(rect);
    if (flat(now)) return which + " is one flat colour";
    if (now != fresh.copy(rect)) return which + " is not painted as it renders";
    ++held;
  }
  return held >= std::min<size_t>(kLines, 3) ? std::string() : "fewer than three lines in view";
}

// Waits for the lines to be built and painted; the failure names the first line that is not.
void expect_painted(Running& app, const QString& page, const QString& body_name) {
  QWidget* window = app.window().window();
  ASSERT_TRUE(app.wait_until([&] {
    VirtualRows* body = shown_body(app.window(), page, body_name);
    return body && body->window_built();
  })) << page.toStdString()
      << ": no list with its lines built";
  std::string why;
  // A theme switch fades colours in: the backing store catches up with the render at its end.
  const bool ok = app.wait_until(
      [&] {
        VirtualRows* body = shown_body(app.window(), page, body_name);
        why = body ? unpainted(window, body) : "no shown list";
        return why.empty();
      },
      std::chrono::milliseconds(15'000));
  EXPECT_TRUE(ok) << page.toStdString() << ": " << why;
}

// The Notes list begins with the heading of its newest month, then its notes.
void expect_heading_first(Running& app) {
  VirtualRows* body = shown_body(app.window(), "notes-page", "note-list-rows");
  ASSERT_NE(body, nullptr);
  QWidget* first = body->line_view(0);
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first->objectName(), QStringLiteral("note-row")) << "a heading heads the list";
  QWidget* second = body->line_view(1);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second->findChild<QWidget*>(QStringLiteral("note-row")), nullptr) << "a note follows it";
}

TEST(RowsPaintedEndToEnd, HoldingsAndNotesPaintTheirFirstLinesOnFirstViewAndAfterAThemeSwitch) {
  Harness harness(Seed::M);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();

    app.open(state::View::Holdings);
    expect_painted(app, "holdings-page", "table-body");
    app.open(state::View::Notes);
    expect_painted(app, "notes-page", "note-list-rows");
    expect_heading_first(app);

    // A theme of the other kind, set while Notes shows, then back while Holdings shows.
    const core::theme::Theme first = s.prefs.theme.get_untracked();
    std::optional<core::theme::Theme> other;
    for (const core::theme::Theme& theme : data::themes::load_all(std::nullopt))
      if (theme.kind != first.kind) {
        other = theme;
        break;
      }
    ASSERT_TRUE(other);
    s.prefs.theme.set(*other);
    expect_painted(app, "notes-page", "note-list-rows");
    app.open(state::View::Holdings);
    expect_painted(app, "holdings-page", "table-body");
    s.prefs.theme.set(first);
    expect_painted(app, "holdings-page", "table-body");
    app.open(state::View::Notes);
    expect_painted(app, "notes-page", "note-list-rows");
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

}  // namespace rows_painted_tests
}  // namespace
}  // namespace vek::app::testing
