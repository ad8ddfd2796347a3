#pragma once
// The Network section without a display: the sync interval and market-hours choices, their
// starting values, the interval's text relay and the note on outbound connections. Both go
// through the draft without preview; the network follower hands them to the running sync
// after Save.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/components/select.h"
#include "app/logic/kit/theme/style_record.h"
#include "core/config/config.h"
#include "reactive/reactive.h"

namespace vek::app::settings {

inline constexpr std::string_view kSyncIntervalKey = "network.sync_interval_secs";
inline constexpr std::string_view kMarketHoursKey = "network.market_hours";
inline constexpr std::string_view kRegularHours = "09:30-16:00 ET";

// "30 seconds" … "1 hour", stored as their seconds in decimal; an interval in effect that
// is none of them joins the list in its place ("2 minutes"), so the select shows it.
std::vector<components::SelectOption> sync_interval_options(uint64_t in_effect);
// "45 seconds", "1 minute", "2 minutes", "1 hour", "90 seconds".
std::string interval_label(uint64_t seconds);
// The regular session and "Always (crypto/24h)".
const std::vector<components::SelectOption>& market_hours_options();

// The interval in force: the stored seconds, 300 when missing, unreadable or 0.
uint64_t starting_interval(const core::config::LayeredConfig& layers);
// The stored text, "24/7" when it is that after trimming, the regular session when missing,
// unreadable or empty.
std::string starting_market_hours(const core::config::LayeredConfig& layers);

// The select's text and the bound value follow each other: a text that parses becomes the
// value when it differs; a value put back (Discard) is written into the text in decimal.
void link_interval_choice(reactive::Signal<std::string> choice, reactive::Signal<uint64_t> value);

// The hosts the program talks to, the update hosts as the build names them.
std::string network_note_text();
// Caption size, TextSecondary, 20 px above, at most 560 px wide.
theme::StyleRecord network_note_style();

}  // namespace vek::app::settings
