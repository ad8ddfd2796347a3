#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/net/allowlist.h"
#include "data/net/environment.h"
#include "data/net/release_client.h"
#include "data/tests/fake_http_server.h"
#include "log/log.h"

namespace vek::data::net {
namespace {

TEST(NetAllowlist, HostOfReadsTheTextAsAPlainSplit) {
  struct Case {
    std::string url;
    std::string host;
  };
  for (const Case& c : std::vector<Case>{
           {"https://query1.finance.yahoo.com/v8/finance/chart/AAPL", "query1.finance.yahoo.com"},
           {"HTTPS://Query1.Finance.YAHOO.com", "query1.finance.yahoo.com"},
           {"https://user:pw@query1.finance.yahoo.com:8443/x", "query1.finance.yahoo.com"},
           {"https://a@b@data.sec.gov/", "data.sec.gov"},
           {"https://query1.finance.yahoo.com?x=1", "query1.finance.yahoo.com?x=1"},
           {"https://evil.example?@query1.finance.yahoo.com/", "query1.finance.yahoo.com"},
           {"https://evil.example#@query1.finance.yahoo.com/", "query1.finance.yahoo.com"},
           {"https://query1.finance.yahoo.com./", "query1.finance.yahoo.com."},
           {"query1.finance.yahoo.com", ""},
           {"https://", ""},
           {"https:///path", ""},
           {"https://:443/", ""},
           {"a://b://c/", "b"},
           {"", ""},
       }) {
    EXPECT_EQ(host_of(c.url), c.host) << c.url;
  }
}

TEST(NetAllowlist, CheckUrlAcceptsOnlyListedHosts) {
  Allowlist list = default_hosts();
  struct Case {
    std::string url;
    bool allowed;
  };
  for (const Case& c : std::vector<Case>{
           {"https://QUERY2.finance.yahoo.com/v1/finance/search", true},
           {"https://me:secret@data.sec.gov:443/api/xbrl", true},
           {"https://evil.example?@query1.finance.yahoo.com/", true},  // the transport refuses this one
           {"https://sub.data.sec.gov/", false},
           {"https://data.sec.gov./", false},
           {"https://yahoo.com/", false},
           {"https://query1.finance.yahoo.com?x", false},
       }) {
    SCOPED_TRACE(c.url);
    log::Capture cap;
    auto r = check_url(list, c.url);
    EXPECT_EQ(r.ok(), c.allowed);
    EXPECT_EQ(url_allowed(list, c.url), c.allowed);
    if (c.allowed) {
      EXPECT_EQ(*r, c.url);
      EXPECT_EQ(cap.records().size(), 0u);
    } else {
      EXPECT_EQ(r.error().fmt(), "host not in network allowlist: " + host_of(c.url));
      EXPECT_EQ(cap.count("outbound request blocked: host not in network allowlist"), 1u);
    }
  }
}

TEST(NetAllowlist, AUrlWithoutAHostIsRefusedWithAnEmptyHost) {
  log::Capture cap;
  auto r = check_url(default_hosts(), "query1.finance.yahoo.com");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().fmt(), "host not in network allowlist: ");
  std::vector<log::Record> records = cap.records();
  ASSERT_EQ(records.size(), 1u);
  const log::Record& rec = records[0];
  EXPECT_EQ(rec.level, log::Level::Warn);
  EXPECT_EQ(rec.target, "vek_data::net::allowlist");
  EXPECT_EQ(rec.message, "outbound request blocked: host not in network allowlist");
  ASSERT_EQ(rec.fields.size(), 1u);
  EXPECT_EQ(rec.fields[0], (std::pair<std::string, std::string>{"host", ""}));
}

TEST(NetAllowlist, AnEmptyListRefusesEverything) {
  Allowlist empty;
  EXPECT_FALSE(url_allowed(empty, "https://query1.finance.yahoo.com/"));
  EXPECT_FALSE(allows(empty, ""));
  EXPECT_FALSE(url_allowed(default_hosts(), "no host"));
}

TEST(NetAllowlist, DefaultHostsComeInTheirOrderOnEveryCall) {
  Allowlist list = default_hosts();
  ASSERT_EQ(list.hosts.size(), 7u);
  EXPECT_EQ(list.hosts[0], "query1.finance.yahoo.com");
  EXPECT_EQ(list.hosts[1], "query2.finance.yahoo.com");
  EXPECT_EQ(list.hosts[2], "fc.yahoo.com");
  EXPECT_EQ(list.hosts[3], "api.snaptrade.com");
  EXPECT_EQ(list.hosts[4], kWebHost);
  EXPECT_EQ(list.hosts[5], kReleaseHost);
  EXPECT_EQ(list.hosts[6], "data.sec.gov");
  list.hosts.clear();
  EXPECT_EQ(default_hosts().hosts.size(), 7u);
}

TEST(NetAllowlist, ProductionIsMadeOfConstants) {
  NetEnvironment a = NetEnvironment::production();
  NetEnvironment b = NetEnvironment::production();
  EXPECT_EQ(a.allowlist, default_hosts());
  EXPECT_TRUE(a.require_https);
  EXPECT_TRUE(a.trusted_pem.empty());
  EXPECT_EQ(a.budgets, b.budgets);  // one budget per host for the whole process
  EXPECT_EQ(a.bases.yahoo_query1, "https://query1.finance.yahoo.com");
  EXPECT_EQ(a.bases.release_feed, "https://" + std::string(kWebHost));
  for (const std::string& base : {a.bases.yahoo_query1, a.bases.yahoo_query2, a.bases.yahoo_cookie,
                                  a.bases.snaptrade, a.bases.release_feed, a.bases.edgar}) {
    EXPECT_TRUE(url_allowed(a.allowlist, base)) << base;
  }
  EXPECT_EQ(a.timeouts.yahoo_request, std::chrono::seconds(8));
  EXPECT_NE(NetEnvironment::loopback(1).budgets, NetEnvironment::loopback(1).budgets);
}

TEST(NetRelease, TheClientIsBuiltOnlyForAListedFeedHost) {
  testing::FakeHttpServer server;
  server.on("/releases/latest.json", testing::answer_text("{}"));
  NetEnvironment env = NetEnvironment::loopback(server.port());
  auto client = make_release_client(env);
  ASSERT_TRUE(client.ok()) << client.error().fmt();
  EXPECT_EQ(client->base_url, server.base());
  EXPECT_EQ(client->allowlist, env.allowlist);
  EXPECT_EQ(client->http.settings().connect_timeout, std::chrono::seconds(10));
  EXPECT_EQ(client->http.settings().request_timeout, std::chrono::seconds(20));
  EXPECT_FALSE(client->http.settings().user_agent.has_value());
  Request get = release_get(*client, "/releases/latest.json");
  EXPECT_EQ(get.url, server.base() + "/releases/latest.json");
  auto answer = send(client->http, get);
  ASSERT_TRUE(answer.ok()) << answer.error().fmt();
  EXPECT_EQ(answer->body, "{}");

  env.allowlist = Allowlist{{"data.sec.gov"}};
  log::Capture cap;
  auto refused = make_release_client(env);
  ASSERT_FALSE(refused.ok());
  EXPECT_TRUE(refused.error().is<DataError::Other>());
  EXPECT_EQ(refused.error().fmt(), "host not in network allowlist: 127.0.0.1");
  EXPECT_EQ(cap.count("outbound request blocked: host not in network allowlist"), 1u);
}

TEST(NetRelease, SafeFileNames) {
  struct Case {
    std::string name;
    bool usable;
  };
  for (const Case& c : std::vector<Case>{
           {"vek-1.2.3-linux-x86_64.tar.gz", true},
           {".hidden-but-ordinary", true},
           {"..tar", true},
           {std::string(255, 'a'), true},
           {"", false},
           {".", false},
           {"..", false},
           {"/etc/passwd", false},
           {"a/b", false},
           {"trailing/", false},
           {"back\\slash", false},
           {"\\", false},
           {std::string("nul\0name", 8), false},
           {std::string(256, 'a'), false},
       }) {
    auto got = safe_file_name(c.name);
    EXPECT_EQ(got.has_value(), c.usable) << c.name;
    if (got) {
      EXPECT_EQ(*got, c.name);
    }
  }
}

}  // namespace
}  // namespace vek::data::net
