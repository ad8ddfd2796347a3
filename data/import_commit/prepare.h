#pragma once
// Plan preparation: the base import plan of a parsed statement. It fixes the statement
// currency, proposes an account for every statement account (a matched one, else the one
// account added by hand and still waiting for its first statement, else a new one) and a
// security for every symbol (looking symbols the database lacks up online when allowed),
// gathers what is stored so duplicates are recognised, and derives every row's status with
// the default decisions. Reads go through the repository's pool without a transaction; the call
// blocks, so run it on the import thread.

#include <memory>

#include "core/import.h"
#include "data/repo/repository.h"
#include "data/yahoo/search.h"

namespace vek::data::import_commit {

// `search` may be null; without it, or offline, nothing is looked up. A failed look-up
// is logged and the symbol keeps the proposal from the file alone; only a failed read is
// an error.
repo::RepoResult<core::import::ImportPlan> prepare_plan(
    std::shared_ptr<const core::ParsedStatement> statement, const SqliteRepository& repo,
    yahoo::SymbolSearchSource* search, bool online);

// The currency of most rows and holdings; a tie goes to the one first in currency order,
// an empty statement is USD.
core::Currency statement_currency(const core::ParsedStatement& statement);

// Stored transactions a brokerage sync wrote: counted by their recomputed signature,
// whatever their signature column holds.
bool is_sync_source(std::string_view source);

}  // namespace vek::data::import_commit
