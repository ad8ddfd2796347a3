#pragma once
// The review's two dialogs on the window's modal layer, each a 520 px modal card shown
// while its target holds a text: the stored-security search for a statement symbol and the
// account assignment for a statement account reference. A click beside the card, Escape,
// Cancel or a decision clears the target; with both open, the search is on top.

#include <QWidget>
#include <string>

#include "app/logic/window/state/flow_state.h"
#include "app/logic/window/state/portfolio_state.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::import_review {

QWidget* stored_security_dialog(const state::PortfolioState& portfolio, const state::FlowState& flows,
                                const std::string& symbol);
QWidget* account_assignment_dialog(const state::FlowState& flows, const std::string& reference);
// Both overlays at the window's root, the account assignment's first.
void install_review_dialogs(QWidget* window, const state::PortfolioState& portfolio,
                            const state::FlowState& flows);

}  // namespace vek::app::ui::import_review
