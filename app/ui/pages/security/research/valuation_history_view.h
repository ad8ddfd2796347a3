#pragma once
// The valuation module's own-history rows and its enterprise-value bridge card.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/logic/kit/platform/opener.h"
#include "app/logic/pages/security/research/valuation_row.h"
#include "app/logic/pages/security/valuation/view_model.h"
#include "app/ui/kit/toolkit/view.h"
#include "reactive/reactive.h"

class QWidget;

namespace vek::app::ui::security::research {

// One multiple: its name and the related median, the percentile bar, and the value text
// (explained on hover when the row carries its derivation).
// `places`: the list's (research::history_places), so its multiples read alike.
ui::toolkit::View* valuation_vs_history(const app::security::valuation::MultipleHistoryRow& row,
                                        std::string_view window_label, uint32_t places);

// The collapsible card; an empty view without a bridge. `expanded` belongs to the caller.
ui::toolkit::View* ev_bridge_card(const std::optional<app::security::valuation::BridgeView>& bridge,
                                  reactive::Signal<bool> expanded,
                                  std::shared_ptr<app::platform::Opener> opener);
// One step: operator, name over its source note (a link opens with the system handler),
// and the value.
ui::toolkit::View* ev_bridge_row(std::string_view op, std::string_view name, QWidget* value,
                                 std::string_view source, std::optional<std::string> link,
                                 std::shared_ptr<app::platform::Opener> opener);
// The compact money text, or "n/a" in the muted caption.
QWidget* ev_money_cell(const std::optional<core::Decimal>& amount, core::Currency currency);

}  // namespace vek::app::ui::security::research
