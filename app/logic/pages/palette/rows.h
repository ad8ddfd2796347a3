#pragma once
// The rows of the palette's list as every producer fills them, the one matching rule they
// all score with, and the finishing of a step's list. Pure; UI thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/logic/pages/palette/catalog.h"
#include "core/fuzzy.h"

namespace vek::app::palette {

// One symbol-search hit: from the local index (with its stored security's id) or the
// remote search (without one).
struct SymbolRow {
  std::string symbol;
  std::string name;
  std::optional<std::string> detail;
  std::optional<std::string> second_label;
  std::optional<std::string> security_id;
  friend bool operator==(const SymbolRow&, const SymbolRow&) = default;
};

// A catalog or contextual entry after scoring.
struct ScoredEntry {
  PaletteEntry entry;
  std::vector<size_t> positions;  // matched characters of the title
  int64_t total = 0;
  size_t candidate = 0;  // position in the candidate list
  PaletteGroup section = PaletteGroup::App;
  bool contextual = false;
};

namespace row {
struct Header {
  PaletteGroup group = PaletteGroup::App;
  std::string title;      // as shown: the group's, or the subject's label for Context
  size_t matches = 0;     // the section's matches, also those past its listed rows
  bool at_least = false;  // a search stopped at its limit: more may match than `matches`
};
struct Item {
  ScoredEntry scored;
  size_t ordinal = 0;
};
struct Symbol {
  SymbolRow symbol;
  std::vector<size_t> positions;  // matched characters of the symbol
  size_t ordinal = 0;
};
// A row of a flow step; its value kind picks the glyph.
struct Choice {
  std::string label;
  StepValue value;
  size_t ordinal = 0;
};
struct More {
  size_t count = 0;
  bool at_least = false;  // its section's count is a floor: more than `count` are left
};
struct Message {
  std::string text;
};
}  // namespace row

using PaletteRow = std::variant<row::Header, row::Item, row::Symbol, row::Choice, row::More, row::Message>;

// The selectable row's ordinal; none for headers, more rows and messages.
std::optional<size_t> ordinal_of(const PaletteRow& row);
// "+5 more, keep typing".
std::string more_text(size_t count);
// "+4+ more, keep typing" where a search stopped at its limit.
std::string more_text(size_t count, bool at_least);

// One published list: never changed after publication. Ordinals of the selectable rows
// run 0 .. selectable - 1 in display order.
struct PaletteResults {
  std::vector<PaletteRow> rows;
  size_t selectable = 0;
};
using SharedResults = std::shared_ptr<const PaletteResults>;

// The matcher's settings every palette producer scores with.
inline constexpr core::fuzzy::Weights kPaletteWeights{16, -3, -1, 2, 8, 7, 6, 4, -2};

struct EntryScore {
  int64_t score = 0;
  std::vector<size_t> positions;  // character indices into the title, ascending
  bool by_keywords = false;       // the title did not match; its keywords did
  friend bool operator==(const EntryScore&, const EntryScore&) = default;
};

// The query is trimmed by the caller; an entry without keywords passes "". Empty query:
// 0. One or two characters: Unicode lower-cased prefix 1000 (the first characters
// highlighted), contained 300, in the keywords 100. Longer: fuzzy on the title with
// positions, else 0.6 of the fuzzy keyword score, truncated.
std::optional<EntryScore> score_entry(std::string_view title, std::string_view keywords,
                                      std::string_view query);

// Numbers the Choice rows from 0; an empty list becomes "No matches, keep typing.".
PaletteResults finish_entries(std::vector<PaletteRow> rows);

}  // namespace vek::app::palette
