#include <gtest/gtest.h>
#include <zlib.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include "data/net/host_budget.h"
#include "data/net/transport.h"
#include "data/net/url.h"
#include "data/runtime.h"
#include "data/tests/fake_http_server.h"
#include "log/log.h"

namespace vek::data::net {
namespace {

using testing::answer_redirect;
using testing::answer_text;
using testing::FakeAnswer;
using testing::FakeHttpServer;
using testing::SeenRequest;

// The loopback environment with a budget too large to pace anything: budgets have tests of
// their own.
NetEnvironment unpaced(uint16_t port) {
  NetEnvironment env = NetEnvironment::loopback(port);
  env.budgets = std::make_shared<HostBudgets>(HostBudget{1000, 1000});
  return env;
}

ClientSettings plain_settings(std::string name = "test") {
  ClientSettings s;
  s.name = std::move(name);
  s.request_timeout = std::chrono::seconds(20);
  return s;
}

HttpClient client_for(const NetEnvironment& env, ClientSettings settings = plain_settings()) {
  auto c = build_client(env, std::move(settings));
  EXPECT_TRUE(c.ok());
  return *c;
}

vek::Result<Response, HttpError> get(const HttpClient& client, const std::string& url) {
  Request r;
  r.url = url;
  return send(client, r);
}

std::string gzip(const std::string& in) {
  z_stream z{};
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, in.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

TEST(NetTransport, AnswersComeBackWithStatusHeadersAndBody) {
  FakeHttpServer server;
  FakeAnswer a = answer_text("hello");
  a.status = 404;
  a.headers = {{"X-Thing", "one"}};
  server.on("/x", a);
  auto env = unpaced(server.port());
  ClientSettings s = plain_settings();
  s.user_agent = std::string(kBrowserUserAgent);
  auto r = get(client_for(env, s), server.url("/x?q=1"));
  ASSERT_TRUE(r.ok()) << r.error().fmt();
  EXPECT_EQ(r->status, 404);
  EXPECT_EQ(r->body, "hello");
  EXPECT_EQ(header(*r, "x-thing"), "one");
  EXPECT_FALSE(successful(*r).ok());
  EXPECT_EQ(successful(*r).error().fmt(), "HTTP status 404");
  ASSERT_EQ(server.request_count(), 1u);
  EXPECT_EQ(server.requests()[0].header("User-Agent"), kBrowserUserAgent);

  // A client without a User-Agent sends none.
  ASSERT_TRUE(get(client_for(env), server.url("/x")).ok());
  EXPECT_EQ(server.requests()[1].header("User-Agent"), "");
}

// A request counts as answered when a server sent its status line, a failing status too; one
// that reached no server (nothing listening) does not.
TEST(NetTransport, OnlyAnsweredRequestsCountAsReachingAServer) {
  uint16_t gone_port = 0;
  {
    FakeHttpServer gone;
    gone_port = gone.port();
  }
  FakeHttpServer server;
  FakeAnswer missing = answer_text("no");
  missing.status = 404;
  server.on("/missing", missing);
  server.on("/ok", answer_text("yes"));
  const HttpClient live = client_for(unpaced(server.port()));
  const uint64_t before = answered_on_this_thread();
  ASSERT_TRUE(get(live, server.url("/ok")).ok());
  ASSERT_TRUE(get(live, server.url("/missing")).ok());
  EXPECT_EQ(answered_on_this_thread(), before + 2);

  auto refused = get(client_for(unpaced(gone_port)), "http://127.0.0.1:" + std::to_string(gone_port) + "/ok");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind, HttpError::Kind::Send) << refused.error().debug();
  EXPECT_EQ(answered_on_this_thread(), before + 2);
}

TEST(NetTransport, SendsMethodsHeadersAndBodies) {
  FakeHttpServer server;
  server.otherwise([](const SeenRequest& r) { return answer_text(r.method + " " + r.body); });
  auto env = unpaced(server.port());
  HttpClient client = client_for(env);
  struct Case {
    Method method;
    std::string body;
    std::string answer;
  };
  for (const Case& c : std::vector<Case>{{Method::Get, "", "GET "},
                                         {Method::Post, "{\"a\":1}", "POST {\"a\":1}"},
                                         {Method::Put, "x", "PUT x"},
                                         {Method::Delete, "", "DELETE "}}) {
    Request r;
    r.method = c.method;
    r.url = server.url("/m");
    r.body = c.body;
    r.headers = {{"Content-Type", "application/json"}, {"X-Sig", "abc"}};
    auto got = send(client, r);
    ASSERT_TRUE(got.ok()) << got.error().fmt();
    EXPECT_EQ(got->body, c.answer);
    EXPECT_EQ(server.requests().back().header("X-Sig"), "abc");
  }

  // A header value cannot smuggle in another header.
  Request bad;
  bad.url = server.url("/m");
  bad.headers = {{"X-Sig", "abc\r\nX-Other: 1"}};
  auto refused = send(client, bad);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind, HttpError::Kind::InvalidHeader);
  EXPECT_EQ(server.request_count(), 4u);
}

TEST(NetTransport, UrlsTheAllowlistCheckAndTheConnectionReadApartAreRefused) {
  FakeHttpServer server;
  server.otherwise([](const SeenRequest&) { return answer_text("reached"); });
  auto env = unpaced(server.port());
  HttpClient client = client_for(env);
  std::string port = std::to_string(server.port());
  for (const std::string& url :
       {"http://localhost?@127.0.0.1:" + port + "/", "http://localhost:" + port + "#@127.0.0.1:" + port + "/",
        "http://localhost:" + port + "/"}) {
    SCOPED_TRACE(url);
    log::Capture cap;
    auto r = get(client, url);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, HttpError::Kind::BlockedHost);
    EXPECT_EQ(r.error().host, "localhost");
    EXPECT_EQ(r.error().fmt(), "host not in network allowlist: localhost");
    EXPECT_EQ(cap.count("outbound request blocked: host not in network allowlist"), 1u);
  }
  EXPECT_EQ(server.request_count(), 0u);
  ASSERT_TRUE(get(client, server.url("/")).ok());
}

