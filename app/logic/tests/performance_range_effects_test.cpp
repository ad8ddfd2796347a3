/*
 * Drives the range effects through live signals: the first test installs them once on a full set
 * of inputs, then writes one signal at a time and reads back the signals that should follow. The
 * steps share that state, so their order matters; the custom range set by a request, for instance,
 * is what the later out-of-range preset must leave alone. The trades given at the start are turned
 * into event markers, which are checked before and after events are switched off. The second test
 * calls the hidden-amounts rule directly on a mode signal.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/pages/performance/range_effects.h"

namespace vek::app {
namespace {
namespace performance_range_effects_test {

using core::TimeRange;
using reactive::create_signal;

// Builds a row dated in March 2024 with just the fields set here; the rest keep their defaults.
// The day matters, because a buy and a dividend are matched by it.
state::TransactionRow perf_trade(const char* id, core::TransactionKind kind, const char* security, int day) {
  state::TransactionRow r;
  r.id = id;
  r.kind = kind;
  r.security_id = security;
  r.trade_date =
      core::Date{std::chrono::year(2024), std::chrono::March, std::chrono::day(static_cast<unsigned>(day))};
  return r;
}

// The accounts named, each with its series.
state::PortfolioSnapshot accounts_snapshot(std::vector<std::string> with_series) {
  state::PortfolioSnapshot s;
  // Ids outside this table make names.at throw, so a mistyped id stops the test instead of passing
  // unnoticed.
  const std::map<std::string, std::string> names = {
      {"acct-1", "One"}, {"acct-2", "Two"}, {"acct-3", "Three"}};
  s.series["total"] = {};
  for (std::string& id : with_series) {
    s.series_accounts.emplace_back(id, names.at(id));
    // The id is moved here, after its last other use. Moving it earlier would leave an empty id in
    // series_accounts or in the name lookup.
    s.series[std::move(id)] = {};
  }
  return s;
}

TEST(PerformanceRangeEffects, PresetsRequestsSelectionAndMarkers) {
  auto scope = reactive::Scope::root().child();
  scope.run([] {
    // The values are matched to the members by position, so their order has to follow the struct's
    // declaration.
    performance::RangeEffectInputs in{
        create_signal(size_t{0}),
        create_signal(performance::kAllPreset),
        create_signal(TimeRange{TimeRange::Kind::All}),
        create_signal(std::optional<TimeRange>()),
        create_signal(std::vector<std::string>{"acct-3", "acct-2", "acct-1"}),
        create_signal(accounts_snapshot({"acct-1", "acct-2", "acct-3"})),
        create_signal(true),
        create_signal(state::TransactionRows{perf_trade("t1", core::TransactionKind::Buy, "VTI", 4),
                                             perf_trade("t2", core::TransactionKind::Dividend, "VTI", 4),
                                             perf_trade("t3", core::TransactionKind::Sell, "AAPL", 2),
                                             perf_trade("t4", core::TransactionKind::Interest, "", 1)}),
        create_signal(std::shared_ptr<const std::vector<events_store::EventMarker>>()),
        create_signal(events_store::SharedEventsStore()),
        {}};
    performance::install_range_effects(in);

    // An agent's 3M request picks preset 3, the range follows and the request clears.
    in.request.set(TimeRange{TimeRange::Kind::Month3});
    // The request is consumed: it is translated to a preset index, the range is derived from that,
    // and the request goes back to empty so that a later one is seen as new.
    EXPECT_EQ(in.preset.get_untracked(), 3u);
    EXPECT_EQ(in.range.get_untracked(), TimeRange{TimeRange::Kind::Month3});
    EXPECT_FALSE(in.request.get_untracked());
    // Custom sets the range as asked and leaves the preset.
    const TimeRange custom{TimeRange::Kind::Custom,
                           core::Date{std::chrono::year(2024), std::chrono::January, std::chrono::day(2)},
                           core::Date{std::chrono::year(2024), std::chrono::February, std::chrono::day(3)}};
    in.request.set(custom);
    EXPECT_EQ(in.range.get_untracked(), custom);
    EXPECT_EQ(in.preset.get_untracked(), 3u);
    EXPECT_FALSE(in.request.get_untracked());
    // Index 10 changes nothing.
    in.preset.set(10);
    EXPECT_EQ(in.range.get_untracked(), custom);

    // An account that went away leaves the selection; the rest keep their order.
    in.snapshot.set(accounts_snapshot({"acct-1", "acct-3"}));
    // The snapshot lists acct-1 first, so this result shows that the order comes from the
    // selection.
    EXPECT_EQ(in.selection.get_untracked(), (std::vector<std::string>{"acct-3", "acct-1"}));

    // Markers of the trades alone: the reinvested buy gone, cash left out.
    ASSERT_NE(in.markers.get_untracked(), nullptr);
    std::vector<std::string> ids;
    for (const auto& m : *in.markers.get_untracked()) ids.push_back(m.id);
    // t1 is dropped because it buys VTI on the same day as the dividend t2, and t4 has no
    // security. The remaining two come in date order, day 2 before day 4, not in input order.
    EXPECT_EQ(ids, (std::vector<std::string>{"t3", "t2"}));
    EXPECT_TRUE(in.store.get_untracked()->per_tag.empty());
    // Switched off, the last markers stay.
    in.events_on.set(false);
    in.transactions.set({});
    EXPECT_EQ(in.markers.get_untracked()->size(), 2u);
  });
  scope.dispose();
}

TEST(PerformanceRangeEffects, HiddenAmountsForceTheSecondMode) {
  auto scope = reactive::Scope::root().child();
  scope.run([] {
    auto mode = create_signal(size_t{0});
    performance::force_mode_for_hidden(mode, false);
    EXPECT_EQ(mode.get_untracked(), 0u);
    performance::force_mode_for_hidden(mode, true);
    EXPECT_EQ(mode.get_untracked(), 1u);
    // The rule works one way: showing amounts again does not bring back mode 0, so the mode stays
    // at 1 until something else changes it.
    performance::force_mode_for_hidden(mode, false);
    EXPECT_EQ(mode.get_untracked(), 1u);
  });
  scope.dispose();
}

}  // namespace performance_range_effects_test
}  // namespace
}  // namespace vek::app
