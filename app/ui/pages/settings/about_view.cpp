/*
 * Builds the About section from a card, value rows and switches, and hands a relaunch over to the
 * self-update code. about_section lays the page out from one SettingsContext and calls
 * updates_card for the card; texts that can change are bound to functions, so they follow their
 * signals without the page being rebuilt. The card keeps no state of its own: its status,
 * last-check and button texts come from read_update_card over the same inputs. The Startup
 * switches start from the live configuration and are tied to the settings draft by bind_switch.
 */
#include "app/ui/pages/settings/about_view.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <memory>
#include <string>
#include <utility>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/settings/draft.h"
#include "app/logic/pages/settings/rows.h"
#include "app/ui/kit/components/button.h"
#include "app/ui/kit/components/toggle_switch.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/settings/rows_view.h"
#include "app/ui/pages/settings/section_parts.h"
#include "app/ui/window/customize/helpers_view.h"
#include "data/update/self_update.h"

namespace vek::app::ui::settings {

namespace {
namespace logic = app::settings;
using T = core::theme::ThemeToken;

// A label and a value that follows its signal.
toolkit::View* about_value_row(std::string_view label, std::function<std::string()> value, const char* name) {
  auto* row = toolkit::box(toolkit::Axis::Flow, logic::about_value_row_style);
  row->add(toolkit::label(label, logic::status_value_style));
  // Built empty because bind_text supplies the text, and does so again when a signal read inside
  // `value` changes.
  auto* shown = toolkit::label("", app::theme::body_primary_style);
  shown->setObjectName(QString::fromUtf8(name));
  toolkit::bind_text(shown, std::move(value));
  row->add(shown);
  row->add(toolkit::grow_spacer());
  return row;
}
}  // namespace

void relaunch_into_update(const std::string& install_folder) {
  data::self_update::relaunch(install_folder, [] {
    // The quit is posted to the application object with a queued connection, so this callback
    // returns first and the quit runs in the application's thread from its event loop.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
  });
}

toolkit::View* updates_card(const app::settings::UpdateCardInputs& in) {
  namespace logic = app::settings;
  auto* card = toolkit::box(toolkit::Axis::Row, logic::update_card_style);
  card->setObjectName(QStringLiteral("settings-updates-card"));

  auto* main = toolkit::box(toolkit::Axis::Column, logic::update_card_main_style);
  main->add(toolkit::label(logic::version_line(), app::theme::subtitle_text_style));
  // The lambdas on this card capture `in` by value, because they run long after updates_card has
  // returned and its reference parameter may be gone.
  auto* status = toolkit::label("", [in] {
    return logic::update_status_text_style(logic::update_status_token(logic::read_update_card(in)));
  });
  status->setObjectName(QStringLiteral("settings-update-status"));
  toolkit::bind_text(status, [in] { return logic::update_status_label(logic::read_update_card(in)); });
  main->add(status);
  auto* checked = toolkit::label("", logic::last_checked_style);
  checked->setObjectName(QStringLiteral("settings-update-last-checked"));
  toolkit::bind_text(checked, [in] { return logic::last_checked_label(logic::read_update_card(in)); });
  main->add(checked);
  card->add(main);

  auto* side = toolkit::box(toolkit::Axis::Column, logic::update_card_side_style);
  components::ButtonSpec spec;
  spec.variant = components::ButtonVariant::Secondary;
  spec.size = components::ButtonSize::Medium;
  // Label and disabled state are functions rather than fixed values, so one button serves the
  // different states of an update.
  spec.label = std::make_shared<const std::function<std::string()>>(
      [in] { return logic::update_button_label(logic::read_update_card(in)); });
  spec.disabled = std::make_shared<const std::function<bool()>>(
      [in] { return logic::update_button_disabled(logic::read_update_card(in)); });
  spec.on_click = action([in] { logic::update_button_click(in); });
  // The spec is moved away here, so everything the button needs has to be set above this line.
  toolkit::View* button = components::button(std::move(spec));
  button->setObjectName(QStringLiteral("settings-update-button"));
  side->add(button);
  auto* link = new toolkit::View(toolkit::Axis::Row);
  link->setObjectName(QStringLiteral("settings-download-link"));
  link->add(toolkit::label(logic::download_link_text(), app::theme::caption_link_style));
  link->set_on_click([in] {
    logic::open_download_page(in);
    return toolkit::EventFlow::Stop;
  });
  // No link while the build has no address of ours.
  if (!logic::download_link_text().empty()) side->add(link);
  card->add(side);
  return card;
}

toolkit::View* about_section(const app::settings::SettingsContext& ctx) {
  namespace logic = app::settings;
  const logic::AboutInputs& in = ctx.about;
  // Read untracked: building the page takes a snapshot and does not subscribe to the
  // configuration.
  const core::config::LayeredConfig live = ctx.config.get_untracked();
  // disk_layers is optional. Without it the live configuration stands in, and the source labels
  // below are then worked out from the live layers.
  const core::config::LayeredConfig disk = ctx.disk_layers ? ctx.disk_layers() : live;

  auto* page = toolkit::box(toolkit::Axis::Column, section_column_style);
  page->setObjectName(QStringLiteral("settings-about"));
  page->add(updates_card(in.card));
  page->add(wrapped(logic::update_check_note(), logic::startup_note_style));
  page->add(about_value_row(
      logic::kCustomerIdLabel, [user = in.brokerage_user] { return logic::customer_id_text(user.get()); },
      "settings-customer-id"));

  page->add(customize::section_heading(toolkit::text_of(logic::kStartupHeading), T::TextPrimary));
  page->add(wrapped(logic::kStartupApplyNote, logic::caption_note_bottom_style));
  for (const logic::StartupSwitch& entry : logic::startup_switches()) {
    const bool on = logic::startup_switch_on(live, entry.key);
    // `on` seeds the signal and is also given to bind_switch, so both start from the same value
    // and building the page is not mistaken for a change.
    auto value = reactive::create_signal(on);
    logic::bind_switch(ctx.draft, value, on, entry.key);
    auto* control = components::toggle_switch(value);
    control->setObjectName(QStringLiteral("settings-switch-") + toolkit::text_of(entry.key));
    // The switch shows the live value while its source label is worked out from the disk layers,
    // so the two can differ when disk_layers is supplied.
    page->add(setting_row(entry.label, control, "On", logic::value_source(disk, entry.key)));
  }
  page->add(about_value_row(
      logic::kLastStartupLabel, [line = in.last_startup] { return logic::last_startup_text(line.get()); },
      "settings-last-startup"));
  page->add(wrapped(logic::kDeferNote, logic::defer_note_style));
  return page;
}

}  // namespace vek::app::ui::settings
