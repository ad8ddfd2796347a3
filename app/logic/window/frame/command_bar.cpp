/*
 * Works the command bar's buttons: moves pages between two history stacks, starts a price refresh,
 * builds tooltips and hands out icons and styles. The histories and the refreshing flag live in
 * signals owned by the caller. Click handlers read them untracked, while the two install functions
 * at the end subscribe to such signals and keep a button's enabled flag in step. A history step
 * writes its signals in one batch, so those effects see the finished step.
 */
#include "app/logic/window/frame/command_bar.h"

#include <utility>
#include <vector>

#include "app/logic/kit/components/entry.h"
#include "app/logic/kit/keymap/shortcuts.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/window/keymap/view_lookups.h"
#include "app/logic/window/state/view_switch.h"
#include "reactive/reactive.h"

namespace vek::app::window {

namespace {
using theme::Length;
using theme::StyleRecord;
using T = core::theme::ThemeToken;

constexpr std::string_view kSidebarIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round"><rect x="3" y="4.5" width="18" height="15" rx="2.5"/><path d="M9.5 4.5v15"/></svg>)";
constexpr std::string_view kBackIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"><path d="M15 6l-6 6 6 6"/></svg>)";
constexpr std::string_view kForwardIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"><path d="M9 6l6 6-6 6"/></svg>)";
constexpr std::string_view kRefreshIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="M20 11a8 8 0 0 0-14.6-3.6"/><path d="M4 4v4h4"/><path d="M4 13a8 8 0 0 0 14.6 3.6"/><path d="M20 20v-4h-4"/></svg>)";
constexpr std::string_view kEyeOpenIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="M1 12s4-8 11-8 11 8 11 8-4 8-11 8-11-8-11-8z"/><circle cx="12" cy="12" r="3"/></svg>)";
constexpr std::string_view kEyeClosedIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="M17.94 17.94A10.07 10.07 0 0 1 12 20c-7 0-11-8-11-8a18.45 18.45 0 0 1 5.06-5.94M9.9 4.24A9.12 9.12 0 0 1 12 4c7 0 11 8 11 8a18.5 18.5 0 0 1-2.16 3.19m-6.72-1.07a3 3 0 1 1-4.24-4.24"/><path d="M1 1l22 22"/></svg>)";

void centre_items(StyleRecord& s) { s.align_items = theme::AlignItems::Center; }
}  // namespace

// Both histories are stacks with the newest page at the end. With back [A, B], current page C and
// an empty forward list, a Back step writes back [A] and forward [C], then switches to B. Forward
// is the same code with the two lists swapped.
bool history_step(const state::NavigationState& nav, HistoryDirection direction) {
  const bool back = direction == HistoryDirection::Back;
  const state::Signal<std::vector<state::View>> from = back ? nav.back_history : nav.forward_history;
  const state::Signal<std::vector<state::View>> to = back ? nav.forward_history : nav.back_history;
  std::vector<state::View> taken_from = from.get_untracked();
  // Leaves before any signal is written, and keeps back() and pop_back() below from running on an
  // empty vector.
  if (taken_from.empty()) return false;
  const state::View target = taken_from.back();
  taken_from.pop_back();
  std::vector<state::View> other = to.get_untracked();
  // The page being left must be read before switch_view changes it; afterwards the current view
  // would be the target.
  other.push_back(nav.current_view.get_untracked());
  reactive::batch([&] {
    from.set(std::move(taken_from));
    to.set(std::move(other));
    // Raised before the switch, so it is already true when switch_view runs. Nothing in this
    // function lowers it again.
    nav.history_step.set(true);
    switch_view(nav, target);
  });
  return true;
}

bool refresh_prices_available(const state::Signal<bool>& prices_refreshing) {
  // A signal that is no longer alive counts as no refresh running, so the answer is then true. The
  // liveness test comes first and keeps the read from happening on a dead signal.
  return !(prices_refreshing.is_alive() && prices_refreshing.get_untracked());
}

void refresh_prices(const state::AppState& s) {
  // A greyed button takes no click, but the shortcut, palette and menu come straight here, so the
  // guard has to be repeated.
  if (!refresh_prices_available(s.status.prices_refreshing)) return;
  // An installed refresh returns after its call, so one request never also wakes the background
  // cycle.
  if (const auto& refresh = s.shared->callbacks.price_sync.refresh_prices; refresh && *refresh) {
    (*refresh)();
    return;
  }
  // The result is dropped on purpose with the void cast: a wake that is not accepted is neither
  // retried nor reported here.
  if (const auto& wake = s.shared->background; wake && wake->try_send) (void)wake->try_send();
}

