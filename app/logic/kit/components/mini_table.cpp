/*
 * Works out how a small table of labelled rows fits a given width, and supplies the styles,
 * clipboard text and copy menu that go with it. Widths start from measured text:
 * with_content_widths writes them into the table, while content_widths hands them separately to
 * fit_columns. fit_columns may drop columns as well as narrow them, so column_layout, table_width
 * and scrolls_sideways need the table it returns, not the one passed in. Measuring uses the same
 * style functions that are offered for drawing, so a change of font there also moves the widths.
 * Colours and weights are read from the current theme on each call, and no state is kept here
 * between calls.
 */
#include "app/logic/kit/components/mini_table.h"

#include <cmath>
#include <limits>
#include <utility>

#include "app/logic/kit/clipboard/copy_feedback.h"
#include "app/logic/kit/state/menu_entries.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/read_in_place.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "core/money_fmt.h"

namespace vek::app::components {
namespace {

using core::theme::ThemeToken;
using theme::Length;
using theme::StyleRecord;

// The gap before each value column. It has to agree with the column_gap of header_row_style, or
// computed and drawn widths drift apart.
constexpr float kGap = 8;
// Left and right padding of a row together: twice the 6 set in header_row_style.
constexpr float kPadding = 12;
constexpr float kDefaultMinWidth = 52;
// The label column gives way last and normally stops here; fit_columns goes lower only when the
// measured labels need less.
constexpr float kLabelFloor = 76;
// Width for a cell in a table that has no columns at all; see cell_place.
constexpr float kOverflowWidth = 68;

template <class T>
T entry_or(const std::optional<std::vector<T>>& list, size_t i, T fallback) {
  // The per-column lists are optional and may be shorter than the column list. A column past the
  // end gets the fallback, so no caller has to pad them.
  return list && i < list->size() ? (*list)[i] : fallback;
}

// The palette's own entry, grey when the theme has none.
core::theme::Color own_color(ThemeToken token) {
  return theme::read_current([token](const core::theme::Theme& t) {
    return core::theme::token_color(t, token).value_or(theme::kFallbackGrey);
  });
}

StyleRecord text_of(float size, uint16_t weight, core::theme::Color colour) {
  StyleRecord s;
  s.font_size = size;
  s.font_weight = weight;
  s.color = colour;
  // A flex item does not by default shrink below its content. The zero minimum lets the text
  // become narrower than its words, and only then can the ellipsis appear.
  s.min_width = Length::px(0);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  return s;
}

float caption() { return theme::caption_size(); }

// The narrowest the table lays out: every column at its minimum, the label at its floor.
float least_width(const MiniTable& table) {
  // Uses the label's floor, not its label_width, because fit_columns may still shrink the label.
  // Three columns of width 60 with the default minimum give 12 + 76 + 3 * (8 + 52) = 268.
  float sum = kPadding + kLabelFloor;
  for (size_t i = 0; i < table.columns.size(); ++i) {
    const float preferred = entry_or(table.widths, i, table.column_width);
    // A column narrower than its minimum counts with its own width, the same cap fit_columns puts
    // on unmeasured columns.
    sum += kGap + std::fmin(entry_or(table.min_widths, i, kDefaultMinWidth), preferred);
  }
  return sum;
}

// Needs at least one column, which the loop in fit_columns ensures by stopping at one. Cells and
// per-column lists are cut to the new count so that indices still agree; rows and lists that are
// already shorter stay as they are.
void drop_last_column(MiniTable& table) {
  table.columns.pop_back();
  const size_t n = table.columns.size();
  for (MiniTableRow& row : table.rows)
    if (row.cells.size() > n) row.cells.resize(n);
  const auto cut = [n](auto& list) {
    if (list && list->size() > n) list->resize(n);
  };
  cut(table.widths);
  cut(table.weights);
  cut(table.left_align);
  cut(table.min_widths);
}

}  // namespace

// The derivation is shared and constant, so copies of the cell and an open menu entry can hold the
// same one without copying it.
MiniTableCell with_derivation(MiniTableCell cell, core::Derivation derivation) {
  cell.derivation = std::make_shared<const core::Derivation>(std::move(derivation));
  return cell;
}

// A difference of exactly one pixel does not count as a move, which keeps rounding jitter from
// looking like a resize.
bool width_moved(double stored, double next) { return std::abs(stored - next) > 1.0; }

uint32_t width_bucket(double width) {
  // Written as a negated comparison so that NaN lands in bucket 0 together with zero and negative
  // widths, before the cast to an unsigned number.
  if (!(width > 0)) return 0;
  return static_cast<uint32_t>(std::floor(width / kBucketStep));
}

// Narrows in stages, each taking only what the one before could not: drop trailing columns if
// allowed, shrink columns with a positive weight, shrink all columns, then shrink the label. Each
// shrinking stage is a single pass, so a column stopped at its minimum leaves its share to the
// next stage. The result can still be wider than the space, which scrolls_sideways detects.
MiniTable fit_columns(MiniTable table, float available, const ContentWidths* needs) {
  if (table.fit && table.drop_last_columns && available > std::numeric_limits<float>::min())
    while (table.columns.size() > 1 && least_width(table) > available) drop_last_column(table);
  const size_t n = table.columns.size();
  const float label = table.label_width;
  std::vector<float> b(n), g(n), m(n);
  float preferred = 0;
  bool widened = false;
  for (size_t i = 0; i < n; ++i) {
    b[i] = entry_or(table.widths, i, table.column_width);
    g[i] = entry_or(table.weights, i, 1.0F);
    if (needs && i < needs->columns.size() && !entry_or(table.left_align, i, false)) {
      // A measured column of figures: its content is its floor, an author's minimum above it holds.
      const float own = table.min_widths && i < table.min_widths->size() ? (*table.min_widths)[i] : 0.0F;
      // The author's minimum is capped at the preferred width, but the measured content is not.
      // With width 60 and minimum 70, content of 50 gives a floor of 60, while content of 80 gives
      // a floor of 80 and widens the column to 80.
      m[i] = std::fmax(needs->columns[i], std::fmin(own, b[i]));
      widened = widened || m[i] > b[i];
      b[i] = std::fmax(b[i], m[i]);
    } else {
      m[i] = std::fmin(entry_or(table.min_widths, i, kDefaultMinWidth), b[i]);
    }
    preferred += b[i];
  }
  // Stored before the early return below, so columns widened to their content keep that width even
  // when everything fits or the available width is not known yet.
  if (widened && table.fit) table.widths = b;
  const float gaps = kGap * static_cast<float>(n);
  // The limit is the smallest positive normal float, so this asks for a width above zero; zero,
  // negative and NaN widths all leave without shrinking.
  if (!(available > std::numeric_limits<float>::min()) || label + preferred + gaps + kPadding <= available ||
      !table.fit)
    return table;

  // What is left for the value columns alone. It can be negative in a very narrow space, which is
  // why the ratios below are held at zero or more.
  const float room = available - (label + gaps + kPadding);
  auto sum = [&] {
    float s = 0;
    for (float w : b) s += w;
    return s;
  };
  // Scales one column but keeps it between its minimum and its present width, so a shrinking pass
  // can never widen a column.
  auto shrink = [&](float ratio, size_t i) { b[i] = std::fmin(std::fmax(ratio * b[i], m[i]), b[i]); };

  bool any_flexible = false;
  for (float w : g) any_flexible = any_flexible || w > 0;
  // Columns with weight 0 are spared at first. With room 172 and two columns of 100, weighted 1
  // and 0, the excess is 28, the ratio is 72 / 100, and the widths become 72 and 100.
  if (const float excess = sum() - room; any_flexible && excess > 0) {
    float flexible = 0;
    for (size_t i = 0; i < n; ++i)
      if (g[i] > 0) flexible += b[i];
    if (flexible > 0) {
      const float r = std::fmax((flexible - excess) / flexible, 0.0F);
      for (size_t i = 0; i < n; ++i)
        if (g[i] > 0) shrink(r, i);
    }
  }
  // Reached when the weighted columns hit their minimums or none has a weight. With room 120,
  // widths 52 and 100 and minimums of 52, the ratio is 120 / 152: the first stays at 52 and the
  // second drops to about 79.
  if (const float total = sum(); total > room) {
    const float excess = total - room;
    if (total > 0) {
      const float r = std::fmax((total - excess) / total, 0.0F);
      for (size_t i = 0; i < n; ++i) shrink(r, i);
    }
  }
  // What the columns could not give up. In the last example about 11 pixels remain, so a label of
  // 100 shrinks to about 89.
  const float over = gaps + sum() + label + kPadding - available;
  table.widths = b;
  // Short measured labels may go below the usual floor, since nothing is cut off. A measured width
  // of 0 means there was no label text and leaves the usual floor in place.
  const float label_floor = needs && needs->label > 0 ? std::fmin(kLabelFloor, needs->label) : kLabelFloor;
  if (over > 0) table.label_width = std::fmax(label - over, label_floor);
  return table;
}

namespace {

// What one cell's value takes with its sparkline and note beside it, each a 4 px gap apart
// (`cell_parts_style`).
float cell_need(const MiniTableCell& c, const table::MeasureWidth& measure) {
  // Has to equal the gap in cell_parts_style, or measured cells come out too narrow or too wide
  // for their parts.
  constexpr float kPartsGap = 4;
  float w = c.text.empty()
                ? 0.0F
                : static_cast<float>(measure(c.text, value_style(c.tone, static_cast<bool>(c.on_click))));
  if (c.sparkline) w += kPartsGap + kCellSparkWidth;
  if (c.subtext) w += kPartsGap + static_cast<float>(measure(*c.subtext, subtext_style()));
  return w;
}

}  // namespace

// Raises both the preferred and the minimum width to the content, so a later fit_columns cannot
// narrow a column below its text. Content of 63.2 rounds up to 64, and a column of width 60 with
// minimum 52 becomes 64 for both. Left-aligned columns are widened too, unlike with
// content_widths, and cells beyond the last column are ignored.
MiniTable with_content_widths(MiniTable table, const table::MeasureWidth& measure) {
  const size_t n = table.columns.size();
  std::vector<float> need(n);
  for (size_t i = 0; i < n; ++i)
    need[i] = static_cast<float>(measure(table.columns[i], header_label_style()));
  for (const MiniTableRow& row : table.rows)
    for (size_t i = 0; i < n && i < row.cells.size(); ++i)
      need[i] = std::fmax(need[i], cell_need(row.cells[i], measure));
  std::vector<float> widths(n), mins(n);
  for (size_t i = 0; i < n; ++i) {
    const float wanted = std::ceil(need[i]);
    widths[i] = std::fmax(entry_or(table.widths, i, table.column_width), wanted);
    mins[i] = std::fmax(entry_or(table.min_widths, i, kDefaultMinWidth), wanted);
  }
  table.widths = std::move(widths);
  table.min_widths = std::move(mins);
  return table;
}

// Writes out every default, so the three lists always have one entry per column. cell_place relies
// on this when it checks only the length of widths.
ColumnLayout column_layout(const MiniTable& table) {
  ColumnLayout out;
  const size_t n = table.columns.size();
  for (size_t i = 0; i < n; ++i) {
    out.widths.push_back(entry_or(table.widths, i, table.column_width));
    out.weights.push_back(entry_or(table.weights, i, 1.0F));
    out.left_align.push_back(entry_or(table.left_align, i, false));
  }
  out.label_width = table.label_width;
  out.label_grow = table.label_grow;
  return out;
}

CellPlace cell_place(const ColumnLayout& layout, size_t index) {
  if (index < layout.widths.size())
    return {layout.widths[index], layout.weights[index], layout.left_align[index]};
  // A row may have more cells than the table has columns. Such a cell takes the last column's
  // width, weight 1 and right alignment.
  return {layout.widths.empty() ? kOverflowWidth : layout.widths.back(), 1.0F, false};
}

// Measures without changing the table; fit_columns uses the result as floors. An empty text counts
// as 0 and is not measured.
ContentWidths content_widths(const MiniTable& table, const table::MeasureWidth& measure) {
  const size_t n = table.columns.size();
  ContentWidths out;
  out.columns.assign(n, 0.0F);
  const auto width = [&](std::string_view text, const StyleRecord& style) {
    return text.empty() ? 0.0F : static_cast<float>(measure(text, style));
  };
  const StyleRecord header = header_label_style();
  out.label = width(table.label_header, header);
  for (size_t i = 0; i < n; ++i) out.columns[i] = width(table.columns[i], header);
  for (const MiniTableRow& row : table.rows) {
    out.label = std::fmax(out.label, width(row.label, row_label_style(row.kind)));
    if (row.sublabel) out.label = std::fmax(out.label, width(*row.sublabel, sublabel_style()));
    for (size_t i = 0; i < row.cells.size() && i < n; ++i) {
      // Left-aligned columns keep just their header's width here, and fit_columns skips the
      // measurement for them, so long text there may be shortened with an ellipsis.
      if (entry_or(table.left_align, i, false)) continue;
      out.columns[i] = std::fmax(out.columns[i], cell_need(row.cells[i], measure));
    }
  }
  // A pixel each side for the rounding of the layout.
  const auto padded = [](float w) { return w > 0 ? std::ceil(w) + 2 : 0.0F; };
  // Zero stays zero rather than becoming 2, because fit_columns reads a label width of 0 as no
  // measurement. A width of 40.3 becomes 41 + 2 = 43.
  out.label = padded(out.label);
  for (float& w : out.columns) w = padded(w);
  return out;
}

bool scrolls_sideways(const MiniTable& fitted, float available) {
  // Half a pixel of tolerance keeps float rounding in fit_columns from causing a scroll: 300.4 in
  // a space of 300 does not scroll. An unknown width of 0 never does.
  return available > 0 && table_width(fitted) > available + 0.5F;
}

float table_width(const MiniTable& table) {
  const size_t n = table.columns.size();
  float sum = 0;
  for (size_t i = 0; i < n; ++i) sum += entry_or(table.widths, i, table.column_width);
  // There are as many gaps as value columns because the label stands before the first one. A label
  // of 100 and two columns of 86 give 16 + 172 + 100 + 12 = 300.
  return kGap * static_cast<float>(n) + sum + table.label_width + kPadding;
}

std::optional<size_t> first_summary_row(std::span<const MiniTableRow> rows) {
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].kind == RowKind::Summary) return i;
  return std::nullopt;
}

