#pragma once
// What the transactions table shows without rows: the content for the combination of the
// loading, unfiltered and snapshot-account flags, rebuilt whenever that combination changes.

#include <QWidget>

#include "app/logic/kit/components/handlers.h"
#include "app/logic/pages/transactions/empty_states.h"
#include "reactive/reactive.h"

namespace vek::app::ui::transactions {

QWidget* empty_state_slot(app::components::Action clear_filters, app::components::Action import_file,
                          reactive::Signal<bool> unfiltered, reactive::Signal<bool> loading,
                          reactive::Signal<bool> single_snapshot_account, bool linking_configured);
// Nothing for Loading, else the shared empty-state panel.
QWidget* empty_state_view(app::transactions::EmptyStateKind kind, app::components::Action import_file,
                          app::components::Action clear_filters, bool linking_configured);

}  // namespace vek::app::ui::transactions
