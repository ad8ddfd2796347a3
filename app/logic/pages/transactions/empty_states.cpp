/*
 * Turns the reason for an empty table into the panel that explains it. empty_state_kind picks the
 * reason from three flags, and empty_state_content fills a spec for that reason, moving in the
 * action its button needs.
 */
#include "app/logic/pages/transactions/empty_states.h"

#include <string>
#include <utility>

#include "app/logic/kit/components/filter_bar.h"

namespace vek::app::transactions {

// The order settles overlaps: a snapshot account chosen while a load runs gives Loading, so
// nothing is said about missing rows before the answer is in. A chosen account already makes the
// query filtered, so the second test does not hide the third.
EmptyStateKind empty_state_kind(bool loading, bool unfiltered, bool single_snapshot_account) {
  if (loading) return EmptyStateKind::Loading;
  if (unfiltered) return EmptyStateKind::NoTransactions;
  if (single_snapshot_account) return EmptyStateKind::SnapshotAccount;
  return EmptyStateKind::NoMatch;
}

components::EmptyStateSpec empty_state_content(EmptyStateKind kind, components::Action import_file,
                                               components::Action clear_filters, bool linking_configured) {
  components::EmptyStateSpec spec;
  switch (kind) {
    // The spec stays at its defaults, without title, message or button.
    case EmptyStateKind::Loading: break;
    case EmptyStateKind::NoTransactions:
      spec.icon_svg = std::string(list_icon_svg());
      spec.title = "No transactions yet";
      spec.message =
          linking_configured
              ? "Connect a brokerage or import an OFX/CSV statement to see your transaction history."
              : "Import an OFX/CSV statement to see your transaction history.";
      // An empty action leaves primary unset, so no button appears that could do nothing.
      if (import_file) spec.primary = components::EmptyStateAction{"Import file", std::move(import_file)};
      break;
    case EmptyStateKind::SnapshotAccount:
      spec.icon_svg = std::string(list_icon_svg());
      spec.title = "Snapshot accounts have no transactions";
      spec.message =
          "Positions for this account are entered as dated snapshots. Switch it to Ledger from Accounts to "
          "record trades.";
      break;
    case EmptyStateKind::NoMatch:
      spec.icon_svg = std::string(components::magnifier_icon_svg());
      spec.title = "No matching transactions";
      spec.message = "Nothing in your history matches these filters.";
      spec.primary = components::EmptyStateAction{"Clear filters", std::move(clear_filters)};
      break;
  }
  return spec;
}

// The adjacent literals join into one constant, so the view stays valid for the whole run; the
// panel's spec takes its own copy.
std::string_view list_icon_svg() {
  return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="currentColor">)"
         R"(<circle cx="4" cy="6" r="1.25"/><circle cx="4" cy="12" r="1.25"/><circle cx="4" cy="18" r="1.25"/>)"
         R"(<rect x="8" y="5" width="13" height="2" rx="1"/><rect x="8" y="11" width="13" height="2" rx="1"/>)"
         R"(<rect x="8" y="17" width="13" height="2" rx="1"/></svg>)";
}

}  // namespace vek::app::transactions
