#pragma once
// The ranker: what the user typed becomes the palette's rows. Contextual entries, the
// catalog and the symbol-search hits are scored, boosted, grouped into sections, ordered,
// limited and numbered; while a flow step is open its own rows are published instead.
// UI thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/pages/palette/catalog.h"
#include "app/logic/pages/palette/rows.h"
#include "app/logic/pages/palette/runtime.h"
#include "app/logic/window/state/signals.h"

namespace vek::app::palette {

enum class PaletteScope : uint8_t { None, Commands, Securities, Tags, Notes };

// The scope a leading ">", "@", "#" or "/" names, and the text after it trimmed.
struct ScopedQuery {
  PaletteScope scope = PaletteScope::None;
  std::string text;
};
ScopedQuery scoped_query(std::string_view trimmed);

// A candidate before scoring: contextual ones first.
struct Candidate {
  PaletteEntry entry;
  bool contextual = false;
};

// How well the text names an entry (case folded, a trailing ellipsis dropped): its whole
// title, the title's start, the start of a later word of the title, every word of the text
// starting a word of the title or of its keywords ("dark" names "Theme", whose keywords hold
// "dark"; "new tag" names "Create Tag…"), or only letters scattered through the title. A
// better name match ranks first, whatever the boosts: "tags" finds the Tags page before a
// contextual tag action, "dark" the theme before "Chart: Toggle Dividend Markers".
enum class NameMatch : uint8_t { Other, Words, WordPrefix, Prefix, Exact };
NameMatch name_match(std::string_view title, std::string_view text, std::string_view keywords = {});

// Local rows first, then remote, a symbol (ASCII upper case) once; none for a blank query.
// Every one is a match the Securities header counts; the section lists the first eight.
std::vector<SymbolRow> merge_symbol_rows(std::string_view query, std::span<const SymbolRow> local,
                                         std::span<const SymbolRow> remote);

// "#growth", a note's title, "AAPL · Apple Inc." or the symbol alone; "Context" without a
// subject.
std::string context_label(const PaletteContext& context);

// The last run's candidates, so that typing on narrows instead of rebuilding.
struct RankCache {
  std::string query;  // trimmed
  std::vector<std::string> favorites;
  std::string fingerprint;         // of what the candidates were built from
  std::vector<Candidate> all;      // every candidate
  std::vector<size_t> candidates;  // the ones still matching, as places in `all`
  size_t builds = 0;               // candidate lists made afresh
};

// One run's inputs; borrowed.
struct RankInput {
  std::string_view query;  // as typed
  const PaletteContext& context;
  CatalogInput catalog;
  std::span<const core::Security> securities;  // for the fingerprint
  std::span<const std::string> favorites;
  std::span<const std::string> recents;  // the snapshot
  std::span<const SymbolRow> symbols;    // merged
  bool offline = false;
  // What the securities still wait for (kLoadingMessage, kIndexingMessage), said in place of
  // "No matches"; empty: nothing.
  std::string_view waiting{};
  bool symbols_cut = false;  // the symbol search stopped at its limit: its count is a floor
};

// Under the results until the first portfolio is read, then while the symbol index is
// seeded: a security not listed yet is no proof there is none.
inline constexpr std::string_view kLoadingMessage = "Loading portfolio\u2026";
inline constexpr std::string_view kIndexingMessage = "Indexing symbols\u2026";

inline constexpr size_t kRowCap = 60;
// Past 60 rows: the first 60, trailing headers and more rows dropped, one more row
// counting every item left out.
void cap_rows(std::vector<PaletteRow>& rows);

// The main list (no step open).
PaletteResults rank(const RankInput& input, RankCache& cache);

// The ranking effect's body: while a step is open, that step's rows; otherwise `rank`.
// Reads every signal it uses with subscription and publishes into the session's results.
void rank_entries(const state::AppState& s, const PaletteSession& session, RankCache& cache,
                  const state::Signal<std::vector<SymbolRow>>& symbols,
                  const state::Signal<uint8_t>& symbol_status, const state::Signal<bool>& symbols_cut = {});

}  // namespace vek::app::palette
