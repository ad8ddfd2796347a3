#pragma once
// The company overview cache: one CompanyOverview per upper-cased symbol, stored whole
// as its JSON text, for symbols held or not. Storing one also records the listing
// region on the matching securities and appends the holder and short-interest
// snapshots that build the ownership history.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/overview.h"
#include "data/repo/repository.h"

namespace vek::data::repo {

// "United States", "International", or none for an exchange the market-data client
// does not place.
using RegionForExchange = std::function<std::optional<std::string>(std::string_view exchange)>;

// Upserts the cache row, then (as a statement of its own) the region of every security
// whose ticker matches, then the snapshots in one transaction. A failed snapshot write
// is logged and the call still succeeds.
RepoResult<vek::Unit> store_overview(const SqliteRepository& repo, const core::CompanyOverview& overview,
                                     const RegionForExchange& region_for_exchange);

// The cached record, however old; none when there is none or when its payload does not
// decode (logged, the row left for the next store to replace).
RepoResult<std::optional<core::CompanyOverview>> get_overview(const SqliteRepository& repo,
                                                              std::string_view symbol);

// Symbol to the time its cached overview was stored. A row whose time does not parse is
// logged and left out, so its symbol counts as never fetched.
RepoResult<std::map<std::string, core::Instant>> overview_fetched_at(const SqliteRepository& repo);

}  // namespace vek::data::repo
