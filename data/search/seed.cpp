#include "data/search/seed.h"

#include <string>

#include "data/repo/accounts.h"
#include "data/repo/securities.h"
#include "data/repo/tags.h"
#include "data/search/log_target.h"
#include "log/log.h"

namespace vek::data::search {

vek::Result<vek::Unit, DataError> refill(Index& index, const SeedLists& lists) {
  // The failure that put it behind may have closed the engine, or taken its folder.
  if (index.behind()) VEK_TRY(index.reopen());
  index.clear();
  // Without the marker the next start would take the index for one of another schema and
  // make it anew.
  VEK_TRY(index.write_schema_version());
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
    if (auto r = index.upsert_tag(t.id, t.name, t.tickers); !r)
      log::debug(kLogTarget, "seed add_tag failed for " + t.id.str() + ": " + r.error().fmt());
  }
  VEK_TRY(index.commit());
  // A document that failed took the others since the clear with it.
  if (auto lost = index.behind()) return Err(std::move(*lost));
  return vek::Unit{};
}

Refill refill_from(std::shared_ptr<const SqliteRepository> repo) {
  return [repo = std::move(repo)](Index& index) { return refill(index, read_seed_lists(*repo)); };
}

void seed_symbol_index(const SeedLists& lists, Index& index) {
  if (auto r = refill(index, lists); !r)
    log::warn(kLogTarget, "symbol index commit failed: " + r.error().fmt());
  log::info(kLogTarget, "symbol index seeded (" + std::to_string(lists.securities.size()) + " securities, " +
                            std::to_string(lists.accounts.size()) + " accounts, " +
                            std::to_string(lists.tags.size()) + " tags)");
}

SeedLists read_seed_lists(const SqliteRepository& repo) {
  SeedLists lists;
  if (auto s = repo::list_securities(repo)) lists.securities = std::move(*s);
  if (auto a = repo::list_accounts(repo)) lists.accounts = std::move(*a);
  if (auto tags = repo::list_tags(repo)) {
    for (core::Tag& tag : *tags) {
      auto tickers = repo::tag_member_tickers(repo, tag.id);
      lists.tags.push_back(
          {tag.id, std::move(tag.name), tickers ? std::move(*tickers) : std::vector<std::string>{}});
    }
  }
  return lists;
}

void seed_from_repository(const SqliteRepository& repo, const RuntimeHandle& runtime, Index& index) {
  seed_symbol_index(runtime.block_on([&] { return read_seed_lists(repo); }), index);
}

}  // namespace vek::data::search
