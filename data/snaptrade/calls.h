#pragma once
// The brokerage service's calls, each one request through the client's pipeline (the
// activities one page after another). Identifiers pass through unchanged; an account id
// goes into the path as one percent-encoded segment.
//
// account_positions, account_options and account_balances are also known as
// SnapTradeClient::list_positions, list_option_positions and list_balances.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "data/error.h"
#include "data/snaptrade/client.h"
#include "data/snaptrade/wire.h"

namespace vek::data::snaptrade {

inline constexpr std::string_view kActivityPageSize = "1000";

// The user and login calls. Registration and login answers hold credentials and never
// reach the log; only the listing is retried.
vek::Result<std::vector<std::string>, DataError> list_users(const SnapTradeClient& client);
vek::Result<RegisterUserResponse, DataError> register_user(const SnapTradeClient& client,
                                                           std::string_view user_id);
// A success whose body is not JSON (an empty one included) is a failure.
vek::Result<vek::Unit, DataError> delete_user(const SnapTradeClient& client, std::string_view user_id);
// The portal link; `reconnect` repairs that connection instead of adding one.
vek::Result<std::string, DataError> login(const SnapTradeClient& client, std::string_view user_id,
                                          std::string_view user_secret,
                                          std::optional<std::string_view> reconnect = std::nullopt);

// The account data calls.
vek::Result<std::vector<BrokerageAuthorization>, DataError> list_authorizations(const SnapTradeClient& client,
                                                                                std::string_view user_id,
                                                                                std::string_view user_secret);
vek::Result<std::vector<Account>, DataError> list_accounts(const SnapTradeClient& client,
                                                           std::string_view user_id,
                                                           std::string_view user_secret);
vek::Result<std::vector<Position>, DataError> account_positions(const SnapTradeClient& client,
                                                                std::string_view user_id,
                                                                std::string_view user_secret,
                                                                std::string_view account_id);
vek::Result<std::vector<OptionsPosition>, DataError> account_options(const SnapTradeClient& client,
                                                                     std::string_view user_id,
                                                                     std::string_view user_secret,
                                                                     std::string_view account_id);
vek::Result<std::vector<Balance>, DataError> account_balances(const SnapTradeClient& client,
                                                              std::string_view user_id,
                                                              std::string_view user_secret,
                                                              std::string_view account_id);
// Every page of the window, joined in order: pages of 1000 until one is empty or the
// count reaches the page's total (this page's length when it carries no pagination).
// A failing page fails the whole call. Dates are "YYYY-MM-DD".
vek::Result<std::vector<Activity>, DataError> list_activities(
    const SnapTradeClient& client, std::string_view user_id, std::string_view user_secret,
    std::string_view account_id, std::string_view start_date, std::string_view end_date);

}  // namespace vek::data::snaptrade
