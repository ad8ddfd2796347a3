#pragma once
// The search documents that follow account and security writes. A refresh never fails
// the write it follows; without a search index nothing happens.

#include "core/records.h"
#include "data/repo/repository.h"

namespace vek::data::repo {

void refresh_account_document(const SqliteRepository& repo, const core::Account& account);
// Labelled with the ticker, or the id without one; the kind is the record's as given.
void refresh_security_document(const SqliteRepository& repo, const core::Security& security);

}  // namespace vek::data::repo
