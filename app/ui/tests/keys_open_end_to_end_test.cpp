// Enter on the row the keys walked to opens what a press and release on that row opens, on
// every list whose rows open something, in the real window with the pointer resting over
// another row of the same list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/logic/window/state/app_state.h"
#include "app/tests/vek_harness.h"
#include "app/ui/tests/real_pointer.h"
#include "app/ui/window/main_window.h"

namespace vek::app::testing {
namespace {
namespace keys_open_tests {

using ui::test_support::centre_in_window;
using ui::test_support::pointer_click;
using ui::test_support::pointer_move;

void key(Running& app, Qt::Key k) { ui::test_support::focus_key(app.window(), k); }

// The shown widgets of that name in reading order: top to bottom, then left to right.
std::vector<QWidget*> shown(QWidget& window, const QString& name) {
  std::vector<QWidget*> out;
  for (QWidget* w : window.findChildren<QWidget*>(name))
    if (w->isVisible() && !w->visibleRegion().isEmpty()) out.push_back(w);
  std::sort(out.begin(), out.end(), [](const QWidget* a, const QWidget* b) {
    const QPoint pa = a->mapTo(a->window(), QPoint()), pb = b->mapTo(b->window(), QPoint());
    return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
  });
  return out;
}

struct ListCase {
  const char* list;
  QString row;  // the object name of the widget a click on the row lands on
  // Puts the page back as it was before either way of opening: nothing chosen, nothing open.
  std::function<void(Running&)> reset;
  // What is open, as text; empty when nothing is.
  std::function<std::string(const state::AppState&)> opened;
  // A wrapping grid, whose Down goes to the card below rather than the next on the line.
  bool grid = false;
};

// Where two Downs go from nothing chosen: the second row, or in a grid the card below the first.
size_t walked_to(const std::vector<QWidget*>& rows, bool grid) {
  if (!grid) return 1;
  const QPoint first = rows[0]->mapTo(rows[0]->window(), QPoint());
  for (size_t i = 1; i < rows.size(); ++i) {
    const QPoint at = rows[i]->mapTo(rows[i]->window(), QPoint());
    if (at.x() == first.x() && at.y() > first.y()) return i;
  }
  return 1;
}

std::vector<ListCase> cases() {
  std::vector<ListCase> out;
  out.push_back({"holdings", QStringLiteral("table-row"),
                 [](Running& app) {
                   const state::AppState& s = app.state();
                   s.overlays.holdings_drawer_target.set(std::nullopt);
                   app.open(state::View::Holdings);
                 },
                 [](const state::AppState& s) {
                   const auto target = s.overlays.holdings_drawer_target.get_untracked();
                   return target ? target->first + "|" + target->second : std::string();
                 }});
  // In the reading view, with the list shown over the narrow layout: a click opens the
  // editor and folds the list away.
  out.push_back({"notes", QStringLiteral("note-row"),
                 [](Running& app) {
                   const state::AppState& s = app.state();
                   app.open(state::View::Notes);
                   s.notes.selected_note.set(std::nullopt);
                   s.notes.reading_view.set(true);
                   s.notes.list_visible.set(true);
                 },
                 [](const state::AppState& s) {
                   const auto note = s.notes.selected_note.get_untracked();
                   if (!note) return std::string();
                   return note->str() + (s.notes.reading_view.get_untracked() ? " reading" : " editing") +
                          (s.notes.list_visible.get_untracked() ? " listed" : "");
                 }});
  out.push_back({"tag cards", QStringLiteral("tag-card-body"),
                 [](Running& app) {
                   app.state().subject.selected_tag.set(std::nullopt);
                   app.open(state::View::Overview);
                   app.open(state::View::Tags);
                 },
                 [](const state::AppState& s) {
                   if (s.nav.current_view.get_untracked() != state::View::Tag) return std::string();
                   const auto tag = s.subject.selected_tag.get_untracked();
                   return tag ? tag->str() : std::string();
                 },
                 true});
  return out;
}

TEST(KeysOpenEndToEnd, EnterOnTheKeysRowOpensWhatAClickOnItOpens) {
  Harness harness(Seed::M);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    QWidget* window = app.window().window();
    for (const ListCase& c : cases()) {
      SCOPED_TRACE(c.list);
      c.reset(app);
      ASSERT_TRUE(app.wait_until([&] { return shown(*window, c.row).size() > 3; }));
      ASSERT_EQ(c.opened(s), "");

      // The keys walk to the second row (in a grid the card below the first) and open it, the
      // pointer resting on another row.
      const size_t target = walked_to(shown(*window, c.row), c.grid);
      pointer_move(window, centre_in_window(shown(*window, c.row)[c.grid ? 1 : 3]));
      key(app, Qt::Key_Down);
      key(app, Qt::Key_Down);
      key(app, Qt::Key_Return);
      ASSERT_TRUE(app.wait_until([&] { return !c.opened(s).empty(); })) << "Return opened nothing";
      const std::string by_key = c.opened(s);

      // A press and release on the second row, from the same start.
      c.reset(app);
      ASSERT_TRUE(app.wait_until([&] { return shown(*window, c.row).size() > 3 && c.opened(s).empty(); }));
      pointer_click(window, centre_in_window(shown(*window, c.row)[target]));
      ASSERT_TRUE(app.wait_until([&] { return !c.opened(s).empty(); })) << "the click opened nothing";
      EXPECT_EQ(by_key, c.opened(s));
    }
  });
  EXPECT_TRUE(end.clean()) << end.error;
}

}  // namespace keys_open_tests
}  // namespace
}  // namespace vek::app::testing
