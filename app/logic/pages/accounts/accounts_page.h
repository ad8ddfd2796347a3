#pragma once
// The accounts page: its title, the connect and add actions with the link's progress and
// error lines, the notice when linking is not configured, and the accounts card (headings
// over the accounts list). The page's own signals (selected row, measured width, narrow
// layout), its width tracking, its keyboard navigation and the looks of its pieces live
// here; app/ui/pages/accounts/ builds the views over them.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/components/table/nav.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/accounts/account_list.h"
#include "app/logic/window/accounts/linking.h"
#include "app/logic/window/state/flow_state.h"
#include "app/logic/window/state/navigation_state.h"
#include "app/logic/window/state/shared_handles.h"

namespace vek::app::accounts {

inline constexpr std::string_view kPageTitle = "Accounts";
inline constexpr std::string_view kLinkingNotice = kLinkingNotSetUp;
inline constexpr std::string_view kTypeHeading = "ACCOUNT TYPE";
inline constexpr std::string_view kNameHeading = "NAME";
inline constexpr std::string_view kTrackingHeading = "TRACKING";
inline constexpr std::string_view kLastSyncedHeading = "LAST SYNCED";

// The card's width before it is first laid out, and where the narrow layout begins: a pixel
// past what the wide rows need inside the card's border. A wide row never runs past the card,
// and a card held at the wide rows' least width (the room is narrower) turns narrow.
inline constexpr double kInitialPageWidth = 1440;
inline constexpr double kCardBorder = 1;
inline constexpr double kNarrowBelow = kWideRowLeast + 2 * kCardBorder + 1;
// Width changes up to this are ignored.
inline constexpr double kWidthDeadBand = 0.5;

// The page's own signals, made when it is built and dropped with it.
struct PageSignals {
  state::Signal<components::table::Selection> selected_row;
  state::Signal<double> page_width;
  state::Signal<bool> narrow;
};
PageSignals make_page_signals();

// "Add manually" (on the page and in the empty state): opens the new-account form.
void open_manual_account_form(const state::Signal<std::optional<state::AccountFormRequest>>& request);

// Stores the card's laid-out width (its right edge less its left) when it moved by more than
// the dead band; true when it was stored.
bool record_page_width(const state::Signal<double>& page_width, double width);
// Strictly below kNarrowBelow is narrow; kNarrowBelow itself is wide.
bool is_narrow(double width);
// Keeps `narrow` equal to is_narrow(width), writing it only when the value flips, so a
// resize on one side of kNarrowBelow reruns nothing that reads it. In the current scope.
void narrow_layout_effect(state::Signal<double> page_width, state::Signal<bool> narrow);
// Hands a copy of the list and the flag to `feed` now and after every change of either.
// In the current scope.
void panel_body_effect(state::Signal<std::vector<state::AccountListRow>> rows, state::Signal<bool> flag,
                       std::function<void(std::vector<state::AccountListRow>, bool)> feed);

// What the page hands the accounts list: the page's and the window's signals it reads or
// sets, the connect action and whether linking is configured.
struct ListContext {
  state::Slot<void()> connect_action;
  state::Signal<bool> linking;  // the empty state's Connect waits for a running link too
  bool linking_configured = false;
  state::Signal<std::optional<state::AccountFormRequest>> account_form_request;
  state::Signal<components::table::Selection> selected_row;
  state::Signal<std::optional<std::string>> editing_account;                    // "Update positions"
  state::Signal<std::optional<state::TrackingDialogRequest>> tracking_request;  // "Change…"
  state::Signal<bool> narrow;
  state::Slot<void()> import_statement;  // "Import…"; null: the row offers none
};
ListContext list_context(const state::FlowState& flows, const state::SharedHandles& shared,
                         const PageSignals& page);

// The page's keyboard navigation: handlers over the selected row and the account count at
// the time of each key, put in the window's list slot whenever the page becomes current.
// Release it when the page goes (components::table::release_nav). In the current scope.
components::table::NavRegistration install_accounts_nav(const state::NavigationState& nav,
                                                        const state::FlowState& flows,
                                                        state::Signal<components::table::Selection> selected);

// Looks. TextPrimary and BorderDefault are read from the theme's own table ("direct").
// The scroll container that fills the page area, and the padded column inside it.
theme::StyleRecord page_scroll_style();
theme::StyleRecord page_column_style();
theme::StyleRecord page_title_style();
theme::StyleRecord action_row_style();
// Inverse text on the accent; while a link runs, primary text on BgHover.
theme::StyleRecord connect_button_style(bool running);
theme::StyleRecord add_manually_button_style();
theme::StyleRecord accounts_card_style();
// The headings share the rows' paddings and 12 px gaps, so each heading stands over its
// column.
theme::StyleRecord header_row_style();
// One heading cell: a fixed width (none: the rest of the row); the type heading is not
// displayed in the narrow layout.
enum class Heading : uint8_t { Accent, Type, Name, Tracking, LastSynced, Actions };
theme::StyleRecord heading_cell_style(Heading heading, bool narrow);

}  // namespace vek::app::accounts
