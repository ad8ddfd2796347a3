#pragma once
// The small styles the chart page's controls share (chips, square buttons, caption texts,
// legend swatches, floating cards, tooltips) and the one-line click handlers of its choice
// buttons and rails. Each style reads the active theme, so a theme switch re-runs an
// attached style without rebuilding the view. Theme twins are not repeated here: the views
// take `theme::body_emphasis_primary_style` and `theme::caption_tertiary_style`.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/style_record.h"
#include "core/keymap/keymap.h"
#include "reactive/reactive.h"

namespace vek::app::chart_shell {

using theme::StyleRecord;

// Caption, secondary, on the hover background; padded 6 by 2, radius 4, not shrinking.
StyleRecord chip_style();
// 28 px square, centred, bordered; the border takes the focus colour on hover.
StyleRecord square_28_button_style();
StyleRecord caption_tertiary_pad4_style();
StyleRecord caption_tertiary_pad6_style();
StyleRecord caption_tertiary_bottom4_style();
// A caption action: secondary on the surface, the hover background on hover.
StyleRecord caption_action_style();
StyleRecord legend_swatch_style(theme::Color colour);
StyleRecord dot_6_style(theme::Color colour);
// The chart page's floating cards: 580 px wide on the raised surface.
StyleRecord floating_card_style();
// An indicator chip of a pane legend.
StyleRecord legend_chip_style();
StyleRecord tooltip_label_style();
// A result row's title in the symbol picker.
StyleRecord symbol_row_text_style();

// A choice of the chart type settings: the value mapped and handed on.
template <class Change>
components::EventFlow choice_select(uint8_t value, const std::function<Change(uint8_t)>& map,
                                    const std::function<void(Change)>& set) {
  if (map && set) set(map(value));
  return components::EventFlow::Stop;
}

using SettingWriter = std::function<void(const std::string& key, const std::string& value)>;
enum class Rail : uint8_t { Tools, Drawings };
// A collapsed rail's click: expanded, and "false" written under its key when a writer is
// given ("chart.rail.tools_collapsed", "chart.rail.drawings_collapsed").
components::EventFlow expand_rail(reactive::Signal<bool> collapsed, Rail rail, const SettingWriter& writer);
// The collapse button's click: collapsed, and "true" written under the rail's key.
components::EventFlow collapse_rail(reactive::Signal<bool> collapsed, Rail rail, const SettingWriter& writer);
std::string_view rail_key(Rail rail);

// A tooltip's label and the detail beside it (a shortcut, none when unbound).
struct TooltipText {
  std::string label;
  std::optional<std::string> detail;
  friend bool operator==(const TooltipText&, const TooltipText&) = default;
};
// "Chart type" with the shortcut bound to the chart type control's action.
TooltipText chart_type_tooltip(const core::keymap::KeymapAction& action, const core::keymap::Keymap& keymap);

}  // namespace vek::app::chart_shell
