#pragma once
// Tooltip wrappers and their contents: the hint tooltip (a fixed line), the help tooltip (a
// metric's explanation card), the information card, the page tooltip, the plain tooltip,
// and the key cap that shows a control's shortcut.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/components/card_styles.h"
#include "app/logic/kit/components/tooltips.h"
#include "app/logic/kit/state/view.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"
#include "core/keymap/keymap.h"
#include "reactive/reactive.h"

namespace vek::app::ui::components {

// The child wrapped in a tooltip container that opens 220 ms after the pointer rests on it
// and at once on a click. The hint shows the fixed text.
toolkit::View* hint_tooltip(QWidget* child, std::string_view text);
// The same with the text read each time the hint opens, so it follows the figures.
toolkit::View* hint_tooltip(QWidget* child, std::function<std::string()> text);
// A hint that opens only while `text` gives one: why a control cannot be used, while it
// cannot; a press on the control opens it too, even one that takes its presses.
toolkit::View* reason_tooltip(QWidget* child, std::function<std::optional<std::string>()> text);
// The information card, on the same terms as the hint.
toolkit::View* info_tooltip(QWidget* child, app::components::InfoCard card);
// The child wrapped so that its tooltip names the page and its shortcut.
toolkit::View* page_tooltip(QWidget* child, app::state::View page);
// The same for a sidebar row: the wrapper takes the row's full width (basis 0, minimum
// width 0) so the row keeps its own layout inside it.
toolkit::View* with_tooltip(QWidget* child, app::state::View page);

// Contents, as the containers build them on opening.
toolkit::View* tooltip_card(const app::components::InfoCard& card);
toolkit::TextLabel* hint_tooltip_label(std::string_view text);
// The page's name and shortcut in the plain tooltip look, following the keymap.
toolkit::TextLabel* page_tooltip_label(app::state::View page);
// A fixed text in the standalone tooltip look.
toolkit::TextLabel* plain_tooltip_label(std::string_view text);

// The control and a key cap showing the action's shortcut; the cap follows the keymap and
// takes no room while the action is unbound.
toolkit::View* with_shortcut_hint(QWidget* control, core::keymap::KeymapAction action);

}  // namespace vek::app::ui::components
