/*
 * Checks how JSON bodies become SnapTrade records, and the exact message and position reported
 * when a body is refused. Small helpers run a reader on a body and flatten the result into one
 * string, holding either the records or the error message. That lets one table pair each body with
 * a single expected string, whichever way the reading ends. Separate tests cover registration,
 * deletion answers and error positions past the first line.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/snaptrade/wire.h"

namespace vek::data::snaptrade {
namespace {

// An absent value prints as "-", so expected strings show it apart from an empty text, which
// prints as nothing. A value that is itself "-" would look absent, so cases should not use one.
std::string opt_text(const std::optional<std::string>& s) { return s ? *s : "-"; }
std::string opt_dec(const std::optional<Decimal>& d) { return d ? d->to_string() : "-"; }
// Three outcomes stay apart here: absent is "-", and a present false is "false", not "-".
std::string opt_flag(const std::optional<bool>& b) { return b ? (*b ? "true" : "false") : "-"; }

// Success and failure both come out as plain text. `show` runs only on a successful result, so the
// formatters passed in never have to handle an error.
template <class T, class F>
std::string wire_summary(const WireResult<T>& r, F&& show) {
  if (!r) return r.error().message;
  return show(*r);
}

std::string position_units(std::string_view body) {
  return wire_summary(read_positions(body), [](const std::vector<Position>& ps) {
    std::string out;
    // The separator depends on what `out` already holds, so the first position gets none. Units
    // come before the slash and price after it: {"units":10} alone gives "10/-".
    for (const auto& p : ps) out += (out.empty() ? "" : ",") + opt_dec(p.units) + "/" + opt_dec(p.price);
    return out;
  });
}

std::string authorizations(std::string_view body) {
  return wire_summary(read_authorizations(body), [](const std::vector<BrokerageAuthorization>& as) {
    std::string out;
    for (const auto& a : as) {
      out += (out.empty() ? "" : ",") + a.id + ":" + opt_flag(a.disabled) + ":" +
             (a.brokerage ? opt_text(a.brokerage->name) : "-");
    }
    return out;
  });
}

std::string accounts(std::string_view body) {
  return wire_summary(read_accounts(body), [](const std::vector<Account>& as) {
    std::string out;
    for (const auto& a : as) {
      // Each level of the balance is tested before the next is read, so a gap at any depth prints
      // "-" instead of dereferencing an empty optional. For `meta` only its presence is shown, not
      // its content.
      out += (out.empty() ? "" : ",") + a.id + ":" + opt_text(a.name) + ":" +
             (a.balance && a.balance->total ? opt_dec(a.balance->total->amount) : "-") + ":" +
             (a.meta ? "meta" : "-");
    }
    // Every account adds at least its colons, so `out` is empty only for an empty list. The "[]"
    // makes that case visible in the table.
    return out.empty() ? "[]" : out;
  });
}

std::string activities(std::string_view body) {
  return wire_summary(read_activities(body), [](const ActivitiesResponse& page) {
    std::string out = std::to_string(page.data.size()) + " activities";
    for (const auto& a : page.data) {
      // An activity without a symbol adds nothing here and shows only in the count, which is why
      // the `option_symbol` cases expect just "1 activities".
      if (a.symbol)
        out += a.symbol->kind == core::json::Value::Kind::String ? " symbol-text" : " symbol-other";
    }
    // A page part appears only when the body carried a pagination object. This tells {} ("0
    // activities") from an empty pagination object ("0 activities page 0/0/0"). The order is
    // offset, limit, total.
    if (page.pagination) {
      out += " page " + std::to_string(page.pagination->offset) + "/" +
             std::to_string(page.pagination->limit) + "/" + std::to_string(page.pagination->total);
    }
    return out;
  });
}

// Builds `depth` empty arrays inside each other; `depth` must not be negative, as it becomes a
// string length. In the table the arrays sit inside an object, a list and another object, so 124
// reaches 127 levels and is read, while 125 reaches 128 and is refused. The text before them is 26
// characters long, so the 125th bracket is at column 26 + 125 = 151.
std::string nested_arrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(SnapTradeWire, BodiesReadStrictlyIntoRecords) {
  struct Case {
    // An owning string, because some bodies are joined at run time from `nested_arrays`; the view
    // given to `read` points into it.
    std::string body;
    std::function<std::string(std::string_view)> read;
    std::string expected;
  };
  const auto login = [](std::string_view b) {
    return wire_summary(read_login_redirect(b),
                        [](const LoginRedirectResponse& l) { return l.redirect_uri; });
  };
  const auto api_error = [](std::string_view b) {
    return wire_summary(read_api_error(b), [](const ApiError& e) {
      // Code, detail and message in that order, so "-|bad|-" means only the detail was present.
      return opt_text(e.code) + "|" + opt_text(e.detail) + "|" + opt_text(e.message);
    });
  };
  const auto users = [](std::string_view b) {
    return wire_summary(read_user_ids(b), [](const std::vector<std::string>& ids) {
      std::string out;
      // A closing ";" after every id, not a separator between them, keeps an empty list ("")
      // distinct from a list holding one empty id (";").
      for (const auto& id : ids) out += id + ";";
      return out;
    });
  };
  // Columns count from 1 and point at the last character read: in [{"units":"10.5"}] the refused
  // string ends at column 16, and a missing field is reported at the closing brace of its object.
  // The decimal rows pin the limits on both sides: 0.00001 is read but 0.000009 is refused, and
  // 1e16 is refused while the same number written out as an integer is read.
  for (
      const Case& c : std::vector<Case>{
          // Decimals keep their written digits.
          {R"([{"units":10},{"units":10.5},{"units":0.1},{"units":-2}])", position_units,
           "10/-,10.5/-,0.1/-,-2/-"},
          {R"([{"units":"10.5"}])", position_units,
           R"(invalid type: string "10.5", expected a JSON number at line 1 column 16)"},
          {R"([{"price":100.0},{"price":1e2},{"price":19.99}])", position_units, "-/100.0,-/100.0,-/19.99"},
          {R"([{"units":0.00001}])", position_units, "0.00001/-"},
          {R"([{"units":0.000009}])", position_units,
           "Invalid decimal: unknown character at line 1 column 18"},
          {R"([{"units":1e-6}])", position_units, "Invalid decimal: unknown character at line 1 column 14"},
          {R"([{"price":1e16}])", position_units, "Invalid decimal: unknown character at line 1 column 14"},
          {R"([{"price":10000000000000000.5}])", position_units,
           "Invalid decimal: unknown character at line 1 column 29"},
          {R"([{"price":10000000000000000}])", position_units, "-/10000000000000000"},
          {R"([{"price":1e400}])", position_units, "number out of range at line 1 column 15"},
          {R"([{"units":null,"price":0.0}])", position_units, "-/0.0"},
          {"[{\"units\":true}]", position_units,
           "invalid type: boolean `true`, expected a JSON number at line 1 column 14"},
          // Flags: null and missing are both absent; a string is refused.
          {R"([{"id":"a","disabled":null},{"id":"b"},{"id":"c","disabled":true,"brokerage":{"name":"Bank"}}])",
           authorizations, "a:-:-,b:-:-,c:true:Bank"},
          {R"([{"id":"a","disabled":"true"}])", authorizations,
           R"(invalid type: string "true", expected a boolean at line 1 column 28)"},
          {R"([{"id":null}])", authorizations, "invalid type: null, expected a string at line 1 column 11"},
          // Accounts: required id, case-sensitive keys, lists refuse maps, one bad element fails all.
          {"[]", accounts, "[]"},
          {"{}", accounts, "invalid type: map, expected a sequence at line 1 column 1"},
          {R"([{"id":"a"}])", accounts, "a:-:-:-"},
          {R"([{"id":"a","name":"Main","balance":{"total":{"amount":12.5,"currency":"USD"}},"meta":{"type":"x"},
                "extra":{"deep":[1,{"x":null}]}}])",
           accounts, "a:Main:12.5:meta"},
          {R"([{"id":"a","name":"A"},{"name":"B"}])", accounts, "missing field `id` at line 1 column 35"},
          {R"([{"Id":"a"}])", accounts, "missing field `id` at line 1 column 11"},
          {R"([{"id":"a","id":"b"}])", accounts, "duplicate field `id` at line 1 column 15"},
          {R"([null])", accounts, "invalid type: null, expected struct Account at line 1 column 5"},
          {"[{\"id\":\"a\"}] \n\t", accounts, "a:-:-:-"},
          {R"([{"id":"a"}] [])", accounts, "trailing characters at line 1 column 14"},
          {R"([{"id":"a"})", accounts, "EOF while parsing a value at line 1 column 11"},
          // Activities: data null refused, missing empty; counters 0 when missing, integers only.
          {"{}", activities, "0 activities"},
          {R"({"data":null})", activities, "invalid type: null, expected a sequence at line 1 column 12"},
          {R"({"data":[],"pagination":{}})", activities, "0 activities page 0/0/0"},
          {R"({"data":[],"pagination":{"total":2500}})", activities, "0 activities page 0/0/2500"},
          {R"({"data":[],"pagination":{"total":2500.0}})", activities,
           "invalid type: floating point `2500.0`, expected u32 at line 1 column 39"},
          {R"({"data":[],"pagination":{"total":-1}})", activities,
           "invalid value: integer `-1`, expected u32 at line 1 column 35"},
          {R"({"data":[],"pagination":{"total":4294967296}})", activities,
           "invalid value: integer `4294967296`, expected u32 at line 1 column 43"},
          {R"({"data":[],"pagination":{"total":null}})", activities,
           "invalid type: null, expected u32 at line 1 column 37"},
          {R"({"data":[{"symbol":"AAPL"},{"symbol":{"symbol":"MSFT"}},{"symbol":7}]})", activities,
           "3 activities symbol-text symbol-other symbol-other"},
          {R"({"data":[{"option_symbol":)" + nested_arrays(124) + "}]}", activities, "1 activities"},
          {R"({"data":[{"option_symbol":)" + nested_arrays(125) + "}]}", activities,
           "recursion limit exceeded at line 1 column 151"},
          // User and login answers, error bodies.
          {R"({"redirectURI":"https://portal/x","sessionId":"s"})", login, "https://portal/x"},
          {R"({"sessionId":"s"})", login, "missing field `redirectURI` at line 1 column 17"},
          {R"({"detail":"bad","status":500,"more":{}})", api_error, "-|bad|-"},
          {R"({"code":1076,"detail":"bad"})", api_error,
           "invalid type: integer `1076`, expected a string at line 1 column 12"},
          {R"(["u1","u2"])", users, "u1;u2;"},
          {R"([])", users, ""},
          {R"(["u1",2])", users, "invalid type: integer `2`, expected a string at line 1 column 7"},
      }) {
    // All cases share this one check, so the body is added to the message to show which one
    // failed.
    EXPECT_EQ(c.read(c.body), c.expected) << c.body;
  }
}

TEST(SnapTradeWire, RegistrationNeedsBothKeysAndDeletionAnyValue) {
  auto ok = read_register_user(R"({"userId":"u-1","userSecret":"s","extra":1})");
  // Stops the test here on an error, before the lines below dereference the result.
  ASSERT_TRUE(ok.ok()) << ok.error().message;
  EXPECT_EQ(ok->user_id, "u-1");
  EXPECT_EQ(ok->user_secret, "s");
  EXPECT_EQ(read_register_user(R"({"userId":"u-1"})").error().message,
            "missing field `userSecret` at line 1 column 16");
  EXPECT_EQ(read_register_user(R"({"userSecret":"s"})").error().message,
            "missing field `userId` at line 1 column 18");
  // Any complete JSON value will do, object or bare number, but an empty or unfinished body is
  // still an error.
  EXPECT_TRUE(read_any(R"({"status":"deleted"})").ok());
  EXPECT_TRUE(read_any("42").ok());
  EXPECT_FALSE(read_any("").ok());
  EXPECT_FALSE(read_any("{").ok());
}

TEST(SnapTradeWire, LinesAndColumnsCountFromTheStart) {
  EXPECT_EQ(read_accounts("[\n  {\"name\": \"x\"}\n]").error().message,
            "missing field `id` at line 2 column 15");
}

}  // namespace
}  // namespace vek::data::snaptrade
