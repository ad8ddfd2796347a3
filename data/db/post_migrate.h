#pragma once
// One-time repairs around the migrations: the teardown of the former aggregator before
// them, and after them the transaction dedup, the signed transaction signatures, the
// split and same-day price repairs, the move of watchlists into tags and the example tag.
// Each runs while its marker row in `settings` is absent and writes the marker when done;
// a failing statement ends the step with DataError::Db.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "data/error.h"
#include "data/sql.h"

namespace vek::data::db {

// What deleting one keychain item did.
struct KeychainOutcome {
  enum class Kind {
    Deleted,
    Missing,        // no such item: not an error
    Unaddressable,  // the item could not be addressed at all
    Failed,         // the item exists but could not be deleted
  };
  Kind kind = Kind::Missing;
  std::string error;  // for Unaddressable and Failed
};

// Deletes the generic password item of a service and an account. Injected, so that the
// keychain stays outside this layer and tests can fake it.
using KeychainDeleter = std::function<KeychainOutcome(std::string_view service, std::string_view account)>;

inline constexpr std::string_view kPlaidKeychainService = "com.vek.plaid";

// Deletes the former aggregator's tokens, one keychain item per reference; gives the
// number deleted. Never fails: problems are logged per token. Without a deleter every
// item counts as not addressable.
uint64_t clear_plaid_keychain_tokens(const std::vector<std::string>& token_refs,
                                     const KeychainDeleter& deleter);

// Before the migrations: ends the former aggregator for good (its keychain tokens, its
// accounts with their holdings and transactions). Nothing of it comes back.
vek::Result<vek::Unit, DataError> pre_migrate_wipe_plaid(sql::Connection& conn,
                                                         const KeychainDeleter& deleter);

// After the migrations, in this order.
// Merges rows sharing a content signature (the first by rowid stays); logs each removed
// row at info.
vek::Result<vek::Unit, DataError> dedup_transactions_v4(sql::Connection& conn);
// Stores every signature in its signed form (a trade and its reversal apart), identical
// rows keyed by their occurrence as the writer keys them ("…#2"). Marker
// "post_migrate.signed_transaction_signatures_done".
vek::Result<vek::Unit, DataError> sign_transaction_signatures(sql::Connection& conn);
vek::Result<vek::Unit, DataError> drop_pre_ownership_splits(sql::Connection& conn);
vek::Result<vek::Unit, DataError> collapse_same_day_prices(sql::Connection& conn);
vek::Result<vek::Unit, DataError> watchlists_to_tags(sql::Connection& conn);
vek::Result<vek::Unit, DataError> seed_watching_tag(sql::Connection& conn);

}  // namespace vek::data::db
