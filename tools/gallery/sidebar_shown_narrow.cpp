// The pages a window narrower than the sidebar's own threshold shows with the sidebar
// shown again by hand: the overview, a tag and the notes, each in the room beside it.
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
  // Put back after the pictures, as the 800 px window had them, for the next sheet of the start.
  const bool sidebar_was = s.nav.sidebar_visible.get_untracked();
  const auto tag_was = s.subject.selected_tag.get_untracked();
  s.nav.sidebar_visible.set(true);
  std::vector<Shot> shots;
  const auto shoot = [&](const char* caption, app::state::View view, const QString& shows) {
    s.nav.current_view.set(view);
    app.wait_until([&] { return app.find_text(shows) != nullptr; });
    settle(app);
    shots.push_back({QString::fromUtf8(caption), app.grab()});
  };
  shoot("overview: the presets under the title", app::state::View::Overview, QStringLiteral("TOTAL VALUE"));
  for (const core::Tag& t : s.subject.tags.get_untracked())
    if (t.name == "Theme 1") s.subject.selected_tag.set(t.id);
  shoot("a tag", app::state::View::Tag, QStringLiteral("Peer Comparison"));
  shoot("notes: the window keeps its width", app::state::View::Notes, QStringLiteral("+ New"));
  s.subject.selected_tag.set(tag_was);
  s.nav.sidebar_visible.set(sidebar_was);
  return shots;
}

}  // namespace sidebar_shown_narrow_shots
}  // namespace

QImage sidebar_shown_800_shot(QSize size, const std::string& theme) {
  return real_window_states(
      app::state::View::Overview, size, theme,
      [](testing::Running& app) { return sidebar_shown_narrow_shots::take(app); }, 3);
}

}  // namespace vek::app::ui::gallery
