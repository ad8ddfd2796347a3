// The drawer's lots list and dividend history over one position of 16,000 transactions
// (buys, sells and two splits from the generator's lot position, with a dividend every
// 40th day): the open lots under each method with every row's texts, and the per-share
// history with the rows the section lists.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/logic/pages/security/dividends.h"
#include "app/logic/pages/security/lots.h"
#include "bench/support/portfolio.h"

namespace {

using namespace vek;

const app::state::PositionDetail& position() {
  static const app::state::PositionDetail p = [] {
    app::state::PositionDetail out;
    out.security_id = "XLOT";
    out.ticker = "XLOT";
    app::state::PositionAccount account;
    account.account_id = "acct1";
    account.label = "Brokerage";
    account.transactions = bench::lot_position(16'000);
    // Dividends between the trades, so the walk divides by a running share count.
    std::vector<core::Transaction> dividends;
    for (size_t i = 40; i < account.transactions.size(); i += 40) {
      core::Transaction d = account.transactions[i];
      d.id = core::TransactionId("div-" + std::to_string(i));
      d.kind = core::TransactionKind::Dividend;
      d.quantity = core::Decimal();
      d.amount = core::Money{core::Decimal(25), core::Currency::USD};
      dividends.push_back(std::move(d));
    }
    account.transactions.insert(account.transactions.end(), dividends.begin(), dividends.end());
    core::PriceBar bar;
    bar.close = core::Decimal(50);
    out.bars.push_back(bar);
    out.accounts.push_back(std::move(account));
    return out;
  }();
  return p;
}

void BM_DrawerLotsList(benchmark::State& state) {
  const std::optional<app::state::PositionDetail> holding = position();
  const auto method = static_cast<core::LotMethod>(state.range(0));
  const core::Date today{std::chrono::year{2026}, std::chrono::month{12}, std::chrono::day{21}};
  for (auto _ : state) {
    const auto lots = app::security::compute_position_lots(holding, method);
    size_t chars = 0;
    for (const auto& account : lots->accounts)
      for (const core::Lot& lot : account.lots)
        chars += app::security::lot_row_texts(lot, *lots->price, lots->currency, today).gain.size();
    benchmark::DoNotOptimize(chars);
  }
}
BENCHMARK(BM_DrawerLotsList)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_DrawerDividendHistory(benchmark::State& state) {
  const std::optional<app::state::PositionDetail> holding = position();
  for (auto _ : state) {
    const app::security::DividendHistory h = app::security::dividend_history(holding, 12);
    const auto rows = app::security::newest_dividends(*h.entries, h.history_size);
    benchmark::DoNotOptimize(app::security::dividends_total(*h.entries));
    benchmark::DoNotOptimize(rows.size());
  }
}
BENCHMARK(BM_DrawerDividendHistory)->Unit(benchmark::kMillisecond);

}  // namespace
