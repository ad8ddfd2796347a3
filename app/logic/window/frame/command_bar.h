#pragma once
// The command bar across the top of the window without a display: the back and forward
// step through the page histories, the refresh request, the buttons' icons and tooltips
// (each names its shortcut from the current keymap), and the bar's styles.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/state/navigation_state.h"
#include "core/keymap/keymap.h"

namespace vek::app::window {

inline constexpr double kCommandBarHeight = 48;
// Room at the bar's left end. Where the title bar's window buttons sit inside the content
// this would hold them; here the window manager draws them, so only a margin remains.
inline constexpr double kCommandBarLeftPadding = 12;

enum class HistoryDirection : uint8_t { Back, Forward };

// Takes the last page of that direction's history, puts the current page on the other
// history, marks the step and shows the page taken. False, with nothing changed, when that
// history is empty.
bool history_step(const state::NavigationState& nav, HistoryDirection direction);

// Whether a refresh can be asked for: not while one runs, when the button is greyed.
bool refresh_prices_available(const state::Signal<bool>& prices_refreshing);
// What the Refresh Prices button, the key its tooltip names, the palette's and the menu's Refresh
// Prices and Settings › Sync's button do alike: nothing while a refresh runs; else the window's
// price refresh (which says why while offline), else, before one is installed, a wake of the
// background cycle.
void refresh_prices(const state::AppState& s);

// A command's tooltip: the label, three spaces and its shortcut when the keymap binds it;
// given the page shown, only a shortcut that runs the command there.
std::string command_tooltip(std::string_view label, core::keymap::KeymapAction::Kind action,
                            std::optional<state::View> view = std::nullopt);
// While prices refresh the refresh tooltip says so, without a shortcut.
std::string refresh_tooltip(bool refreshing);
std::string amounts_tooltip(bool hidden);

inline constexpr std::string_view kToggleSidebarLabel = "Toggle Sidebar";
inline constexpr std::string_view kBackLabel = "Back";
inline constexpr std::string_view kForwardLabel = "Forward";
inline constexpr std::string_view kRefreshLabel = "Refresh Prices (quotes and FX only, not accounts)";
inline constexpr std::string_view kRefreshingLabel = "Refreshing prices (quotes and FX only)…";

// The buttons' drawings, 24 × 24 strokes in currentColor.
std::string_view sidebar_icon_svg();
std::string_view back_icon_svg();
std::string_view forward_icon_svg();
std::string_view refresh_icon_svg();
// An open eye while amounts show, a struck-through one while they are hidden.
std::string_view amounts_icon_svg(bool hidden);

// The bar: 48 high, the sidebar's colour, a rule below; the side groups share what the
// centre leaves, so the centre stays in the middle; the centre shrinks first.
theme::StyleRecord command_bar_style();
theme::StyleRecord command_bar_group_style(bool right);
theme::StyleRecord command_bar_centre_style();
// The right group's free room before its buttons, where the passing toasts show: it takes
// what the buttons leave and never asks for room of its own.
theme::StyleRecord toast_slot_style();
theme::StyleRecord centring_wrapper_style();
theme::StyleRecord shrinkable_centring_wrapper_style();

// Keeps `enabled` the negation of `refreshing`, written on every run.
void install_refresh_enabled_binding(state::Signal<bool> enabled, state::Signal<bool> refreshing);
// Keeps `enabled` true exactly while the history holds a page: without one the back and
// forward buttons look disabled and take no click.
void install_history_enabled_binding(state::Signal<bool> enabled,
                                     state::Signal<std::vector<state::View>> history);

}  // namespace vek::app::window