// Tab-separated, label first. Line breaks inside a cell are flattened so that one row stays one
// line when pasted; sublabels, notes and sparklines are left out. A row out of range gives an
// empty text.
std::string row_line(std::span<const MiniTableRow> rows, size_t row) {
  if (row >= rows.size()) return {};
  std::string out = clipboard::flatten_line_breaks(rows[row].label);
  for (const MiniTableCell& c : rows[row].cells) {
    out += '\t';
    out += clipboard::flatten_line_breaks(c.text);
  }
  return out;
}

std::string header_line(const MiniTable& table) {
  std::string out = clipboard::flatten_line_breaks(table.label_header);
  for (const std::string& c : table.columns) {
    out += '\t';
    out += clipboard::flatten_line_breaks(c);
  }
  return out;
}

// The header comes first, with rows joined by line breaks and none after the last. The header and
// rows put the label and cells in the same order, so the columns line up.
std::string table_text(const MiniTable& table) {
  std::string out = header_line(table);
  for (size_t r = 0; r < table.rows.size(); ++r) {
    out += '\n';
    out += row_line(table.rows, r);
  }
  return out;
}

// No value means the cell does not exist; an existing cell without text gives an empty string,
// which copy_cell still copies.
std::optional<std::string> value_text(std::span<const MiniTableRow> rows, size_t row, size_t column) {
  if (row >= rows.size() || column >= rows[row].cells.size()) return std::nullopt;
  return clipboard::flatten_line_breaks(rows[row].cells[column].text);
}

