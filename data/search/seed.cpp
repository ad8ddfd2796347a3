#include "data/search/seed.h"

#include <string>

#include "data/repo/accounts.h"
#include "data/repo/securities.h"
#include "data/search/log_target.h"
#include "log/log.h"

namespace vek::data::search {

void seed_symbol_index(const std::vector<core::Security>& securities,
                       const std::vector<core::Account>& accounts, Index& index) {
  for (const core::Security& s : securities) {
    const std::string& ticker = s.ticker ? *s.ticker : s.id.str();
    if (auto r = index.add_security_doc(s.id, ticker, s.name, s.kind); !r)
      log::debug(kLogTarget, "seed add_security failed for " + s.id.str() + ": " + r.error().fmt());
  }
  for (const core::Account& a : accounts) {
    const std::string& label = a.nickname ? *a.nickname : a.id.str();
    if (auto r = index.add_account_doc(a.id, label); !r)
      log::debug(kLogTarget, "seed add_account failed for " + a.id.str() + ": " + r.error().fmt());
  }
  if (auto r = index.commit(); !r) log::warn(kLogTarget, "symbol index commit failed: " + r.error().fmt());
  log::info(kLogTarget, "symbol index seeded (" + std::to_string(securities.size()) + " securities, " +
                            std::to_string(accounts.size()) + " accounts)");
}

void seed_from_repository(const SqliteRepository& repo, const RuntimeHandle& runtime, Index& index) {
  auto securities = runtime.block_on([&] { return repo::list_securities(repo); });
  auto accounts = runtime.block_on([&] { return repo::list_accounts(repo); });
  seed_symbol_index(securities ? *securities : std::vector<core::Security>{},
                    accounts ? *accounts : std::vector<core::Account>{}, index);
}

}  // namespace vek::data::search
