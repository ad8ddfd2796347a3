#pragma once
// The compact read-only table of the research cards and the settings window, without a
// display: its input record, the fit of its columns to the width it is given, the texts its
// copy menu puts on the clipboard, the menu's entries, the export request of its header
// button, and the looks of its rows and cells.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/components/card_styles.h"
#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/components/sparkline.h"
#include "app/logic/kit/components/table/columns.h"
#include "app/logic/kit/csv_export/csv_export.h"
#include "app/logic/kit/platform/clipboard.h"
#include "app/logic/kit/state/overlays.h"
#include "app/logic/kit/state/shared_records.h"
#include "app/logic/kit/theme/style_record.h"
#include "core/derivation.h"
#include "core/theme/color.h"
#include "reactive/reactive.h"

namespace vek::app::components {

enum class RowKind : uint8_t { Normal, Highlight, Summary };
// The colour role of a value.
enum class CellTone : uint8_t { Primary, Muted, Positive, Negative, Accent, Secondary };

// A signed change's tone by the text it shows ("+1.2%", "-3%"): a gain, a loss, or Secondary
// for one that reads zero, which is neither.
CellTone change_cell_tone(std::string_view shown);

struct MiniTableCell {
  std::string text;
  std::optional<std::string> subtext;
  Action on_click;  // makes the value a link
  std::shared_ptr<const SparkSeries> sparkline;
  std::shared_ptr<const core::Derivation> derivation;  // underlined, explained, copyable
  CellTone tone = CellTone::Primary;
  std::optional<std::string> tooltip;  // a hint on the value, e.g. why it is missing
};

struct MiniTableRow {
  std::string label;
  std::vector<MiniTableCell> cells;
  std::optional<std::string> sublabel;
  Action on_click;  // makes the whole row clickable
  RowKind kind = RowKind::Normal;
};

// The page's popup menu: writing the entries and then a position opens it there.
struct ContextMenuHost {
  reactive::Signal<std::vector<state::ContextMenuItem>> entries;
  reactive::Signal<std::optional<state::WindowPoint>> position;
};

struct MiniTable {
  std::optional<ContextMenuHost> context_menu;  // none: no hover tracking, no copy menu
  std::string label_header;
  std::vector<std::string> columns;
  std::vector<MiniTableRow> rows;
  std::optional<std::vector<float>> widths;      // missing entries: column_width
  std::optional<std::vector<float>> weights;     // flex-grow; missing entries 1
  std::optional<std::vector<bool>> left_align;   // missing entries false (numbers)
  std::optional<std::vector<float>> min_widths;  // missing entries 52
  float label_width = 120;
  float column_width = 68;
  float label_grow = 0;
  bool fit = true;
  // Each column as wide as its widest text needs, and never fitted below it (`with_content_widths`).
  bool measure_content = false;
  // Narrower than its least width, it keeps the first columns that fit there and leaves out
  // the rest, rather than running past its box: a statements table shows as many periods,
  // newest first, as its width holds.
  bool drop_last_columns = false;
};

// The cell with its derivation replaced by a new shared handle.
MiniTableCell with_derivation(MiniTableCell cell, core::Derivation derivation);

// Width tracking: the width is stored only when it moved by more than 1 px; the table is
// rebuilt only when the bucket (whole steps of 24 px) changes.
bool width_moved(double stored, double next);
uint32_t width_bucket(double width);
inline constexpr float kBucketStep = 24;

// What a table's content takes: the label column's widest label, and each column's header
// and, for a column of figures (not left aligned), its widest cell with sparkline and
// subtext; a text column's cells may end in an ellipsis, so only its header counts.
struct ContentWidths {
  float label = 0;
  std::vector<float> columns;
};
ContentWidths content_widths(const MiniTable& table, const table::MeasureWidth& measure);

// The table shrunk toward `available`: flexible columns give way first, then all, none
// below its minimum, then the label column down to 76 (with `drop_last_columns`, the last
// columns first go while even that is too wide). Unchanged when it fits, when `fit` is off
// or when nothing is available yet. With `needs`, a column of figures goes down to what its
// content takes rather than the fixed 52, one whose figures need more than its preferred
// width gets it, and the label goes below 76 down to its widest label: the table may end
// wider than `available`, and scrolls sideways there rather than cutting a figure.
MiniTable fit_columns(MiniTable table, float available, const ContentWidths* needs = nullptr);

// The fitted table is wider than the room it was fitted to.
bool scrolls_sideways(const MiniTable& fitted, float available);

// Every column widened to what its header and each of its cells need (the value, with its
// sparkline and note beside it), measured in their styles, and that need made its minimum,
// so fitting never cuts an amount. The label column is left as it is.
MiniTable with_content_widths(MiniTable table, const table::MeasureWidth& measure);

// Where each value cell sits: widths, weights and alignment resolved for the n columns.
struct ColumnLayout {
  std::vector<float> widths;
  std::vector<float> weights;
  std::vector<bool> left_align;
  float label_width = 0;
  float label_grow = 0;
};
struct CellPlace {
  float width = 0;
  float weight = 1;
  bool left = false;
};
ColumnLayout column_layout(const MiniTable& table);
// Cells past the last column take its width (68 without columns), weight 1, at the end.
CellPlace cell_place(const ColumnLayout& layout, size_t index);
// The width the rows never go below: the columns, the label, 8 per column and 12 padding.
float table_width(const MiniTable& table);
// Only this row gets the separator above the summary rows.
std::optional<size_t> first_summary_row(std::span<const MiniTableRow> rows);

// Copy texts. Every piece is flattened to one line first.
std::string row_line(std::span<const MiniTableRow> rows, size_t row);
std::string header_line(const MiniTable& table);
// The header line and every row line, one per line, no line feed after the last.
std::string table_text(const MiniTable& table);
// The cell's text; none when the row has no such cell.
std::optional<std::string> value_text(std::span<const MiniTableRow> rows, size_t row, size_t column);
// The formula, then one line per input: "name: value", with " · " and the source and as-of.
std::string formula_text(const core::Derivation& derivation);

// Copies one cell with feedback; a cell that is not there copies nothing and says nothing.
void copy_cell(platform::Clipboard& clipboard, std::span<const MiniTableRow> rows, size_t row, size_t column);

// The copy menu of a row: the entries the hovered cell allows, in menu order.
enum class CopyEntry : uint8_t { Value, Row, Table, Formula };
std::vector<CopyEntry> copy_entries(const MiniTableRow& row, std::optional<size_t> hovered_cell);
std::string_view copy_entry_label(CopyEntry entry);
std::vector<state::ContextMenuItem> copy_menu_items(std::shared_ptr<const MiniTable> table, size_t row,
                                                    std::optional<size_t> hovered_cell,
                                                    std::shared_ptr<platform::Clipboard> clipboard);
// A press on a data row: only the secondary button opens the menu at `at` (entries are
// written first, then the position) and stops the event.
EventFlow row_context_menu(bool secondary_button, state::WindowPoint at,
                           std::shared_ptr<const MiniTable> table, size_t row,
                           std::optional<size_t> hovered_cell, const ContextMenuHost& host,
                           std::shared_ptr<platform::Clipboard> clipboard);

// The export button's request: `provider` answers the file name and CSV text, or nothing.
csv_export::ExportRequest table_export_request(
    std::string short_name, std::function<std::optional<csv_export::ExportFile>()> provider);
inline constexpr std::string_view kExportTooltip = "Export this table as CSV";
// The upload icon: round-capped strokes in the current colour, 24 × 24.
std::string_view upload_icon_svg();

// What a value's tooltip explains: the label, the formula, one row per input and the note.
InfoCard derivation_card(const core::Derivation& derivation);

// Colours and looks.
core::theme::Color tone_color(CellTone tone);
theme::StyleRecord header_label_style();
theme::StyleRecord row_label_style(RowKind kind);
theme::StyleRecord sublabel_style();
theme::StyleRecord value_style(CellTone tone, bool has_action);
theme::StyleRecord subtext_style();
theme::StyleRecord derivation_underline_style();
theme::StyleRecord link_style(CellTone tone);
theme::StyleRecord header_row_style(float table_width);
theme::StyleRecord data_row_style(bool has_action, float table_width, RowKind kind, bool last);
theme::StyleRecord summary_separator_style(float table_width);
// The column holding the header and rows, and the column of rows.
theme::StyleRecord rows_column_style(float table_width);
theme::StyleRecord label_cell_style(float width, float grow);
theme::StyleRecord label_stack_style();
// The value, its sparkline and its subtext side by side.
theme::StyleRecord cell_parts_style();
theme::StyleRecord shrinkable_style();
theme::StyleRecord menu_icon_style();
theme::StyleRecord cell_box_style(float width, float grow);
theme::StyleRecord aligned_cell_box_style(float width, float grow, bool left);
// A cell that is its text alone (a plain value, a column's head, a row's label with no
// sublabel): the box's place with the text's look, one view where a box held a label.
theme::StyleRecord text_cell_style(float width, float grow, bool left, const theme::StyleRecord& text);
theme::StyleRecord export_button_style();
// The title row carrying an info tooltip.
theme::StyleRecord title_row_style();
inline constexpr float kCellSparkWidth = 56;
inline constexpr float kCellSparkHeight = 18;

}  // namespace vek::app::components
