#pragma once
// A newly linked account takes over the local account that kept the same real account
// before the link: an uploaded or hand-kept account with its number, or an earlier link's
// account the service no longer reports. Its history moves over, its own positions go (the
// broker feed replaces them), and it is deleted, all in one transaction with its audit
// row. Only a firm identity adopts: the matcher's "id" or full "number" reasons, never a
// last-four or nickname guess, since a wrong adoption deletes a real account's positions.

#include <optional>
#include <span>
#include <string>

#include "core/records.h"
#include "data/repo/repository.h"
#include "data/snaptrade/wire.h"

namespace vek::data::snaptrade::sync {

// `reported_ids`: every account id the service reports, handed over only right after a
// new link; an earlier link's accounts are candidates only then. A failure rolls the
// adoption back and logs a warning; the caller goes on either way.
void adopt_predecessor(const SqliteRepository& repo, const core::Account& linked,
                       const Account& service_account,
                       const std::optional<std::span<const std::string>>& reported_ids);

}  // namespace vek::data::snaptrade::sync
