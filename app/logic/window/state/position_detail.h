#pragma once
// A position as the security drawer shows it: the security, its newest bars and each account's
// transactions and lot disposals in it.

#include <optional>
#include <string>
#include <vector>

#include "core/records.h"
#include "core/split_adjust.h"

namespace vek::app::state {

// One account's part of a position: its transactions in the security (trade date, then
// id) and the lot disposals of those sells.
struct PositionAccount {
  std::string account_id;
  std::string label;
  std::vector<core::Transaction> transactions;
  std::vector<core::LotDisposal> disposals;
  friend bool operator==(const PositionAccount&, const PositionAccount&) = default;
};

struct PositionDetail {
  std::string security_id;
  std::string ticker{};                 // the security id when there is none
  std::string name{};                   // empty for an unknown security
  std::vector<core::PriceBar> bars{};   // the newest daily bars, oldest first
  core::split_adjust::Splits splits{};  // the ledger's, which returns and the chart read the bars across
  std::vector<PositionAccount> accounts{};
  core::Currency currency = core::Currency::USD;
  // The stored live quote, the one the holdings table values the position at; none without
  // one (offline with no history, the drawer still has it). Its time and previous close say
  // whether it is newer than the last bar and what the day moved from.
  std::optional<core::Quote> quote{};
  friend bool operator==(const PositionDetail&, const PositionDetail&) = default;
};

}  // namespace vek::app::state
