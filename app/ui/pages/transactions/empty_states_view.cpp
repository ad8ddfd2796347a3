/*
 * Chooses what stands in for missing rows and swaps it as the flags change. Three flag signals
 * feed one derived kind that lives in the slot's scope; the slot's dynamic child reads that kind
 * and has empty_state_view build the matching widget. The slot and its style stay in place while
 * the child is replaced.
 */
#include "app/ui/pages/transactions/empty_states_view.h"

#include <QString>
#include <memory>

#include "app/ui/kit/components/empty_state.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::transactions {

// The two actions come in the opposite order to empty_state_slot's. They share a type, so a call
// with them exchanged would still compile.
QWidget* empty_state_view(app::transactions::EmptyStateKind kind, app::components::Action import_file,
                          app::components::Action clear_filters, bool linking_configured) {
  if (kind == app::transactions::EmptyStateKind::Loading) {
    auto* blank = new ui::toolkit::View(ui::toolkit::Axis::Column);
    blank->setObjectName(QStringLiteral("transactions-empty-loading"));
    return blank;
  }
  return ui::components::empty_state(app::transactions::empty_state_content(
      kind, std::move(import_file), std::move(clear_filters), linking_configured));
}

QWidget* empty_state_slot(app::components::Action clear_filters, app::components::Action import_file,
                          reactive::Signal<bool> unfiltered, reactive::Signal<bool> loading,
                          reactive::Signal<bool> single_snapshot_account, bool linking_configured) {
  auto* slot = new ui::toolkit::View(ui::toolkit::Axis::Column);
  slot->setObjectName(QStringLiteral("transactions-empty-state"));
  ui::toolkit::bind(slot, [] {
    app::theme::StyleRecord s;
    s.width = app::theme::Length::percent(100);
    s.align_items = app::theme::AlignItems::Center;
    return s;
  });
  // The kind is derived first, so only a change of the combination rebuilds the content.
  const reactive::Signal<app::transactions::EmptyStateKind> kind = slot->scope().run([&] {
    // Starts from the flags' present values, so the first child is already built for the right
    // kind. The reads are untracked because the derivation below does the following.
    return reactive::create_signal(app::transactions::empty_state_kind(
        loading.get_untracked(), unfiltered.get_untracked(), single_snapshot_account.get_untracked()));
  });
  ui::toolkit::derive<app::transactions::EmptyStateKind>(
      slot, kind, [unfiltered, loading, single_snapshot_account] {
        return app::transactions::empty_state_kind(loading.get(), unfiltered.get(),
                                                   single_snapshot_account.get());
      });
  ui::toolkit::dyn_child(slot, [kind, import_file, clear_filters, linking_configured]() -> QWidget* {
    // The one tracked read. The content is built untracked, so a signal read during its
    // construction cannot make this child rebuild.
    const app::transactions::EmptyStateKind now = kind.get();
    return reactive::untrack(
        [&] { return empty_state_view(now, import_file, clear_filters, linking_configured); });
  });
  return slot;
}

}  // namespace vek::app::ui::transactions