// The formula, then one line per input in the form "name: value · source · as_of", with the
// separator only before parts that are present. Flattening comes after joining, so a break in any
// part cannot split an input's line.
std::string formula_text(const core::Derivation& derivation) {
  std::string out = clipboard::flatten_line_breaks(derivation.formula);
  for (const core::DerivationInput& in : derivation.inputs) {
    std::string line = in.name + ": " + in.value;
    if (in.source || in.as_of) {
      line += " · ";
      if (in.source && in.as_of)
        line += *in.source + " · " + *in.as_of;
      else
        line += in.source ? *in.source : *in.as_of;
    }
    out += '\n';
    out += clipboard::flatten_line_breaks(line);
  }
  return out;
}

void copy_cell(platform::Clipboard& clipboard, std::span<const MiniTableRow> rows, size_t row,
               size_t column) {
  if (auto text = value_text(rows, row, column)) clipboard::copy_with_feedback(clipboard, *text);
}

// The checks here are what copy_menu_items relies on: Value appears only with a hovered cell, and
// Formula only when that cell exists and has a derivation. That makes its unchecked dereference
// and index valid.
std::vector<CopyEntry> copy_entries(const MiniTableRow& row, std::optional<size_t> hovered_cell) {
  std::vector<CopyEntry> out;
  if (hovered_cell) out.push_back(CopyEntry::Value);
  out.push_back(CopyEntry::Row);
  out.push_back(CopyEntry::Table);
  if (hovered_cell && *hovered_cell < row.cells.size() && row.cells[*hovered_cell].derivation)
    out.push_back(CopyEntry::Formula);
  return out;
}

