/*
 * Lays out the window's top bar as three parts in a row and ties its buttons to the window state.
 * Clicks write signals or call window functions; the enabled states, the eye and the tooltips read
 * signals back, so a button shows the state and not the click. The signals for the enabled states
 * belong to the bar's own scope and are kept current by bindings installed there. The search box
 * comes from the caller or is the placeholder built here.
 */
#include "app/ui/window/frame/command_bar_view.h"

#include <memory>
#include <string>

#include "app/logic/kit/components/entry.h"
#include "app/logic/kit/components/styles.h"
#include "app/logic/kit/keymap/shortcuts.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/window/frame/command_bar.h"
#include "app/logic/window/frame/overlay_layers.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/components/icon_button.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/svg_icon.h"
#include "app/ui/kit/toolkit/text_label.h"

namespace vek::app::ui::frame {

namespace {
using app::theme::StyleRecord;
using Kind = core::keymap::KeymapAction::Kind;

toolkit::View* icon(std::string_view svg) {
  // The length is passed because a string_view need not end in a null character; QByteArray then
  // makes its own copy of the bytes.
  auto* v = new toolkit::SvgIcon(QByteArray(svg.data(), static_cast<qsizetype>(svg.size())));
  v->set_layer(0, app::components::icon_svg_style(16));
  return v;
}

using Tooltip = std::shared_ptr<const std::function<std::string()>>;
// Wraps the text function in a shared pointer, the form the button spec takes, so copies of the
// spec share one function. The text is worked out when the function is called, not here.
Tooltip tooltip(std::function<std::string()> text) {
  return std::make_shared<const std::function<std::string()>>(std::move(text));
}
app::components::Action action(std::function<void()> fn) {
  return std::make_shared<const std::function<void()>>(std::move(fn));
}

toolkit::View* group(bool right) {
  auto* g = new toolkit::View(toolkit::Axis::Row);
  toolkit::bind(g, [right] { return window::command_bar_group_style(right); });
  return g;
}
}  // namespace

toolkit::View* placeholder_search_box() {
  auto* box = new toolkit::View(toolkit::Axis::Row);
  box->setObjectName(QStringLiteral("palette-box"));
  // The box prefers 420 pixels and may shrink to 160 in a narrow window. The colours are read
  // inside the binding, so a theme change restyles the box.
  toolkit::bind(box, [] {
    StyleRecord s;
    s.width = app::theme::Length::px(420);
    s.min_width = app::theme::Length::px(160);
    s.flex_shrink = 1;
    s.height = app::theme::Length::px(28);
    s.set_padding(10, 0);
    s.align_items = app::theme::AlignItems::Center;
    s.column_gap = 8;
    s.radius = 6;
    s.background = app::theme::color(core::theme::ThemeToken::BgSurface);
    s.set_border(1, app::theme::color(core::theme::ThemeToken::BorderSubtle));
    return s;
  });
  auto* prompt = new toolkit::TextLabel(QStringLiteral("Search or run a command"));
  prompt->set_max_lines(1);
  toolkit::bind(prompt, [] {
    StyleRecord s = app::theme::caption_secondary_style();
    s.flex_grow = 1;
    // A zero minimum lets the prompt become narrower than its text; without it the ellipsis would
    // have no chance to appear and the prompt would press on the shortcut beside it.
    s.min_width = app::theme::Length::px(0);
    s.text_overflow = app::theme::TextOverflow::Ellipsis;
    return s;
  });
  box->add(prompt);
  auto* keys = new toolkit::TextLabel;
  toolkit::bind(keys, app::theme::caption_secondary_style);
  toolkit::bind_text(keys, [] {
    // The label stays empty both when there is no keymap and when the palette action has no
    // shortcut in it. Reading the keymap inside the binding lets the label follow a change of
    // bindings.
    const auto map = app::components::current_keymap();
    if (!map) return std::string();
    return keymap::shortcut_for_action(core::keymap::KeymapAction::plain(Kind::TogglePalette), map->bindings)
        .value_or(std::string());
  });
  box->add(keys);
  return box;
}

toolkit::View* command_bar(const state::AppState& s, CommandBarInputs in) {
  auto* bar = new toolkit::View(toolkit::Axis::Row);
  bar->setObjectName(QStringLiteral("command-bar"));
  toolkit::bind(bar, window::command_bar_style);
  // This is a reference, but a lambda that captures nav by value copies the object behind it, so
  // the click handlers do not depend on the caller's state object outliving this call.
  const auto& nav = s.nav;

  // Back and forward are enabled while their history holds a page.
  auto [back_enabled, forward_enabled, refresh_enabled] = bar->scope().run([&] {
    auto back = reactive::create_signal(false);
    auto forward = reactive::create_signal(false);
    auto refresh = reactive::create_signal(true);
    window::install_history_enabled_binding(back, nav.back_history);
    window::install_history_enabled_binding(forward, nav.forward_history);
    window::install_refresh_enabled_binding(refresh, s.status.prices_refreshing);
    return std::tuple{back, forward, refresh};
  });

  auto* left = group(false);
  // The object name gives each button a fixed handle for lookup. The specs below are filled by
  // position: enabled signal, toggled signal, icon, action, tooltip, with nullopt where a button
  // has no such signal.
  auto toggle = [](std::string name, components::IconToggleSpec spec) {
    auto* b = components::icon_toggle_button(std::move(spec));
    b->setObjectName(QString::fromStdString(name));
    return b;
  };
  left->add(toggle("toggle-sidebar", {std::nullopt, std::nullopt, icon(window::sidebar_icon_svg()),
                                      action([v = nav.sidebar_visible] { v.set(!v.get_untracked()); }),
                                      tooltip([view = nav.current_view] {
                                        // The view is read when the tooltip text is asked for, so
                                        // the shortcut named fits the page open then, and reading
                                        // it subscribes to nothing.
                                        return window::command_tooltip(window::kToggleSidebarLabel,
                                                                       Kind::ToggleSidebar,
                                                                       view.get_untracked());
                                      })}));
  left->add(toggle("back", {back_enabled, std::nullopt, icon(window::back_icon_svg()),
                            action([nav] { window::history_step(nav, window::HistoryDirection::Back); }),
                            tooltip([view = nav.current_view] {
                              return window::command_tooltip(window::kBackLabel, Kind::NavigateBack,
                                                             view.get_untracked());
                            })}));
  left->add(toggle("forward", {forward_enabled, std::nullopt, icon(window::forward_icon_svg()), action([nav] {
                                 window::history_step(nav, window::HistoryDirection::Forward);
                               }),
                               tooltip([view = nav.current_view] {
                                 return window::command_tooltip(window::kForwardLabel, Kind::NavigateForward,
                                                                view.get_untracked());
                               })}));
  // The room after the buttons, the toasts' while a drawer lies over the slot at the right.
  auto* left_room = new toolkit::View(toolkit::Axis::Row);
  left_room->setObjectName(QStringLiteral("toast-slot-left"));
  toolkit::bind(left_room, window::toast_slot_style);
  // Added after the three buttons, so it takes the room between them and the centre part.
  left->add(left_room);
  bar->add(left);

  auto* centre = new toolkit::View(toolkit::Axis::Row);
  toolkit::bind(centre, window::command_bar_centre_style);
  auto* wrapper = new toolkit::View(toolkit::Axis::Row);
  toolkit::bind(wrapper, window::shrinkable_centring_wrapper_style);
  // Exactly one box goes in, and the placeholder is not even created when the caller supplies one.
  wrapper->add(in.centre ? in.centre : placeholder_search_box());
  centre->add(wrapper);
  bar->add(centre);

  auto* right = group(true);
  // The free room between the search box and the buttons, kept whatever shows there: the
  // passing toasts' slot.
  auto* slot = new toolkit::View(toolkit::Axis::Row);
  slot->setObjectName(QStringLiteral("toast-slot"));
  toolkit::bind(slot, window::toast_slot_style);
  right->add(slot);
  right->add(toggle("refresh-prices",
                    {refresh_enabled, std::nullopt, icon(window::refresh_icon_svg()),
                     action([s] { window::refresh_prices(s); }), tooltip([r = s.status.prices_refreshing] {
                       return window::refresh_tooltip(r.get());
                     })}));
  // The eye is drawn anew whenever amounts are hidden or shown.
  auto* eye = new toolkit::View(toolkit::Axis::Row);
  toolkit::dyn_child(
      eye, [hidden = s.prefs.hide_amounts] { return icon(window::amounts_icon_svg(hidden.get())); });
  // One signal drives the toggled state, the eye, the click and the tooltip, so the four cannot
  // disagree about whether amounts are hidden.
  right->add(toggle("hide-amounts",
                    {std::nullopt, s.prefs.hide_amounts, eye,
                     action([h = s.prefs.hide_amounts] { h.set(!h.get_untracked()); }),
                     tooltip([h = s.prefs.hide_amounts] { return window::amounts_tooltip(h.get()); })}));
  bar->add(right);
  return bar;
}

// Puts a finished bar into a styled column; the parameter is a plain QWidget, so the wrapper does
// not depend on how the bar was built.
toolkit::View* command_bar_wrapper(QWidget* bar) {
  auto* wrapper = new toolkit::View(toolkit::Axis::Column);
  toolkit::bind(wrapper, window::command_bar_wrapper_style);
  wrapper->add(bar);
  return wrapper;
}

}  // namespace vek::app::ui::frame
