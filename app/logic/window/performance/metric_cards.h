#pragma once
// The Performance page's metrics as items: a card (a title over a large value, reordered by
// dragging) in the expanded strip, and a compact item (a small title over a small value
// with an up or down arrow) in the minimised bar. Also the metric tile looks they share
// and the right press that opens the metrics' customize menu.

#include <optional>
#include <string>
#include <string_view>

#include "app/logic/kit/components/view_callbacks.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/customize/helpers.h"
#include "app/logic/window/performance/metrics_panel.h"

namespace vek::app::sortable {
struct SortableState;
}

namespace vek::app::performance {

// The text the entry shows now, and its gain flag (none for a metric without a sign, or
// one that reads zero). Both read signals: call them inside a binding.
std::string metric_text(const MetricEntry& entry);
std::optional<bool> metric_gain(const MetricEntry& entry);
// A shown value split into its figure and the note that follows it (" · 1 without cost
// basis", what the figure leaves out): the note is no gain or loss, and is drawn as the
// secondary text. No note: the whole text is the figure.
struct FigureAndNote {
  std::string figure;
  std::string note;  // with its leading " · "; empty without one
};
FigureAndNote figure_and_note(std::string_view text);
// The note's look beside a figure drawn in `figure`: the same font in the secondary colour.
theme::StyleRecord value_note_style(theme::StyleRecord figure);

// The minimised bar's text: "▲ " or "▼ " before a signed value by its flag; "—" and the
// metrics without a sign unchanged.
std::string compact_metric_text(const MetricEntry& entry);

// --- metric tile looks ------------------------------------------------------------------

// The caption: the theme's caption size times its scale, secondary, 2 below.
theme::StyleRecord tile_caption_style();
// The value: the theme's monospace family (else "monospace"), `size`, strong weight; "—"
// tertiary whatever the sign, else gain or loss by the flag when there is one, else
// primary.
theme::StyleRecord tile_value_style(std::string_view text, std::optional<bool> gain, float size);
// The card: 12 × 8 padding on the muted background behind a border of the same colour,
// radius 6, sharing its row's width equally but never under 120.
theme::StyleRecord tile_card_style();

// A card's value size, fixed when the card is built: the theme's subtitle size times its
// scale.
float card_value_size();
// The card in the strip: the tile card, with the focus border while it is the one dragged.
theme::StyleRecord metric_card_style(const sortable::SortableState& state, const std::string& id);

// A compact item: a column with gaps of 1; its value the shared metric value look
// (theme::metric_value_style), signed when the metric has a sign.
theme::StyleRecord compact_item_style();
theme::StyleRecord compact_value_style(std::string_view text, std::optional<bool> gain);

// A right press on a card or item (`id`) or on the strip or bar (none) opens the customize
// menu of the metrics there (the view's window origin plus the pointer) and stops; any
// other press goes on.
components::EventFlow metric_context_menu(const customize::ModuleGridContext& grid,
                                          const std::optional<std::string>& id,
                                          const components::CardPointerEvent& event,
                                          state::WindowPoint origin);

}  // namespace vek::app::performance
