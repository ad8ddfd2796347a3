/*
 * Gives the reason a total cannot be shown yet, or none. The whole portfolio's answer is read from
 * the snapshot, while a choice of accounts is worked out anew by merging what those accounts hold.
 */
#include "app/logic/window/display/rates_wait.h"

#include <algorithm>
#include <set>
#include <vector>

#include "core/fx_rates.h"

namespace vek::app::window {

std::optional<std::string> rates_wait(const state::PortfolioSnapshot& snapshot) {
  if (snapshot.totals.known) return std::nullopt;
  return snapshot.texts.totals_wait;
}

std::optional<std::string> accounts_rates_wait(const state::PortfolioSnapshot& snapshot,
                                               std::span<const std::string> account_ids) {
  if (account_ids.empty()) return rates_wait(snapshot);
  // A set, so a currency that several accounts lack is passed on once, and in a fixed order.
  std::set<core::Currency> unconverted;
  bool valued = false;
  for (const state::AccountSummary& a : snapshot.accounts) {
    if (std::find(account_ids.begin(), account_ids.end(), a.account_id) == account_ids.end()) continue;
    // One valued account is enough to mark the whole selection as valued. Ids that match no
    // account add nothing.
    valued = valued || a.valued;
    unconverted.insert(a.unconverted_in.begin(), a.unconverted_in.end());
  }
  const std::vector<core::Currency> left_out(unconverted.begin(), unconverted.end());
  return core::fx::unknown_reason(left_out, valued, snapshot.base_currency);
}

}  // namespace vek::app::window
