/*
 * Pins down the pure building blocks of a SnapTrade request: signature, canonical JSON, query
 * text, the list of permitted endpoints and new user identifiers. No server or database takes
 * part; inputs go straight into the functions and the results are compared byte for byte where
 * they are fixed. The pieces depend on each other, because a signature covers the exact bytes of
 * the query and the body, so a change in sorting or escaping would also change what is signed.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/json.h"
#include "data/sha256.h"
#include "data/snaptrade/client_paths.h"
#include "data/snaptrade/sign.h"
#include "data/snaptrade/user.h"

namespace vek::data::snaptrade {
namespace {

// Parses test input. Text that does not parse marks the test failed and yields a default value, so
// the caller can go on to its own comparison.
core::json::Value sign_json(std::string_view text) {
  auto v = core::json::parse(text);
  EXPECT_TRUE(v.ok()) << text;
  return v ? *v : core::json::Value{};
}

// Each answer checked with
//   printf '%s' '<message>' | openssl dgst -sha256 -hmac '<key>' -binary | base64
TEST(SnapTradeSign, SignaturesMatchKnownAnswers) {
  // The query is handed over already percent-encoded: the secret's space and slash stand as %20
  // and %2F, and the known answer holds for that text.
  const std::string accounts_query =
      "clientId=VEK-TEST&timestamp=1700000000&userId=u-1&userSecret=s%20cr%2Ft";
  EXPECT_EQ(sign::sign_request("test-consumer-key", nullptr, "/api/v1/accounts", accounts_query),
            "VkLmWR4tr+cWkBrVnplAx8NN6s/XU0peezFET2Zbfg4=");

  // The body's keys come out sorted whatever order they were given in.
  const core::json::Value login = sign_json(R"({"reconnect":"auth-9","connectionType":"read"})");
  EXPECT_EQ(sign::sign_request("test-consumer-key", &login, "/api/v1/snapTrade/login",
                               "clientId=VEK-TEST&timestamp=1700000000&userId=u-1&userSecret=s1"),
            "0lvCMQc8p7z5WCb6qFZn+1BpYLbTX5jt1sIhYTJQBPg=");

  // A key past the 64-byte block is hashed first, so its digest signs the same.
  const std::string long_key(100, 'K');
  const std::string long_sig = sign::sign_request(long_key, nullptr, "/api/v1/accounts", accounts_query);
  EXPECT_EQ(long_sig, "kn/mcwNBNZrHDwhCNA6hitnTOPmf7JqAXV+6kIAbtPg=");
  const std::string hex = sha256_hex(long_key);
  std::string digest;
  // Turns each pair of hex digits into one raw byte, for example "4b" into 0x4B, because the key
  // must be the 32 digest bytes and not their 64 hex characters.
  for (size_t i = 0; i < hex.size(); i += 2)
    digest.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  EXPECT_EQ(sign::sign_request(digest, nullptr, "/api/v1/accounts", accounts_query), long_sig);

  // An HMAC-SHA256 is 32 bytes. Base64 writes them as ten full groups and one group of two bytes,
  // so 44 characters ending in a single '='. This holds for an empty key and for one longer than
  // the block too.
  for (std::string_view key : {std::string_view(""), std::string_view("k"), std::string_view(long_key)}) {
    const std::string s = sign::sign_request(key, nullptr, "/api/v1/accounts", "timestamp=1");
    EXPECT_EQ(s.size(), 44u);
    EXPECT_EQ(s.back(), '=');
    EXPECT_NE(s[42], '=');
  }
  // Queries one second apart must sign differently.
  EXPECT_NE(sign::sign_request("k", nullptr, "/api/v1/accounts", "clientId=A&timestamp=1700000000"),
            sign::sign_request("k", nullptr, "/api/v1/accounts", "clientId=A&timestamp=1700000001"));
}

TEST(SnapTradeSign, CanonicalJsonSortsKeysByBytesAtEveryDepth) {
  struct Case {
    std::string in;
    std::string out;
  };
  // Keys compare as bytes: 'Z' (0x5A) comes before 'a' (0x61), "a" before the longer "ab", and
  // "é", whose first UTF-8 byte is 0xC3, after 'z'. Array items keep their order. The largest
  // unsigned 64-bit number must come through without rounding, and 100.0 keeps its fraction.
  for (const Case& c : std::vector<Case>{
           {R"({"b":1,"a":2,"c":3})", R"({"a":2,"b":1,"c":3})"},
           {R"({"z":[{"b":1,"a":{"d":0,"c":0}},3,2]})", R"({"z":[{"a":{"c":0,"d":0},"b":1},3,2]})"},
           {R"({"a":1,"Z":2})", R"({"Z":2,"a":1})"},
           {R"({"ab":1,"a":2})", R"({"a":2,"ab":1})"},
           {R"({"é":1,"z":2})", R"({"z":2,"é":1})"},
           {"{ }", "{}"},
           {"[ ]", "[]"},
           {R"( [ null , true , false , -3 , 18446744073709551615 , 1.5 , 100.0 ] )",
            R"([null,true,false,-3,18446744073709551615,1.5,100.0])"},
       }) {
    EXPECT_EQ(sign::canonical_json(sign_json(c.in)), c.out) << c.in;
  }
}

TEST(SnapTradeSign, JsonStringsEscapeOnlyWhatTheyMust) {
  struct Case {
    std::string in;
    std::string out;
  };
  for (const Case& c : std::vector<Case>{
           {"plain", R"("plain")"},
           {"q\"b\\t\tu\x01", R"("q\"b\\t\tu\u0001")"},
           {"\b\f\n\r", R"("\b\f\n\r")"},
           {"\x1f\x0b", R"("\u001f\u000b")"},
           {"a/b", R"("a/b")"},
           {"\x7f", "\"\x7f\""},
           {"é", "\"é\""},
           {"", R"("")"},
       }) {
    EXPECT_EQ(sign::json_string(c.in), c.out) << c.in;
  }
}

TEST(SnapTradeClientPaths, OnlyTheTenEndpointsArePermitted) {
  using net::Method;
  struct Case {
    Method method;
    std::string path;
    bool permitted;
  };
  // The match covers method and whole path, with letter case. An encoded slash (%2F) keeps an
  // account id in one segment, while an empty id, an extra segment, a trailing slash or an
  // attached query is refused.
  for (const Case& c : std::vector<Case>{
           {Method::Get, "/snapTrade/listUsers", true},
           {Method::Post, "/snapTrade/registerUser", true},
           {Method::Delete, "/snapTrade/deleteUser", true},
           {Method::Post, "/snapTrade/login", true},
           {Method::Get, "/authorizations", true},
           {Method::Get, "/accounts", true},
           {Method::Get, "/accounts/ABC/positions", true},
           {Method::Get, "/accounts/ABC/options", true},
           {Method::Get, "/accounts/ABC/balances", true},
           {Method::Get, "/accounts/a%2Fb/activities", true},
           {Method::Get, "/accounts//positions", false},
           {Method::Get, "/accounts/ABC/positions/", false},
           {Method::Get, "/accounts/ABC/orders", false},
           {Method::Get, "/accounts/ABC/x/positions", false},
           {Method::Get, "/accounts/", false},
           {Method::Get, "//accounts", false},
           {Method::Get, "accounts", false},
           {Method::Get, "/accounts?userId=1", false},
           {Method::Post, "/accounts", false},
           {Method::Get, "/snapTrade/deleteUser", false},
           {Method::Put, "/snapTrade/deleteUser", false},
           {Method::Get, "/snaptrade/listUsers", false},
           {Method::Get, "/Accounts", false},
           {Method::Get, "", false},
       }) {
    EXPECT_EQ(client::endpoint_permitted(c.method, c.path), c.permitted) << c.path;
  }
}

TEST(SnapTradeClientPaths, QueriesSortStablyAndEncodeEveryReservedByte) {
  EXPECT_EQ(
      client::encode_query({{"userSecret", "s"}, {"userId", "u"}, {"clientId", "c"}, {"timestamp", "1"}}),
      "clientId=c&timestamp=1&userId=u&userSecret=s");
  // Only the keys are sorted: equal keys keep the order they were given in, so "b=2" stays ahead
  // of "b=1".
  EXPECT_EQ(client::encode_query({{"b", "2"}, {"a", "z"}, {"b", "1"}, {"a", "y"}}), "a=z&a=y&b=2&b=1");
  EXPECT_EQ(client::encode_query({{"a", "x"}, {"Z", "y"}}), "Z=y&a=x");
  EXPECT_EQ(client::encode_query({}), "");
  // A space becomes %20, not '+', in keys as well as in values.
  EXPECT_EQ(client::encode_query({{"k y", "a b/c+d:e~f_g-h.i"}}), "k%20y=a%20b%2Fc%2Bd%3Ae~f_g-h.i");
  // Encoding works per byte, so the two UTF-8 bytes of "é" give %C3%A9.
  EXPECT_EQ(client::percent_encode("é&=?#%"), "%C3%A9%26%3D%3F%23%25");
  EXPECT_EQ(client::percent_encode("AZaz09-._~"), "AZaz09-._~");
}

TEST(SnapTradeClientPaths, OnlyFailuresBeforeAnyAnswerAreInTransit) {
  using K = net::HttpError::Kind;
  // Builds an error of the given kind and sets whether an answer had begun to arrive, the two
  // inputs that decide the result.
  auto err = [](K kind, bool started) {
    net::HttpError e = net::HttpError::of(kind, "x");
    e.answer_started = started;
    return e;
  };
  EXPECT_TRUE(client::is_in_transit(err(K::TimedOut, false)));
  EXPECT_TRUE(client::is_in_transit(err(K::Send, false)));
  EXPECT_FALSE(client::is_in_transit(err(K::TimedOut, true)));
  EXPECT_FALSE(client::is_in_transit(err(K::Send, true)));
  // These kinds do not count as in transit even though no answer had started.
  for (K k : {K::Build, K::MalformedUrl, K::InvalidHeader, K::BlockedHost, K::BlockedScheme,
              K::TooManyRedirects, K::Cancelled, K::Status, K::BodyTooLarge}) {
    EXPECT_FALSE(client::is_in_transit(err(k, false))) << err(k, false).debug();
  }
}

TEST(SnapTradeUser, IdentifiersAreVersionFourUuids) {
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    const std::string id = user::new_user_id();
    // Checked first and fatally, because the fixed positions read below need all 36 characters.
    ASSERT_EQ(id.size(), 36u) << id;
    for (size_t at : {8u, 13u, 18u, 23u}) ASSERT_EQ(id[at], '-') << id;
    for (size_t j = 0; j < id.size(); ++j) {
      if (j == 8 || j == 13 || j == 18 || j == 23) continue;
      ASSERT_TRUE((id[j] >= '0' && id[j] <= '9') || (id[j] >= 'a' && id[j] <= 'f')) << id;
    }
    // In the 8-4-4-4-12 layout, position 14 holds the version. Position 19 holds the variant,
    // whose top bits 10 leave only 8, 9, a or b.
    EXPECT_EQ(id[14], '4') << id;
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 1000u);
}

}  // namespace
}  // namespace vek::data::snaptrade
