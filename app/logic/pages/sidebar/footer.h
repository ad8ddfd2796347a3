#pragma once
// The sidebar's footer: the sync status line, the Settings button's tooltip and update
// dot, the guides address, and the row's looks.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/state/records.h"
#include "core/config/config.h"

namespace vek::app::sidebar {

// "Not synced", or "Synced " and the last sync's instant (RFC 3339) as the status bar writes
// it: "14:03" on the local `today`, "May 1", "May 1, 2023" in another year. Offline it is
// "Offline · synced " and that instant, or "Offline" without one.
std::string sync_status_text(const std::optional<std::string>& last_sync_at, uint8_t network_state,
                             std::chrono::year_month_day today);

// "Settings" while nothing about an update needs attention, else "Settings — update available".
std::string settings_tooltip_text(const std::optional<state::ReleaseStatus>& release, uint8_t updater_state);
// The 8 px dot over the Settings button: TextNegative when the update is required,
// TextWarning while one is available or the updater works, else not displayed.
theme::StyleRecord settings_badge_style(const std::optional<state::ReleaseStatus>& release,
                                        uint8_t updater_state);

// Where "Guides" leads; empty (the button greyed out) until the setting holds an address.
inline constexpr std::string_view kGuidesSetting = "help.guides_url";
std::string guides_address(const core::config::LayeredConfig& layers);

// The footer: the badge, the name and the buttons on one row, the sync line under it across
// the whole width but the badge's, so a date a year back reads whole.
inline constexpr double kFooterBadgeWidth = 24;
inline constexpr double kFooterGap = 8;
theme::StyleRecord footer_row_style();
theme::StyleRecord footer_top_row_style();
theme::StyleRecord footer_logo_badge_style();
theme::StyleRecord footer_product_style();
theme::StyleRecord footer_sync_style();
theme::StyleRecord footer_spacer_style();
theme::StyleRecord footer_buttons_style();
theme::StyleRecord footer_settings_box_style();

}  // namespace vek::app::sidebar
