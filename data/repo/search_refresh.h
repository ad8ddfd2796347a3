#pragma once
// The search documents that follow account, security and tag writes. A refresh never fails
// the write it follows; without a search index nothing happens.

#include <string>
#include <string_view>
#include <vector>

#include "core/ids.h"
#include "core/records.h"
#include "data/repo/repository.h"
#include "data/sql.h"

namespace vek::data::repo {

void refresh_account_document(const SqliteRepository& repo, const core::Account& account);
// Labelled with the ticker, or the id without one; the kind is the record's as given.
void refresh_security_document(const SqliteRepository& repo, const core::Security& security);
// The tag's member tickers (or ids), sorted; a new tag has none.
void refresh_tag_document(const SqliteRepository& repo, const core::TagId& id, std::string_view name,
                          const std::vector<std::string>& tickers);

// The same for a write made on `conn`: once it is committed, so that a refill reading the
// database in the meantime cannot undo it and a rollback leaves no document behind.
void refresh_account_document(const SqliteRepository& repo, sql::Connection& conn,
                              const core::Account& account);
void refresh_security_document(const SqliteRepository& repo, sql::Connection& conn,
                               const core::Security& security);
void refresh_tag_document(const SqliteRepository& repo, sql::Connection& conn, const core::TagId& id,
                          std::string_view name, const std::vector<std::string>& tickers);

}  // namespace vek::data::repo
