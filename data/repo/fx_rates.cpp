#include "data/repo/fx_rates.h"

#include "data/repo/row_reader.h"

namespace vek::data::repo {

namespace fx_rates_detail {

RepoResult<core::FxRateRow> fx_rate_from_row(const sql::Row& row) {
  RowReader r(row);
  core::FxRateRow out{};
  const std::string currency = r.text("currency");
  if (r.ok()) out.currency = parse_stored_currency(currency);
  out.date = r.date("date");
  out.usd_per_unit = r.decimal("usd_per_unit");
  out.fetched_at = r.instant("fetched_at");
  if (!r.ok()) return Err(std::move(r).error());
  return out;
}

}  // namespace fx_rates_detail

RepoResult<std::vector<core::FxRateRow>> load_fx_rates_since(const SqliteRepository& repo,
                                                             std::optional<core::Date> since) {
  auto rows = since ? pooled_query(repo,
                                   "SELECT currency, date, usd_per_unit, fetched_at FROM fx_rates WHERE date >= ? "
                                   "ORDER BY currency, date",
                                   {core::format_date(*since)})
                    : pooled_query(repo, "SELECT currency, date, usd_per_unit, fetched_at FROM fx_rates "
                                         "ORDER BY currency, date");
  if (!rows) return Err(std::move(rows).error());
  return decode_rows(*rows, fx_rates_detail::fx_rate_from_row);
}

}  // namespace vek::data::repo
