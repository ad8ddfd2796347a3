// The settings page in the real window on the seeded M portfolio, one start for the
// sheet: the Notifications page wide, the Search page with the portfolio's index and with
// none, the one-column list and page at 700 px, the list filtered by "vim" and by a text
// nothing matches, the unsaved-changes dialog, and the Sync and About dots.
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/window/state/app_state.h"
#include "app/logic/window/state/view_switch.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/settings/settings_page_view.h"
#include "app/ui/window/main_window.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace settings_frame_shots {

using app::settings::SettingsSection;

void take_shots(testing::Running& app, const app::settings::SettingsFrameSignals& f,
                const SettingsShoot& shoot, QSize size) {
  const app::state::AppState& s = app.state();

  app::settings::select_section(f, SettingsSection::Notifications);
  shoot("wide-notifications: the five switches at 1280 px");
  app::settings::select_section(f, SettingsSection::Search);
  // The sandbox's folder is new each start: the picture names a fixed one in its place.
  settle_settings_window(app);
  for (auto* text : app.window().findChildren<toolkit::TextLabel*>()) {
    if (text->text().endsWith(QStringLiteral("/data/index")))
      text->set_text(QStringLiteral("/home/you/.local/share/vek/index"));
  }
  shoot("search-page: the M portfolio's index");

  // Without an index the page, built again, says so and offers no rebuild.
  const auto count = s.shared->search_document_count;
  const auto rebuild = s.shared->callbacks.jobs.search_index.rebuild_search_index;
  s.shared->search_document_count = {};
  s.shared->callbacks.jobs.search_index.rebuild_search_index = nullptr;
  app::settings::select_section(f, SettingsSection::Appearance);
  app::settings::select_section(f, SettingsSection::Search);
  shoot("search-page-no-index: no index this run");
  s.shared->search_document_count = count;
  s.shared->callbacks.jobs.search_index.rebuild_search_index = rebuild;

  app::settings::select_section(f, SettingsSection::Notifications);
  app.window().resize(700, size.height());
  f.page_open.set(false);
  shoot("narrow-list: 700 px, the list");
  f.page_open.set(true);
  shoot("narrow-page: 700 px, Notifications under \u2039 Settings");
  app.window().resize(size);
  settle_settings_window(app);

  f.query.set("vim");
  shoot("filter-vim: Keyboard and Holdings, Keyboard's page beside them");
  f.query.set("qqzz");
  shoot("filter-no-match");
  f.query.set("");
  // The search moved the page to Keyboard: back to the switch the edit below flips.
  app::settings::select_section(f, SettingsSection::Notifications);
  settle_settings_window(app);

  // An edit, then a page asked for: the question over the page.
  // The shown switch: a page left earlier may still wait for its deletion.
  for (auto* flip :
       app.window().findChildren<QWidget*>(QStringLiteral("settings-switch-notifications.price_refresh"))) {
    if (!flip->isVisible()) continue;
    QTest::mouseClick(flip, Qt::LeftButton, {}, flip->rect().center());
    break;
  }
  window::switch_view(s.nav, app::state::View::Holdings);
  shoot("unsaved-dialog: an edit, then Holdings asked for");
  app::settings::guard_discard(f);
  window::switch_view(s.nav, app::state::View::Settings);

  s.status.sync_alert.set(std::string("Reconnect SnapTrade"));
  s.status.release_status.set(app::state::ReleaseStatus{2});
  // The list scrolled to its end, where the About row is.
  settle_settings_window(app);
  if (auto* nav = app.window().findChild<QWidget*>(QStringLiteral("settings-nav"))) {
    if (auto* area = nav->findChild<QScrollArea*>())
      area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
  }
  shoot("status-dots: a sync alert and a required update");
}

}  // namespace settings_frame_shots
}  // namespace

void settle_settings_window(testing::Running& app) {
  QTest::mouseMove(&app.window(), QPoint(1200, 60));
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  app.wait_until([] {
    const auto clock = app::ui_context::frame_clock();
    return !clock || clock->active == 0;
  });
}

QImage settings_page_states(
    QSize size, const std::string& theme, size_t count,
    const std::function<void(testing::Running&, const app::settings::SettingsFrameSignals&,
                             const SettingsShoot&)>& take) {
  return real_window_states(
      app::state::View::Settings, size, theme,
      [&](testing::Running& app) {
        std::vector<Shot> shots;
        auto* root = dynamic_cast<settings::SettingsPageView*>(
            app.window().findChild<QWidget*>(QStringLiteral("settings-page")));
        if (!root) return shots;
        const app::settings::SettingsFrameSignals f = root->inputs().frame;
        take(app, f, [&](const char* caption) {
          settle_settings_window(app);
          shots.push_back({QString::fromUtf8(caption), app.grab()});
        });
        return shots;
      },
      count);
}

QImage settings_frame_shot(QSize size, const std::string& theme) {
  using namespace settings_frame_shots;
  return settings_page_states(size, theme, 9,
                              [&](testing::Running& app, const app::settings::SettingsFrameSignals& f,
                                  const SettingsShoot& shoot) { take_shots(app, f, shoot, size); });
}

}  // namespace vek::app::ui::gallery
