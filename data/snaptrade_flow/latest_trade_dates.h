#pragma once
// The latest trade date of the brokerage rows of each account, which the brokerage sync
// asks from on its next pass.

#include <string>
#include <string_view>
#include <vector>

#include "data/sql.h"
#include "data/stored/error.h"

namespace vek::data::snaptrade_flow {

struct LatestTradeDate {
  std::string account_id;
  std::string latest;  // as stored
  friend bool operator==(const LatestTradeDate&, const LatestTradeDate&) = default;
};

inline constexpr std::string_view kLatestTradeDateSql =
    "SELECT account_id, MAX(trade_date) AS latest FROM transactions "
    "WHERE source = 'snaptrade' GROUP BY account_id";

// Rows of kLatestTradeDateSql; a row whose `latest` is NULL is skipped.
stored::Result<std::vector<LatestTradeDate>> latest_trade_date_rows(const std::vector<sql::Row>& rows);

}  // namespace vek::data::snaptrade_flow
