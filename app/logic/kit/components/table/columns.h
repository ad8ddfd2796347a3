#pragma once
// The data table's columns and sort: the column record every page passes, the effective
// sort the header, the display list and the keyboard share, the header's label and click,
// the column width rule and the sticky columns' offsets.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/logic/kit/theme/style_record.h"
#include "reactive/reactive.h"

namespace vek::app::components::table {

// How two rows compare in one column: below zero, zero or above zero, as a three-way result.
template <class Row>
using Compare = std::function<std::weak_ordering(const Row&, const Row&)>;

// The width a text takes in a style: the view measures with its fonts, a test with its own.
using MeasureWidth = std::function<double(std::string_view text, const theme::StyleRecord& style)>;

// One column. The view pairs it with its cell builder; everything else a column decides is
// here. A column that cannot be sorted passes a comparator that always answers equal.
template <class Row>
struct TableColumn {
  bool flex = false;  // shares the width left by fixed columns; `width` is its minimum
  double width = 0;   // logical pixels; a measured fixed column's least
  // A flex column's width when the row is short of room: text columns give way (cut with an
  // ellipsis) so the figures beside them stay whole. 0: it keeps `width`.
  double least = 0;
  std::string id;     // the page's key for its settings; the table never reads it
  std::string title;  // header label
  Compare<Row> compare;
  // The row holds no value in this column (unknown, shown "—", not zero): such rows end last
  // whichever way the column sorts, in their own order, and `compare` orders the others.
  // Unset: every row holds one.
  std::function<bool(const Row&)> missing;
  bool align_right = false;
  bool sortable = false;
  bool desc_first = false;  // the first click sorts descending
  bool sticky = false;      // stays at the left edge while the body scrolls sideways
  // A column's need for one row, from its cell's texts measured in their styles; unset: the
  // column's content is not measured. A fixed column is as wide as its widest row needs.
  std::function<double(const Row&, const MeasureWidth&)> want;
};

template <class Row>
using Columns = std::shared_ptr<const std::vector<TableColumn<Row>>>;

// The value of the table's sort signal when it holds one.
struct TableSort {
  size_t column = 0;
  bool descending = false;
  friend bool operator==(const TableSort&, const TableSort&) = default;
};

enum class SortDirection : uint8_t { Ascending = 0, Descending = 1, None = 2 };

// The page's sort in force while the sort signal holds nothing.
struct DefaultSort {
  size_t column = 0;
  SortDirection direction = SortDirection::None;
};

// The sort signal's value when it holds one, else the default sort, else none.
std::optional<TableSort> effective_sort(const std::optional<TableSort>& sort, DefaultSort fallback);

// The header text: the title, then " ▲" or " ▼" when the column is the sorted one.
std::string header_label(std::string_view title, size_t column, const std::optional<TableSort>& effective);

// What a click on a header sets the sort to; none for a column that cannot be sorted. The
// sorted column flips (also when its sort came from the default); any other column starts
// in its first direction.
std::optional<TableSort> sort_after_click(size_t column, bool sortable, bool desc_first,
                                          const std::optional<TableSort>& sort, DefaultSort fallback);

// Applies a header click to the sort signal; the click is always taken as handled.
void header_click(reactive::Signal<std::optional<TableSort>> sort, size_t column, bool sortable,
                  bool desc_first, DefaultSort fallback);

// The width every column gets in a row whose cells have `available` pixels: fixed columns
// their width, or their widest content's when more; flex columns share the rest, none
// narrower than its own width while there is room for that. The room goes first where a
// flex column's content would be cut (its `want` beyond its width), evenly among those still
// short; once every content fits, the rest evens the flex columns' widths out. Without wants
// the flex columns simply share the room evenly. Short of room, the flex columns give way
// down to their `least`, the widest first; below that the row overflows.
struct ColumnSize {
  bool flex = false;
  double width = 0;
  double want = 0;   // the width the column's widest content needs; 0: its width
  double least = 0;  // flex: how far it gives way when short of room; 0: its width
  friend bool operator==(const ColumnSize&, const ColumnSize&) = default;
};
std::vector<double> column_widths(const std::vector<ColumnSize>& columns, double available);
// The narrowest row of these columns, below which it overflows: fixed columns at their width
// or their widest content's, flex columns at their least.
double least_row_width(const std::vector<ColumnSize>& columns);

// Where each column's cell stands in such a row, from the cells' start: edges rounded from
// the running sum of the widths, so they never drift by accumulated rounding.
struct ColumnSpan {
  double left = 0;
  double width = 0;
  friend bool operator==(const ColumnSpan&, const ColumnSpan&) = default;
};
std::vector<ColumnSpan> column_spans(const std::vector<ColumnSize>& columns, double available);

// Sticky columns: their positions in column order and the sum of their widths.
struct StickyColumns {
  std::vector<size_t> indices;
  double width = 0;
};
StickyColumns sticky_columns(const std::vector<ColumnSize>& sizes, const std::vector<bool>& sticky);

// Rounds half away from zero to a whole pixel: the sticky overlay's left inset and the
// header strip's offset (its negation) at a horizontal scroll of `scroll_x`.
double sticky_left(double scroll_x);
double header_offset(double scroll_x);

// The size and sticky flag of each column of a list.
template <class Row>
std::vector<ColumnSize> column_sizes(const std::vector<TableColumn<Row>>& columns) {
  std::vector<ColumnSize> out;
  out.reserve(columns.size());
  for (const auto& c : columns) out.push_back({c.flex, c.width, 0, c.least});
  return out;
}

// Whether any column measures its content.
template <class Row>
bool measures_content(const std::vector<TableColumn<Row>>& columns) {
  for (const auto& c : columns)
    if (c.want) return true;
  return false;
}

// The sizes with each measuring column's want: the most any row needs.
template <class Row>
std::vector<ColumnSize> column_sizes(const std::vector<TableColumn<Row>>& columns,
                                     const std::vector<Row>& rows, const MeasureWidth& measure) {
  std::vector<ColumnSize> out = column_sizes(columns);
  for (size_t i = 0; i < columns.size(); ++i) {
    if (!columns[i].want) continue;
    for (const Row& row : rows) out[i].want = std::max(out[i].want, columns[i].want(row, measure));
  }
  return out;
}

// A text's width found cheaply, never further than `error` from what the exact measure gives.
struct WidthGuess {
  double width = 0;
  double error = 0;
};
using GuessWidth = std::function<WidthGuess(std::string_view text, const theme::StyleRecord& style)>;

// The view's measure of a long list: shaping a text is dear, so a cheap guess finds the few
// rows that may be the widest and only those are measured exactly. Without a guess every
// row is measured.
struct AdvanceTables;
struct TextMeasure {
  MeasureWidth exact;
  GuessWidth guess;
  uint64_t source = 0;  // this measure's own number, which the advances it hands out carry
  // Optional: the advances the guess knows so far, with those of `more` characters beside
  // every one it knows; null when they are what it last handed out.
  std::function<std::shared_ptr<const AdvanceTables>(std::u16string_view more)> advances;
};

// Each row's wants by its key, with the fingerprint they were found at.
struct MeasuredWants {
  struct Entry {
    uint64_t fingerprint = 0;
    uint64_t pass = 0;           // the call that last saw the row
    std::vector<double> wants;   // one per measuring column, in column order: the guessed want
    std::vector<double> errors;  // how far each guess may be off
    std::vector<double> exact;   // the measured want; below zero: not measured yet
  };
  std::unordered_map<std::string, Entry> rows;
  uint64_t pass = 0;
  size_t measured = 0;  // rows whose wants the last call found again
  size_t exact = 0;     // cells the last call measured exactly
};

// As above, finding the wants only of the rows whose key is new to `kept` or whose
// fingerprint moved; the others keep theirs, so one changed row of a long list measures one
// row. A want is a constant plus the widest of its texts, so a row whose guessed want plus
// its error falls short of another row's guessed want less its error cannot be the widest
// and is never measured exactly. `kept` ends holding this list's rows alone.
template <class Row>
std::vector<ColumnSize> column_sizes(const std::vector<TableColumn<Row>>& columns,
                                     const std::vector<Row>& rows, const TextMeasure& measure,
                                     const std::function<std::string(const Row&)>& row_key,
                                     const std::function<uint64_t(const Row&)>& fingerprint,
                                     MeasuredWants& kept) {
  std::vector<ColumnSize> out = column_sizes(columns);
  std::vector<size_t> measuring;
  for (size_t i = 0; i < columns.size(); ++i)
    if (columns[i].want) measuring.push_back(i);
  const uint64_t pass = ++kept.pass;
  kept.measured = 0;
  kept.exact = 0;
  // The least the widest row of each measuring column needs.
  std::vector<double> floor(measuring.size(), 0);
  std::vector<std::pair<const Row*, MeasuredWants::Entry*>> seen;
  seen.reserve(rows.size());
  for (const Row& row : rows) {
    const uint64_t print = fingerprint(row);
    auto [it, fresh] = kept.rows.try_emplace(row_key(row));
    MeasuredWants::Entry& entry = it->second;
    if (entry.pass == pass) continue;  // a key listed twice counts once
    entry.pass = pass;
    seen.emplace_back(&row, &entry);
    if (fresh || entry.fingerprint != print || entry.wants.size() != measuring.size()) {
      entry.fingerprint = print;
      entry.wants.assign(measuring.size(), 0);
      entry.errors.assign(measuring.size(), 0);
      entry.exact.assign(measuring.size(), -1);
      for (size_t m = 0; m < measuring.size(); ++m) {
        const auto& want = columns[measuring[m]].want;
        if (!measure.guess) {
          entry.wants[m] = entry.exact[m] = want(row, measure.exact);
          continue;
        }
        double error = 0;
        entry.wants[m] = want(row, [&](std::string_view text, const theme::StyleRecord& style) {
          const WidthGuess g = measure.guess(text, style);
          error = std::max(error, g.error);
          return g.width;
        });
        entry.errors[m] = error;
      }
      ++kept.measured;
    }
    for (size_t m = 0; m < measuring.size(); ++m)
      floor[m] = std::max(floor[m], entry.wants[m] - entry.errors[m]);
  }
  for (auto& [row, entry] : seen) {
    for (size_t m = 0; m < measuring.size(); ++m) {
      if (entry->wants[m] + entry->errors[m] < floor[m]) continue;
      if (entry->exact[m] < 0) {
        entry->exact[m] = columns[measuring[m]].want(*row, measure.exact);
        ++kept.exact;
      }
      out[measuring[m]].want = std::max(out[measuring[m]].want, entry->exact[m]);
    }
  }
  if (seen.size() != kept.rows.size())
    std::erase_if(kept.rows, [pass](const auto& e) { return e.second.pass != pass; });
  return out;
}

template <class Row>
StickyColumns sticky_columns(const std::vector<TableColumn<Row>>& columns) {
  std::vector<bool> sticky;
  sticky.reserve(columns.size());
  for (const auto& c : columns) sticky.push_back(c.sticky);
  return sticky_columns(column_sizes(columns), sticky);
}

}  // namespace vek::app::components::table
