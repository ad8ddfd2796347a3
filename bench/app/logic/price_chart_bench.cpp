// The security page's price chart refresh on 20 years of daily bars with the security's
// 8,000 buys, sells and dividends pinned (one run per range change, at MAX), also with its
// first ten years stored as traded before a split, and one frame of the drawer's headline
// while its price glides and flashes.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/animation/frame_clock.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/pages/security/drawer_sections.h"
#include "app/logic/pages/security/price_chart.h"
#include "app/logic/pages/security/price_headline.h"
#include "app/logic/support/panic_hook.h"
#include "data/clock.h"
#include "reactive/reactive.h"

namespace {

namespace security = vek::app::security;
namespace state = vek::app::state;
namespace reactive = vek::reactive;
using vek::core::Decimal;
using namespace std::chrono;

// Feeds generated bars and transactions through reactive signals and times the work that a signal
// write or a frame tick sets off. The chart runs install the page's refresh in a scope, then write
// the range and read the resulting spec. The headline run starts a price change under a manual
// clock and steps it one tick at a time. In both, the signals and effects are made inside the
// scope before the loop, and the scope is disposed after it.
constexpr int kBarDays = 20 * 365;
constexpr int kTrades = 8000;
const vek::core::Date kFirst{year{2006}, month{1}, day{2}};

// One bar for each calendar day, weekends included, stamped at midnight UTC. Closes climb from 100
// to 196 and start over every 97 days; the last of the 7,300 bars closes at 124.
std::vector<vek::core::PriceBar> bars() {
  std::vector<vek::core::PriceBar> out;
  out.reserve(kBarDays);
  for (int i = 0; i < kBarDays; ++i) {
    vek::core::PriceBar b;
    b.ts = vek::core::Instant(sys_days(kFirst) + days(i));
    b.close = Decimal(100 + i % 97);
    out.push_back(b);
  }
  return out;
}

std::vector<state::TransactionRow> trades() {
  using K = vek::core::TransactionKind;
  // Of every five rows two are buys and one each is a sell, a dividend and a split, so 8,000 rows
  // hold 1,600 splits.
  const K kinds[] = {K::Buy, K::Buy, K::Sell, K::Dividend, K::Split};
  std::vector<state::TransactionRow> out;
  for (int i = 0; i < kTrades; ++i) {
    state::TransactionRow r;
    r.id = "t" + std::to_string(i);
    r.account_id = "acct-" + std::to_string(i % 3);
    r.security_id = "sec-ACME";
    r.kind = kinds[i % 5];
    // 7919 shares no factor with 7,300, so the first 7,300 rows fall on different days and the
    // other 700 reuse days already taken. Row 1 lands on day 619, row 2 on day 1,238: the rows are
    // not in date order.
    r.trade_date = vek::core::Date(sys_days(kFirst) + days((i * 7919) % kBarDays));
    r.quantity = Decimal(10);
    r.price = Decimal(100);
    r.amount = Decimal(-1000);
    out.push_back(std::move(r));
  }
  return out;
}

// `split`: the bars of the first ten years stored as traded before a 3:1 split the ledger
// holds, every one of them divided on each run, and the note under the chart.
void price_chart_refresh(benchmark::State& state, bool split) {
  vek::app::panic_hook::set_main_thread();
  reactive::Scope scope = reactive::Scope::root().child();
  // The handles live outside `scope.run` so that the loop can reach them, but their signals are
  // created inside it and belong to the scope.
  security::PriceChartInputs in;
  security::SpecSignal spec;
  security::NoteSignal note;
  scope.run([&] {
    auto research = std::make_shared<state::SecurityResearch>();
    research->prices = bars();
    if (split) {
      const vek::core::Date day(sys_days(kFirst) + days(kBarDays / 2));
      // Just the bars strictly before the split day are scaled: the first close, 100, is stored as
      // 300, while the bar of the day itself stays as it is. This must happen before the research
      // goes into its signal as a pointer to const.
      for (vek::core::PriceBar& b : research->prices)
        if (vek::core::utc_date(b.ts) < day) b.close = b.close * Decimal(3);
      research->splits = {{day, Decimal(3)}};
    }
    in.detail = reactive::create_signal(std::shared_ptr<const state::SecurityResearch>(research));
    in.range = reactive::create_signal(security::PriceChartRange::Max);
    in.selected = reactive::create_signal(
        std::optional<state::RecentSecurity>(state::RecentSecurity{"ACME", "Acme", std::string("sec-ACME")}));
    in.transactions = reactive::create_signal(state::TransactionRows(trades()));
    in.security_id = reactive::create_signal(std::optional<std::string>("sec-ACME"));
    in.trade_markers = reactive::create_signal(true);
    in.network_state = reactive::create_signal(uint8_t{1});
    spec = reactive::create_signal(std::make_shared<const vek::app::charts::ChartSpec>());
    note = reactive::create_signal<std::optional<std::string>>(std::nullopt);
    // The qualified name reaches the page's own refresh and not this function, which shares its
    // name. It comes last because it takes the input signals and the two output signals made
    // above.
    security::price_chart_refresh(in, spec, note);
  });
  for (auto _ : state) {
    // Writes the range the signal already holds, so each iteration asks for the same chart over
    // the full history.
    in.range.set(security::PriceChartRange::Max);
    benchmark::DoNotOptimize(spec.get_untracked()->pins.size());
  }
  // A missing note means the split did not reach the chart, and the times would then describe the
  // plain case; the run is reported as an error instead. The note is read before the scope that
  // owns it is disposed.
  if (split && !note.get_untracked()) state.SkipWithError("no split note");
  scope.dispose();
}

void BM_SecurityPriceChartRefresh(benchmark::State& state) { price_chart_refresh(state, false); }
BENCHMARK(BM_SecurityPriceChartRefresh)->Unit(benchmark::kMillisecond);
void BM_SecurityPriceChartRefreshAcrossASplit(benchmark::State& state) { price_chart_refresh(state, true); }
BENCHMARK(BM_SecurityPriceChartRefreshAcrossASplit)->Unit(benchmark::kMillisecond);

// Drops every callback it is given, so no frame is scheduled behind the loop's back and each tick
// comes from the loop itself.
class NoTicks final : public vek::app::animation::Scheduler {
 public:
  void schedule_once(milliseconds, std::function<void()>) override {}
};

void BM_DrawerHeadlineFrame(benchmark::State& state) {
  vek::app::panic_hook::set_main_thread();
  reactive::Scope scope = reactive::Scope::root().child();
  auto clock = std::make_shared<vek::data::ManualClock>();
  // The effect below keeps references to `anim` and `text` and runs again after this block, so
  // both are declared outside it and the scope is disposed before they go away.
  security::HeadlineAnimations anim;
  std::string text;
  scope.run([&] {
    vek::app::ui_context::install(
        {std::nullopt, reactive::create_signal(false), std::make_shared<NoTicks>(), clock});
    state::PositionDetail d;
    d.bars = bars();
    auto holding = reactive::create_signal(std::optional<state::PositionDetail>(d));
    anim = security::install_headline_animations(holding);
    // The animations are installed on a last close of 124, and the change to 250 then gives them a
    // move to play. The signal holds its own copy of `d`, so editing `d` changes nothing there
    // until the `set`.
    d.bars.back().close = Decimal(250);
    holding.set(std::optional<state::PositionDetail>(d));
    // What one frame of the host does: its tinted box and the two labels.
    reactive::create_effect([&] {
      (void)anim.price_target.get();
      text = security::drawer_money_text(std::nullopt, vek::app::animation::amount_value(*anim.price));
      benchmark::DoNotOptimize(security::headline_host_style(*anim.flash));
      benchmark::DoNotOptimize(vek::app::animation::amount_value(*anim.change));
    });
  });
  for (auto _ : state) {
    // Even a million iterations move the clock by just 1 ms.
    clock->advance(nanoseconds(1));  // stays inside the glide and the flash
    vek::app::animation::frame_tick(vek::app::ui_context::frame_clock());
    benchmark::DoNotOptimize(text.size());
  }
  // Takes back the install above, so that a later benchmark in this process does not inherit the
  // manual clock or the scheduler that never ticks.
  vek::app::ui_context::uninstall();
  scope.dispose();
}
BENCHMARK(BM_DrawerHeadlineFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
