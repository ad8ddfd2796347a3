#pragma once
// The accounts page's detail area: empty until an account is chosen.

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "app/ui/kit/toolkit/view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::accounts {

using AccountDetailBuilder = std::function<QWidget*(const std::string& account_id)>;

// Rebuilt whenever the chosen account changes; nothing while none is chosen.
ui::toolkit::View* detail_slot(reactive::Signal<std::optional<std::string>> account,
                               AccountDetailBuilder detail);

}  // namespace vek::app::ui::accounts
