/*
 * Hosts the detail widget of the chosen account, replacing it when the account signal changes
 * while ignoring signals the builder itself reads.
 */
#include "app/ui/pages/accounts/detail_slot_view.h"

#include "app/ui/kit/toolkit/bindings.h"

namespace vek::app::ui::accounts {

ui::toolkit::View* detail_slot(reactive::Signal<std::optional<std::string>> account,
                               AccountDetailBuilder detail) {
  auto* slot = new ui::toolkit::View(ui::toolkit::Axis::Column);
  slot->setObjectName(QStringLiteral("account-detail-slot"));
  ui::toolkit::dyn_child(slot, [account, detail = std::move(detail)]() -> QWidget* {
    const std::optional<std::string> id = account.get();
    // An empty std::function would throw when called, so a missing builder leaves the slot empty
    // too.
    if (!id || !detail) return nullptr;
    return reactive::untrack([&] { return detail(*id); });
  });
  return slot;
}

}  // namespace vek::app::ui::accounts
