#pragma once
// The account dialogs and the host that shows them over the window: the new account form
// (in a card that follows the window's width) and, above it, the change-tracking dialog,
// each on its own dimmed backdrop while its request holds a value.

#include <QWidget>

#include "app/logic/pages/accounts/tracking_dialog.h"
#include "app/logic/window/accounts/account_form.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::accounts {

struct AccountFormInputs {
  state::AccountFormRequest request = state::AccountFormRequest::NewFromAccounts;
  state::Signal<std::optional<state::AccountFormRequest>> open;  // cleared by Cancel and Escape
  app::accounts::CreateAccount create;                           // none: nothing can be saved
  state::Signal<std::optional<std::string>> write_error;
  state::Signal<std::optional<std::string>> pending;  // the name of a creation not answered yet
  core::Currency base_currency = core::Currency::USD;
  state::Signal<double> card_width;  // below the side-by-side width the sections stack
};
// Builds the form from its initial state; Name takes the focus once it is shown.
QWidget* account_form(const AccountFormInputs& in);

// One selectable card for a tracking mode, bound to the choice.
QWidget* tracking_option_card(state::Signal<bool> choice, const app::accounts::TrackingOption& option);

QWidget* tracking_dialog(const state::TrackingDialogRequest& request,
                         state::Signal<std::optional<state::TrackingDialogRequest>> open,
                         const app::accounts::ChangeTracking& change);

// Installs the two modal frames over `window`; they live as long as the window. The form's
// card follows the window's width and keeps 32 px above and below it, its sections
// scrolling when the window is lower than they are tall.
void account_modals(QWidget* window, const state::AppState& s, state::Signal<double> window_width);

}  // namespace vek::app::ui::accounts
