#pragma once
// Filling the index from the database: at start-up and when the person asks for a rebuild,
// every document goes and the schema marker, one document per security, account and tag,
// then one commit. The marker stays, so the next start keeps the index instead of making a
// new one. Blocking: run it off the window's thread and off the runtime's workers.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ids.h"
#include "core/records.h"
#include "core/result.h"
#include "data/error.h"
#include "data/repo/repository.h"
#include "data/runtime.h"
#include "data/search/index.h"

namespace vek::data::search {

// A tag as the index holds it: its name and the tickers it marks.
struct TagDocument {
  core::TagId id;
  std::string name;
  std::vector<std::string> tickers;
};

// What the index is filled from.
struct SeedLists {
  std::vector<core::Security> securities;
  std::vector<core::Account> accounts;
  std::vector<TagDocument> tags;
};

// Reads the lists a refill writes; called once the refill keeps the repository's writes.
using ReadLists = std::function<vek::Result<SeedLists, DataError>()>;

// Reads the lists, empties the index, writes the schema marker and adds every security (its
// ticker, or its id without one), account (its nickname, or its id) and tag, skipping a
// document that fails (logged), then writes again what the repository wrote since the read
// began and commits. An index behind the database is reopened first. A read that fails
// leaves the index as it was but behind, so the commit loop tells the person and refills it
// later; that read, the reopening, the marker or the commit failing is the error, and so is
// an index still behind after it. One refill runs at a time.
vek::Result<vek::Unit, DataError> refill_reading(Index& index, const ReadLists& read);
// The same with lists read before: only writes from its start are kept.
vek::Result<vek::Unit, DataError> refill(Index& index, const SeedLists& lists);

// read_seed_lists of the repository, which must outlive the reader.
ReadLists reading(const SqliteRepository& repo);

// The commit loop's refill: the lists as the repository holds them at the time.
Refill refill_from(std::shared_ptr<const SqliteRepository> repo);

// refill_reading with a failure logged; logs the counts read, also after a failed commit.
// A failed read logs no counts: nothing was read.
void seed_reading(const ReadLists& read, Index& index);
void seed_symbol_index(const SeedLists& lists, Index& index);

// The lists as the repository holds them now, or the first read that failed: a list that
// could not be read is no empty list.
vek::Result<SeedLists, DataError> read_seed_lists(const SqliteRepository& repo);

// The seed job: reads the lists on the runtime, then seeds. Never from a worker of `runtime`.
void seed_from_repository(const SqliteRepository& repo, const RuntimeHandle& runtime, Index& index);

}  // namespace vek::data::search