TEST(NetTransport, MalformedUrlsAreInputErrors) {
  auto env = unpaced(1);
  HttpClient client = client_for(env);
  for (const char* url : {"", "no scheme at all", "http://127.0.0.1:99999999/", "http://127.0.0.1/a b"}) {
    SCOPED_TRACE(url);
    auto r = get(client, url);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, HttpError::Kind::MalformedUrl) << r.error().debug();
  }
}

TEST(NetTransport, ProductionRefusesPlainHttpBeforeConnecting) {
  auto client = build_client(NetEnvironment::production(), plain_settings());
  ASSERT_TRUE(client.ok());
  auto r = get(*client, "http://query1.finance.yahoo.com/v7/finance/quote");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind, HttpError::Kind::BlockedScheme);
  auto other = get(*client, "https://example.com/");
  ASSERT_FALSE(other.ok());
  EXPECT_EQ(other.error().kind, HttpError::Kind::BlockedHost);
}

TEST(NetTransport, RedirectsAreCheckedOnEveryHop) {
  FakeHttpServer server;
  std::string port = std::to_string(server.port());
  server.on("/to-localhost", answer_redirect("http://localhost:" + port + "/landed"));
  server.on("/relative", answer_redirect("next?x=1"));
  server.on("/next", [](const SeenRequest& r) { return answer_text("next " + r.params.find("x")->second); });
  server.on("/landed", answer_text("landed"));
  auto env = unpaced(server.port());
  HttpClient client = client_for(env);

  {
    log::Capture cap;
    auto r = get(client, server.url("/to-localhost"));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().debug(), "BlockedHost(\"localhost\")");
    EXPECT_EQ(cap.count("outbound request blocked: host not in network allowlist"), 1u);
    EXPECT_EQ(server.request_count(), 1u);
  }

  auto r = get(client, server.url("/relative"));
  ASSERT_TRUE(r.ok()) << r.error().fmt();
  EXPECT_EQ(r->body, "next 1");
  EXPECT_EQ(r->url, server.url("/next?x=1"));
}

TEST(NetTransport, FollowsTenHopsAndRefusesTheEleventh) {
  FakeHttpServer server;
  // /hop/N redirects N more times, then answers.
  server.otherwise([](const SeenRequest& r) {
    int left = std::stoi(r.path.substr(5));
    return left == 0 ? answer_text("done")
                     : answer_redirect("/hop/" + std::to_string(left - 1), left % 2 ? 301 : 307);
  });
  auto env = unpaced(server.port());
  HttpClient client = client_for(env);
  auto ten = get(client, server.url("/hop/10"));
  ASSERT_TRUE(ten.ok()) << ten.error().fmt();
  EXPECT_EQ(ten->body, "done");
  auto eleven = get(client, server.url("/hop/11"));
  ASSERT_FALSE(eleven.ok());
  EXPECT_EQ(eleven.error().kind, HttpError::Kind::TooManyRedirects);
  EXPECT_EQ(eleven.error().fmt(), "too many redirects (more than 10)");
}

