/*
 * Reads dated exchange rates by currency and date in one of two ways. The full load goes through
 * the read cache, tied to the FxRates counter. A load with a first date queries the table at every
 * call, since its rows depend on that date and the cache key "fx_rates" does not carry it.
 */
#include "data/repo/fx_rates.h"

#include "data/repo/read_cache.h"
#include "data/repo/row_reader.h"

namespace vek::data::repo {

namespace {

RepoResult<core::FxRateRow> fx_rate_from_row(const sql::Row& row) {
  RowReader r(row);
  core::FxRateRow out{};
  const std::string currency = r.text("currency");
  // Converted only when the text was really read; after a failure the row is given up at the
  // status check below anyway.
  if (r.ok()) out.currency = stored::parse_stored_currency(currency);
  out.date = r.date("date");
  out.usd_per_unit = r.decimal("usd_per_unit");
  out.fetched_at = r.instant("fetched_at");
  VEK_TRY(r.status());
  return out;
}

}  // namespace

RepoResult<std::vector<core::FxRateRow>> load_fx_rates_since(const SqliteRepository& repo,
                                                             std::optional<core::Date> since) {
  if (since) {
    VEK_TRY(auto rows,
            pooled_query(repo,
                         "SELECT currency, date, usd_per_unit, fetched_at FROM fx_rates WHERE date >= ? "
                         "ORDER BY currency, date",
                         {core::format_date(*since)}));
    return decode_rows(rows, fx_rate_from_row);
  }
  return cached_copy(
      repo, "fx_rates", CountedTable::FxRates, [&]() -> RepoResult<std::vector<core::FxRateRow>> {
        VEK_TRY(auto rows, pooled_query(repo,
                                        "SELECT currency, date, usd_per_unit, fetched_at FROM fx_rates "
                                        "ORDER BY currency, date"));
        return decode_rows(rows, fx_rate_from_row);
      });
}

}  // namespace vek::data::repo
