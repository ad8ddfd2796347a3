#pragma once
// The style functions of the security page, the security drawer and the research cards.
// Each reads the active theme on every run (so a bound style recolours on a theme switch
// without a rebuild) and returns a record that sets only what it names. Colours go through
// `theme::color` unless a comment says "direct": those read the theme's own table and fall to
// opaque grey. "Caption", "small", "body" and "subtitle" sizes are the theme's, times its
// scale; sizes given as numbers are px and ignore the scale.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "app/logic/kit/components/chips.h"
#include "app/logic/kit/theme/style_record.h"
#include "core/decimal.h"
#include "core/lots.h"
#include "core/theme/color.h"
#include "reactive/reactive.h"

namespace vek::app::security {

// Shared closures of the security views.

// The card frame of modules and the period-returns card: `components::card_style`.
theme::StyleRecord card_frame_style();
// A chip whose active flag was fixed when the view was built.
theme::StyleRecord option_chip_style(bool active);
// A chip of a selection row: active exactly while the selection equals the chip's option.
// Reads the signal, so a binding of it moves the active look when the selection changes.
template <class T>
theme::StyleRecord bound_chip_style(const reactive::Signal<T>& selection, const T& option) {
  return components::chip_style({}, selection.is_alive() && selection.get() == option);
}
// Fixed 10 and fixed 11 in TextSecondary.
theme::StyleRecord caption_label_secondary_style();
theme::StyleRecord small_label_secondary_style();
// 8 × 8, radius 2, the colour, never shrunk.
theme::StyleRecord legend_dot_style(core::theme::Color colour);
// 12 × 12, icon in TextTertiary.
theme::StyleRecord icon_box_style();
// Left margin 8.
theme::StyleRecord left_inset_style();
// Width 220.
theme::StyleRecord fixed_width_220_style();
// Full width, gaps 6.
theme::StyleRecord notes_column_style();
// Gaps 1.
theme::StyleRecord tight_stack_style();
// Gaps 2, children at the start of the cross axis.
theme::StyleRecord compact_stack_style();
// A column of the module stack: basis 0, grow by its span (twelfths), minimum width 0, gaps 12.
theme::StyleRecord module_column_style(double span);
// Full width, 240 high; the pointer cursor while a point is hovered.
theme::StyleRecord scatter_box_style(bool point_hovered);
// Full-width chart boxes: "Revenue vs Earnings" (140), quarterly financials (120), the
// research metric chart (210, never shrunk) and the financial statements chart (180).
theme::StyleRecord chart_box_140_style();
theme::StyleRecord chart_box_120_style();
theme::StyleRecord chart_box_210_style();
theme::StyleRecord chart_box_180_style();

// The price history chart's area: full width, 180 high, never shrunk.
theme::StyleRecord price_history_chart_style();

// The drawer's modules and lot tables.

// Module headings ("Notes", "Company", "Dividends", "Lots"): 13, title weight, TextPrimary
// (direct).
theme::StyleRecord drawer_heading_style();
// The price header's price: 24 bold; the title's ticker: 18 bold; both TextPrimary (direct).
theme::StyleRecord drawer_price_style();
theme::StyleRecord drawer_ticker_style();
// The title's name line: 12, TextSecondary, cut with an ellipsis where it does not fit.
theme::StyleRecord drawer_name_style();
// The company card's paragraph: 12, TextSecondary, line height 1.4.
theme::StyleRecord company_paragraph_style();
// 11, TextSecondary, 8 above and below.
theme::StyleRecord empty_message_style();
// 11, strong, TextSecondary.
theme::StyleRecord subsection_heading_style();
// The close button: 12, TextSecondary, pointer, padding 8/4, radius 4; hovered TextPrimary
// (direct) on BgHover.
theme::StyleRecord drawer_close_style();
// "View full details →": 12, TextAccent, pointer; hovered TextPrimary (direct).
theme::StyleRecord details_link_style();
// The authorship line of a note card: left margin 13, small, TextTertiary, italic.
theme::StyleRecord note_preview_style();
// A lot table's header label: 10, strong, TextSecondary.
theme::StyleRecord lot_header_label_style();
// A period-return tile of the drawer: gaps 2, grow 1 from basis 0, padding 8/6, BgSurface,
// 1 px BorderSubtle, radius 6.
theme::StyleRecord return_tile_style();
// The drawer's header row: full width, centred, 10 below, 1 px BorderDefault (direct) below.
theme::StyleRecord drawer_header_row_style();
// A full-width column with gaps between its sections (14 in the detail body, 10 in the
// Company card, 2 between valuation rows).
theme::StyleRecord drawer_stack_style(double gap);
// A full-width row that wraps, items centred, with gaps (tags 6, returns 8, legend 10).
theme::StyleRecord drawer_wrap_row_style(double gap);
// A note row: full width, gaps 2, 4 above and below, pointer; BgHover while hovered.
theme::StyleRecord note_row_style();
// Lot, dividend and position rows and their headers: full width, centred, gaps 8, 5 above
// and below, 1 px BorderDefault (direct) below.
theme::StyleRecord lot_table_row_style();
// "+ Tag": 11, TextSecondary, pointer, padding 8/2, 1 px BorderSubtle, radius 4; hovered
// TextPrimary (direct) on BgHover.
theme::StyleRecord add_tag_control_style();
// The change pill: 11, strong, padding 6/2, radius 4, left margin 8; TextPositive on BgGain
// above zero, TextNegative on BgLoss below, secondary text on BgHover for a change that
// reads 0.00%.
theme::StyleRecord change_pill_style(const core::Decimal& change);
// A range chip of the drawer's price module: 11, pointer, padding 10/4, radius 4; selected
// while `selected` equals `code`: TextPrimary (direct) on BgHover; else TextSecondary,
// TextPrimary (direct) while hovered.
theme::StyleRecord range_chip_style(uint8_t selected, uint8_t code);
// An option of the lots panel's method switch: 11, pointer, padding 9/3, radius 4; selected:
// TextPrimary (direct), bold, BgSelected; else TextSecondary, hovered TextPrimary (direct)
// on BgHover.
theme::StyleRecord lot_method_option_style(core::LotMethod selected, core::LotMethod option);
// The unrealised gain pill of a lots row by the sign of its written gain (-1, 0, 1): its
// label (11, TextPositive above zero, TextNegative below, secondary text at zero) and its
// container (`theme::pill_style` at weight 2.4, BgGain, BgLoss or BgHover, at the end).
theme::StyleRecord gain_pill_label_style(int sign);
theme::StyleRecord gain_pill_style(int sign);
// The 52-week range bar's track: full width, 4 high, BgHover, radius 2.
theme::StyleRecord week52_track_style();

// The module card's pieces.

// The collapse chevron's button: 20 × 20, centred, radius 4, pointer, never shrunk, BgHover
// while hovered, with the motion preference's colour transition.
theme::StyleRecord module_chevron_button_style();
// Header controls: minimum width 0, may shrink, centred, wrapping, column gap 4.
theme::StyleRecord module_header_controls_style();
// The body: full width, minimum width 0, grow 1, padding 14 at the sides, 12 above and 14
// below; children at the start of the cross axis unless `stretch`.
theme::StyleRecord module_body_style(bool stretch);

// Containers of the research tabs.

// The ticker picker's "No matches": caption, TextTertiary, padding 8.
theme::StyleRecord picker_empty_note_style();
// The comparables table's and the peers view's rows: centred, wrapping, gaps 2 / 4.
theme::StyleRecord comparables_row_style();
// The metric chart's outer (gaps 10) and inner (gaps 6) columns: full width, minimum width 0.
theme::StyleRecord metric_chart_outer_style();
theme::StyleRecord metric_chart_inner_style();
// The growth view: its column (gaps 12), a group (gaps 8), both at the start; its chip row
// (gaps 6, wrapping, centred).
theme::StyleRecord growth_column_style();
theme::StyleRecord growth_group_style();
theme::StyleRecord growth_chips_style();
// The filings list's head: centred, gaps 10, 8 above.
theme::StyleRecord filings_head_style();
// A wrapping row with gaps 2.
theme::StyleRecord wrapping_row_style();
// A valuation multiples chart: full width, the given height, grow 1.
theme::StyleRecord multiples_chart_style(double height);

namespace margins {

// A margin trend row: the sparkline cell takes the rest but at least 40 px, 28 high; the
// two value cells keep 62 and 66 px, right-aligned, never shrunk.
theme::StyleRecord trend_sparkline_cell_style();
theme::StyleRecord trend_value_cell_style();
theme::StyleRecord trend_change_cell_style();
// The margins panel's chart: full width, minimum width 0, 180 high, never shrunk.
theme::StyleRecord chart_area_style();

}  // namespace margins

namespace research {

// Markers over a track whose axis runs from 0 % to 100 % of its width: each is placed
// absolutely, centred on its point and lifted a few px above the track's top edge. The view
// holding the markers must be taller than the track (children are clipped to their parent),
// so the track's place in it comes with its width. An absent position or a false flag hides
// the marker (display none) without removing it, so the other markers keep their places.
struct MarkerTrack {
  double width = 0;
  double top = 0;  // the track's top edge inside the view that holds the markers
};
theme::StyleRecord range_dot_style(std::optional<double> percent, MarkerTrack track);
theme::StyleRecord range_tick_style(std::optional<double> percent, MarkerTrack track);
theme::StyleRecord history_median_tick_style(bool shown, MarkerTrack track);
theme::StyleRecord history_current_dot_style(double percent, bool shown, MarkerTrack track);
// The middle half of the history: from 25 % to 75 %, 6 high.
theme::StyleRecord history_band_style(bool shown, MarkerTrack track);

// The margins card: label column (caption, TextSecondary, the given width, never shrunk),
// values (body, monospace, TextPrimary direct), change column (caption, monospace,
// TextPositive above 0, TextNegative below, TextTertiary at 0 or absent).
theme::StyleRecord margin_label_style(double width);
theme::StyleRecord margin_value_style();
theme::StyleRecord margin_change_style(std::optional<double> change);
// "Showing {} of {} — view all in Transactions": small, TextAccent, pointer, padding 4/2,
// radius 4, BgHover while hovered.
theme::StyleRecord transactions_link_style();
// The ownership card: labels 10 strong TextTertiary; values subtitle, strong, monospace,
// TextPrimary (direct).
theme::StyleRecord ownership_label_style();
theme::StyleRecord ownership_value_style();
// The enterprise-value bridge: a row's source caption (10, TextTertiary, pointer, TextAccent
// while hovered), its operator cell (caption, TextTertiary, at least 14 wide), the details
// toggle row and the box of rows.
theme::StyleRecord bridge_source_style();
theme::StyleRecord bridge_operator_style();
theme::StyleRecord bridge_toggle_style();
theme::StyleRecord bridge_details_style();
// The chevron of the bridge card: 14 × 14 in TextTertiary; down while the details show.
theme::StyleRecord bridge_chevron_style();
// The value text of a valuation-history row: caption, TextPrimary (direct), at least 140 wide.
theme::StyleRecord history_label_style();
// The research bar's "Layout" button and the bar's row.
theme::StyleRecord bar_chip_style();
theme::StyleRecord bar_row_style();

// A flash behind a figure: padding 4/2, radius 6; gain on BgGain, loss on BgLoss, the alpha
// times the strength (rounded, at most 255, none below 0); no background without a tone.
enum class Tone : uint8_t { None, Gain, Loss };
struct ToneTint {
  Tone tone = Tone::None;
  double strength = 0;
};
theme::StyleRecord tone_tint_style(ToneTint tint);

}  // namespace research

namespace research_chart {

// Captions: caption size and strong weight, TextPrimary at 40 % of its alpha.
theme::StyleRecord caption_style();
// Icon buttons: 16 × 16, centred, TextSecondary, 1 px BorderDefault, radius 8, pointer,
// BgHover while hovered.
theme::StyleRecord icon_button_style();
// Link actions: caption size, padding 8 at the sides, TextAccent (35 % of its alpha while
// inactive), pointer.
theme::StyleRecord link_style(bool active);
// Secondary text: caption size, TextSecondary.
theme::StyleRecord secondary_text_style();

}  // namespace research_chart

// Every style above evaluated once with sample inputs, by name (the gallery, the theme sweep
// and the benchmark walk it).
struct SampledStyle {
  std::string_view name;
  theme::StyleRecord (*style)();
  bool scaled;  // its font size follows the theme's scale
};
// The filled part of the 52-week range bar: the position (0 to 1, fixed when the bar is
// built; outside or not a number counts as the nearer end, NaN as 0) as a share of the
// track's width, TextAccent, radius 2.
theme::StyleRecord week52_fill_style(double position);

std::span<const SampledStyle> sampled_styles();

}  // namespace vek::app::security
