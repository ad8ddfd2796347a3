/*
 * Writes the per-symbol fetch marker and turns stored fundamentals rows back into records. The
 * write and the lookups by symbol fold it to ASCII upper case first, so "abc" and "ABC" mean the
 * same row. The pooled listings of periods and filings take a connection and pass it to their
 * connection forms, which run the query and give the row decoder to decode_rows. The marker
 * listing decodes in place instead, because it skips a row with an unreadable time where the
 * others fail.
 */
#include "data/repo/fundamentals.h"

#include "core/unicode.h"
#include "data/repo/log_target.h"
#include "data/repo/pooled_statement.h"
#include "data/repo/row_reader.h"
#include "log/log.h"

namespace vek::data::repo {

RepoResult<vek::Unit> upsert_fundamentals_meta(const SqliteRepository& repo, std::string_view symbol,
                                               std::string_view coverage, core::Instant fetched_at) {
  VEK_TRY(pooled_execute(
      repo,
      "INSERT INTO fundamentals_meta (symbol, fetched_at, coverage) VALUES (?, ?, ?) "
      "ON CONFLICT(symbol) DO UPDATE SET fetched_at = excluded.fetched_at, coverage = excluded.coverage",
      {core::unicode::ascii_upper(symbol), stored::timestamp_text(fetched_at), coverage}));
  return vek::Unit{};
}

RepoResult<std::vector<FundamentalsMeta>> list_fundamentals_meta(const SqliteRepository& repo) {
  // The query has no ORDER BY, so callers cannot count on any order of the markers.
  VEK_TRY(auto rows, pooled_query(repo, "SELECT symbol, fetched_at, coverage FROM fundamentals_meta"));
  std::vector<FundamentalsMeta> out;
  for (const sql::Row& row : rows) {
    RowReader r(row);
    FundamentalsMeta m;
    m.symbol = r.text("symbol");
    const std::string fetched = r.text("fetched_at");
    m.coverage = r.text("coverage");
    // Asked before the time is parsed: a column that cannot be read fails the whole listing, while
    // a text that is no timestamp costs only its own row.
    VEK_TRY(r.status());
    auto at = stored::parse_instant(fetched);
    if (!at) {
      log::warn(kLogTarget, "fundamentals meta fetched_at parse: " + at.error().fmt());
      continue;
    }
    m.fetched_at = *at;
    out.push_back(std::move(m));
  }
  return out;
}

RepoResult<std::optional<core::Decimal>> optional_decimal_column(const sql::Row& row,
                                                                 std::string_view column) {
  VEK_TRY(auto text, row.get<std::optional<std::string>>(column));
  // NULL is an absent figure and stays distinct from a stored zero: "0" comes back as a decimal of
  // 0, NULL as no decimal.
  if (!text) return std::optional<core::Decimal>();
  VEK_TRY(auto d, stored::parse_decimal(*text));
  return std::optional<core::Decimal>(d);
}

RepoResult<core::FundamentalPeriod> fundamental_period_from_row(const sql::Row& row) {
  RowReader r(row);
  core::FundamentalPeriod p;
  const std::string freq = r.text("freq");
  // The reader holds a failure until its status is asked. Asking here, before the key lookup,
  // keeps a freq that could not be read from being reported as an unknown one; source below gets
  // the same treatment.
  VEK_TRY(r.status());
  auto f = core::period_freq_from_key(freq);
  if (!f) return Err(stored::Error::decode("unknown freq " + stored::quote_text(freq)));
  p.freq = *f;
  const std::string source = r.text("source");
  VEK_TRY(r.status());
  auto s = core::period_source_from_key(source);
  if (!s) return Err(stored::Error::decode("unknown source " + stored::quote_text(source)));
  p.source = *s;
  p.symbol = r.text("symbol");
  p.period_end = r.date("period_end");
  p.fiscal_label = r.text("fiscal_label");
  VEK_TRY(r.status());
  // Pairs each amount column with the field it fills. A further figure needs its entry here and
  // its column in the SELECT of list_fundamental_periods_on. The order also decides which bad
  // figure is reported: with revenue and eps_diluted both unreadable, the error is the one for
  // revenue.
  const std::pair<const char*, std::optional<core::Decimal>*> amounts[] = {
      {"revenue", &p.revenue},
      {"gross_profit", &p.gross_profit},
      {"operating_income", &p.operating_income},
      {"net_income", &p.net_income},
      {"ebitda", &p.ebitda},
      {"eps_diluted", &p.eps_diluted},
      {"shares_diluted", &p.shares_diluted},
      {"total_debt", &p.total_debt},
      {"cash_and_equivalents", &p.cash_and_equivalents},
      {"total_equity", &p.total_equity},
      {"dep_amort", &p.dep_amort},
      {"fcf", &p.fcf},
  };
  // These reads go past the RowReader, so a bad amount returns at once instead of waiting for the
  // next status check.
  for (const auto& [column, field] : amounts) {
    VEK_TRY(auto v, optional_decimal_column(row, column));
    *field = v;
  }
  p.accession = r.optional_text("accession");
  VEK_TRY(r.status());
  return p;
}

RepoResult<Filing> filing_from_row(const sql::Row& row) {
  RowReader r(row);
  Filing f;
  const int64_t cik = r.integer("cik");
  const auto report_date = r.optional_text("report_date");
  f.symbol = r.text("symbol");
  f.accession = r.text("accession");
  VEK_TRY(r.status());
  // The stored integer is signed and the field is not: without this test a stored -1 would become
  // 18446744073709551615 in the cast below.
  if (cik < 0) return Err(core::CoreError::invalid_input("negative cik " + std::to_string(cik)));
  f.cik = static_cast<uint64_t>(cik);
  f.form = r.text("form");
  f.filing_date = r.date("filing_date");
  // NULL leaves the field empty. The ok test keeps the text from being parsed once an earlier
  // column has failed.
  if (report_date && r.ok()) f.report_date = r.date_of(*report_date);
  f.primary_document = r.text("primary_document");
  f.description = r.optional_text("description");
  VEK_TRY(r.status());
  return f;
}

RepoResult<std::vector<core::FundamentalPeriod>> list_fundamental_periods_on(sql::Connection& conn,
                                                                             std::string_view symbol,
                                                                             core::PeriodFreq freq) {
  // Prepared once per connection: a visit to Tags reads two lists for each of hundreds of
  // securities, and preparing each was a third of the read.
  VEK_TRY(sql::Statement * st,
          conn.cached("SELECT symbol, freq, period_end, fiscal_label, revenue, gross_profit, "
                      "operating_income, net_income, ebitda, "
                      "eps_diluted, shares_diluted, total_debt, cash_and_equivalents, total_equity, "
                      "dep_amort, fcf, source, "
                      "accession "
                      "FROM fundamental_periods WHERE symbol = ? AND freq = ? ORDER BY period_end ASC"));
  // Symbol and frequency are bound at each call and are not part of the SQL text, which is what
  // lets the one cached statement serve all symbols and both lists.
  VEK_TRY(auto rows, st->query({core::unicode::ascii_upper(symbol), core::key(freq)}));
  return decode_rows(rows, fundamental_period_from_row);
}

RepoResult<std::vector<core::FundamentalPeriod>> list_fundamental_periods(const SqliteRepository& repo,
                                                                          std::string_view symbol,
                                                                          core::PeriodFreq freq) {
  VEK_TRY(auto conn, repo.connection());
  return list_fundamental_periods_on(*conn, symbol, freq);
}

RepoResult<std::vector<Filing>> list_filings_on(sql::Connection& conn, std::string_view symbol) {
  // Accession breaks the tie between filings of one day, so repeated reads give the same order.
  VEK_TRY(auto rows, conn.query("SELECT symbol, accession, cik, form, filing_date, report_date, "
                                "primary_document, description FROM filings "
                                "WHERE symbol = ? ORDER BY filing_date DESC, accession DESC",
                                {core::unicode::ascii_upper(symbol)}));
  return decode_rows(rows, filing_from_row);
}

RepoResult<std::vector<Filing>> list_filings(const SqliteRepository& repo, std::string_view symbol) {
  VEK_TRY(auto conn, repo.connection());
  return list_filings_on(*conn, symbol);
}

}  // namespace vek::data::repo
