/*
 * Builds the network settings page with two selects, the sync interval and the market hours, and a
 * closing note. Each starts from the live config and is bound to the draft under its key, while
 * its source mark comes from the disk layers. The interval needs a second, textual signal between
 * its number and the select.
 */
#include "app/logic/pages/settings/draft.h"
#include "app/logic/pages/settings/network.h"
#include "app/logic/pages/settings/rows.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/pages/settings/rows_view.h"
#include "app/ui/pages/settings/section_parts.h"
#include "app/ui/pages/settings/sections_view.h"

namespace vek::app::ui::settings {

toolkit::View* network_page(const SettingsContext& ctx) {
  namespace logic = app::settings;
  auto* page = toolkit::box(toolkit::Axis::Column, section_column_style);
  page->setObjectName(QStringLiteral("settings-network"));
  const core::config::LayeredConfig live = ctx.config.get_untracked();
  const core::config::LayeredConfig disk = ctx.disk_layers ? ctx.disk_layers() : live;

  const uint64_t interval_now = logic::starting_interval(live);
  auto interval = reactive::create_signal(interval_now);
  // The select works on strings but the draft stores an unsigned number. A starting value of 300
  // thus gives the number 300 here and the choice "300".
  auto interval_choice = reactive::create_signal(std::to_string(interval_now));
  logic::bind_unsigned(ctx.draft, interval, interval_now, logic::kSyncIntervalKey);
  // Without this link a pick would change the text alone and never reach the signal bound to the
  // draft.
  logic::link_interval_choice(interval_choice, interval);
  toolkit::View* interval_select = choice_select(logic::sync_interval_options(interval_now), interval_choice);
  interval_select->setObjectName(QStringLiteral("settings-sync-interval"));
  page->add(setting_row("Sync Interval", interval_select, "5 minutes",
                        logic::value_source(disk, logic::kSyncIntervalKey)));

  const std::string hours_now = logic::starting_market_hours(live);
  auto hours = reactive::create_signal(hours_now);
  // Market hours are text from end to end, so the select edits the bound signal directly.
  logic::bind_text(ctx.draft, hours, hours_now, logic::kMarketHoursKey);
  toolkit::View* hours_select = choice_select(logic::market_hours_options(), hours);
  hours_select->setObjectName(QStringLiteral("settings-market-hours"));
  page->add(setting_row("Market Hours", hours_select, "09:30 - 16:00 ET",
                        logic::value_source(disk, logic::kMarketHoursKey)));

  page->add(wrapped(logic::network_note_text(), logic::network_note_style));
  return page;
}

}  // namespace vek::app::ui::settings
