#include "app/logic/pages/performance/selection.h"

namespace vek::app::performance {

bool RetainedAccountIds::retained(const std::string& id) const {
  bool listed = false;
  for (const auto& [account_id, name] : accounts_) {
    if (account_id == id) {
      listed = true;
      break;
    }
  }
  return listed && !series_.empty() && series_.contains(id);
}

std::optional<std::string> RetainedAccountIds::next() {
  if (accounts_.empty()) at_ = selected_.size();
  while (at_ < selected_.size()) {
    const std::string& id = selected_[at_++];
    if (retained(id)) return id;
  }
  return std::nullopt;
}

RetainedAccountIds retained_account_ids(std::span<const std::string> selected,
                                        std::span<const std::pair<std::string, std::string>> accounts,
                                        const std::map<std::string, state::DatedSeries>& series) {
  return RetainedAccountIds(selected, accounts, series);
}

void prune_account_selection(reactive::Signal<state::PortfolioSnapshot> snapshot,
                             reactive::Signal<std::vector<std::string>> selection) {
  reactive::create_effect([snapshot, selection] {
    snapshot.with([&](const state::PortfolioSnapshot& record) {
      if (!selection.is_alive()) return;
      std::vector<std::string> kept;
      const size_t before = selection.with_untracked([&](const std::vector<std::string>& selected) {
        if (selected.empty()) return size_t{0};
        RetainedAccountIds ids = retained_account_ids(selected, record.series_accounts, record.series);
        while (std::optional<std::string> id = ids.next()) kept.push_back(std::move(*id));
        return selected.size();
      });
      if (before == 0 || kept.size() == before) return;
      selection.set(std::move(kept));
    });
  });
}

}  // namespace vek::app::performance