std::string_view copy_entry_label(CopyEntry entry) {
  switch (entry) {
    case CopyEntry::Value: return "Copy value";
    case CopyEntry::Row: return "Copy row";
    case CopyEntry::Table: return "Copy table";
    case CopyEntry::Formula: return "Copy formula";
  }
  return "";
}

// Entries run later, when the user picks one, so they capture shared ownership instead of
// references; the table entries copy the contents the menu was opened on. The clipboard must not
// be null, as it is dereferenced at that time. A missing table or row gives an empty list.
std::vector<state::ContextMenuItem> copy_menu_items(std::shared_ptr<const MiniTable> table, size_t row,
                                                    std::optional<size_t> hovered_cell,
                                                    std::shared_ptr<platform::Clipboard> clipboard) {
  std::vector<state::ContextMenuItem> out;
  if (!table || row >= table->rows.size()) return out;
  for (CopyEntry e : copy_entries(table->rows[row], hovered_cell)) {
    std::function<void()> run;
    switch (e) {
      case CopyEntry::Value:
        run = [table, clipboard, row, c = *hovered_cell] { copy_cell(*clipboard, table->rows, row, c); };
        break;
      case CopyEntry::Row:
        run = [table, clipboard, row] {
          clipboard::copy_with_feedback(*clipboard, row_line(table->rows, row));
        };
        break;
      case CopyEntry::Table:
        run = [table, clipboard] { clipboard::copy_with_feedback(*clipboard, table_text(*table)); };
        break;
      case CopyEntry::Formula:
        // Only the derivation is held, so the entry outlives a rebuilt table.
        run = [d = table->rows[row].cells[*hovered_cell].derivation, clipboard] {
          clipboard::copy_with_feedback(*clipboard, formula_text(*d));
        };
        break;
    }
    out.push_back(state::menu_entry(std::string(copy_entry_label(e)), std::move(run)));
  }
  return out;
}

