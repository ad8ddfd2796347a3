#pragma once
// The catalog under the indicator picker's filter: which entries match, grouped in catalog
// order; adding an entry's default instance, or, for one already on the pane, highlighting
// it for a moment; and the looks of the list's rows.

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "app/logic/kit/theme/style_record.h"
#include "app/logic/pages/chart/inspector/catalog.h"
#include "reactive/reactive.h"

namespace vek::app::animation {
class Scheduler;
}

namespace vek::app::inspector {

using Indicators = std::vector<core::IndicatorInstance>;

struct CatalogGroupBlock {
  IndicatorGroup group = IndicatorGroup::Trend;
  std::vector<IndicatorCatalogEntry> entries;
};
// Groups in Trend, Momentum, Volatility, Volume order, each with its matching entries in
// catalog order (inspector_lists::next_catalog_match); groups without one are left out.
// The filter is lower-cased here.
std::vector<CatalogGroupBlock> catalog_groups(std::string_view filter);

inline constexpr std::chrono::milliseconds kRefusedHighlight{700};

struct CatalogRowContext {
  reactive::Signal<Indicators> pane_indicators;
  reactive::Signal<std::optional<size_t>> highlighted_row;
  reactive::Signal<uint8_t> documentation_kind;
  bool disabled = false;
  std::shared_ptr<animation::Scheduler> scheduler;  // none: a highlight stays until replaced
};

// The row's click: appends the kind's default instance unless an identical one is on the
// pane; then that one's row is highlighted and cleared 0.7 s later if it still holds it.
// Nothing while the list is disabled.
void add_catalog_indicator(const CatalogRowContext& c, core::IndicatorKind kind,
                           core::IndicatorTarget target);
// The timer's end: clears the highlight only when it still holds `row`.
void clear_if_unchanged(reactive::Signal<std::optional<size_t>> highlighted_row, size_t row);
// The "i" button: asks for the kind's documentation (also on a disabled list).
void open_documentation(reactive::Signal<uint8_t> documentation_kind, core::IndicatorKind kind);

// "No matching indicators": 12 px secondary, 16 px all round.
theme::StyleRecord no_match_style();
// A group's heading: 11 px secondary, 8 px aside, 12 above, 4 below.
theme::StyleRecord group_heading_style();
theme::StyleRecord catalog_row_style(bool disabled);
theme::StyleRecord catalog_abbreviation_style(bool disabled);
theme::StyleRecord catalog_name_style(bool disabled);
// The 16 px round "i".
theme::StyleRecord info_button_style();
theme::StyleRecord add_glyph_style(bool disabled);

}  // namespace vek::app::inspector
