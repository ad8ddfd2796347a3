// The main sidebar in the real window on the seeded M portfolio, from one start: pins,
// recents and five workspaces; the sections collapsed; a row renaming; the row menu; the
// footer offline, synced and with an update available; amounts hidden; and a short window
// whose sections scroll. Each picture is the sidebar's strip of the window.

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/pages/sidebar/main_sidebar.h"
#include "app/logic/pages/sidebar/navigation.h"
#include "app/logic/pages/sidebar/pins.h"
#include "app/logic/pages/sidebar/workspace_ops.h"
#include "app/logic/window/display/display_text.h"
#include "app/tests/vek_harness.h"
#include "app/ui/window/main_window.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace main_sidebar_shots {

using Pin = core::config::SidebarPinConfig;
constexpr int kStrip = 222;

void rest(testing::Running& app) {
  QTest::mouseMove(&app.window(), QPoint(app.window().width() - 20, app.window().height() - 60));
  for (int i = 0; i < 4; ++i) QApplication::processEvents();
  settle_geometry(app.window());
  app.wait_until([] {
    const auto clock = app::ui_context::frame_clock();
    return !clock || clock->active == 0;
  });
}

QImage strip(testing::Running& app, int height) {
  const QImage full = app.grab();
  return full.copy(0, 0, kStrip, std::min(height, full.height()));
}

std::vector<Shot> take(testing::Running& app, int height) {
  const app::state::AppState& s = app.state();
  std::vector<Shot> shots;
  // The window's bridge writes its own sync label ("Not synced" here) on every tick, at
  // whatever moment a loaded machine lets it: each picture sets the fixed one again after the
  // last drain before it.
  // The pictures' today at 14:03 local time.
  const core::Date today = app::ui_context::today();
  std::tm t{};
  t.tm_year = static_cast<int>(today.year()) - 1900;
  t.tm_mon = static_cast<int>(static_cast<unsigned>(today.month())) - 1;
  t.tm_mday = static_cast<int>(static_cast<unsigned>(today.day()));
  t.tm_hour = 14;
  t.tm_min = 3;
  t.tm_sec = 0;
  t.tm_isdst = -1;
  const auto at = std::chrono::time_point_cast<std::chrono::nanoseconds>(
      std::chrono::system_clock::from_time_t(std::mktime(&t)));
  const std::optional<std::string> sync_label = window::last_sync_label_text(at, today);
  const std::optional<std::string> sync_at = core::format_rfc3339_offset(at);
  auto shoot = [&](const char* caption) {
    for (int tries = 0; tries < 20; ++tries) {
      rest(app);
      s.status.last_sync_label.set(sync_label);
      s.status.last_sync_at.set(sync_at);
      for (int i = 0; i < 4; ++i) QApplication::processEvents();
      if (s.status.last_sync_label.get_untracked() == sync_label) break;
    }
    shots.push_back({QString::fromUtf8(caption), strip(app, height)});
  };
  app::sidebar::Context c = app::sidebar::context_of(s);
  c.save = nullptr;  // the pictures change nothing stored
  // Five workspaces, the seeded ones first.
  while (s.chart.workspace_list.get_untracked().size() < 5) app::sidebar::create_blank_workspace(c);
  const auto list = s.chart.workspace_list.get_untracked();
  for (size_t i = 1; i < list.size(); ++i) {
    static const char* names[] = {"", "Growth vs income", "Semis", "Dividend payers", "Rates watch"};
    s.chart.rename_text.set(names[i]);
    app::sidebar::commit_rename(c, list[i].id);
  }
  s.prefs.sidebar_pins.set({Pin{Pin::Workspace{list[1].id.str()}}, Pin{Pin::Security{"msft", "Microsoft"}},
                            Pin{Pin::Workspace{"ws-deleted"}}});
  s.prefs.recent_securities.set({{"AAPL", "Apple", std::nullopt},
                                 {"MSFT", "Microsoft", std::nullopt},
                                 {"NVDA", "NVIDIA", std::nullopt}});
  s.chart.current_workspace.set(list[2].id);
  app.open(app::state::View::Chart);
  shoot("pins, recents, 5 workspaces");

  s.prefs.sidebar_overview_expanded.set(false);
  s.prefs.sidebar_charts_expanded.set(false);
  s.prefs.sidebar_tags_expanded.set(false);
  shoot("sections collapsed");
  s.prefs.sidebar_overview_expanded.set(true);
  s.prefs.sidebar_charts_expanded.set(true);
  s.prefs.sidebar_tags_expanded.set(true);

  app::sidebar::start_row_rename(c, s.chart.workspace_list.get_untracked()[3]);
  shoot("a row renaming");
  s.chart.renaming_workspace.set(std::nullopt);

  app::sidebar::open_menu(s, app::sidebar::workspace_menu_items(c, s.chart.workspace_list.get_untracked()[1]),
                          40, 430);
  shoot("row menu (pinned)");
  s.overlays.context_menu_position.set(std::nullopt);

  s.status.network_state.set(2);
  shoot("footer offline");
  s.status.network_state.set(0);

  s.status.release_status.set(app::state::ReleaseStatus{1});
  shoot("update available");
  s.status.release_status.set(std::nullopt);

  s.prefs.hide_amounts.set(true);
  shoot("amounts hidden");
  s.prefs.hide_amounts.set(false);

  app.window().resize(app.window().width(), 520);
  shoot("short window scrolls");
  return shots;
}

}  // namespace main_sidebar_shots
}  // namespace

QImage main_sidebar_shot(QSize size, const std::string& theme) {
  using namespace main_sidebar_shots;
  std::vector<Shot> shots;
  const QImage last = real_window(testing::Seed::M, app::state::View::Chart, QSize(1280, size.height()),
                                  theme, [&](testing::Running& app) { shots = take(app, size.height()); });
  if (last.isNull() || shots.size() != 8) return {};
  return shot_grid(shots, QSize(kStrip, size.height()), theme == "Light Vek");
}

}  // namespace vek::app::ui::gallery