EventFlow row_context_menu(bool secondary_button, state::WindowPoint at,
                           std::shared_ptr<const MiniTable> table, size_t row,
                           std::optional<size_t> hovered_cell, const ContextMenuHost& host,
                           std::shared_ptr<platform::Clipboard> clipboard) {
  // Other buttons pass on, so a normal click still reaches its handlers. A secondary click is
  // stopped here even when the list of entries is empty.
  if (!secondary_button) return EventFlow::Continue;
  host.entries.set(copy_menu_items(std::move(table), row, hovered_cell, std::move(clipboard)));
  host.position.set(at);
  return EventFlow::Stop;
}

csv_export::ExportRequest table_export_request(
    std::string short_name, std::function<std::optional<csv_export::ExportFile>()> provider) {
  return {std::move(short_name), std::move(provider)};
}

std::string_view upload_icon_svg() {
  return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" )"
         R"(stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="M12 16V4"/>)"
         R"(<path d="M8 8l4-4 4 4"/><path d="M4 14v4a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2v-4"/></svg>)";
}

// Carries the same inputs as formula_text, but adds the label as title and the note as footnote,
// which the copied text omits.
InfoCard derivation_card(const core::Derivation& derivation) {
  InfoCard card;
  card.title = derivation.label;
  card.detail = derivation.formula;
  for (const core::DerivationInput& in : derivation.inputs)
    card.rows.push_back({in.name, in.value, in.source, in.as_of});
  card.footnote = derivation.note;
  return card;
}

