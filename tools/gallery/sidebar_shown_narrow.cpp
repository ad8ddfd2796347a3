// The pages a window narrower than the sidebar's own threshold shows with the sidebar
// shown again by hand: the window, made 800 wide, widens to the page's least width beside
// the sidebar, and the overview, a tag and the notes each fit the room beside it.
#include <QCoreApplication>

#include "app/tests/vek_harness.h"
#include "app/ui/window/main_window.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {
namespace {
namespace sidebar_shown_narrow_shots {

void settle(testing::Running& app) { settle_pointer_in_top_bar(app); }

std::vector<Shot> take(testing::Running& app) {
  const app::state::AppState& s = app.state();
  // Put back after the pictures, as the window had them, for the next sheet of the start.
  const QSize size_was = app.window().size();
  const bool sidebar_was = s.nav.sidebar_visible.get_untracked();
  const auto tag_was = s.subject.selected_tag.get_untracked();
  app.window().resize(800, size_was.height());
  app.wait_until([&] { return !s.nav.sidebar_visible.get_untracked(); });
  s.nav.sidebar_visible.set(true);
  std::vector<Shot> shots;
  const auto shoot = [&](const char* caption, app::state::View view, const QString& shows) {
    s.nav.current_view.set(view);
    app.wait_until([&] { return app.find_text(shows) != nullptr; });
    settle(app);
    shots.push_back({QString::fromUtf8(caption), app.grab()});
  };
  shoot("overview: 800 wide, widened to 881 by the sidebar", app::state::View::Overview,
        QStringLiteral("TOTAL VALUE"));
  for (const core::Tag& t : s.subject.tags.get_untracked())
    if (t.name == "Theme 1") s.subject.selected_tag.set(t.id);
  shoot("a tag", app::state::View::Tag, QStringLiteral("Peer Comparison"));
  shoot("notes", app::state::View::Notes, QStringLiteral("+ New"));
  s.subject.selected_tag.set(tag_was);
  s.nav.sidebar_visible.set(sidebar_was);
  app.window().resize(size_was);
  return shots;
}

}  // namespace sidebar_shown_narrow_shots
}  // namespace

QImage sidebar_shown_narrow_shot(QSize size, const std::string& theme) {
  return real_window_states(
      app::state::View::Overview, size, theme,
      [](testing::Running& app) { return sidebar_shown_narrow_shots::take(app); }, 3);
}

}  // namespace vek::app::ui::gallery
