#pragma once
// The sector profile cache (one row per security, its payload the profile's JSON form)
// and the two classification columns of securities that market data keeps current by
// ticker: the listing region and the trading currency.

#include <map>
#include <string>
#include <string_view>

#include "core/currency.h"
#include "core/datetime.h"
#include "core/sector_profile.h"
#include "data/repo/repository.h"

namespace vek::data::repo {

// Security id to its profile. A payload that does not read as a profile is skipped with a
// warning naming the security; the others are kept. A security with no profile that places
// it takes the sector its stored company overview names, whole.
RepoResult<std::map<std::string, core::SectorProfile>> load_sector_profiles(const SqliteRepository& repo);

// Inserts or replaces the security's profile; fetched_at is the time of the write, so
// text order of the column is time order. An Unknown profile (the service placed nothing
// this time) only moves the time of a stored one: what it knew stays. The security must
// exist (foreign key).
RepoResult<vek::Unit> upsert_sector_profile(const SqliteRepository& repo, std::string_view security_id,
                                            const core::SectorProfile& profile);
// The same with the time of the fetch given (a caller on its own clock).
RepoResult<vek::Unit> upsert_sector_profile(const SqliteRepository& repo, std::string_view security_id,
                                            const core::SectorProfile& profile, core::Instant fetched_at);

// Every security whose ticker upper-cases (ASCII letters only) to the symbol's; none
// matching is no error.
RepoResult<vek::Unit> set_security_region(const SqliteRepository& repo, std::string_view symbol,
                                          std::string_view region);
RepoResult<vek::Unit> set_security_currency(const SqliteRepository& repo, std::string_view symbol,
                                            core::Currency currency);

}  // namespace vek::data::repo