TEST(NetTransport, RedirectsChangeMethodAsBrowsersDo) {
  FakeHttpServer server;
  server.on("/see-other", answer_redirect("/echo", 303));
  server.on("/temporary", answer_redirect("/echo", 307));
  server.on("/found", answer_redirect("/echo", 302));
  server.on("/echo", [](const SeenRequest& r) {
    return answer_text(r.method + " " + r.body + " " + r.header("Authorization"));
  });
  auto env = unpaced(server.port());
  HttpClient client = client_for(env);
  struct Case {
    std::string path;
    std::string answer;
  };
  for (const Case& c : std::vector<Case>{
           {"/see-other", "GET  secret"}, {"/temporary", "POST b secret"}, {"/found", "GET  secret"}}) {
    Request r;
    r.method = Method::Post;
    r.url = server.url(c.path);
    r.body = "b";
    r.headers = {{"Authorization", "secret"}};
    auto got = send(client, r);
    ASSERT_TRUE(got.ok()) << got.error().fmt();
    EXPECT_EQ(got->body, c.answer) << c.path;
  }
}

TEST(NetTransport, AnswersAreCappedAfterDecoding) {
  FakeHttpServer server;
  const size_t cap = kYahooBodyCap;
  server.on("/big", answer_text(std::string(9 << 20, 'x')));
  FakeAnswer bomb;
  bomb.body = gzip(std::string(9 << 20, '\0'));
  bomb.headers = {{"Content-Encoding", "gzip"}};
  server.on("/bomb", bomb);
  FakeAnswer small;
  small.body = gzip(std::string(cap, 'a'));
  small.headers = {{"Content-Encoding", "gzip"}};
  server.on("/fits", small);
  ASSERT_LT(bomb.body.size(), size_t{64} << 10);

  auto env = unpaced(server.port());
  ClientSettings s = plain_settings();
  s.body_cap = cap;
  HttpClient client = client_for(env, s);
  for (const char* path : {"/big", "/bomb"}) {
    auto r = get(client, server.url(path));
    ASSERT_FALSE(r.ok()) << path;
    EXPECT_EQ(r.error().kind, HttpError::Kind::BodyTooLarge) << r.error().debug();
    EXPECT_EQ(r.error().fmt(), "response body larger than 8388608 bytes");
  }
  auto fits = get(client, server.url("/fits"));
  ASSERT_TRUE(fits.ok()) << fits.error().fmt();
  EXPECT_EQ(fits->body.size(), cap);
}

TEST(NetTransport, ASlowAnswerTimesOut) {
  FakeHttpServer server;
  FakeAnswer slow = answer_text("late");
  slow.delay = std::chrono::seconds(1);
  server.on("/slow", slow);
  auto env = unpaced(server.port());
  ClientSettings s = plain_settings();
  s.request_timeout = std::chrono::milliseconds(200);
  auto r = get(client_for(env, s), server.url("/slow"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind, HttpError::Kind::TimedOut) << r.error().debug();
}

TEST(NetTransport, ATimeOutSaysWhetherTheAnswerHadBegun) {
  FakeHttpServer server;
  FakeAnswer silent = answer_text("late");
  silent.delay = std::chrono::seconds(30);
  server.on("/silent", silent);
  FakeAnswer stalled = answer_text("part");
  stalled.stall_after_headers = true;
  server.on("/stalled", stalled);
  auto env = unpaced(server.port());
  ClientSettings s = plain_settings();
  s.request_timeout = std::chrono::milliseconds(200);
  HttpClient client = client_for(env, s);
  auto before = get(client, server.url("/silent"));
  ASSERT_FALSE(before.ok());
  EXPECT_EQ(before.error().kind, HttpError::Kind::TimedOut);
  EXPECT_FALSE(before.error().answer_started);
  auto during = get(client, server.url("/stalled"));
  ASSERT_FALSE(during.ok());
  EXPECT_EQ(during.error().kind, HttpError::Kind::TimedOut);
  EXPECT_TRUE(during.error().answer_started);
}

TEST(NetTransport, ARequestMayTakeARedirectAsItsAnswer) {
  FakeHttpServer server;
  server.on("/moved", answer_redirect("/landed", 301));
  server.on("/landed", answer_text("landed"));
  HttpClient client = client_for(unpaced(server.port()));
  Request r;
  r.url = server.url("/moved");
  r.follow_redirects = false;
  auto kept = send(client, r);
  ASSERT_TRUE(kept.ok()) << kept.error().fmt();
  EXPECT_EQ(kept->status, 301);
  EXPECT_EQ(header(*kept, "location"), "/landed");
  EXPECT_EQ(server.request_count(), 1u);
  auto followed = get(client, server.url("/moved"));
  ASSERT_TRUE(followed.ok());
  EXPECT_EQ(followed->body, "landed");
}

TEST(NetTransport, ACancelledRequestEnds) {
  FakeHttpServer server;
  FakeAnswer held = answer_text("late");
  held.delay = std::chrono::seconds(60);
  server.on("/held", held);
  auto env = unpaced(server.port());
  HttpClient client = client_for(env);
  CancelToken cancel;
  auto pending = std::async(std::launch::async, [&] {
    Request r;
    r.url = server.url("/held");
    return send(client, r, &cancel);
  });
  ASSERT_TRUE(server.wait_for_requests(1));
  cancel.cancel();
  auto r = pending.get();
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind, HttpError::Kind::Cancelled);
}

