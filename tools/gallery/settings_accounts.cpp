// The Accounts settings section in the real window on the seeded M portfolio, one start for
// the sheet: no accounts, the M accounts, a row's editor open, a link running, a failed
// link, linking not configured, the currency picker open, and the page at 720 px.
#include <QLineEdit>
#include <QTest>
#include <string>
#include <vector>

#include "app/logic/window/state/app_state.h"
#include "app/tests/vek_harness.h"
#include "app/ui/pages/settings/settings_page_view.h"
#include "app/ui/window/main_window.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace settings_accounts_shots {

using app::settings::SettingsSection;

// The section built afresh, as choosing it again does.
void rebuild(const app::settings::SettingsFrameSignals& f) {
  app::settings::select_section(f, SettingsSection::Notifications);
  app::settings::select_section(f, SettingsSection::Accounts);
}

// The shown one: a section replaced a moment ago may still be waiting for its deletion.
void click(testing::Running& app, const char* name) {
  for (QWidget* w : app.window().findChildren<QWidget*>(QString::fromUtf8(name))) {
    if (!w->isVisible()) continue;
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    return;
  }
}

void take_shots(testing::Running& app, const app::settings::SettingsFrameSignals& f,
                const SettingsShoot& shoot, QSize size) {
  const app::state::AppState& s = app.state();
  const bool configured = s.shared->brokerage_linking_configured;
  s.shared->brokerage_linking_configured = true;

  const auto rows = s.flows.account_list_rows.get_untracked();
  s.flows.account_list_rows.set({});
  rebuild(f);
  shoot("empty: no accounts yet");
  s.flows.account_list_rows.set(rows);
  shoot("loaded-M: the M portfolio's accounts");

  click(app, "settings-account-display-name");
  settle_settings_window(app);
  for (auto* input : app.window().findChildren<QLineEdit*>()) {
    if (input->isVisible() && input->parentWidget() &&
        input->parentWidget()->objectName() == QStringLiteral("settings-account-name-input"))
      QTest::keyClicks(input, QStringLiteral(" (joint)"));
  }
  shoot("editing-row: the first row's editor with a name typed");
  rebuild(f);

  s.flows.linking.set(true);
  s.flows.link_status.set(std::string("Waiting for the brokerage sign-in in your browser\u2026"));
  shoot("linking: Linking... with its status line");
  s.flows.linking.set(false);
  s.flows.link_error.set(std::string("Couldn't link the brokerage: the sign-in window was closed."));
  shoot("link-error: the message stays after the link ends");
  s.flows.link_error.set(std::nullopt);
  s.flows.link_status.set(std::nullopt);

  s.shared->brokerage_linking_configured = false;
  rebuild(f);
  shoot("not-configured: the hint and Add manually");
  s.shared->brokerage_linking_configured = true;
  rebuild(f);

  click(app, "settings-base-currency-picker");
  settle_settings_window(app);
  if (auto* field = app.window().focusWidget()) QTest::keyClicks(field, QStringLiteral("kr"));
  shoot("currency-picker: \"kr\" typed in Search currencies...");
  QTest::keyClick(app.window().focusWidget() ? app.window().focusWidget() : &app.window(), Qt::Key_Escape);

  app.window().resize(720, size.height());
  shoot("narrow-720: two columns at 720 px");
  app.window().resize(size);
  s.shared->brokerage_linking_configured = configured;
}

}  // namespace settings_accounts_shots
}  // namespace

QImage settings_accounts_shot(QSize size, const std::string& theme) {
  using namespace settings_accounts_shots;
  return settings_page_states(size, theme, 8,
                              [&](testing::Running& app, const app::settings::SettingsFrameSignals& f,
                                  const SettingsShoot& shoot) { take_shots(app, f, shoot, size); });
}

}  // namespace vek::app::ui::gallery
