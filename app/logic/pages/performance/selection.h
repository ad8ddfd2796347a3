#pragma once
// The Performance page's accounts and its selection of them: every account of the
// portfolio is offered, as the other pages offer them, those without any history too (a
// new account, one with a balance alone), which then read as having none. An account that
// left the account list leaves the selection when the snapshot is next rebuilt (also
// emptied by a data reset). The selection is written only when it shrinks, so a rebuild
// that keeps it valid wakes none of its readers.

#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/window/state/portfolio_snapshot.h"
#include "reactive/reactive.h"

namespace vek::app::performance {

using AccountPairList = std::vector<std::pair<std::string, std::string>>;

// The accounts the page offers and scopes to, as (id, name): those with series in the
// legend's order and names, then every other account of the snapshot in its order.
AccountPairList scope_accounts(const state::PortfolioSnapshot& s);

// The selected ids that the account list holds (exact bytes), in selection order, repeats
// kept; yielded one at a time, each a fresh copy. An empty account list yields nothing.
class RetainedAccountIds {
 public:
  RetainedAccountIds(std::span<const std::string> selected,
                     std::span<const std::pair<std::string, std::string>> accounts)
      : selected_(selected), accounts_(accounts) {}
  // The next retained id; none at the end, and ever after.
  std::optional<std::string> next();

 private:
  bool retained(const std::string& id) const;
  std::span<const std::string> selected_;
  std::span<const std::pair<std::string, std::string>> accounts_;
  size_t at_ = 0;
};

RetainedAccountIds retained_account_ids(std::span<const std::string> selected,
                                        std::span<const std::pair<std::string, std::string>> accounts);

// Runs on every change of the snapshot (a change of the selection alone does not run it):
// sets the selection to its retained ids when that drops any. An empty selection is never
// written.
void prune_account_selection(reactive::Signal<state::PortfolioSnapshot> snapshot,
                             reactive::Signal<std::vector<std::string>> selection);

}  // namespace vek::app::performance
