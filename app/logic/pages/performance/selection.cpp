/*
 * Lists the accounts the page offers and trims the selection to them when the snapshot changes.
 * The effect tracks the snapshot alone, pulls the ids to keep one by one from a cursor over the
 * selection, and writes them back only if some were lost.
 */
#include "app/logic/pages/performance/selection.h"

#include <algorithm>

#include "app/logic/window/performance/series.h"

namespace vek::app::performance {

AccountPairList scope_accounts(const state::PortfolioSnapshot& s) {
  AccountPairList out = s.series_accounts;
  // Accounts that already came with the series are skipped, so none is listed a second time.
  for (const state::AccountSummary& a : s.accounts)
    if (!has_series(s, a.account_id)) out.emplace_back(a.account_id, a.display_name);
  return out;
}

bool RetainedAccountIds::retained(const std::string& id) const {
  return std::any_of(accounts_.begin(), accounts_.end(),
                     [&](const auto& entry) { return entry.first == id; });
}

std::optional<std::string> RetainedAccountIds::next() {
  // With no accounts the cursor jumps to the end, and later calls find nothing either.
  if (accounts_.empty()) at_ = selected_.size();
  while (at_ < selected_.size()) {
    const std::string& id = selected_[at_++];
    if (retained(id)) return id;
  }
  return std::nullopt;
}

RetainedAccountIds retained_account_ids(std::span<const std::string> selected,
                                        std::span<const std::pair<std::string, std::string>> accounts) {
  return RetainedAccountIds(selected, accounts);
}

void prune_account_selection(reactive::Signal<state::PortfolioSnapshot> snapshot,
                             reactive::Signal<std::vector<std::string>> selection) {
  reactive::create_effect([snapshot, selection] {
    snapshot.with([&](const state::PortfolioSnapshot& record) {
      if (!selection.is_alive()) return;
      std::vector<std::string> kept;
      const size_t before = selection.with_untracked([&](const std::vector<std::string>& selected) {
        if (selected.empty()) return size_t{0};
        // Kept in a named local because the cursor holds only spans over it.
        const AccountPairList listed = scope_accounts(record);
        RetainedAccountIds ids = retained_account_ids(selected, listed);
        while (std::optional<std::string> id = ids.next()) kept.push_back(std::move(*id));
        return selected.size();
      });
      // Ids are dropped but never reordered or added, so equal counts mean equal lists: 3 of 3
      // writes nothing, 2 of 3 does.
      if (before == 0 || kept.size() == before) return;
      selection.set(std::move(kept));
    });
  });
}

}  // namespace vek::app::performance
