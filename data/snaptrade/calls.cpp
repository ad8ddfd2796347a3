/*
 * Turns each brokerage operation into a client request: a method, a path, query pairs, an optional
 * JSON body and the reader that types the answer. The calls that act with a user's secret share
 * the same steps: build the userId and userSecret pairs, put them in a guard that wipes them, and
 * send. Activities repeat those steps for each page and join the rows. The functions keep no state
 * between calls, and a client error goes back to the caller.
 */
#include "data/snaptrade/calls.h"

namespace vek::data::snaptrade {
namespace {
namespace calls_detail {

using client::QueryPair;

// The key "userSecret" must keep this spelling: the client finds the value to scrub from error
// texts by it.
std::vector<QueryPair> user_pairs(std::string_view user_id, std::string_view user_secret) {
  return {{"userId", std::string(user_id)}, {"userSecret", std::string(user_secret)}};
}

// An id such as "a/b" with tail "positions" stays one segment, "/accounts/a%2Fb/positions". The
// tail is joined unencoded, so it must already be valid path text.
std::string account_path(std::string_view account_id, std::string_view tail) {
  return "/accounts/" + client::percent_encode(account_id) + "/" + std::string(tail);
}

core::json::Value json_text(std::string_view s) {
  core::json::Value v;
  v.kind = core::json::Value::Kind::String;
  v.text = std::string(s);
  return v;
}

core::json::Value json_object(std::vector<core::json::Member> members) {
  core::json::Value v;
  v.kind = core::json::Value::Kind::Object;
  v.members = std::move(members);
  return v;
}

// The pairs carried the secret: their copies are wiped when done.
struct WipedPairs {
  std::vector<QueryPair> pairs;
  // Runs on every way out of the scope, after the request has returned, so the client can still
  // read the pairs while sending. Each value is wiped, the user id included; the keys are not.
  ~WipedPairs() {
    for (auto& [k, v] : pairs) wipe(v);
  }
};

}  // namespace calls_detail
}  // namespace

vek::Result<std::vector<std::string>, DataError> list_users(const SnapTradeClient& client) {
  return client.request(net::Method::Get, "/snapTrade/listUsers", {}, nullptr, read_user_ids);
}

vek::Result<RegisterUserResponse, DataError> register_user(const SnapTradeClient& client,
                                                           std::string_view user_id) {
  using namespace calls_detail;  // NOLINT: function scope
  const core::json::Value body = json_object({{"userId", json_text(user_id)}});
  // The final `true` marks an answer that holds a credential; without it a parse failure would log
  // the body.
  return client.request(net::Method::Post, "/snapTrade/registerUser", {}, &body, read_register_user, true);
}

vek::Result<vek::Unit, DataError> delete_user(const SnapTradeClient& client, std::string_view user_id) {
  // No user secret is sent here, so the pairs need no wiping guard.
  return client.request(net::Method::Delete, "/snapTrade/deleteUser", {{"userId", std::string(user_id)}},
                        nullptr, read_any);
}

vek::Result<std::string, DataError> login(const SnapTradeClient& client, std::string_view user_id,
                                          std::string_view user_secret,
                                          std::optional<std::string_view> reconnect) {
  using namespace calls_detail;  // NOLINT: function scope
  std::vector<core::json::Member> members{{"connectionType", json_text("read")}};
  // The member is left out only when there is no value; an empty string is still sent.
  if (reconnect) members.push_back({"reconnect", json_text(*reconnect)});
  const core::json::Value body = json_object(std::move(members));
  WipedPairs q{user_pairs(user_id, user_secret)};
  auto r = client.request(net::Method::Post, "/snapTrade/login", q.pairs, &body, read_login_redirect, true);
  // The answer type differs from the return type, so the error is wrapped again and only the link
  // is moved out.
  if (!r) return vek::Err(std::move(r).error());
  return std::move(r->redirect_uri);
}

vek::Result<std::vector<BrokerageAuthorization>, DataError> list_authorizations(
    const SnapTradeClient& client, std::string_view user_id, std::string_view user_secret) {
  using namespace calls_detail;  // NOLINT: function scope
  WipedPairs q{user_pairs(user_id, user_secret)};
  return client.request(net::Method::Get, "/authorizations", q.pairs, nullptr, read_authorizations);
}

vek::Result<std::vector<Account>, DataError> list_accounts(const SnapTradeClient& client,
                                                           std::string_view user_id,
                                                           std::string_view user_secret) {
  using namespace calls_detail;  // NOLINT: function scope
  WipedPairs q{user_pairs(user_id, user_secret)};
  return client.request(net::Method::Get, "/accounts", q.pairs, nullptr, read_accounts);
}

vek::Result<std::vector<Position>, DataError> account_positions(const SnapTradeClient& client,
                                                                std::string_view user_id,
                                                                std::string_view user_secret,
                                                                std::string_view account_id) {
  using namespace calls_detail;  // NOLINT: function scope
  WipedPairs q{user_pairs(user_id, user_secret)};
  return client.request(net::Method::Get, account_path(account_id, "positions"), q.pairs, nullptr,
                        read_positions);
}

vek::Result<std::vector<OptionsPosition>, DataError> account_options(const SnapTradeClient& client,
                                                                     std::string_view user_id,
                                                                     std::string_view user_secret,
                                                                     std::string_view account_id) {
  using namespace calls_detail;  // NOLINT: function scope
  WipedPairs q{user_pairs(user_id, user_secret)};
  return client.request(net::Method::Get, account_path(account_id, "options"), q.pairs, nullptr,
                        read_options_positions);
}

vek::Result<std::vector<Balance>, DataError> account_balances(const SnapTradeClient& client,
                                                              std::string_view user_id,
                                                              std::string_view user_secret,
                                                              std::string_view account_id) {
  using namespace calls_detail;  // NOLINT: function scope
  WipedPairs q{user_pairs(user_id, user_secret)};
  return client.request(net::Method::Get, account_path(account_id, "balances"), q.pairs, nullptr,
                        read_balances);
}

vek::Result<std::vector<Activity>, DataError> list_activities(
    const SnapTradeClient& client, std::string_view user_id, std::string_view user_secret,
    std::string_view account_id, std::string_view start_date, std::string_view end_date) {
  using namespace calls_detail;  // NOLINT: function scope
  const std::string path = account_path(account_id, "activities");
  std::vector<Activity> out;
  // Counts rows, not pages, because it is sent as the offset: with 2500 rows the requests carry 0,
  // 1000 and 2000.
  uint32_t received = 0;
  for (;;) {
    // Built anew for each page, since the guard wipes the previous page's values at the end of its
    // round.
    WipedPairs q{user_pairs(user_id, user_secret)};
    q.pairs.emplace_back("startDate", std::string(start_date));
    q.pairs.emplace_back("endDate", std::string(end_date));
    q.pairs.emplace_back("offset", std::to_string(received));
    q.pairs.emplace_back("limit", std::string(kActivityPageSize));
    auto page = client.request(net::Method::Get, path, q.pairs, nullptr, read_activities);
    // Rows gathered so far are dropped with `out`, so a caller cannot take part of the window for
    // all of it.
    if (!page) return vek::Err(std::move(page).error());
    const size_t got = page->data.size();
    // The total is taken from the page just read. Without pagination the target is this page's own
    // length, which `received` reaches at once, so that page is the last.
    const uint32_t target = page->pagination ? page->pagination->total : static_cast<uint32_t>(got);
    received += static_cast<uint32_t>(got);
    for (Activity& a : page->data) out.push_back(std::move(a));
    // An empty page must end the loop even below the total, or the same offset would be asked for
    // again and again. With a total of 2500 the count goes 1000, 2000, 2500 and the third page
    // returns.
    if (got == 0 || received >= target) return out;
  }
}

}  // namespace vek::data::snaptrade
