#pragma once
// The symbol search behind the palette and the symbol pickers: local index hits at once,
// remote hits after a pause in typing (the window's shared remote search), merged into one
// short list.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/platform/ui_waker.h"
#include "app/logic/pages/palette/rows.h"
#include "app/logic/window/effects/remote_search.h"
#include "app/logic/window/state/signals.h"
#include "app/logic/window/state/status_state.h"
#include "core/records.h"
#include "core/search_hit.h"
#include "data/runtime.h"
#include "data/yahoo/search.h"

namespace vek::app::palette {

inline constexpr size_t kLocalSymbolHits = 12;
inline constexpr size_t kRemoteSymbolHits = window::kRemoteSearchLimit;
using window::kRemoteSearchPause;
inline constexpr uint8_t kSymbolSearchOffline = 2;

using window::symbol_search_services;
using window::SymbolSearchServices;

struct SymbolSearchModel {
  state::Signal<std::vector<SymbolRow>> local;  // the index's securities, then the window's it missed
  state::Signal<std::vector<SymbolRow>> remote;
  state::Signal<std::vector<SymbolRow>> merged;
  state::Signal<uint8_t> status;  // 2 while offline, else 0
  reactive::Trigger arrival;
  std::shared_ptr<window::RemoteSearchSlot> shared;  // what the model and its jobs share
  // The local or the remote search stopped at its limit: more securities may match than
  // the rows hold, so a count of them is a floor.
  state::Signal<bool> cut;
  state::Signal<bool> local_cut;
};

// In the current scope: the rows, the search, delivery and merge effects over the query.
// The search takes the query's text without its scope sign, and none of a query scoped to
// commands, tags or notes.
// `known` are the securities the window holds: found without the index, which may be still
// seeding at a first start or a moment behind a write.
SymbolSearchModel make_symbol_search(const state::StatusState& window_status,
                                     state::Signal<std::string> query, SymbolSearchServices services,
                                     state::Signal<std::vector<core::Security>> known);

// The securities of `known` whose ticker or a word of whose name begins with `text` (any
// case), none already in `rows` (by ticker or id), appended to them up to `limit` rows: an
// exact ticker first, then ticker prefixes, then names, each in `known`'s order.
void add_known_rows(std::string_view text, const std::vector<core::Security>& known, size_t limit,
                    std::vector<SymbolRow>& rows);

// The palette's remote search of `query` (trimmed) after its pause: at most 10 hits, cached
// and, while still the newest, delivered with a wake. A failure is logged once and changes
// nothing.
window::RemoteSearchJob palette_search_job(std::string query, uint64_t generation,
                                           const SymbolSearchServices& services,
                                           std::shared_ptr<window::RemoteSearchSlot> slot,
                                           std::shared_ptr<platform::UiWaker> waker);

// The index may be a moment behind a rename, or miss one made by another program: a row of a
// security the window holds takes the record's name as it is now.
void name_rows_as_now(std::vector<SymbolRow>& rows, const std::vector<core::Security>& known);

SymbolRow row_from_hit(const core::SearchHit& hit);
std::vector<SymbolRow> rows_from_cache(const std::vector<state::RemoteQuote>& quotes);

}  // namespace vek::app::palette