// A quit never waits out a fetch: what is sent on a runtime's workers ends when its quit
// begins, with or without a token of the caller's, and nothing more leaves after it.
TEST(NetTransport, SendsOnARuntimeWorkerEndWhenItsQuitBegins) {
  FakeHttpServer server;
  FakeAnswer held = answer_text("late");
  held.delay = std::chrono::seconds(60);
  server.on("/held", held);
  HttpClient client = client_for(unpaced(server.port()));
  RuntimeOptions two;
  two.workers = 2;
  auto rt = Runtime::create(two);
  ASSERT_TRUE(rt.ok());
  const RuntimeHandle handle = (*rt)->handle();
  const CancelToken callers;
  auto on_worker = [&](const CancelToken* cancel) {
    auto kind = std::make_shared<std::promise<std::optional<HttpError::Kind>>>();
    auto out = kind->get_future();
    handle.spawn([&, cancel, kind] {
      Request r;
      r.url = server.url("/held");
      auto answer = send(client, r, cancel);
      kind->set_value(answer ? std::nullopt : std::optional(answer.error().kind));
    });
    return out;
  };
  auto plain = on_worker(nullptr);
  auto with_token = on_worker(&callers);
  ASSERT_TRUE(server.wait_for_requests(2));
  handle.begin_quit();
  EXPECT_EQ(plain.get(), HttpError::Kind::Cancelled);
  EXPECT_EQ(with_token.get(), HttpError::Kind::Cancelled);
  EXPECT_FALSE(callers.cancelled());

  EXPECT_EQ(on_worker(nullptr).get(), HttpError::Kind::Cancelled);
  EXPECT_EQ(server.request_count(), 2u);
  (*rt)->shutdown();
}

TEST(NetTransport, CookiesStayWithTheirClient) {
  FakeHttpServer server;
  FakeAnswer set = answer_text("set");
  set.headers = {{"Set-Cookie", "B=abc; Path=/"}};
  server.on("/set", set);
  server.on("/echo", [](const SeenRequest& r) { return answer_text(r.header("Cookie")); });
  auto env = unpaced(server.port());
  ClientSettings jar = plain_settings();
  jar.cookie_jar = true;
  HttpClient first = client_for(env, jar);
  HttpClient second = client_for(env, jar);
  HttpClient copy_of_first = first;
  ASSERT_TRUE(get(first, server.url("/set")).ok());
  EXPECT_EQ(get(copy_of_first, server.url("/echo"))->body, "B=abc");
  EXPECT_EQ(get(second, server.url("/echo"))->body, "");
  EXPECT_EQ(get(client_for(env), server.url("/set"))->body, "set");
}

TEST(NetTransport, ASeedKeepsItsRedirectAnswerAndCookiesWhenTheHopIsRefused) {
  FakeHttpServer server;
  FakeAnswer seed = answer_redirect("http://localhost:" + std::to_string(server.port()) + "/consent");
  seed.headers.emplace_back("Set-Cookie", "A3=d=xyz; Path=/");
  server.on("/seed", seed);
  server.on("/echo", [](const SeenRequest& r) { return answer_text(r.header("Cookie")); });
  auto env = unpaced(server.port());
  ClientSettings jar = plain_settings();
  jar.cookie_jar = true;
  HttpClient client = client_for(env, jar);
  Request r;
  r.url = server.url("/seed");
  r.keep_refused_redirect = true;
  log::Capture cap;
  auto got = send(client, r);
  ASSERT_TRUE(got.ok()) << got.error().fmt();
  EXPECT_EQ(got->status, 302);
  EXPECT_EQ(cap.count("outbound request blocked"), 1u);
  EXPECT_EQ(get(client, server.url("/echo"))->body, "A3=d=xyz");
}

