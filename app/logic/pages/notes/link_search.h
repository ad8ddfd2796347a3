#pragma once
// What the link picker offers: the portfolio, the window's tags, the accounts and securities
// of the holdings rows, every other stored security, and the securities the market-data
// search found, matched against the query. The remote half goes through the window's one remote-search helper
// (pause, shared cache, generation); a failure leaves the local candidates alone.

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/notes/link_labels.h"
#include "app/logic/window/effects/remote_search.h"
#include "app/logic/window/state/records.h"
#include "core/records.h"
#include "reactive/reactive.h"

namespace vek::app::notes {

inline constexpr size_t kLinkSearchLimit = 8;
inline constexpr std::string_view kLinkSearchLogTarget = "vek::views::notes::link_picker";
inline constexpr std::string_view kLinkSearchFailure =
    "link picker yahoo search failed; showing local matches only";

// Accounts once each under their first row's name, sorted by lower-cased name; the held
// securities once each by id, then the stored ones not held (a security traded and sold) by
// id, then the remote hits (symbol trimmed and upper-cased) whose symbol is new, in the
// service's order; all handed to the matcher with the query as typed.
std::vector<LinkCandidate> link_candidates(std::string_view query, std::span<const core::Tag> tags,
                                           std::span<const state::HoldingRow> rows,
                                           std::span<const core::Security> stored,
                                           std::span<const state::RemoteQuote> remote,
                                           std::span<const core::NoteLinkTarget> links);

// One open picker's search: its query, the remote hits shown, and what its jobs share.
struct LinkSearch {
  reactive::Signal<std::string> query;
  reactive::Signal<std::vector<state::RemoteQuote>> remote_hits;
  reactive::Trigger arrival;  // fired on the main thread when an answer waits in the slot
  std::shared_ptr<window::RemoteSearchSlot> slot;
};
// In the current scope.
LinkSearch make_link_search();

// The search effect (on the query) and the delivery effect (on the arrival), in the current
// scope. A blank query clears the remote hits; a cached query answers at once; otherwise a
// job starts when there are a remote service and a runtime (the hits shown stay until it
// answers), else the remote hits clear. Closing the picker leaves a started job running: it
// still asks and caches, and its answer goes nowhere.
void install_link_search(const LinkSearch& search, const window::SymbolSearchServices& services);

// The picker's published results: recomputed whenever an input changes, written only when
// the list differs, so an equal list leaves the rows alone. Computed once at once.
void install_results_memo(reactive::Signal<std::vector<LinkCandidate>> results, const LinkSearch& search,
                          reactive::Signal<std::vector<core::Tag>> tags,
                          reactive::Signal<state::HoldingRows> rows,
                          reactive::Signal<std::vector<core::Security>> stored,
                          reactive::Signal<std::vector<core::NoteLinkTarget>> links);

}  // namespace vek::app::notes
