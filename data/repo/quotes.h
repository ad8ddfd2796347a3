#pragma once
// The live quote of every security (quotes_live) and the three price-history markers
// kept beside it: when a quote was last fetched, when the history source last confirmed
// that the security has no bars, and the earliest bar the source is known to have.
//
// A marker writer that finds no row creates a placeholder (ts the empty text, last "0");
// a placeholder is not a quote and no reader of live quotes returns it.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/records.h"
#include "core/split_day.h"
#include "data/repo/repository.h"

namespace vek::data::repo {

// Replaces the stored quote, except that a "yahoo" quote is never replaced by a
// "snaptrade" one (then nothing changes and the call still succeeds). A missing
// previous close keeps the stored one; the fetch time is the database's clock.
RepoResult<vek::Unit> upsert_quote_on(sql::Connection& conn, const core::Quote& quote);
RepoResult<vek::Unit> upsert_quote(const SqliteRepository& repo, const core::Quote& quote);

// Sets the "snapshot" quote of a value-only position from its latest dated value, or
// removes that quote when the latest dated position carries none.
RepoResult<vek::Unit> write_snapshot_price_on(sql::Connection& conn, const core::SecurityId& security_id);

// A statement's price of the security as of `ts`, source "statement": stored unless a
// quote at least as new is (a placeholder is none), or a bar of the market's at or after
// it; it never counts as a fetch, so a quote fetched later replaces it. True when it was
// stored.
RepoResult<bool> write_statement_price_on(sql::Connection& conn, const core::SecurityId& security_id,
                                          core::Instant ts, const core::Decimal& price);

// Marks the security as confirmed without bars, now.
RepoResult<vek::Unit> mark_quote_unavailable(const SqliteRepository& repo,
                                             const core::SecurityId& security_id);
// The earliest known bar time; a stored marker only ever moves earlier.
RepoResult<vek::Unit> record_history_start(const SqliteRepository& repo, const core::SecurityId& security_id,
                                           int64_t earliest_unix_seconds);
RepoResult<vek::Unit> clear_quote_unavailable(const SqliteRepository& repo,
                                              const core::SecurityId& security_id);

// Security id to Unix seconds, for the rows whose marker is set.
RepoResult<std::map<std::string, int64_t>> load_last_fetch_map(const SqliteRepository& repo);
RepoResult<std::map<std::string, int64_t>> load_history_start_map(const SqliteRepository& repo);
RepoResult<std::set<std::string>> load_unavailable_ids(const SqliteRepository& repo);

// Every live quote (placeholders left out), in the engine's order, as the figures read it:
// on a day the ledger records a split of its security, its day change measured from the
// split-adjusted previous close (core/split_day.h). A row that does not decode fails the
// whole list.
RepoResult<std::vector<core::Quote>> list_live_quotes(const SqliteRepository& repo);
// The ledger's splits by security and day.
RepoResult<core::split_day::SplitDays> list_split_days(const SqliteRepository& repo);

// Columns by name: security_id, ts, last, bid, ask, day_change, previous_close, source.
RepoResult<core::Quote> quote_from_row(const sql::Row& row);

}  // namespace vek::data::repo
