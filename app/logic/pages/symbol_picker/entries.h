#pragma once
// The global search's rows: what one row points at and where it came from, and the one
// ranked list built from the known securities, the local index and the remote hits. The
// list and the key handler's Enter both build it from the same inputs, so a pick always
// takes the row that is shown.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/window/state/prefix_cache.h"
#include "core/records.h"
#include "core/search_hit.h"

namespace vek::app::symbol_picker {

inline constexpr size_t kMaxEntries = 25;
inline constexpr size_t kIndexHits = 25;

enum class PickKind : uint8_t { Symbol, Account, Portfolio, Tag };

// What a pick hands on: a ticker, an account id, a tag id, or the portfolio (no key).
struct SymbolPick {
  PickKind kind = PickKind::Portfolio;
  std::string key;
  friend bool operator==(const SymbolPick&, const SymbolPick&) = default;
};

enum class EntrySource : uint8_t { Held, Tagged, ChartOnly, Portfolio, Account, Remote };

struct SearchEntry {
  SymbolPick target;
  std::string title;     // the ticker for symbols
  std::string subtitle;  // the name or a description
  std::optional<std::string> kind;
  std::optional<std::string> exchange;  // remote hits listed outside the US only
  EntrySource source = EntrySource::Remote;
  uint8_t rank = 50;
  friend bool operator==(const SearchEntry&, const SearchEntry&) = default;
};

// One known security as the list reads it.
struct HeldRow {
  std::string ticker;
  std::string name;
  core::SecurityType type = core::SecurityType::Stock;
  friend bool operator==(const HeldRow&, const HeldRow&) = default;
};
// The window's securities in list order (the ticker, else the id).
std::vector<HeldRow> held_rows(const std::vector<core::Security>& securities);

// Everything the list is computed from, copied in one go.
struct PickerInputs {
  std::string query{};
  std::vector<HeldRow> held{};
  std::vector<state::RemoteQuote> remote_hits{};
  std::vector<core::SearchHit> local_entries{};
  size_t selected = 0;
  bool searching = false;
  bool failed = false;
  std::vector<std::string> favorites{};
  friend bool operator==(const PickerInputs&, const PickerInputs&) = default;
};

// A local index hit in the list's terms (its rank and source as delivered).
SearchEntry entry_from_hit(const core::SearchHit& hit);

// Whether `lower_query` occurs in the lower-cased title or subtitle; empty matches all.
bool entry_matches(std::string_view lower_query, const SearchEntry& entry);
// Held rows, the portfolio, index entries and (for a query) remote hits, each ticker once,
// ranked, favourites first, at most 25.
std::vector<SearchEntry> build_entries(const PickerInputs& in);

// Badges: Stock, ETF, Fund, Bond, Option; cash and other none.
std::optional<std::string> security_kind_label(core::SecurityType type);
// The remote quote type (ASCII upper-cased) as a badge; unknown or empty none.
std::optional<std::string> quote_type_label(std::string_view quote_type);

// Whether `ticker` is among the favourites, ASCII case ignored.
bool is_favorite(const std::vector<std::string>& favorites, std::string_view ticker);

}  // namespace vek::app::symbol_picker
