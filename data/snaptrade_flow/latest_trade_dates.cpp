/*
 * Turns the grouped query's rows into account and date pairs, in row order; a column that fails to
 * read ends the whole conversion with its error.
 */
#include "data/snaptrade_flow/latest_trade_dates.h"

namespace vek::data::snaptrade_flow {

stored::Result<std::vector<LatestTradeDate>> latest_trade_date_rows(const std::vector<sql::Row>& rows) {
  std::vector<LatestTradeDate> out;
  for (const auto& row : rows) {
    VEK_TRY(auto latest, row.get<std::optional<std::string>>("latest"));
    // MAX gives NULL only when none of the account's rows has a trade date.
    if (!latest) continue;
    VEK_TRY(std::string account, row.get<std::string>("account_id"));
    out.push_back({std::move(account), std::move(*latest)});
  }
  return out;
}

}  // namespace vek::data::snaptrade_flow
