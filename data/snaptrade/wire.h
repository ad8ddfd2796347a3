#pragma once
// The brokerage service's answer bodies as records, read by one strict reader: keys
// case-sensitive, unknown keys skipped, a repeated key, a missing required key, a value
// of the wrong kind anywhere, nesting past 127 levels or anything but white space after
// the value makes the whole body unreadable. Absent and null optional keys are absent.
// Decimals keep their written digits (0.1 is one tenth; 100.0 keeps its one place).
//
// Errors read "<what> at line L column C". The readers never log: answers may hold
// credentials.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/decimal.h"
#include "core/json.h"
#include "core/result.h"

namespace vek::data::snaptrade {

struct ReadError {
  std::string message;
  friend bool operator==(const ReadError&, const ReadError&) = default;
};

template <class T>
using WireResult = vek::Result<T, ReadError>;

using core::Decimal;

struct ApiError {  // the body of a failed request
  std::optional<std::string> code;
  std::optional<std::string> detail;
  std::optional<std::string> message;
};

struct RegisterUserResponse {
  std::string user_id;      // "userId"
  std::string user_secret;  // "userSecret": a credential
};

struct LoginRedirectResponse {
  std::string redirect_uri;  // "redirectURI": opens the user's portal, handled like a credential
};

struct Brokerage {
  std::optional<std::string> name;
  std::optional<std::string> slug;
};

struct BrokerageAuthorization {
  std::string id;
  std::optional<std::string> name;
  std::optional<Brokerage> brokerage;
  std::optional<bool> disabled;  // absent: the service did not say
};

struct AccountBalanceTotal {
  std::optional<Decimal> amount;
  std::optional<std::string> currency;
};

struct AccountBalance {
  std::optional<AccountBalanceTotal> total;
};

struct SyncStatusTransactions {
  std::optional<bool> initial_sync_completed;
  std::optional<std::string> last_successful_sync;
  std::optional<std::string> first_transaction_date;
};

struct SyncStatusHoldings {
  std::optional<bool> initial_sync_completed;
  std::optional<std::string> last_successful_sync;
};

struct AccountSyncStatus {
  std::optional<SyncStatusTransactions> transactions;
  std::optional<SyncStatusHoldings> holdings;
};

struct Account {
  std::string id;
  std::optional<std::string> brokerage_authorization;
  std::optional<std::string> name;
  std::optional<std::string> number;
  std::optional<std::string> institution_name;
  std::optional<std::string> raw_type;
  std::optional<std::string> account_category;
  std::optional<AccountBalance> balance;
  std::optional<AccountSyncStatus> sync_status;
  std::optional<core::json::Value> meta;
};

struct StCurrency {
  std::optional<std::string> code;
};

struct StExchange {
  std::optional<std::string> code;
  std::optional<std::string> mic_code;
  std::optional<std::string> name;
};

struct StSecurityType {
  std::optional<std::string> code;
};

struct UniversalSymbol {
  std::optional<std::string> id;
  std::optional<std::string> symbol;
  std::optional<std::string> description;
  std::optional<StCurrency> currency;
  std::optional<StExchange> exchange;
  std::optional<StSecurityType> type;
};

struct PositionSymbol {
  std::optional<UniversalSymbol> symbol;
  std::optional<std::string> description;
};

struct Position {
  std::optional<PositionSymbol> symbol;
  std::optional<Decimal> units;
  std::optional<Decimal> price;
  std::optional<Decimal> open_pnl;
  std::optional<Decimal> average_purchase_price;
};

struct OptionSymbol {
  std::optional<std::string> id;
  std::optional<std::string> ticker;
  std::optional<std::string> option_type;
  std::optional<Decimal> strike_price;
  std::optional<std::string> expiration_date;
  std::optional<UniversalSymbol> underlying_symbol;
};

struct OptionBrokerageSymbol {
  std::optional<OptionSymbol> option_symbol;
};

struct OptionsPosition {
  std::optional<OptionBrokerageSymbol> symbol;
  std::optional<Decimal> units;
  std::optional<Decimal> price;
  std::optional<Decimal> average_purchase_price;
};

struct Balance {
  std::optional<StCurrency> currency;
  std::optional<Decimal> cash;
};

struct Activity {
  std::optional<std::string> id;
  std::optional<std::string> type;
  std::optional<std::string> description;
  std::optional<std::string> trade_date;  // dates stay text here
  std::optional<std::string> settlement_date;
  std::optional<Decimal> units;
  std::optional<Decimal> price;
  std::optional<Decimal> amount;
  std::optional<Decimal> fee;
  std::optional<StCurrency> currency;
  std::optional<core::json::Value> symbol;  // any shape: taken apart by the sync
  std::optional<core::json::Value> option_symbol;
};

struct Pagination {
  uint32_t offset = 0;
  uint32_t limit = 0;
  uint32_t total = 0;
};

struct ActivitiesResponse {
  std::vector<Activity> data;
  std::optional<Pagination> pagination;
};

// One reader per answer shape.
WireResult<ApiError> read_api_error(std::string_view body);
WireResult<std::vector<std::string>> read_user_ids(std::string_view body);
WireResult<RegisterUserResponse> read_register_user(std::string_view body);
WireResult<LoginRedirectResponse> read_login_redirect(std::string_view body);
// Any well-formed value, read and dropped.
WireResult<vek::Unit> read_any(std::string_view body);
WireResult<std::vector<BrokerageAuthorization>> read_authorizations(std::string_view body);
WireResult<std::vector<Account>> read_accounts(std::string_view body);
WireResult<std::vector<Position>> read_positions(std::string_view body);
WireResult<std::vector<OptionsPosition>> read_options_positions(std::string_view body);
WireResult<std::vector<Balance>> read_balances(std::string_view body);
WireResult<ActivitiesResponse> read_activities(std::string_view body);

}  // namespace vek::data::snaptrade
