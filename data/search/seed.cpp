/*
 * Rebuilds the search index from lists of securities, accounts and tags. Each entry point ends in
 * the same refill routine and differs in where the lists come from and whether the outcome is
 * logged. That routine starts keeping concurrent writes, reads the lists, clears the index, adds
 * the documents and commits, in this order. A failed read therefore costs no searchable content.
 */
#include "data/search/seed.h"

#include <mutex>
#include <string>

#include "data/held_folder.h"
#include "data/repo/accounts.h"
#include "data/repo/securities.h"
#include "data/repo/tags.h"
#include "data/search/log_target.h"
#include "log/log.h"

namespace vek::data::search {

namespace {

// A failed document is logged and the loops go on. Failures that cost more than one document show
// up later, when the refill asks the index whether it is behind.
void add_documents(Index& index, const SeedLists& lists) {
  for (const core::Security& s : lists.securities) {
    const std::string& ticker = s.ticker ? *s.ticker : s.id.str();
    if (auto r = index.add_security_doc(s.id, ticker, s.name, s.kind); !r)
      log::debug(kLogTarget, "seed add_security failed for " + s.id.str() + ": " + r.error().fmt());
  }
  for (const core::Account& a : lists.accounts) {
    const std::string& label = a.nickname ? *a.nickname : a.id.str();
    if (auto r = index.add_account_doc(a.id, label); !r)
      log::debug(kLogTarget, "seed add_account failed for " + a.id.str() + ": " + r.error().fmt());
  }
  for (const TagDocument& t : lists.tags) {
    if (auto r = index.add_tag_doc(t.id, t.name, t.tickers); !r)
      log::debug(kLogTarget, "seed add_tag failed for " + t.id.str() + ": " + r.error().fmt());
  }
}

// Drops the writes kept for a refill that stops before its commit.
struct RefillGuard {
  Index& index;
  // Holds the lock from begin_refill for the whole refill. The destructor's body runs before the
  // members are destroyed, so end_refill is still called under it.
  std::unique_lock<std::mutex> refilling;
  bool committed = false;
  ~RefillGuard() {
    if (!committed) index.end_refill();
  }
};

}  // namespace

vek::Result<vek::Unit, DataError> refill_reading(Index& index, const ReadLists& read) {
  // Must come before the read: a write landing between an earlier read and this line would be
  // neither in the lists nor among the kept writes.
  RefillGuard guard{index, index.begin_refill()};
  auto read_lists = read();
  // What the index holds stays searchable; its refill is due again.
  if (!read_lists) return Err(index.fall_behind(std::move(read_lists).error()));
  const SeedLists& lists = *read_lists;
  // The failure that put it behind may have closed the engine, or taken its folder.
  if (index.behind()) VEK_TRY(index.reopen());
  index.clear();
  // Without the marker the next start would take the index for one of another schema and
  // make it anew.
  VEK_TRY(index.write_schema_version());
  add_documents(index, lists);
  // Set before the commit, so that a failing commit_refill, which returns early, is not followed
  // by end_refill from the guard.
  guard.committed = true;
  VEK_TRY(index.commit_refill());
  // A document that failed took the others since the clear with it.
  if (auto lost = index.behind()) return Err(std::move(*lost));
  return vek::Unit{};
}

vek::Result<vek::Unit, DataError> refill(Index& index, const SeedLists& lists) {
  return refill_reading(index, [&]() -> vek::Result<SeedLists, DataError> { return lists; });
}

ReadLists reading(const SqliteRepository& repo) {
  return [&repo] { return read_seed_lists(repo); };
}

Refill refill_from(std::shared_ptr<const SqliteRepository> repo) {
  // The captured pointer keeps the repository alive as long as the refill exists; the reader made
  // from it holds a mere reference and lives for one call.
  return [repo = std::move(repo)](Index& index) { return refill_reading(index, reading(*repo)); };
}

void seed_reading(const ReadLists& read, Index& index) {
  size_t securities = 0, accounts = 0, tags = 0;
  bool read_ok = false;
  // The refill reports success or an error but no counts, so the reader is wrapped to note them.
  // read_ok tells a failed read from a failure in a later step.
  auto r = refill_reading(index, [&] {
    auto lists = read();
    if (!lists) return lists;
    read_ok = true;
    securities = lists->securities.size();
    accounts = lists->accounts.size();
    tags = lists->tags.size();
    return lists;
  });
  const std::string why = r ? std::string() : held_folder::text_as_shown(r.error().fmt());
  if (!read_ok) {
    log::warn(kLogTarget, "symbol index seed could not read the database: " + why);
    return;
  }
  if (!r) log::warn(kLogTarget, "symbol index commit failed: " + why);
  log::info(kLogTarget, "symbol index seeded (" + std::to_string(securities) + " securities, " +
                            std::to_string(accounts) + " accounts, " + std::to_string(tags) + " tags)");
}

void seed_symbol_index(const SeedLists& lists, Index& index) {
  seed_reading([&]() -> vek::Result<SeedLists, DataError> { return lists; }, index);
}

vek::Result<SeedLists, DataError> read_seed_lists(const SqliteRepository& repo) {
  const auto failed = [](const stored::Error& e) { return DataError(e); };
  SeedLists lists;
  auto securities = repo::list_securities(repo);
  if (!securities) return Err(failed(securities.error()));
  lists.securities = std::move(*securities);
  auto accounts = repo::list_accounts(repo);
  if (!accounts) return Err(failed(accounts.error()));
  lists.accounts = std::move(*accounts);
  auto tags = repo::list_tags(repo);
  if (!tags) return Err(failed(tags.error()));
  for (core::Tag& tag : *tags) {
    auto tickers = repo::tag_member_tickers(repo, tag.id);
    // One failed member lookup ends the whole read, so no tag is indexed as if it had no tickers.
    if (!tickers) return Err(failed(tickers.error()));
    lists.tags.push_back({tag.id, std::move(tag.name), std::move(*tickers)});
  }
  return lists;
}

void seed_from_repository(const SqliteRepository& repo, const RuntimeHandle& runtime, Index& index) {
  // The runtime does the read inside the refill, after it began keeping writes, while the calling
  // thread waits; clearing, adding and committing stay on the calling thread.
  seed_reading([&] { return runtime.block_on([&] { return read_seed_lists(repo); }); }, index);
}

}  // namespace vek::data::search
