/*
 * Refreshes one symbol: checks the ticker, fetches, merges the answer with the stored periods,
 * writes periods and filings, and records the coverage. Periods and filings are written in
 * separate transactions, so a failed filings write does not take back the periods. The coverage
 * mark comes last, and an earlier failure returns without touching it. Stored rows are keyed by
 * their exact period end while the merge matches ends some days apart, which is why a refresh may
 * have to delete rows as well as upsert them.
 */
#include "data/sync_fundamentals/refresh.h"

#include <algorithm>

#include "core/unicode.h"
#include "data/stored/values.h"

namespace vek::data::sync_fundamentals {

namespace {
namespace refresh_detail {

// The upsert replaces only a row with the same period end. A period whose end moved by a few days
// would otherwise stay behind as a second row.
constexpr std::string_view kDropPeriod =
    "DELETE FROM fundamental_periods WHERE symbol = ? AND freq = ? AND period_end = ?";
// On a conflict every column outside the key is overwritten, by NULL too: a stored figure missing
// from the new period is lost unless merge_into_stored has carried it over. The values bound in
// write_periods must keep this column order.
constexpr std::string_view kWritePeriod =
    "INSERT INTO fundamental_periods (symbol, freq, period_end, fiscal_label, revenue, gross_profit, "
    "operating_income, net_income, ebitda, eps_diluted, shares_diluted, total_debt, cash_and_equivalents, "
    "total_equity, dep_amort, fcf, source, accession, fetched_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
    "?, "
    "?, ?, ?, ?, ?, ?, ?) ON CONFLICT (symbol, freq, period_end) DO UPDATE SET fiscal_label = "
    "excluded.fiscal_label, revenue = excluded.revenue, gross_profit = excluded.gross_profit, "
    "operating_income = excluded.operating_income, net_income = excluded.net_income, ebitda = "
    "excluded.ebitda, eps_diluted = excluded.eps_diluted, shares_diluted = excluded.shares_diluted, "
    "total_debt = excluded.total_debt, cash_and_equivalents = excluded.cash_and_equivalents, total_equity = "
    "excluded.total_equity, dep_amort = excluded.dep_amort, fcf = excluded.fcf, source = excluded.source, "
    "accession = excluded.accession, fetched_at = excluded.fetched_at";
// A row that conflicts on a unique key is deleted and inserted anew, so no column of the old one
// survives.
constexpr std::string_view kWriteFiling =
    "INSERT OR REPLACE INTO filings (symbol, accession, cik, form, filing_date, report_date, "
    "primary_document, description) VALUES (?, ?, ?, ?, ?, ?, ?, ?)";

// An absent value is NULL, never an empty text or 0.
sql::Value decimal_value(const std::optional<core::Decimal>& d) {
  if (!d) return nullptr;
  return d->to_string();
}

// Only the message passes on; the SQLite code and the kind of failure end here.
core::CoreError database_error(const stored::Error& e) { return core::CoreError::invalid_input(e.fmt()); }

}  // namespace refresh_detail
}  // namespace

// Decides what to delete and what to write, without touching the database. Say EDGAR's period ends
// 2024-09-28 and Yahoo's 2024-09-30. If EDGAR's is stored and Yahoo's arrives, the first pass
// writes EDGAR's row under the 28th with its gaps filled, and nothing is dropped. If Yahoo's is
// stored and EDGAR's arrives, the row of the 30th is dropped and the 28th written.
PeriodMerge merge_into_stored(const std::vector<core::FundamentalPeriod>& stored,
                              std::vector<core::FundamentalPeriod> answer) {
  const auto names = [](const core::FundamentalPeriod& a, const core::FundamentalPeriod& b) {
    return a.freq == b.freq && same_fiscal_period(a.period_end, b.period_end);
  };
  // First EDGAR's stored figures take over the Yahoo periods they match, so that the pass
  // below compares every stored row with the date that will be written.
  for (size_t i = 0; i < answer.size(); ++i) {
    // A fresh EDGAR period is written as it came; stored figures do not fill its gaps.
    if (answer[i].source != core::PeriodSource::Yahoo) continue;
    auto edgar = std::find_if(stored.begin(), stored.end(), [&](const core::FundamentalPeriod& s) {
      return s.source == core::PeriodSource::Edgar && names(s, answer[i]);
    });
    if (edgar == stored.end()) continue;
    // A copy of the whole stored row, so its date, label, source and accession are kept along with
    // its figures.
    core::FundamentalPeriod kept = *edgar;
    for (core::PeriodValue v : core::kPeriodValues)
      if (!(kept.*v)) kept.*v = answer[i].*v;
    answer[i] = std::move(kept);
  }
  PeriodMerge out;
  for (const core::FundamentalPeriod& s : stored) {
    // Superseded means that the answer has the same fiscal period under another date.
    const bool superseded = std::any_of(answer.begin(), answer.end(), [&](const core::FundamentalPeriod& a) {
      return names(a, s) && a.period_end != s.period_end;
    });
    const bool rewritten = std::any_of(answer.begin(), answer.end(), [&](const core::FundamentalPeriod& a) {
      return a.freq == s.freq && a.period_end == s.period_end;
    });
    // A row whose exact date is also in the answer is left to the upsert. A stored period that the
    // answer does not match is neither dropped nor written, so history older than the services
    // still report stays.
    if (superseded && !rewritten) out.drop.push_back(s);
  }
  // Moved only now, because the loop above still reads the answer.
  out.write = std::move(answer);
  return out;
}

// Every row written gets the same fetched_at, including an EDGAR row carried over from the store;
// rows that the answer does not reach keep their earlier one.
stored::Result<vek::Unit> write_periods(const SqliteRepository& repo, const std::string& symbol,
                                        const std::vector<core::FundamentalPeriod>& periods,
                                        const std::string& fetched_at) {
  using refresh_detail::decimal_value;
  return repo.with_transaction([&](sql::Connection& conn) -> stored::Result<vek::Unit> {
    // Read inside the transaction, so a refresh running beside this one cannot slip a row
    // between the read and the writes.
    std::vector<core::FundamentalPeriod> stored;
    // One list can hold both frequencies because the merge compares them itself: a year and a
    // quarter ending on the same day stay apart.
    for (core::PeriodFreq freq : {core::PeriodFreq::Annual, core::PeriodFreq::Quarterly}) {
      VEK_TRY(auto rows, repo::list_fundamental_periods_on(conn, symbol, freq));
      stored.insert(stored.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    }
    const PeriodMerge merge = merge_into_stored(stored, periods);
    // No key is both dropped and written, since the merge leaves rewritten rows out of the drop
    // list.
    for (const core::FundamentalPeriod& p : merge.drop)
      VEK_TRY(conn.execute(refresh_detail::kDropPeriod,
                           {symbol, core::key(p.freq), core::format_date(p.period_end)}));
    for (const core::FundamentalPeriod& p : merge.write) {
      VEK_TRY(conn.execute(
          refresh_detail::kWritePeriod,
          {symbol, core::key(p.freq), core::format_date(p.period_end), p.fiscal_label,
           decimal_value(p.revenue), decimal_value(p.gross_profit), decimal_value(p.operating_income),
           decimal_value(p.net_income), decimal_value(p.ebitda), decimal_value(p.eps_diluted),
           decimal_value(p.shares_diluted), decimal_value(p.total_debt),
           decimal_value(p.cash_and_equivalents), decimal_value(p.total_equity), decimal_value(p.dep_amort),
           decimal_value(p.fcf), core::key(p.source), p.accession, fetched_at}));
    }
    return vek::Unit{};
  });
}

// Adds or replaces the given filings and deletes no others, so a filing that has left the
// service's recent list stays stored. An empty list runs no statement.
stored::Result<vek::Unit> write_filings(const SqliteRepository& repo, const std::string& symbol,
                                        const std::vector<repo::Filing>& filings) {
  return repo.with_transaction([&](sql::Connection& conn) -> stored::Result<vek::Unit> {
    for (const repo::Filing& f : filings) {
      std::optional<std::string> report_date;
      if (f.report_date) report_date = core::format_date(*f.report_date);
      // SQLite integers are signed 64-bit, hence the cast of the CIK.
      VEK_TRY(conn.execute(refresh_detail::kWriteFiling, {symbol, f.accession, static_cast<int64_t>(f.cik),
                                                          f.form, core::format_date(f.filing_date),
                                                          report_date, f.primary_document, f.description}));
    }
    return vek::Unit{};
  });
}

// The ranges are spelled out because std::isalnum depends on the locale and is undefined for
// negative char values. "a-1" and "^X" pass; an empty text, a space, a slash or a non-ASCII byte
// fails.
bool valid_ticker(std::string_view ticker) {
  return !ticker.empty() && std::all_of(ticker.begin(), ticker.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '=' || c == '^';
  });
}

vek::Result<core::FundamentalsCoverage, core::CoreError> refresh_symbol(const SqliteRepository& repo,
                                                                        const FundamentalsSources& sources,
                                                                        std::string_view ticker) {
  using namespace refresh_detail;  // NOLINT: function scope
  // Reads the clock when called, so the recorded time is that of the mark, after the fetch and the
  // writes, and not the rows' fetched_at.
  auto mark = [&](core::FundamentalsCoverage coverage) -> vek::Result<vek::Unit, core::CoreError> {
    const auto now = std::chrono::time_point_cast<std::chrono::nanoseconds>(sources.clock->wall());
    if (auto written = repo::upsert_fundamentals_meta(repo, ticker, core::key(coverage), now); !written)
      return Err(database_error(written.error()));
    return vek::Unit{};
  };
  // A malformed ticker is an answer, not an error: None is recorded and returned, and no request
  // is sent. Only a failure to record it is reported.
  if (!valid_ticker(ticker)) {
    VEK_TRY(mark(core::FundamentalsCoverage::None));
    return core::FundamentalsCoverage::None;
  }
  VEK_TRY(FetchedFundamentals fetched, fetch_fundamentals(sources, ticker));

  // Period and filing rows are filed under upper case, so "abc" and "ABC" share them. ASCII
  // folding is enough, as valid_ticker has refused everything else.
  const std::string symbol = core::unicode::ascii_upper(ticker);
  const std::string fetched_at =
      stored::timestamp_text(std::chrono::time_point_cast<std::chrono::nanoseconds>(sources.clock->wall()));
  if (auto written = write_periods(repo, symbol, fetched.periods, fetched_at); !written)
    return Err(database_error(written.error()));
  // Skipped when EDGAR gave nothing; the filings already stored stay either way.
  if (fetched.has_edgar_periods || !fetched.filings.empty()) {
    if (auto written = write_filings(repo, symbol, fetched.filings); !written)
      return Err(database_error(written.error()));
  }
  // The coverage describes this fetch alone: older stored periods that the merge left in place do
  // not raise it.
  VEK_TRY(mark(fetched.coverage));
  return fetched.coverage;
}

}  // namespace vek::data::sync_fundamentals
