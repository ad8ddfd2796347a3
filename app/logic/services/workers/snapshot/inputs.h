#pragma once
// Everything the portfolio snapshot is computed from, read from the database in one step:
// thirteen reads issued together, and the securities' bars once their list is in, so the
// rebuild waits for the slowest of them rather than their sum. Each read fails on its
// own; the others still complete.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/fx_rates.h"
#include "core/note.h"
#include "core/records.h"
#include "core/sector_profile.h"
#include "core/valuation.h"
#include "data/history/return_series.h"
#include "data/repo/holding_snapshots.h"
#include "data/repo/notes.h"
#include "data/repo/repository.h"
#include "data/repo/tags.h"
#include "data/repo/transactions.h"

namespace vek::app::services::snapshot {

template <class T>
using Input = data::repo::RepoResult<T>;

struct SnapshotInputs {
  Input<std::vector<core::Account>> accounts;
  Input<std::vector<core::Holding>> holdings;
  Input<std::vector<core::Security>> securities;
  Input<std::vector<core::Quote>> quotes;                         // rows with a time stamp only
  Input<std::shared_ptr<const data::repo::Ledger>> transactions;  // every one, newest first
  Input<std::map<std::string, core::SectorProfile>> sector_profiles;
  Input<std::vector<core::Tag>> tags;
  Input<std::vector<data::repo::SecurityTagMembership>> tag_memberships;
  Input<std::vector<core::PriceBar>> benchmark_bars;       // newest first, at most the bar limit
  Input<std::vector<core::UserEvent>> notes;               // with their links and attachments
  Input<data::repo::AgentNoteProvenance> note_provenance;  // who wrote which note, by note id
  Input<std::vector<core::FxRateRow>> fx_rates;
  Input<std::vector<data::repo::HoldingSnapshot>> holding_snapshots;
  // What `read_bars` gave for the securities listed (none listed when that read failed);
  // null without a reader.
  std::shared_ptr<const core::valuation::SeriesMap> bars;
};

// The bars of the securities listed.
using BarsReader =
    std::function<std::shared_ptr<const core::valuation::SeriesMap>(std::span<const core::Security>)>;

// Runs the thirteen reads at once on the repository's pool, and `read_bars` as soon as the
// securities are listed, and returns when all are done; the benchmark's newest
// `benchmark_bars` bars. The limit has no default: it is the one the history is read with
// (`history_bar_limit`), or MAX would end where the benchmark does.
SnapshotInputs load_snapshot_inputs(const data::SqliteRepository& repo, std::string_view benchmark_symbol,
                                    uint32_t benchmark_bars, const BarsReader& read_bars = {});

// The value of a read, or an empty one when it failed (the error is dropped).
template <class T>
T or_empty(Input<T>&& input) {
  return input.ok() ? std::move(input).value() : T{};
}
// The ledger that was read, or an empty one.
std::shared_ptr<const data::repo::Ledger> or_empty(Input<std::shared_ptr<const data::repo::Ledger>>&& input);

// What no figure can stand without: a failed read fails the build, naming in a plain sentence
// what could not be read ("the holdings") and the row when the reader knows it, with the
// repository's own text as the detail, where an empty input would show a wrong total as if
// it were right.
data::history::SnapshotBuildError unread_error(std::string_view what, const data::stored::Error& error);
template <class T>
Result<T, data::history::SnapshotBuildError> required(Input<T>&& input, std::string_view what) {
  if (!input.ok()) return Err(unread_error(what, input.error()));
  return std::move(input).value();
}

}  // namespace vek::app::services::snapshot
