#pragma once
// The quote refresh of every cycle: live quotes of the cycle's quote list into
// quotes_live, the region and currency Yahoo reports, the network state, the activity
// lines, one audit row and `sync.last_yahoo_at`. Outside US market hours the tickers
// whose stored quote is newer than the last close are left out. With an empty quote list
// only the connectivity probe runs.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "app/logic/services/background/sync_loop.h"
#include "core/datetime.h"

namespace vek::app::background {

inline constexpr std::string_view kLastYahooSetting = "sync.last_yahoo_at";

// The US equity session as the refresh sees it, on the Eastern clock of the market-hours
// rules (never the machine's time zone).
struct MarketClock {
  bool open = false;
  core::Instant last_close{};
  friend bool operator==(const MarketClock&, const MarketClock&) = default;
};
MarketClock market_clock(core::Instant now);

// Online unless every ticker asked of the network failed on the network; a single
// ticker asked counts as online when `single_is_online`. None when nothing was asked.
std::optional<state::NetworkState> network_verdict(uint64_t fetched, uint64_t network_failed,
                                                   bool single_is_online);

// "A, B, C" of the first three tickers, then ", +N more".
std::string unpriced_list(std::span<const std::pair<std::string, std::string>> failures);

// Publishes the state when it differs from the one held.
void publish_network_state(LoopState& loop, state::NetworkState state);

// Quotes the benchmark ticker to learn the network state; stores nothing.
void probe_connectivity(LoopState& loop);
void refresh_quotes(LoopState& loop, Cycle& cycle);

}  // namespace vek::app::background