std::string command_tooltip(std::string_view label, core::keymap::KeymapAction::Kind action,
                            std::optional<state::View> view) {
  // Without a page the shared button helper writes the whole text. Its result is dereferenced
  // directly, so this relies on it returning a value for a label and action pair.
  if (!view)
    return *components::icon_button_tooltip_text(
        std::nullopt, std::pair{std::string(label), core::keymap::KeymapAction::plain(action)});
  std::string out(label);
  const auto map = components::current_keymap();
  if (!map) return out;
  // Only a shortcut found for this page is appended. With no keymap, or no such shortcut, the
  // tooltip is the bare label.
  if (auto keys = keymap::page_shortcut(core::keymap::KeymapAction::plain(action), map->bindings, *view))
    out += "   " + *keys;
  return out;
}

std::string refresh_tooltip(bool refreshing) {
  if (refreshing) return std::string(kRefreshingLabel);
  return command_tooltip(kRefreshLabel, core::keymap::KeymapAction::Kind::SyncNow);
}

// The words name what a click will do, so hidden amounts give "Show Amounts". The icon goes the
// other way and draws the present state, a struck-through eye while they are hidden.
std::string amounts_tooltip(bool hidden) {
  return command_tooltip(hidden ? "Show Amounts" : "Hide Amounts",
                         core::keymap::KeymapAction::Kind::ToggleAmountVisibility);
}

std::string_view sidebar_icon_svg() { return kSidebarIcon; }
std::string_view back_icon_svg() { return kBackIcon; }
std::string_view forward_icon_svg() { return kForwardIcon; }
std::string_view refresh_icon_svg() { return kRefreshIcon; }
std::string_view amounts_icon_svg(bool hidden) { return hidden ? kEyeClosedIcon : kEyeOpenIcon; }

theme::StyleRecord command_bar_style() {
  StyleRecord s;
  s.width = theme::Length::percent(100);
  s.height = theme::Length::px(kCommandBarHeight);
  centre_items(s);
  s.padding.left = kCommandBarLeftPadding;
  s.padding.right = 12;
  s.column_gap = 12;
  s.row_gap = 12;
  s.background = theme::color(T::BgSidebar);
  s.border_bottom = theme::BorderSide{1, theme::color(T::BorderSubtle)};
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord command_bar_group_style(bool right) {
  StyleRecord s;
  centre_items(s);
  if (right) s.justify_content = theme::JustifyContent::End;
  s.column_gap = 2;
  s.row_gap = 2;
  // A zero basis with equal growth splits the free room evenly whatever each group holds: with 600
  // px left beside the centre, each side gets 300 as long as its contents fit. A basis taken from
  // the contents would push the centre off the middle.
  s.flex_basis = theme::Length::px(0);
  s.flex_grow = 1;
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord toast_slot_style() {
  StyleRecord s;
  s.flex_grow = 1;
  s.flex_shrink = 1;
  s.flex_basis = theme::Length::px(0);
  // In a flex layout an item normally stops shrinking at its content's width. The zero minimum
  // lifts that, so a long toast cannot push the buttons aside.
  s.min_width = theme::Length::px(0);
  s.height = theme::Length::percent(100);
  return s;
}

theme::StyleRecord command_bar_centre_style() {
  StyleRecord s;
  centre_items(s);
  s.justify_content = theme::JustifyContent::Center;
  // The side groups have a shrink of 0, so a narrow bar takes the missing room from here; the zero
  // minimum lets it go below the content's width.
  s.flex_shrink = 1;
  s.min_width = theme::Length::px(0);
  return s;
}

theme::StyleRecord centring_wrapper_style() {
  StyleRecord s;
  centre_items(s);
  s.justify_content = theme::JustifyContent::Center;
  return s;
}

theme::StyleRecord shrinkable_centring_wrapper_style() {
  theme::StyleRecord s = centring_wrapper_style();
  s.flex_shrink = 1;
  s.min_width = theme::Length::px(0);
  return s;
}

void install_refresh_enabled_binding(state::Signal<bool> enabled, state::Signal<bool> refreshing) {
  reactive::create_effect([enabled, refreshing] {
    // The tracked read is what makes the effect run again whenever refreshing changes.
    const bool now = !refreshing.get();
    // The effect may still run after the button's signal is gone, so liveness is tested before the
    // write.
    if (enabled.is_alive()) enabled.set(now);
  });
}

void install_history_enabled_binding(state::Signal<bool> enabled,
                                     state::Signal<std::vector<state::View>> history) {
  reactive::create_effect([enabled, history] {
    const bool any = history.with([](const std::vector<state::View>& list) { return !list.empty(); });
    // Writes only on a change: a history growing from one page to two leaves the flag true and
    // wakes none of its readers. The untracked read keeps the effect from depending on the signal
    // it writes.
    if (enabled.is_alive() && enabled.get_untracked() != any) enabled.set(any);
  });
}

}  // namespace vek::app::window
