#pragma once
// The advances a font gives single characters and pairs side by side, taken from the real
// font on the window's thread, so that another thread guesses a text's width as the window's
// own guess does: the sum of each character's advance with the kerning of its neighbours.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/logic/kit/components/table/columns.h"
#include "app/logic/kit/theme/style_record.h"

namespace vek::app::components::table {

inline constexpr size_t kAsciiAdvances = 128;

// One font's known advances; a character or pair it lacks is not guessed from it.
struct FontAdvances {
  static constexpr double kUnknown = -1;
  FontAdvances() { ascii_singles.fill(kUnknown); }
  // ASCII's in flat tables, as a long list's figures are mostly ASCII.
  std::array<double, kAsciiAdvances> ascii_singles{};
  std::vector<double> ascii_pairs;  // kAsciiAdvances squared, or empty: none known
  std::unordered_map<char16_t, double> singles;
  std::unordered_map<uint32_t, double> pairs;  // (first << 16) | second

  double single(char16_t c) const;
  double pair(char16_t a, char16_t b) const;
  // How many advances are known, to tell a table that grew.
  size_t known() const;
};

// What a style record says of its font: the records a table's cells set name few fonts.
struct FontAsked {
  std::optional<float> size;
  std::optional<uint16_t> weight;
  std::optional<std::string> family;
  std::optional<bool> italic;
  static FontAsked of(const theme::StyleRecord& s) {
    return {s.font_size, s.font_weight, s.font_family, s.italic};
  }
  bool same_as(const theme::StyleRecord& s) const {
    return size == s.font_size && weight == s.font_weight && family == s.font_family && italic == s.italic;
  }
  friend bool operator==(const FontAsked&, const FontAsked&) = default;
};

// The fonts a measure has met, each with its advances, from the measure `source`.
struct AdvanceTables {
  uint64_t source = 0;
  std::vector<std::pair<FontAsked, std::shared_ptr<const FontAdvances>>> fonts;
  const FontAdvances* find(const theme::StyleRecord& style) const;
};

// The guess of the window's measure (see guessing_text_measure) from the advances alone;
// none when the text is not valid UTF-8, holds a character beyond the first plane, or one
// or a pair the table does not know (the window then guesses it itself).
std::optional<WidthGuess> guess_from_advances(const FontAdvances& font, std::string_view text);
// The guess's arithmetic over the UTF-16 units of a text, for the window's own guess too:
// one order of sums, so both give the same width to the last bit.
template <class Single, class Pair>
WidthGuess guess_of_units(std::u16string_view units, const Single& single, const Pair& pair) {
  if (units.empty()) return {0, 0};
  // Each pair's advance counts its first character's advance plus the kerning between them.
  double width = single(units.back());
  for (size_t i = 1; i < units.size(); ++i) width += pair(units[i - 1], units[i]) - single(units[i]);
  // Pair kerning covers what shaping does to such text; the rest is the measure's rounding
  // up and a little rounding drift along a long text.
  return {width, 1 + 0.02 * width};
}

// Each row's guessed wants for a list, found on the thread that made the list: per row, one
// per measuring column in column order. A want below zero was not guessed there.
struct WantsAhead {
  uint64_t source = 0;  // the measure whose advances guessed them
  size_t rows = 0;
  size_t columns = 0;
  std::vector<double> wants;  // rows * columns
  std::vector<double> errors;
};

// What a thread other than the window's needs to guess the wants of a list as the table
// would: the measuring columns' wants (pure functions of a row and a measure) and the
// advances. Copied whole to the other thread; nothing in it is shared with the window.
template <class Row>
struct WantsGuess {
  std::vector<std::function<double(const Row&, const MeasureWidth&)>> wants;
  std::shared_ptr<const AdvanceTables> advances;
};

template <class Row>
WantsAhead guess_wants(const WantsGuess<Row>& guess, const std::vector<Row>& rows) {
  WantsAhead out;
  out.source = guess.advances ? guess.advances->source : 0;
  out.rows = rows.size();
  out.columns = guess.wants.size();
  out.wants.assign(out.rows * out.columns, -1);
  out.errors.assign(out.rows * out.columns, 0);
  if (!guess.advances) return out;
  const AdvanceTables& tables = *guess.advances;
  // The last font asked, as a column asks with the same few records row after row.
  std::optional<FontAsked> last_asked;
  const FontAdvances* last_font = nullptr;
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t m = 0; m < out.columns; ++m) {
      bool known = true;
      double error = 0;
      const double want =
          guess.wants[m](rows[r], [&](std::string_view text, const theme::StyleRecord& style) {
            if (!last_asked || !last_asked->same_as(style)) {
              last_asked = FontAsked::of(style);
              last_font = tables.find(style);
            }
            const std::optional<WidthGuess> g =
                last_font ? guess_from_advances(*last_font, text) : std::nullopt;
            if (!g) {
              known = false;
              return 0.0;
            }
            error = std::max(error, g->error);
            return g->width;
          });
      if (!known) continue;
      out.wants[r * out.columns + m] = want;
      out.errors[r * out.columns + m] = error;
    }
  }
  return out;
}

// The sizes as column_sizes with a measure gives them, the guesses taken from `ahead` where
// it holds them (found for these very rows) and from the measure's own guess elsewhere; the
// rows that may be the widest are measured exactly here, on the window's thread.
template <class Row>
std::vector<ColumnSize> column_sizes(const std::vector<TableColumn<Row>>& columns,
                                     const std::vector<Row>& rows, const TextMeasure& measure,
                                     const WantsAhead& ahead) {
  std::vector<ColumnSize> out = column_sizes(columns);
  std::vector<size_t> measuring;
  for (size_t i = 0; i < columns.size(); ++i)
    if (columns[i].want) measuring.push_back(i);
  const size_t n = measuring.size();
  std::vector<double> wants(ahead.wants), errors(ahead.errors);
  if (ahead.rows != rows.size() || ahead.columns != n) {
    wants.assign(rows.size() * n, -1);
    errors.assign(rows.size() * n, 0);
  }
  std::vector<double> floor(n, 0);
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t m = 0; m < n; ++m) {
      double& want = wants[r * n + m];
      double& error = errors[r * n + m];
      if (want < 0) {
        const auto& column_want = columns[measuring[m]].want;
        if (!measure.guess) {
          want = column_want(rows[r], measure.exact);
          error = 0;
        } else {
          error = 0;
          want = column_want(rows[r], [&](std::string_view text, const theme::StyleRecord& style) {
            const WidthGuess g = measure.guess(text, style);
            error = std::max(error, g.error);
            return g.width;
          });
        }
      }
      floor[m] = std::max(floor[m], want - error);
    }
  }
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t m = 0; m < n; ++m) {
      if (wants[r * n + m] + errors[r * n + m] < floor[m]) continue;
      const double exact = columns[measuring[m]].want(rows[r], measure.exact);
      out[measuring[m]].want = std::max(out[measuring[m]].want, exact);
    }
  }
  return out;
}

}  // namespace vek::app::components::table
