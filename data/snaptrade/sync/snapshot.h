#pragma once
// One linked account as the broker reports it now. Its cash, positions and option
// positions become the account row, one security and one holding each, and a holding per
// foreign cash currency; the linked holdings the broker stopped reporting go, and the
// service's transaction sync status is kept. A predecessor account is adopted first, in a
// transaction of its own; everything else is one transaction, so a failure leaves the
// account as it was.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/datetime.h"
#include "core/result.h"
#include "data/error.h"
#include "data/repo/repository.h"
#include "data/snaptrade/wire.h"

namespace vek::data::snaptrade {
class SnapTradeClient;
}

namespace vek::data::snaptrade::sync {

// The three answers a snapshot asks for: the service's through the client, or a script.
class AccountFeed {
 public:
  virtual ~AccountFeed() = default;
  virtual vek::Result<std::vector<Balance>, DataError> balances(std::string_view account_id) const = 0;
  virtual vek::Result<std::vector<Position>, DataError> positions(std::string_view account_id) const = 0;
  virtual vek::Result<std::vector<OptionsPosition>, DataError> options(std::string_view account_id) const = 0;
};

// One user's answers through the client. Borrows all three; they must outlive it.
class ClientFeed final : public AccountFeed {
 public:
  ClientFeed(const SnapTradeClient& client, std::string_view user_id, std::string_view user_secret)
      : client_(client), user_id_(user_id), user_secret_(user_secret) {}
  vek::Result<std::vector<Balance>, DataError> balances(std::string_view account_id) const override;
  vek::Result<std::vector<Position>, DataError> positions(std::string_view account_id) const override;
  vek::Result<std::vector<OptionsPosition>, DataError> options(std::string_view account_id) const override;

 private:
  const SnapTradeClient& client_;
  std::string_view user_id_;
  std::string_view user_secret_;
};

// The number of holdings written (positions, option positions and foreign cash), or the
// first failure: a request's before anything is written, or the database's after the
// rollback. `now` stamps the account and its holdings, at whole seconds.
// `reported_ids` goes to the adoption (data/snaptrade/sync/adopt.h).
vek::Result<uint64_t, DataError> snapshot_account(
    const AccountFeed& feed, const SqliteRepository& repo, const Account& account,
    const std::optional<std::span<const std::string>>& reported_ids, core::Instant now);

}  // namespace vek::data::snaptrade::sync
