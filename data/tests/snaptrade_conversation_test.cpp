/*
 * Checks the SnapTrade readers and client calls against fixed JSON answers, first as plain text
 * and then over a loopback HTTP server. In the first test each body is read and flattened to text
 * by dump, given extra keys by add_unknown_keys, written out again and read a second time, and
 * both dumps must be equal. The second test serves the bodies from a fake server, walks the calls
 * from listing users to paging through activities, and searches the captured log for sensitive
 * text. Apart from the activity page, the tests share the constants below, so changing one body
 * can affect both.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/json.h"
#include "data/net/host_budget.h"
#include "data/snaptrade/calls.h"
#include "data/snaptrade/sign.h"
#include "data/snaptrade/wire.h"
#include "data/tests/fake_http_server.h"
#include "log/log.h"

namespace vek::data::snaptrade {
namespace {

using testing::answer_text;
using testing::FakeHttpServer;
using testing::SeenRequest;

// Answers shaped like the service's documented ones.
const char* const kListUsers = R"(["5f1c6b7e-0d1a-4a8e-9b7e-1d2c3b4a5f60"])";
// The user id is the one listed in kListUsers. The flow test passes the id and secret read from
// this answer on to its later calls, then searches the log for that secret.
const char* const kRegister =
    R"({"userId":"5f1c6b7e-0d1a-4a8e-9b7e-1d2c3b4a5f60","userSecret":"a1b2c3-secret-d4e5"})";
// The flow test searches the log for the redeemToken part of this link, so the word has to stay in
// the address for that search to mean anything.
const char* const kLogin =
    R"({"redirectURI":"https://app.snaptrade.example/snapTrade/redeemToken?token=XYZ&clientId=VEK","sessionId":"c0ffee"})";
const char* const kAuthorizations =
    R"([{"id":"87b24961-b51e-4db8-9226-f198f6518a89","created_date":"2024-03-01T12:00:00.000Z",
  "brokerage":{"id":"b-1","name":"Example Brokerage","slug":"EXAMPLE","display_name":"Example","enabled":true,
  "maintenance_mode":false,"url":"https://example.com"},"name":"Connection-1","type":"read","disabled":false,
  "disabled_date":null,"meta":{}}])";
// The account id is also written out in the flow test's server paths, so the two have to change
// together. meta is kept as a raw value, while the balance and the two sync states are read into
// records of their own.
const char* const kAccounts = R"([{"id":"917c8734-8470-4a3e-a18f-57c3f2ee6631",
  "brokerage_authorization":"87b24961-b51e-4db8-9226-f198f6518a89","name":"Robinhood Individual",
  "number":"Q6542138443","institution_name":"Example Brokerage","created_date":"2024-03-01T12:00:00.000Z",
  "meta":{"type":"Margin","status":"ACTIVE","institution_name":"Example Brokerage"},
  "balance":{"total":{"amount":15363.23,"currency":"USD"}},
  "sync_status":{"transactions":{"initial_sync_completed":true,"last_successful_sync":"2024-06-28",
  "first_transaction_date":"2022-01-24"},"holdings":{"initial_sync_completed":true,
  "last_successful_sync":"2024-06-28 18:42:46.561408+00:00"}},"raw_type":"Margin","account_category":"brokerage",
  "is_paper":false}])";
// A position nests its security two levels deep: the outer symbol has an id and description of its
// own, the inner one holds the ticker, currency, exchange and type. The two descriptions differ,
// and dump prints both, so values taken from the wrong level would be visible there.
const char* const kPositions =
    R"([{"symbol":{"symbol":{"id":"2bcd7cc3-e922-4976-bce1-9858296801c3","symbol":"VAB.TO",
  "raw_symbol":"VAB","description":"VANGUARD CDN AGGREGATE BOND INDEX ETF","currency":{"id":"87b24961","code":"CAD",
  "name":"Canadian Dollar"},"exchange":{"id":"2bcd7cc3","code":"TSX","mic_code":"XTSE","name":"Toronto Stock Exchange",
  "timezone":"America/New_York","start_time":"09:30:00","close_time":"16:00:00","suffix":".TO"},
  "type":{"id":"2bcd7cc3","code":"cs","description":"Common Stock","is_supported":true},"figi_code":"BBG000B9XRY4",
  "currencies":[{"id":"87b24961","code":"CAD","name":"Canadian Dollar"}]},"id":"2bcd7cc3","description":"VANGUARD",
  "local_id":"3291231","is_quotable":true,"is_tradable":true},"units":40,"price":113.15,"open_pnl":0.44,
  "fractional_units":null,"average_purchase_price":108.3353,"cash_equivalent":false}])";
// The underlying symbol has no exchange, and its currency and type hold just a code, so this body
// takes the dash path in dump_symbol that kPositions doesn't.
const char* const kOptions = R"([{"symbol":{"id":"2bcd7cc3","option_symbol":{"id":"2bcd7cc3",
  "ticker":"SPY   251219C00500000","option_type":"CALL","strike_price":500,"expiration_date":"2025-12-19",
  "is_mini_option":false,"underlying_symbol":{"id":"u-1","symbol":"SPY","description":"SPDR S&P 500",
  "currency":{"code":"USD"},"type":{"code":"et"}}}},"price":31.4,"units":-2,"average_purchase_price":2890.5,
  "currency":{"code":"USD"}}])";
// The second entry leaves out buying_power and the currency's id and name, and its cash is zero.
// It must still read as an amount of 0, not as a missing one.
const char* const kBalances =
    R"([{"currency":{"id":"87b24961","code":"USD","name":"US Dollar"},"cash":300.71,"buying_power":410.71},
  {"currency":{"code":"EUR"},"cash":0}])";
// The four rows give symbol as a full object, as a bare string, as null beside an option_symbol,
// and as an object with just a ticker. The last trade_date is written in another format, which the
// reader must hand on as text and not reject.
const char* const kActivityPage = R"({"data":[
  {"id":"2f7dc9b4","symbol":{"id":"s-1","symbol":"VAB.TO","description":"VANGUARD","currency":{"code":"CAD"},
   "type":{"code":"et"}},"option_symbol":null,"price":0.4,"units":5.2,"amount":263.34,"currency":{"code":"USD"},
   "type":"BUY","option_type":"","description":"buy VAB","trade_date":"2024-03-04T00:00:00Z",
   "settlement_date":"2024-03-06T00:00:00Z","fee":0,"fx_rate":1.032,"institution":"Example","external_reference_id":"r"},
  {"id":"9a1e","symbol":"AAPL","type":"DIVIDEND","amount":12.5,"currency":{"code":"USD"},"trade_date":"2024-03-15"},
  {"id":"77","symbol":null,"option_symbol":{"id":"o-1","ticker":"SPY   251219C00500000","option_type":"CALL",
   "strike_price":500,"expiration_date":"2025-12-19","underlying_symbol":{"symbol":"SPY"}},"type":"OPTIONEXPIRATION",
   "units":-2,"amount":0,"trade_date":"2025-12-19"},
  {"id":"cash-1","type":"CONTRIBUTION","amount":1000,"currency":{"code":"USD"},"trade_date":"15/03/2024",
   "symbol":{"symbol":"CASH-USD"}}],
  "pagination":{"offset":0,"limit":1000,"total":4}})";

// Present text is quoted and missing text is a bare dash, so an empty string prints as two quotes
// and can't be taken for an absent one.
std::string opt_s(const std::optional<std::string>& s) { return s ? "\"" + *s + "\"" : "-"; }
std::string opt_d(const std::optional<core::Decimal>& d) { return d ? d->to_string() : "-"; }
std::string opt_b(const std::optional<bool>& b) { return b ? (*b ? "T" : "F") : "-"; }
// Raw values are printed in canonical form because the first read gets them from the literals
// above and the second from canonical_json output, where the spacing and line breaks of the
// literals may be gone.
std::string opt_j(const std::optional<core::json::Value>& v) { return v ? sign::canonical_json(*v) : "-"; }

// A missing currency, exchange or type prints one dash instead of vanishing, which keeps the
// positions apart. The underlying symbol in kOptions gives {"u-1""SPY""SPDR S&P 500""USD"-"et"},
// the dash standing for its exchange.
std::string dump_symbol(const std::optional<UniversalSymbol>& s) {
  if (!s) return "-";
  return "{" + opt_s(s->id) + opt_s(s->symbol) + opt_s(s->description) +
         (s->currency ? opt_s(s->currency->code) : "-") +
         (s->exchange ? opt_s(s->exchange->code) + opt_s(s->exchange->mic_code) + opt_s(s->exchange->name)
                      : "-") +
         (s->type ? opt_s(s->type->code) : "-") + "}";
}

// Every field of every record, so two reads compare whole.
std::string dump(std::string_view which, std::string_view body) {
  // A name that matches no branch leaves this empty, and two empty dumps compare equal, so a new
  // case in the test needs its own branch here.
  std::string out;
  if (which == "users") {
    auto r = read_user_ids(body);
    // A failed read returns its message in place of the dump. The test recognises that by the
    // words " at line ", so the message must not be swallowed or reworded here.
    if (!r) return r.error().message;
    for (const auto& u : *r) out += u + ";";
  } else if (which == "register") {
    auto r = read_register_user(body);
    if (!r) return r.error().message;
    out = r->user_id + "|" + r->user_secret;
  } else if (which == "login") {
    auto r = read_login_redirect(body);
    if (!r) return r.error().message;
    out = r->redirect_uri;
  } else if (which == "authorizations") {
    auto r = read_authorizations(body);
    if (!r) return r.error().message;
    for (const auto& a : *r) {
      out += a.id + opt_s(a.name) + opt_b(a.disabled) +
             (a.brokerage ? opt_s(a.brokerage->name) + opt_s(a.brokerage->slug) : "-") + ";";
    }
  } else if (which == "accounts") {
    auto r = read_accounts(body);
    if (!r) return r.error().message;
    for (const auto& a : *r) {
      out += a.id + opt_s(a.brokerage_authorization) + opt_s(a.name) + opt_s(a.number) +
             opt_s(a.institution_name) + opt_s(a.raw_type) + opt_s(a.account_category) + opt_j(a.meta);
      // The balance, its total and both sync parts are optional, so each level is tested before it
      // is followed. Unlike the fields above, a missing part adds nothing to the line, not even a
      // dash.
      if (a.balance && a.balance->total)
        out += opt_d(a.balance->total->amount) + opt_s(a.balance->total->currency);
      if (a.sync_status && a.sync_status->transactions) {
        const auto& t = *a.sync_status->transactions;
        out +=
            opt_b(t.initial_sync_completed) + opt_s(t.last_successful_sync) + opt_s(t.first_transaction_date);
      }
      if (a.sync_status && a.sync_status->holdings) {
        const auto& h = *a.sync_status->holdings;
        out += opt_b(h.initial_sync_completed) + opt_s(h.last_successful_sync);
      }
      out += ";";
    }
  } else if (which == "positions") {
    auto r = read_positions(body);
    if (!r) return r.error().message;
    for (const auto& p : *r) {
      out += (p.symbol ? dump_symbol(p.symbol->symbol) + opt_s(p.symbol->description) : "-") +
             opt_d(p.units) + opt_d(p.price) + opt_d(p.open_pnl) + opt_d(p.average_purchase_price) + ";";
    }
  } else if (which == "options") {
    auto r = read_options_positions(body);
    if (!r) return r.error().message;
    for (const auto& p : *r) {
      // Both the outer symbol and the contract inside it may be absent; the amounts below are
      // still printed, so the row keeps its place in the dump.
      if (p.symbol && p.symbol->option_symbol) {
        const auto& o = *p.symbol->option_symbol;
        out += opt_s(o.id) + opt_s(o.ticker) + opt_s(o.option_type) + opt_d(o.strike_price) +
               opt_s(o.expiration_date) + dump_symbol(o.underlying_symbol);
      }
      out += opt_d(p.units) + opt_d(p.price) + opt_d(p.average_purchase_price) + ";";
    }
  } else if (which == "balances") {
    auto r = read_balances(body);
    if (!r) return r.error().message;
    for (const auto& b : *r) out += (b.currency ? opt_s(b.currency->code) : "-") + opt_d(b.cash) + ";";
  } else if (which == "activities") {
    auto r = read_activities(body);
    if (!r) return r.error().message;
    for (const auto& a : r->data) {
      out += opt_s(a.id) + opt_s(a.type) + opt_s(a.description) + opt_s(a.trade_date) +
             opt_s(a.settlement_date) + opt_d(a.units) + opt_d(a.price) + opt_d(a.amount) + opt_d(a.fee) +
             (a.currency ? opt_s(a.currency->code) : "-") + opt_j(a.symbol) + opt_j(a.option_symbol) + ";";
    }
    // Appends offset, limit and total, which is 0/1000/4 for kActivityPage. An answer without
    // pagination adds nothing.
    if (r->pagination) {
      out += std::to_string(r->pagination->offset) + "/" + std::to_string(r->pagination->limit) + "/" +
             std::to_string(r->pagination->total);
    }
  }
  return out;
}

// Adds a member of an unknown key, holding a nested object and array, to every object
// that is part of a record (raw values, an activity's symbols and an account's meta, are
// kept as given).
void add_unknown_keys(core::json::Value& v, bool raw) {
  using Kind = core::json::Value::Kind;
  // An array passes its own raw flag down, so records in a list get the extra key while objects
  // inside a raw array stay as they were.
  for (auto& item : v.items) add_unknown_keys(item, raw);
  // An activity is recognised by its trade_date key, so each row in kActivityPage must keep one.
  // Without it the row's symbol would get the extra key, and since dump prints that value whole,
  // the two reads would differ.
  const bool activity = v.kind == Kind::Object && v.find("trade_date") != nullptr;
  for (auto& m : v.members) {
    // Once set, raw stays set for everything below. symbol is raw just inside an activity: in a
    // position the same key leads to a typed record, which does get the extra key.
    add_unknown_keys(m.value,
                     raw || m.key == "meta" || (activity && (m.key == "symbol" || m.key == "option_symbol")));
  }
  // Runs after the loop over the members, so the recursion doesn't enter the member being added
  // and the list doesn't grow while it is walked.
  if (v.kind == Kind::Object && !raw) {
    // The nested id is a number on purpose in shape: a reader that picked up ids from an inner
    // unknown object would fail or show a different id in the dump.
    auto extra = core::json::parse(R"({"nested":{"a":[1,{"b":null}],"id":5},"list":[[]]})");
    v.members.push_back(core::json::Member{"zz_added_key", *extra});
  }
}

TEST(SnapTradeConversation, DocumentedAnswersReadAndUnknownKeysChangeNothing) {
  struct Case {
    std::string which;
    const char* body;
  };
  // The first part of each pair selects the branch in dump and must match one of its names
  // exactly.
  for (const Case& c : std::vector<Case>{{"users", kListUsers},
                                         {"register", kRegister},
                                         {"login", kLogin},
                                         {"authorizations", kAuthorizations},
                                         {"accounts", kAccounts},
                                         {"positions", kPositions},
                                         {"options", kOptions},
                                         {"balances", kBalances},
                                         {"activities", kActivityPage}}) {
    SCOPED_TRACE(c.which);
    const std::string first = dump(c.which, c.body);
    // Without this check a body that failed to read the same way twice would pass, since two equal
    // error messages also compare equal.
    EXPECT_EQ(first.find(" at line "), std::string::npos) << first;
    auto tree = core::json::parse(c.body);
    ASSERT_TRUE(tree.ok());
    add_unknown_keys(*tree, false);
    // The changed tree is turned back into text, so the extra keys go through the same reader as
    // the original body.
    EXPECT_EQ(dump(c.which, sign::canonical_json(*tree)), first);
  }
  // A few values read as a person would check them.
  EXPECT_EQ(dump("balances", kBalances), "\"USD\"300.71;\"EUR\"0;");
  auto positions = read_positions(kPositions);
  ASSERT_TRUE(positions.ok());
  EXPECT_EQ(positions->at(0).average_purchase_price->to_string(), "108.3353");
  EXPECT_EQ(positions->at(0).symbol->symbol->exchange->mic_code, "XTSE");
  auto page = read_activities(kActivityPage);
  ASSERT_TRUE(page.ok());
  ASSERT_EQ(page->data.size(), 4u);
  // The bare string symbol of the second row is reached through the raw value's text, while the
  // option of the third row has to be looked up by key.
  EXPECT_EQ(page->data[1].symbol->text, "AAPL");
  EXPECT_EQ(page->data[2].option_symbol->find("ticker")->text, "SPY   251219C00500000");
  EXPECT_EQ(page->data[3].trade_date, "15/03/2024");
}

// The calls run in the order their inputs become known: registering yields the user id and secret,
// listing accounts yields the account id, and the calls for one account need all three. Each
// result is asserted first because the next step dereferences it.
TEST(SnapTradeConversation, TheConnectFlowsRequestsReadAndLeaveTheLogClean) {
  FakeHttpServer server;
  server.on("/api/v1/snapTrade/listUsers", answer_text(kListUsers));
  server.on("/api/v1/snapTrade/registerUser", answer_text(kRegister));
  server.on("/api/v1/snapTrade/login", answer_text(kLogin));
  server.on("/api/v1/authorizations", answer_text(kAuthorizations));
  server.on("/api/v1/accounts", answer_text(kAccounts));
  // Must hold the id from kAccounts, since the client builds its later requests from the account
  // it has just read.
  const std::string account = "/api/v1/accounts/917c8734-8470-4a3e-a18f-57c3f2ee6631";
  server.on(account + "/positions", answer_text(kPositions));
  server.on(account + "/options", answer_text(kOptions));
  server.on(account + "/balances", answer_text(kBalances));
  // Three pages: 1000, 1000 and 500 of 2500.
  server.on(account + "/activities", [](const SeenRequest& r) {
    // Each request has to carry an offset, as there is no fallback here. Offsets 0 and 1000 get
    // 1000 rows, and offset 2000 gets the last 500, with ids act-2000 to act-2499.
    const size_t offset = std::stoul(r.params.find("offset")->second);
    const size_t n = offset < 2000 ? 1000 : 500;
    std::string body = R"({"data":[)";
    for (size_t i = 0; i < n; ++i) {
      // The comma goes before each row but the first. The std::string wrapper is needed because
      // two plain character pointers can't be added.
      body += (i ? "," : "") + std::string(R"({"id":"act-)") + std::to_string(offset + i) +
              R"(","type":"BUY","units":1.5,"price":10.25,"amount":15.375,"symbol":{"symbol":"VAB.TO"}})";
    }
    return answer_text(body + R"(],"pagination":{"offset":)" + std::to_string(offset) +
                       R"(,"limit":1000,"total":2500}})");
  });

  net::NetEnvironment env = net::NetEnvironment::loopback(server.port());
  // Set before create receives the environment, so that the client is built with this test's own
  // budgets.
  env.budgets = std::make_shared<net::HostBudgets>(net::HostBudget{1000, 1000});
  auto made = SnapTradeClient::create(env, Credentials{Secret("VEK"), Secret("consumer-key-value")});
  ASSERT_TRUE(made.ok()) << made.error().fmt();
  const SnapTradeClient& client = *made;

  // Starts after the client is built, so the count of log records at the end covers the calls
  // below.
  vek::log::Capture cap;
  auto users = list_users(client);
  ASSERT_TRUE(users.ok()) << users.error().fmt();
  auto registered = register_user(client, "5f1c6b7e-0d1a-4a8e-9b7e-1d2c3b4a5f60");
  ASSERT_TRUE(registered.ok()) << registered.error().fmt();
  const std::string secret = registered->user_secret;
  auto link = login(client, registered->user_id, secret);
  ASSERT_TRUE(link.ok()) << link.error().fmt();
  auto auths = list_authorizations(client, registered->user_id, secret);
  ASSERT_TRUE(auths.ok()) << auths.error().fmt();
  auto accounts = list_accounts(client, registered->user_id, secret);
  ASSERT_TRUE(accounts.ok()) << accounts.error().fmt();
  ASSERT_EQ(accounts->size(), 1u);
  const std::string id = accounts->at(0).id;
  ASSERT_TRUE(account_positions(client, registered->user_id, secret, id).ok());
  ASSERT_TRUE(account_options(client, registered->user_id, secret, id).ok());
  ASSERT_TRUE(account_balances(client, registered->user_id, secret, id).ok());
  // The fake server ignores the date range; this call tests the paging, which must join all three
  // pages into one list.
  auto activities = list_activities(client, registered->user_id, secret, id, "2023-01-01", "2024-12-31");
  ASSERT_TRUE(activities.ok()) << activities.error().fmt();
  EXPECT_EQ(activities->size(), 2500u);
  EXPECT_EQ(activities->back().id, "act-2499");
  // Five calls up to the account list, three for positions, options and balances, and three
  // activity pages make 11. A further page request after the 2500th row would make it 12.
  EXPECT_EQ(server.request_count(), 11u);

  std::vector<std::string> forbidden{secret, "consumer-key-value", "redeemToken", "userSecret", "timestamp="};
  // Signatures are known only once the requests have been sent, so they are taken from what the
  // server received.
  for (const auto& seen : server.requests()) forbidden.push_back(seen.header("signature"));
  for (const auto& rec : cap.records()) {
    // The message and its fields are joined into one line so that a forbidden text is found in
    // either place, whether in a field's name or its value.
    std::string line = rec.message;
    for (const auto& [k, v] : rec.fields) line += " " + k + "=" + v;
    for (const auto& f : forbidden) EXPECT_EQ(line.find(f), std::string::npos) << f << " in " << line;
  }
  // One record for each request the server counted. This also shows that the capture worked: with
  // no records, the search above would pass without having looked at anything.
  EXPECT_EQ(cap.count("snaptrade request"), 11u);
}

}  // namespace
}  // namespace vek::data::snaptrade
