/*
 * Builds the choices, starting values and note of the network settings, and keeps the interval
 * select in step with its number. An interval is decimal text in the select and a count of seconds
 * in the value signal, and link_interval_choice converts in both directions with one effect each.
 */
#include "app/logic/pages/settings/network.h"

#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/settings/live_sync.h"
#include "app/logic/window/display/display_text.h"
#include "app/logic/window/effects/config_followers.h"
#include "core/config/readers.h"
#include "data/net/environment.h"

namespace vek::app::settings {

std::string interval_label(uint64_t seconds) {
  const auto counted = [](uint64_t n, const char* unit) {
    return std::to_string(n) + " " + unit + (n == 1 ? "" : "s");
  };
  // Zero is kept out because it divides evenly and would read "0 hours"; it ends as "0 seconds".
  // The larger unit is tried first: 7200 gives "2 hours", while 5400 is no whole hour and gives
  // "90 minutes".
  if (seconds > 0 && seconds % 3600 == 0) return counted(seconds / 3600, "hour");
  if (seconds > 0 && seconds % 60 == 0) return counted(seconds / 60, "minute");
  return counted(seconds, "second");
}

std::vector<components::SelectOption> sync_interval_options(uint64_t in_effect) {
  std::vector<components::SelectOption> options;
  bool listed = false;
  for (const uint64_t secs : {30, 60, 300, 900, 3600}) {
    // Keeps the list ascending and free of duplicates. With 120 in effect, 30 and 60 are pushed,
    // then 120 goes in just before 300. With 60 in effect, the comparison is not strict on the
    // next line, so 60 counts as listed and is pushed once.
    if (!listed && in_effect < secs)
      options.push_back({std::to_string(in_effect), interval_label(in_effect)});
    listed = listed || in_effect <= secs;
    options.push_back({std::to_string(secs), interval_label(secs)});
  }
  // Reached with an interval above 3600, which goes last.
  if (!listed) options.push_back({std::to_string(in_effect), interval_label(in_effect)});
  return options;
}

const std::vector<components::SelectOption>& market_hours_options() {
  static const std::vector<components::SelectOption> options = {
      {std::string(kRegularHours), "09:30 - 16:00 ET"}, {"24/7", "Always (crypto/24h)"}};
  return options;
}

uint64_t starting_interval(const core::config::LayeredConfig& layers) {
  return window::sync_interval_from_config(layers);
}

std::string starting_market_hours(const core::config::LayeredConfig& layers) {
  // The same reading the running sync makes, so the select shows what is in force.
  if (window::round_the_clock_from_config(layers)) return "24/7";
  // A stored text that matches neither option is passed on unchanged; only a missing or empty one
  // becomes the regular session.
  std::string text = core::config::get_string(layers, kMarketHoursKey).value_or("");
  return text.empty() ? std::string(kRegularHours) : text;
}

void link_interval_choice(reactive::Signal<std::string> choice, reactive::Signal<uint64_t> value) {
  reactive::create_effect([choice, value] { relay_sync_interval_text(choice, value); });
  reactive::create_effect([choice, value] {
    const uint64_t now = value.get();
    // Compared as numbers, so a text such as "060" is not rewritten when the value is 60. The text
    // is read untracked: a half-finished entry does not trigger this effect and get replaced.
    const std::optional<uint64_t> shown = parse_interval_text(choice.get_untracked());
    if (shown && *shown == now) return;
    reactive::untrack([&] { choice.set(std::to_string(now)); });
  });
}

std::string network_note_text() {
  const std::optional<std::string> web = window::shown_web_host(data::net::kWebHost);
  const std::optional<std::string> releases = window::shown_web_host(data::net::kReleaseHost);
  return "Vek connects only to Yahoo Finance for market data, SnapTrade for account linking, " +
         (web ? *web : std::string("its update server")) + " for a daily update check, and " +
         (releases ? *releases : std::string("its release server")) + " when you start an in-app update.";
}

theme::StyleRecord network_note_style() {
  theme::StyleRecord s = theme::caption_secondary_style();
  s.padding.top = 20;
  s.max_width = theme::Length::px(560);
  s.text_overflow = theme::TextOverflow::Wrap;  // wraps within its cap, and below it on a narrow page
  return s;
}

}  // namespace vek::app::settings
