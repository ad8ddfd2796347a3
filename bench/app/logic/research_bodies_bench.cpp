// The research module bodies' work without a display on the seeded L portfolio: the
// transaction history of its most-traded security picked from all 100,000 rows and turned
// into the table; the ownership card's tables for 200 holders; the company brief of that
// security with its full activity; and the filings list over 2,000 filings.

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "app/logic/pages/security/research/filings.h"
#include "app/logic/pages/security/research/ownership.h"
#include "app/logic/pages/security/research/research_notes.h"
#include "app/logic/window/security/recent_transactions.h"
#include "bench/app/logic/widget_rows.h"
#include "bench/support/portfolio.h"

namespace {

using namespace vek;
namespace security = app::security;
namespace research = app::security::research;

// Times what each research card computes from its data, with no widgets built. The activity and
// brief runs share one generated portfolio and its busiest security, while the ownership and
// filings runs make up their own rows. Inputs are prepared before each loop, so the timed part is
// the selection of rows and the building of tables, tiles or text. Where a loop makes several
// results, the reported time is their sum.
struct LBed {
  vek::bench::Portfolio portfolio;
  app::bench::WidgetRows rows;
  std::string most_traded;
};

// Built on the first call and kept for the process. Callers ask for it before their loops, so the
// generation is not timed.
const LBed& bed() {
  static const LBed b = [] {
    LBed out;
    out.portfolio = vek::bench::generate(vek::bench::Size::L);
    out.rows = app::bench::widget_rows(out.portfolio);
    std::map<std::string, size_t> trades;
    for (const auto& t : out.portfolio.transactions) ++trades[t.security_id.str()];
    size_t best = 0;
    // The map runs in id order and the comparison is strict, so a tie goes to the smallest id:
    // counts A 5, B 7, C 7 pick B. With no transactions the id stays empty.
    for (const auto& [id, n] : trades)
      if (n > best) {
        best = n;
        out.most_traded = id;
      }
    return out;
  }();
  return b;
}

void BM_ActivityBodyL(benchmark::State& state) {
  const LBed& b = bed();
  for (auto _ : state) {
    // The search covers every transaction row on each iteration; the table and the footer below
    // work just on the rows it found.
    const security::TransactionRefs refs = security::activity_rows(b.rows.transactions, b.most_traded);
    benchmark::DoNotOptimize(security::recent_transactions_table(refs, false));
    benchmark::DoNotOptimize(security::recent_transactions_footer(refs.size()));
  }
}
BENCHMARK(BM_ActivityBodyL)->Unit(benchmark::kMillisecond);

void BM_OwnershipCard200Holders(benchmark::State& state) {
  core::CompanyOverview o;
  research::HolderHistory history;
  for (int i = 0; i < 200; ++i) {
    core::HolderRow h;
    h.holder = "Holder " + std::to_string(i);
    // Shares rise from 1,000,000 to 2,575,881, so no two holders are equal and the largest comes
    // last.
    h.shares = 1'000'000ULL + static_cast<uint64_t>(i) * 7'919;
    h.pct_held = core::dec("0.0123");
    h.value = core::dec("123456789.5");
    // Odd holders grew and even ones shrank, so both signs pass through the table.
    h.pct_change = core::dec(i % 2 ? "0.013" : "-0.004");
    // Pushed as a copy, because the history and the insider row below still read `h.holder`.
    o.institutions.push_back(h);
    // Eight quarterly points for each holder, from 2023-01-01 to 2024-10-01, 1,600 in all.
    for (int q = 0; q < 8; ++q)
      history[{"institution", h.holder}].push_back(
          {std::chrono::year(2023) / 1 / 1 + std::chrono::months(3 * q), core::dec("0.012")});
    core::InsiderTransaction t;
    t.insider = h.holder;
    t.text = "Sale at price 100 per share.";
    t.shares = 5'000;
    // Every ninth transaction, 23 of the 200, keeps no date, so the table also meets undated rows.
    if (i % 9)
      t.date = std::chrono::year_month_day{std::chrono::sys_days{std::chrono::year(2024) / 1 / 1} +
                                           std::chrono::days{i % 97}};
    o.insider_transactions.push_back(std::move(t));
  }
  o.ownership = core::OwnershipSummary{core::dec("0.001"), core::dec("0.64"), core::dec("0.65"), 6123};
  o.short_interest = core::ShortInterest{
      12'345'678,       11'800'000, core::dec("0.0245"), std::nullopt, std::chrono::year(2025) / 2 / 28,
      core::dec("1.15")};
  for (auto _ : state) {
    benchmark::DoNotOptimize(research::breakdown_tiles(o));
    benchmark::DoNotOptimize(
        research::holders_table(o, history, research::HolderKind::Institution, std::nullopt));
    benchmark::DoNotOptimize(research::insider_transactions_table(o, std::nullopt));
    benchmark::DoNotOptimize(research::short_interest_headline(o.short_interest));
  }
}
BENCHMARK(BM_OwnershipCard200Holders)->Unit(benchmark::kMillisecond);

void BM_CompanyBriefL(benchmark::State& state) {
  const LBed& b = bed();
  const vek::bench::Research& r = b.portfolio.research;
  // Points into the shared portfolio, which outlives the loop. It stays null when the security has
  // no overview, and the last match wins if there are several.
  const core::CompanyOverview* overview = nullptr;
  for (const auto& o : r.overviews)
    if (o.symbol == b.most_traded) overview = &o;
  std::vector<core::FundamentalPeriod> periods;
  for (const auto& p : r.periods)
    if (p.symbol == b.most_traded) periods.push_back(p);
  std::vector<data::repo::Filing> filings;
  for (const auto& f : r.filings)
    if (f.symbol == b.most_traded)
      filings.push_back({f.symbol, f.accession, f.cik, f.form, f.filing_date, f.report_date,
                         f.primary_document, f.description});
  for (auto _ : state) {
    // A fresh input for each iteration: the time includes copying the periods and filings picked
    // out above, and searching all holdings and transactions again for this security.
    security::research_notes::BriefInput in;
    in.symbol = b.most_traded;
    // A fixed date keeps the brief's input the same on whatever day the benchmark runs.
    in.generated_on = std::chrono::year(2026) / 12 / 20;
    in.overview = overview;
    in.periods = periods;
    in.positions = security::research_notes::position_rows(b.rows.holdings, b.most_traded);
    in.activity = security::research_notes::activity_rows(b.rows.transactions, b.most_traded);
    in.filings = filings;
    benchmark::DoNotOptimize(security::research_notes::brief_markdown(in));
  }
}
BENCHMARK(BM_CompanyBriefL)->Unit(benchmark::kMillisecond);

void BM_FilingsList2000(benchmark::State& state) {
  auto list = std::make_shared<security::filings::FilingList>();
  const char* forms[] = {"10-Q", "8-K", "10-K", "4", "DEF 14A", "10-Q/A"};
  for (int i = 0; i < 2000; ++i) {
    data::repo::Filing f;
    f.symbol = "BENCH";
    // The six forms take turns, giving 334 filings of "10-Q" and 333 of "10-Q/A".
    f.form = forms[i % 6];
    // Newest first, three days apart, from 2025-01-01 back to 2008-08-01.
    f.filing_date = std::chrono::year_month_day{std::chrono::sys_days{std::chrono::year(2025) / 1 / 1} -
                                                std::chrono::days{i * 3}};
    f.cik = 320193;
    // Starting at 100000 keeps the last part six digits wide and different for each filing.
    f.accession = "0000320193-25-" + std::to_string(100000 + i);
    f.primary_document = "doc-" + std::to_string(i) + ".htm";
    f.description = "Quarterly report pursuant to Section 13 or 15(d) of the Securities Exchange Act of 1934";
    list->push_back(std::move(f));
  }
  for (auto _ : state) {
    // Each iteration builds two views of the same shared list, one with no family chosen and one
    // for the quarterly family, and the time covers both.
    benchmark::DoNotOptimize(security::filings::filings_view({list, std::nullopt, 25}, nullptr));
    benchmark::DoNotOptimize(
        security::filings::filings_view({list, core::FilingFamily::Quarterly, 75}, nullptr));
  }
}
BENCHMARK(BM_FilingsList2000)->Unit(benchmark::kMillisecond);

}  // namespace