core::theme::Color tone_color(CellTone tone) {
  switch (tone) {
    case CellTone::Primary: return own_color(ThemeToken::TextPrimary);
    // Muted cells carry figures too (a median, a filing's date): quieter than primary, yet read.
    case CellTone::Muted: return theme::color(ThemeToken::TextSecondary);
    case CellTone::Positive: return theme::color(ThemeToken::TextPositive);
    case CellTone::Negative: return theme::color(ThemeToken::TextNegative);
    case CellTone::Accent: return theme::color(ThemeToken::TextAccent);
    case CellTone::Secondary: break;
  }
  // Serves Secondary, and any value outside the enum.
  return theme::color(ThemeToken::TextSecondary);
}

StyleRecord header_label_style() {
  const uint16_t weight =
      theme::read_current([](const core::theme::Theme& t) { return t.fonts.weight_strong; });
  return text_of(10, weight, theme::color(ThemeToken::TextSecondary));
}

StyleRecord row_label_style(RowKind kind) {
  // Both weights are taken in one read, so they come from the same theme.
  const auto [strong, normal] = theme::read_current([](const core::theme::Theme& t) {
    return std::pair{t.fonts.weight_strong, t.fonts.weight_normal};
  });
  switch (kind) {
    case RowKind::Highlight: return text_of(caption(), strong, theme::color(ThemeToken::TextAccent));
    case RowKind::Summary: return text_of(caption(), normal, theme::color(ThemeToken::TextSecondary));
    case RowKind::Normal: break;
  }
  return text_of(caption(), normal, theme::color(ThemeToken::TextSecondary));
}

StyleRecord sublabel_style() {
  const uint16_t weight =
      theme::read_current([](const core::theme::Theme& t) { return t.fonts.weight_normal; });
  StyleRecord s = text_of(10, weight, theme::color(ThemeToken::TextSecondary));
  // Clears the weight set by text_of, so the sublabel's style states none of its own.
  s.font_weight.reset();
  return s;
}

StyleRecord value_style(CellTone tone, bool has_action) {
  StyleRecord s;
  s.font_size = caption();
  s.min_width = Length::px(0);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  // A cell with an action gets no colour here; link_style sets the tone's colour together with its
  // hover colour.
  if (!has_action) s.color = tone_color(tone);
  return s;
}

StyleRecord subtext_style() {
  StyleRecord s;
  s.font_size = 9.5F;
  s.color = theme::color(ThemeToken::TextSecondary);
  s.text_overflow = theme::TextOverflow::Clip;
  return s;
}

StyleRecord derivation_underline_style() {
  StyleRecord s;
  s.min_width = Length::px(0);
  s.border_bottom = theme::BorderSide{1, own_color(ThemeToken::BorderDefault)};
  // Only the colour changes on hover. The border keeps its width of 1, so the text does not shift.
  s.hover.edit().border_bottom = theme::BorderSide{1, theme::color(ThemeToken::TextAccent)};
  return s;
}

StyleRecord link_style(CellTone tone) {
  StyleRecord s;
  s.min_width = Length::px(0);
  s.color = tone_color(tone);
  // A fully transparent line holds the space of the hover underline, so the cell does not grow by
  // a pixel when the pointer enters.
  s.border_bottom = theme::BorderSide{1, core::theme::Color{0, 0, 0, 0}};
  s.cursor = theme::Cursor::Pointer;
  StyleRecord& hover = s.hover.edit();
  const auto accent = theme::color(ThemeToken::TextAccent);
  hover.color = accent;
  hover.border_bottom = theme::BorderSide{1, accent};
  return s;
}

// The header and the data rows share this style, so their columns line up. The row fills its
// container but never gets narrower than table_width, which lets a table that is too wide scroll
// instead of squeezing its cells.
StyleRecord header_row_style(float table_width) {
  StyleRecord s;
  s.width = Length::percent(100);
  s.min_width = Length::px(table_width);
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 8;
  s.column_gap = 8;
  s.padding = {4, 6, 4, 6};
  s.border_bottom = theme::BorderSide{1, theme::color(ThemeToken::BorderSubtle)};
  return s;
}

