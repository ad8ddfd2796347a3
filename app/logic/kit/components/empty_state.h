#pragma once
// The empty-state panel every page shows when it has nothing to list: an icon, a title, a
// short explanation and up to two actions, a filled button and a link-styled text. Its box
// is `empty_state_box_style` (popovers.h); the pieces' looks are here.

#include <memory>
#include <optional>
#include <string>

#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/theme/style_record.h"
#include "core/keymap/keymap.h"
#include "reactive/reactive.h"

namespace vek::app::components {

using KeymapSignal = reactive::Signal<std::shared_ptr<const core::keymap::Keymap>>;

struct EmptyStateAction {
  std::string label;
  Action on_click;
  // The keymap action whose bound shortcut shows beside the label, and the keymap it is
  // looked up in (the hint follows its changes); none: no hint.
  std::optional<core::keymap::KeymapAction> shortcut{};
  std::optional<KeymapSignal> keymap{};
};

// The hint's text: the action's bound shortcut in the keymap; none when unbound or when the
// action carries no shortcut.
std::optional<std::string> empty_state_hint(const EmptyStateAction& action);

// What the panel shows; the texts are copied into it.
struct EmptyStateSpec {
  std::string icon_svg;  // a 24 × 24 view box, drawn in the current colour
  std::string title;
  std::string message;
  std::optional<EmptyStateAction> primary;    // the filled button
  std::optional<EmptyStateAction> secondary;  // the link-styled text
};

// The box (`empty_state_box_style`), tight: the 48 above and below give way to 8, so a
// short pane keeps its message and actions whole. A box is tight when its content (its
// height without the vertical padding) and the 96 would not fit the `height` it has.
theme::StyleRecord empty_state_box_style(bool tight);
bool empty_state_tight(double height, double content);
// 32 × 32 in TextTertiary, in a box that keeps 14 below it.
theme::StyleRecord empty_state_icon_style();
theme::StyleRecord empty_state_icon_box_style();
// 18 px at every scale, emphasis weight, TextPrimary.
theme::StyleRecord empty_state_title_style();
// Body size, TextSecondary, 6 above, at most 360 wide, wrapped and centred.
theme::StyleRecord empty_state_message_style();
// Body size in TextAccent, BorderFocus under the pointer.
theme::StyleRecord empty_state_link_style();
// An action with its hint: a row, items centred, 8 apart.
theme::StyleRecord empty_state_action_row_style();
// Caption size, emphasis weight, TextSecondary on BgHover, padded 6 by 2, radius 4; out of
// the layout while there is no shortcut to show.
theme::StyleRecord empty_state_hint_style(bool shown);

}  // namespace vek::app::components
