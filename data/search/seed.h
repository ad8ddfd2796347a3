#pragma once
// Filling a new or rebuilt index at start-up: one document per security and per account,
// then one commit. Blocking: run it off the window's thread and off the runtime's workers.

#include <vector>

#include "core/records.h"
#include "data/repo/repository.h"
#include "data/runtime.h"
#include "data/search/index.h"

namespace vek::data::search {

// Adds every security (its ticker, or its id without one) and every account (its
// nickname, or its id), skipping a document that fails, then commits. Logs the counts it
// was given, also after a failed commit.
void seed_symbol_index(const std::vector<core::Security>& securities,
                       const std::vector<core::Account>& accounts, Index& index);

// The seed job: reads the securities and accounts on the runtime (a failed read counts
// as an empty list), then seeds. Never from a worker of `runtime`.
void seed_from_repository(const SqliteRepository& repo, const RuntimeHandle& runtime, Index& index);

}  // namespace vek::data::search