StyleRecord data_row_style(bool has_action, float table_width, RowKind kind, bool last) {
  StyleRecord s = header_row_style(table_width);
  s.radius = 4;
  // Replaces the border inherited from the header style, so no line is drawn under the final row.
  if (last) s.border_bottom = {};
  if (kind == RowKind::Highlight) s.background = theme::fade(theme::color(ThemeToken::TextAccent), 0.1);
  if (kind == RowKind::Summary) {
    s.padding.top = 3;
    s.padding.bottom = 3;
  }
  if (has_action) {
    s.cursor = theme::Cursor::Pointer;
    s.hover.edit().background = theme::color(ThemeToken::BgHover);
  }
  return s;
}

StyleRecord summary_separator_style(float table_width) {
  StyleRecord s;
  s.width = Length::percent(100);
  s.min_width = Length::px(table_width);
  s.margin.top = 2;
  s.border_top = theme::BorderSide{1, own_color(ThemeToken::BorderDefault)};
  return s;
}

StyleRecord rows_column_style(float table_width) {
  StyleRecord s;
  s.width = Length::percent(100);
  s.min_width = Length::px(table_width);
  return s;
}

StyleRecord label_cell_style(float width, float grow) {
  StyleRecord s;
  s.width = Length::px(width);
  s.flex_grow = grow;
  // The widths were already fitted by fit_columns, so flex layout must not shrink them again; it
  // may only hand out spare room through grow.
  s.flex_shrink = 0;
  s.align_items = theme::AlignItems::Center;
  return s;
}

StyleRecord label_stack_style() {
  StyleRecord s;
  s.row_gap = 1;
  s.column_gap = 1;
  s.min_width = Length::px(0);
  s.width = Length::percent(100);
  return s;
}

StyleRecord cell_parts_style() {
  StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 4;
  s.column_gap = 4;
  s.min_width = Length::px(0);
  return s;
}

StyleRecord shrinkable_style() {
  StyleRecord s;
  s.min_width = Length::px(0);
  return s;
}

StyleRecord menu_icon_style() {
  StyleRecord s;
  s.width = Length::px(13);
  s.height = Length::px(13);
  return s;
}

StyleRecord cell_box_style(float width, float grow) {
  StyleRecord s = label_cell_style(width, grow);
  return s;
}

StyleRecord aligned_cell_box_style(float width, float grow, bool left) {
  StyleRecord s = cell_box_style(width, grow);
  s.justify_content = left ? theme::JustifyContent::Start : theme::JustifyContent::End;
  return s;
}

StyleRecord text_cell_style(float width, float grow, bool left, const StyleRecord& text) {
  // One element acts as both box and text. The text's fields are laid over the box's, which would
  // bring in the zero minimum width as well.
  StyleRecord s = layered(aligned_cell_box_style(width, grow, left), text);
  // The box's least width, not the text's: the cell keeps its column's width.
  s.min_width.reset();
  return s;
}

StyleRecord export_button_style() {
  StyleRecord s;
  s.width = Length::px(22);
  s.height = Length::px(22);
  s.align_items = theme::AlignItems::Center;
  s.justify_content = theme::JustifyContent::Center;
  s.radius = 6;
  s.cursor = theme::Cursor::Pointer;
  s.color = theme::color(ThemeToken::TextSecondary);
  StyleRecord& hover = s.hover.edit();
  hover.background = theme::color(ThemeToken::BgHover);
  hover.color = own_color(ThemeToken::TextPrimary);
  return s;
}

StyleRecord title_row_style() {
  StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 4;
  s.column_gap = 4;
  s.min_width = Length::px(0);
  return s;
}

// The zero check comes first, so a text that reads as zero stays neutral whatever its sign. After
// that, only a leading ASCII hyphen gives the negative tone, and all other text counts as
// positive.
CellTone change_cell_tone(std::string_view shown) {
  if (core::money_fmt::reads_zero(shown)) return CellTone::Secondary;
  return shown.starts_with('-') ? CellTone::Negative : CellTone::Positive;
}

}  // namespace vek::app::components