TEST(NetTransport, EncodedPartsReachTheServerIntact) {
  FakeHttpServer server;
  server.otherwise([](const SeenRequest&) { return answer_text("ok"); });
  auto env = unpaced(server.port());
  HttpClient client = client_for(env);
  for (const std::string value : {"A#B", "../x", "..", ".", "a b", "line\r\nX-Injected: 1", "^GSPC",
                                  "\xC3\xA9", "a+b&c=d", "BRK.B", "?q=1"}) {
    SCOPED_TRACE(value);
    std::string url = server.url("/chart/" + encode_path_segment(value) + "?" +
                                 encode_query({{"symbol", value}, {"crumb", "c/d"}}));
    auto r = get(client, url);
    ASSERT_TRUE(r.ok()) << r.error().fmt();
    EXPECT_EQ(r->status, 200) << r->body;
    SeenRequest seen = server.requests().back();
    EXPECT_EQ(seen.path, "/chart/" + value);
    ASSERT_EQ(seen.params.count("symbol"), 1u);
    EXPECT_EQ(seen.params.find("symbol")->second, value);
    EXPECT_EQ(seen.params.find("crumb")->second, "c/d");
    EXPECT_EQ(seen.header("X-Injected"), "");
  }
}

TEST(NetTransport, EncodingKeepsOnlyUnreservedCharacters) {
  struct Case {
    std::string in;
    std::string component;
    std::string segment;
  };
  for (const Case& c : std::vector<Case>{
           {"AZaz09-._~", "AZaz09-._~", "AZaz09-._~"},
           {"A#B", "A%23B", "A%23B"},
           {"../x", "..%2Fx", "..%2Fx"},
           {"..", "..", "%2E%2E"},
           {".", ".", "%2E"},
           {"a b", "a%20b", "a%20b"},
           {"\r\n", "%0D%0A", "%0D%0A"},
           {"^GSPC", "%5EGSPC", "%5EGSPC"},
           {"\xC3\xA9", "%C3%A9", "%C3%A9"},
           {"", "", ""},
       }) {
    EXPECT_EQ(encode_component(c.in), c.component) << c.in;
    EXPECT_EQ(encode_path_segment(c.in), c.segment) << c.in;
  }
  EXPECT_EQ(encode_query({{"symbols", "A,B"}, {"crumb", "x/y="}}), "symbols=A%2CB&crumb=x%2Fy%3D");
}

TEST(NetTransport, TlsIsVerifiedAndARedirectToPlainHttpIsRefused) {
  FakeHttpServer tls(FakeHttpServer::Tls::On);
  FakeHttpServer plain;
  plain.on("/x", answer_text("plain"));
  tls.on("/secure", answer_text("secure"));
  tls.on("/down", answer_redirect(plain.url("/x")));
  auto env = unpaced(tls.port());

  // Without trusting the test certificate the handshake fails.
  auto untrusted = get(client_for(env), tls.url("/secure"));
  ASSERT_FALSE(untrusted.ok());
  EXPECT_EQ(untrusted.error().kind, HttpError::Kind::Send) << untrusted.error().debug();

  env.trusted_pem = tls.certificate_pem();
  HttpClient client = client_for(env);
  auto ok = get(client, tls.url("/secure"));
  ASSERT_TRUE(ok.ok()) << ok.error().fmt();
  EXPECT_EQ(ok->body, "secure");

  auto down = get(client, tls.url("/down"));
  ASSERT_FALSE(down.ok());
  EXPECT_EQ(down.error().kind, HttpError::Kind::BlockedScheme) << down.error().debug();
  EXPECT_EQ(plain.request_count(), 0u);
}

TEST(NetTransport, ManyThreadsShareOneClient) {
  FakeHttpServer server;
  server.otherwise([](const SeenRequest& r) { return answer_text(r.path); });
  auto env = unpaced(server.port());
  HttpClient client = client_for(env);
  std::vector<std::future<bool>> done;
  for (int i = 0; i < 8; ++i) {
    done.push_back(std::async(std::launch::async, [&, i] {
      bool all = true;
      for (int j = 0; j < 5; ++j) {
        std::string path = "/t" + std::to_string(i) + "-" + std::to_string(j);
        auto r = get(client, server.url(path));
        all = all && r.ok() && r->body == path;
      }
      return all;
    }));
  }
  for (auto& f : done) EXPECT_TRUE(f.get());
  EXPECT_EQ(server.request_count(), 40u);
}

}  // namespace
}  // namespace vek::data::net
