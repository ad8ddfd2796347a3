#pragma once
// The window's side of a portfolio snapshot: copied into the signals the pages read, in
// one reactive batch, so each dependent view recomputes once. Large groups are compared
// first and written only when they changed; the snapshot and its positions by the digests
// their builder worked out, so the window's thread compares no list of them.

#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "app/logic/kit/components/table/display_rows.h"
#include "app/logic/kit/components/table/text_advances.h"
#include "app/logic/window/state/records.h"
#include "app/logic/window/state/series_cache.h"
#include "app/logic/window/state/signals.h"

namespace vek::app::state {
struct AppState;
}  // namespace vek::app::state

namespace vek::app::window {

// The series cache key of a snapshot series name: "total", "__investment__", any other
// name as itself; none for the per-account value and base series ("__val__…", "__held__…",
// "__base__…"), which the window reads from the snapshot's table.
std::optional<state::SeriesKey> snapshot_series_key(std::string_view name);
// "__benchmark_{SYMBOL}__": the symbol trimmed and upper-cased, as its history is stored.
state::SeriesKey benchmark_series_key(std::string_view symbol);
state::SeriesKey security_series_key(std::string_view security_id);

// The holdings table's rows of the snapshot's positions, in their order.
state::HoldingRows holding_rows(const std::vector<state::PositionRow>& positions);
// Makes the rows of a built snapshot's positions on the builder's thread, for the window to
// take when it applies a snapshot with those positions (by their digest) instead of making
// them on its own. A snapshot without a positions digest makes none.
void make_holding_rows_ahead(const state::PortfolioSnapshot& snapshot);

// The holdings table's guess of its measured columns' wants, which the builder runs over the
// rows it makes ahead; set on the window's thread. A null guess takes back `owner`'s own
// (a table built since keeps its).
using HoldingWantsGuess = components::table::WantsGuess<state::HoldingRow>;
void share_holding_wants_guess(const void* owner, std::shared_ptr<const HoldingWantsGuess> guess);
// The wants guessed ahead for `rows` when they are the rows made ahead that the window took
// last; else null.
std::shared_ptr<const components::table::WantsAhead> holding_wants_made_ahead(
    const components::table::SharedList<state::HoldingRow>& rows);

// The tags, colours and memberships only when the snapshot's rows were read after every tag
// edit the window has asked for was stored; else the window's own stand. Returns what is
// left to free: the snapshot it replaced, or the new one when it held what the window shows,
// with the transaction rows it replaced, if any (the caller frees it off the window's thread).
state::PortfolioSnapshot apply_portfolio_snapshot(const state::AppState& s,
                                                  state::PortfolioSnapshot snapshot);

}  // namespace vek::app::window
