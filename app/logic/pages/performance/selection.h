#pragma once
// The Performance page's account selection kept to what the portfolio's series know: an
// account that left the account list, or that has no series, leaves the selection when
// the series are next rebuilt (also emptied by a data reset). The selection is written
// only when it shrinks, so a rebuild that keeps it valid wakes none of its readers.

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

// The selected ids that the account list holds (exact bytes) and that the series map has a
// key for (an empty point list counts), in selection order, repeats kept; yielded one at a
// time, each a fresh copy. An empty account list or series map yields nothing.
class RetainedAccountIds {
 public:
  RetainedAccountIds(std::span<const std::string> selected,
                     std::span<const std::pair<std::string, std::string>> accounts,
                     const std::map<std::string, state::DatedSeries>& series)
      : selected_(selected), accounts_(accounts), series_(series) {}
  // The next retained id; none at the end, and ever after.
  std::optional<std::string> next();

 private:
  bool retained(const std::string& id) const;
  std::span<const std::string> selected_;
  std::span<const std::pair<std::string, std::string>> accounts_;
  const std::map<std::string, state::DatedSeries>& series_;
  size_t at_ = 0;
};

RetainedAccountIds retained_account_ids(std::span<const std::string> selected,
                                        std::span<const std::pair<std::string, std::string>> accounts,
                                        const std::map<std::string, state::DatedSeries>& series);

// Runs on every change of the snapshot (a change of the selection alone does not run it):
// sets the selection to its retained ids when that drops any. An empty selection is never
// written.
void prune_account_selection(reactive::Signal<state::PortfolioSnapshot> snapshot,
                             reactive::Signal<std::vector<std::string>> selection);

}  // namespace vek::app::performance
