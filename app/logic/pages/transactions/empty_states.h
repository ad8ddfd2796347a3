#pragma once
// What the transactions table shows when it has no row: nothing while a load runs, the
// invitation to import when nothing is filtered, the snapshot account's explanation, or
// the way out of filters that match nothing.

#include <cstdint>
#include <string_view>

#include "app/logic/kit/components/empty_state.h"

namespace vek::app::transactions {

enum class EmptyStateKind : uint8_t { Loading, NoTransactions, SnapshotAccount, NoMatch };

// In this order: loading, unfiltered, a single snapshot account, anything else.
EmptyStateKind empty_state_kind(bool loading, bool unfiltered, bool single_snapshot_account);

// The panel of a kind other than Loading; "Import file" only with an import action, "Clear
// filters" always for no match. A build that cannot link a brokerage does not suggest one.
components::EmptyStateSpec empty_state_content(EmptyStateKind kind, components::Action import_file,
                                               components::Action clear_filters, bool linking_configured);

// Three dots each before a bar, filled, on the 24 view box.
std::string_view list_icon_svg();

}  // namespace vek::app::transactions
