/*
 * Drives the client and its typed calls against a fake HTTP server on the loopback, with a clock
 * that skips its sleeps. A test sets answers by path, makes calls, then checks the requests the
 * server saw, the sleeps the clock noted and the log records caught. This covers signing, the
 * endpoint list, rate limiting, retries, paging and keeping secrets out of texts. Each test or
 * table case builds its own rig, so permits, counts and time start afresh.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "data/net/host_budget.h"
#include "data/snaptrade/calls.h"
#include "data/snaptrade/client.h"
#include "data/snaptrade/sign.h"
#include "data/tests/fake_http_server.h"
#include "log/log.h"

namespace vek::data::snaptrade {
namespace {

using testing::answer_text;
using testing::FakeAnswer;
using testing::FakeHttpServer;
using testing::SeenRequest;

constexpr std::string_view kKey = "test-consumer-key";
// The blank, slash and plus each need percent-encoding in a query, so raw and encoded forms differ
// and both can be looked for.
constexpr std::string_view kUserSecret = "s cr/t+S3CRET";

// Sleeps return at once with the time moved on, and are remembered.
class SnapTradeSkipClock final : public Clock {
 public:
  // The steady time starts at zero and the wall time at wall_start; the two then move together.
  explicit SnapTradeSkipClock(std::chrono::system_clock::time_point wall_start) : wall_start_(wall_start) {}
  TimePoint now() const override {
    std::lock_guard lock(mu_);
    return now_;
  }
  // Derived from the steady time, so a skipped sleep moves the wall clock as well: after a 600 ms
  // sleep it reads 600 ms past the start.
  std::chrono::system_clock::time_point wall() const override {
    std::lock_guard lock(mu_);
    return wall_start_ + std::chrono::duration_cast<std::chrono::system_clock::duration>(now_ - TimePoint{});
  }
  // Ignores the cancel token and reports Reached at once. A time already past is neither noted nor
  // allowed to turn the clock back, so sleeps() lists real waits only.
  Wake sleep_until(TimePoint until, const CancelToken* = nullptr) const override {
    std::lock_guard lock(mu_);
    if (until > now_) {
      sleeps_.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(until - now_).count());
      now_ = until;
    }
    return Wake::Reached;
  }
  std::vector<int64_t> sleeps() const {
    std::lock_guard lock(mu_);
    return sleeps_;
  }

 private:
  // Guards now_ and sleeps_. All three are mutable because the Clock interface makes sleep_until
  // const, yet here it moves the time.
  mutable std::mutex mu_;
  mutable TimePoint now_{};
  mutable std::vector<int64_t> sleeps_;
  std::chrono::system_clock::time_point wall_start_;
};

// Joins server, clock and client. The server is declared first, so its port is known when the
// client is built and it outlives the client on the way down.
struct SnapTradeRig {
  // The default wall time is what appears as timestamp=1700000000 in the signed queries. The
  // request timeout is a parameter because the stall test needs a short one.
  explicit SnapTradeRig(std::chrono::system_clock::time_point wall =
                            std::chrono::system_clock::time_point(std::chrono::seconds(1700000000)),
                        std::chrono::milliseconds request_timeout = std::chrono::seconds(20))
      : clock(std::make_shared<SnapTradeSkipClock>(wall)) {
    net::NetEnvironment env = net::NetEnvironment::loopback(server.port());
    env.budgets = std::make_shared<net::HostBudgets>(net::HostBudget{1000, 1000});
    ClientOptions options;
    options.request_timeout = request_timeout;
    options.clock = clock;
    auto made = SnapTradeClient::create(env, Credentials{Secret("VEK-TEST"), Secret(kKey)}, options);
    EXPECT_TRUE(made.ok()) << (made ? "" : made.error().fmt());
    client.emplace(std::move(*made));
  }

  FakeHttpServer server;
  std::shared_ptr<SnapTradeSkipClock> clock;
  std::optional<SnapTradeClient> client;
};

// Returns the query still percent-encoded, as it was sent, since that is the text the signature
// covers. Without a question mark the result is empty.
std::string query_of(const SeenRequest& r) {
  const size_t q = r.target.find('?');
  return q == std::string::npos ? "" : r.target.substr(q + 1);
}

// Keeps the keys in the order sent and does not sort or merge them, so a comparison also proves
// the order and that no key comes twice: "a=1&b=2" gives a, b.
std::vector<std::string> query_keys(const SeenRequest& r) {
  std::vector<std::string> keys;
  std::string q = query_of(r);
  for (size_t start = 0; start < q.size();) {
    size_t amp = q.find('&', start);
    std::string pair = q.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
    keys.push_back(pair.substr(0, pair.find('=')));
    if (amp == std::string::npos) break;
    start = amp + 1;
  }
  return keys;
}

// The given headers replace those answer_text set, so an empty list leaves none.
FakeAnswer status_answer(int status, std::string body,
                         std::vector<std::pair<std::string, std::string>> headers = {}) {
  FakeAnswer a = answer_text(std::move(body));
  a.status = status;
  a.headers = std::move(headers);
  return a;
}

std::string error_text(const DataError& e) { return e.fmt(); }

// The first signature is worked out again from the query the server received, so it must cover the
// very bytes sent. The second is compared with a fixed value, which would also expose a change in
// sign_request itself.
TEST(SnapTradeClient, EveryAttemptIsSignedOverItsOwnQuery) {
  SnapTradeRig rig;
  rig.server.on("/api/v1/accounts", answer_text(R"([{"id":"a-1"}])"));
  rig.server.on("/api/v1/snapTrade/login", answer_text(R"({"redirectURI":"https://portal.example/p?t=1"})"));
  auto accounts = list_accounts(*rig.client, "u-1", kUserSecret);
  ASSERT_TRUE(accounts.ok()) << accounts.error().fmt();
  ASSERT_EQ(accounts->size(), 1u);
  auto link = login(*rig.client, "u-1", "s1", std::string_view("auth-9"));
  ASSERT_TRUE(link.ok()) << link.error().fmt();
  EXPECT_EQ(*link, "https://portal.example/p?t=1");

  auto seen = rig.server.requests();
  ASSERT_EQ(seen.size(), 2u);
  // The pairs are sorted by key, and the secret is encoded: the blank as %20, the slash as %2F,
  // the plus as %2B.
  EXPECT_EQ(query_of(seen[0]),
            "clientId=VEK-TEST&timestamp=1700000000&userId=u-1&userSecret=s%20cr%2Ft%2BS3CRET");
  EXPECT_EQ(seen[0].header("signature"),
            sign::sign_request(kKey, nullptr, "/api/v1/accounts", query_of(seen[0])));
  EXPECT_EQ(seen[1].method, "POST");
  EXPECT_EQ(seen[1].body, R"({"connectionType":"read","reconnect":"auth-9"})");
  EXPECT_EQ(seen[1].header("Content-Type"), "application/json");
  // The known answer of the login message.
  EXPECT_EQ(seen[1].header("signature"), "0lvCMQc8p7z5WCb6qFZn+1BpYLbTX5jt1sIhYTJQBPg=");
}

// Which pairs are sent depends on the call: deleting a user carries no userSecret, and listing
// activities adds the dates, limit and offset.
TEST(SnapTradeClient, TheQueryHoldsExactlyTheCallsPairsSorted) {
  SnapTradeRig rig;
  rig.server.otherwise([](const SeenRequest&) { return answer_text("[]"); });
  // Handlers are found by the decoded path, while the check on target below looks at the encoded
  // one.
  rig.server.on("/api/v1/accounts/a/b?c d/activities", answer_text(R"({"data":[]})"));
  ASSERT_TRUE(account_positions(*rig.client, "u-1", "sec-ret-42", "ABC").ok());
  ASSERT_TRUE(list_activities(*rig.client, "u-1", "sec-ret-42", "a/b?c d", "2024-01-01", "2025-12-31").ok());
  ASSERT_TRUE(delete_user(*rig.client, "U-X").ok());
  auto seen = rig.server.requests();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].path, "/api/v1/accounts/ABC/positions");
  EXPECT_EQ(query_keys(seen[0]), (std::vector<std::string>{"clientId", "timestamp", "userId", "userSecret"}));
  // The slash and question mark of the account id are encoded, so an id can neither add a path
  // segment nor begin the query.
  EXPECT_EQ(seen[1].target.substr(0, seen[1].target.find('?')), "/api/v1/accounts/a%2Fb%3Fc%20d/activities");
  EXPECT_EQ(query_keys(seen[1]),
            (std::vector<std::string>{"clientId", "endDate", "limit", "offset", "startDate", "timestamp",
                                      "userId", "userSecret"}));
  EXPECT_EQ(seen[1].params.find("limit")->second, "1000");
  EXPECT_EQ(seen[2].method, "DELETE");
  EXPECT_EQ(query_keys(seen[2]), (std::vector<std::string>{"clientId", "timestamp", "userId"}));
}

// Five seconds before the epoch would be -5; the timestamp is held at 0 instead.
TEST(SnapTradeClient, BeforeTheEpochTheTimestampIsZero) {
  SnapTradeRig rig(std::chrono::system_clock::time_point(std::chrono::seconds(-5)));
  rig.server.on("/api/v1/snapTrade/listUsers", answer_text("[]"));
  ASSERT_TRUE(list_users(*rig.client).ok());
  EXPECT_EQ(rig.server.requests().at(0).params.find("timestamp")->second, "0");
}

TEST(SnapTradeClient, ARefusedPathSendsNothingAndTakesNoPermit) {
  SnapTradeRig rig;
  rig.server.otherwise([](const SeenRequest&) { return answer_text("[]"); });
  vek::log::Capture cap;
  // The empty account id produces /accounts//positions, which matches no permitted pattern.
  auto refused = account_positions(*rig.client, "u-1", "sec-ret-42", "");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(error_text(refused.error()),
            "snaptrade request GET /accounts//positions, refused: not on the read-only endpoint list");
  // The list goes by method as well as path: /accounts is readable by GET but refused for POST.
  auto direct = rig.client->request(net::Method::Post, "/accounts", {}, nullptr, read_accounts);
  ASSERT_FALSE(direct.ok());
  EXPECT_EQ(error_text(direct.error()),
            "snaptrade request POST /accounts, refused: not on the read-only endpoint list");
  EXPECT_EQ(cap.count("refused snaptrade request: endpoint not permitted"), 2u);
  EXPECT_EQ(rig.server.request_count(), 0u);
  // The whole burst of four is still there; the fifth waits a refill.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(list_users(*rig.client).ok());
  // Had the two refusals taken a permit each, the third of these calls would already have slept.
  EXPECT_TRUE(rig.clock->sleeps().empty());
  ASSERT_TRUE(list_users(*rig.client).ok());
  // One refill takes 250 ms, which is four requests a second once the burst is spent.
  EXPECT_EQ(rig.clock->sleeps(), (std::vector<int64_t>{250}));
}

// A GET is tried up to three times, with 600 ms and then 2000 ms between tries; a POST is sent
// once. Retry-After replaces the wait when it is a number of seconds: 5 gives 5000 ms and 10 is
// still obeyed, but 30 ends the call at once. A date in it is not read, so the usual 600 ms
// applies.
TEST(SnapTradeClient, RetriesFollowTheStatusTheMethodAndRetryAfter) {
  struct Case {
    std::string what;
    std::vector<FakeAnswer> answers;  // in turn; the last repeats
    bool post = false;
    size_t requests;
    std::vector<int64_t> delays;  // the retry sleeps, limiter refills aside
    std::string result;
  };
  const auto down = status_answer(503, R"({"detail":"down"})");
  const auto ok = answer_text(R"(["u1"])");
  // The error texts show an order of preference: a code given as text beats the status, and detail
  // beats message. A code given as a number makes the body unusable, and the error then names path
  // and status. A 204 counts as success, but its empty body cannot be parsed as a list.
  const std::vector<Case> cases{
      {"503 three times", {down}, false, 3, {600, 2000}, "snaptrade error (503): down"},
      {"503 then success", {down, ok}, false, 2, {600}, "u1"},
      {"429 asks for 5 s", {status_answer(429, "{}", {{"Retry-After", "5"}}), ok}, false, 2, {5000}, "u1"},
      {"429 asks for 30 s: no retry",
       {status_answer(429, R"({"code":"429","message":"slow"})", {{"Retry-After", "30"}})},
       false,
       1,
       {},
       "snaptrade error (429): slow"},
      {"429 asks for +10 s",
       {status_answer(429, "{}", {{"Retry-After", " +10 "}}), ok},
       false,
       2,
       {10000},
       "u1"},
      {"429 with a date",
       {status_answer(429, "{}", {{"Retry-After", "Wed, 21 Oct 2015 07:28:00 GMT"}}), ok},
       false,
       2,
       {600},
       "u1"},
      {"404 is not retried",
       {status_answer(404, R"({"detail":"no such user"})")},
       false,
       1,
       {},
       "snaptrade error (404): no such user"},
      {"a POST is sent once",
       {status_answer(500, "{}")},
       true,
       1,
       {},
       "snaptrade error (500): snaptrade request failed"},
      {"301 is not followed",
       {status_answer(301, "", {{"Location", "/elsewhere"}})},
       false,
       1,
       {},
       "snaptrade request to /api/v1/snapTrade/listUsers failed with status 301 Moved Permanently"},
      {"code, detail and message",
       {status_answer(400, R"({"code":"1076","detail":"d","message":"m"})")},
       false,
       1,
       {},
       "snaptrade error (1076): d"},
      {"message alone",
       {status_answer(400, R"({"message":"m","status":400})")},
       false,
       1,
       {},
       "snaptrade error (400): m"},
      {"a numeric code",
       {status_answer(400, R"({"code":1076})")},
       false,
       1,
       {},
       "snaptrade request to /api/v1/snapTrade/listUsers failed with status 400 Bad Request"},
      {"not JSON",
       {status_answer(599, "<html>")},
       true,
       1,
       {},
       "snaptrade request to /api/v1/snapTrade/registerUser failed with status 599 <unknown status code>"},
      {"204 for a list",
       {status_answer(204, "")},
       false,
       1,
       {},
       "failed to parse snaptrade response for /api/v1/snapTrade/listUsers: EOF while parsing a value at "
       "line 1 "
       "column 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SnapTradeRig rig;
    // Shared by the handler's copies on both routes, so they count requests together.
    auto turn = std::make_shared<size_t>(0);
    auto answers = c.answers;
    auto next = [turn, answers](const SeenRequest&) {
      // The index stops at the last answer: with {down, ok} the requests get 0, 1, 1 and so on,
      // with {down} they all get 0.
      return answers[std::min((*turn)++, answers.size() - 1)];
    };
    rig.server.on("/api/v1/snapTrade/listUsers", next);
    rig.server.on("/api/v1/snapTrade/registerUser", next);
    // Would answer a followed redirect with an empty list, so following one would change both the
    // result and the request count.
    rig.server.on("/elsewhere", answer_text("[]"));
    vek::log::Capture cap;
    std::string got;
    if (c.post) {
      auto r = register_user(*rig.client, "u-1");
      got = r ? r->user_id : error_text(r.error());
    } else {
      auto r = list_users(*rig.client);
      got = r ? (r->empty() ? "" : r->front()) : error_text(r.error());
    }
    EXPECT_EQ(got, c.result);
    EXPECT_EQ(rig.server.request_count(), c.requests);
    // No case sends more than three requests, which fits in the burst of four, so the list holds
    // retry waits alone.
    EXPECT_EQ(rig.clock->sleeps(), c.delays);
    std::vector<std::string> warned;
    for (const auto& rec : cap.records()) {
      if (rec.message != "snaptrade request returned a transient status; retrying") continue;
      std::string line;
      // Every field ends with a blank, so the searches below match whole values: "delay_ms=600 "
      // is not found in "delay_ms=6000 ".
      for (const auto& [k, v] : rec.fields) line += k + "=" + v + " ";
      warned.push_back(line);
    }
    // Has to stop the test on a mismatch, because the loop uses the same index for the delays.
    ASSERT_EQ(warned.size(), c.delays.size());
    for (size_t i = 0; i < warned.size(); ++i) {
      // Attempts are numbered from 0, so the first failed try logs attempt=0 with the first delay.
      EXPECT_NE(warned[i].find("attempt=" + std::to_string(i) + " "), std::string::npos) << warned[i];
      EXPECT_NE(warned[i].find("delay_ms=" + std::to_string(c.delays[i]) + " "), std::string::npos)
          << warned[i];
      // The path is fixed because the cases that wait are all GETs of listUsers.
      EXPECT_NE(warned[i].find("path=/api/v1/snapTrade/listUsers "), std::string::npos) << warned[i];
    }
  }
}

// A success status is not enough for a deletion: the empty 200 is reported as a parse failure. A
// DELETE is not repeated even on a 503, which a GET would retry.
TEST(SnapTradeClient, ADeletionNeedsAJsonAnswerAndIsSentOnce) {
  SnapTradeRig rig;
  rig.server.on("/api/v1/snapTrade/deleteUser", answer_text(""));
  auto empty = delete_user(*rig.client, "u-1");
  ASSERT_FALSE(empty.ok());
  EXPECT_EQ(error_text(empty.error()),
            "failed to parse snaptrade response for /api/v1/snapTrade/deleteUser: EOF while parsing a value "
            "at line 1 "
            "column 0");
  rig.server.on("/api/v1/snapTrade/deleteUser", status_answer(503, "{}"));
  EXPECT_FALSE(delete_user(*rig.client, "u-1").ok());
  // One request for the empty answer and one for the 503.
  EXPECT_EQ(rig.server.request_count(), 2u);
  rig.server.on("/api/v1/snapTrade/deleteUser", answer_text(R"({"status":"deleted","userId":"u-1"})"));
  EXPECT_TRUE(delete_user(*rig.client, "u-1").ok());
}

// The line is drawn at the answer's headers. Once they have come, a stall in the body fails the
// call at once; when nothing has come, the request is tried again like a 503.
TEST(SnapTradeClient, AStallWhileReadingIsNotRetriedButNoAnswerIs) {
  SnapTradeRig rig(std::chrono::system_clock::time_point(std::chrono::seconds(1700000000)),
                   std::chrono::milliseconds(300));
  FakeAnswer stall = answer_text("[");
  stall.stall_after_headers = true;
  rig.server.on("/api/v1/accounts", stall);
  FakeAnswer silent = answer_text("[]");
  // Far beyond the 300 ms timeout, so each try ends by timing out.
  silent.delay = std::chrono::seconds(60);
  rig.server.on("/api/v1/authorizations", silent);

  vek::log::Capture cap;
  auto stalled = list_accounts(*rig.client, "u-1", kUserSecret);
  ASSERT_FALSE(stalled.ok());
  EXPECT_TRUE(std::holds_alternative<DataError::Http>(stalled.error().v)) << stalled.error().debug();
  EXPECT_EQ(rig.server.request_count(), 1u);

  auto unanswered = list_authorizations(*rig.client, "u-1", kUserSecret);
  ASSERT_FALSE(unanswered.ok());
  ASSERT_TRUE(std::holds_alternative<DataError::Http>(unanswered.error().v)) << unanswered.error().debug();
  EXPECT_EQ(std::get<DataError::Http>(unanswered.error().v).error.kind, net::HttpError::Kind::TimedOut);
  // One request from the stalled call and three from the unanswered one. The two sleeps below
  // belong to the second call alone.
  EXPECT_EQ(rig.server.request_count(), 4u);
  EXPECT_EQ(rig.clock->sleeps(), (std::vector<int64_t>{600, 2000}));
  EXPECT_EQ(cap.count("snaptrade request failed in transit; retrying"), 2u);
  for (const auto& e : {stalled.error(), unanswered.error()}) {
    EXPECT_EQ(e.fmt().find("userSecret"), std::string::npos) << e.fmt();
    // S3CRET is the tail of the secret that encoding leaves unchanged, so it would be found in the
    // raw and in the encoded form alike.
    EXPECT_EQ(e.debug().find("S3CRET"), std::string::npos) << e.debug();
  }
}

// The offset grows by the rows received, not by the limit of 1000. With pages of 3 and 2 and a
// total of 10, the offsets are 0, 3 and 5; the third page is empty and ends the call with 5 rows.
TEST(SnapTradeClient, ActivitiesArePagedUntilTheTotalOrAnEmptyPage) {
  // Builds a body with n rows named a0, a1 and so on, starting again at a0 on each page. Without a
  // total the pagination object is left out altogether.
  auto page = [](size_t n, std::optional<uint32_t> total) {
    std::string body = R"({"data":[)";
    for (size_t i = 0; i < n; ++i)
      body += (i ? "," : "") + std::string(R"({"id":"a)") + std::to_string(i) + "\"}";
    body += "]";
    if (total) body += R"(,"pagination":{"total":)" + std::to_string(*total) + "}";
    return body + "}";
  };
  struct Case {
    std::string what;
    std::vector<std::string> pages;  // by request; past the end: an empty page
    size_t requests;
    std::string result;
  };
  // A missing or zero total ends the paging after one page, even a full one. A page that cannot be
  // read fails the whole call, and the rows already fetched are not returned.
  const std::vector<Case> cases{
      {"an empty first page", {page(0, 0)}, 1, "0"},
      {"1000, 1000 and 234 of 2234", {page(1000, 2234), page(1000, 2234), page(234, 2234)}, 3, "2234"},
      {"no pagination ends after the page", {page(1000, std::nullopt)}, 1, "1000"},
      {"a total of 0 ends after the page", {page(1000, 0)}, 1, "1000"},
      {"a total beyond what comes ends at an empty page", {page(3, 10), page(2, 10)}, 3, "5"},
      {"a failing second page fails the call",
       {page(1000, 2000), "{\"data\":null}"},
       2,
       "failed to parse snaptrade response for /api/v1/accounts/A/activities: invalid type: null, expected a "
       "sequence at line 1 column 12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SnapTradeRig rig;
    auto pages = c.pages;
    rig.server.on("/api/v1/accounts/A/activities", [pages, page](const SeenRequest& r) {
      const size_t offset = std::stoul(r.params.find("offset")->second);
      size_t index = 0, seen = 0;
      // Finds the page that starts at the requested offset by adding up the sizes of those before
      // it. For pages of 1000, 1000 and 234, offset 2000 passes two and lands on index 2.
      while (index < pages.size() && seen < offset) {
        auto got = read_activities(pages[index]);
        // An unreadable page counts as one row, so the walk still moves forward.
        seen += got ? got->data.size() : 1;
        ++index;
      }
      return answer_text(index < pages.size() ? pages[index] : page(0, std::nullopt));
    });
    auto r = list_activities(*rig.client, "u", "sec-ret-42", "A", "2024-01-01", "2025-12-31");
    EXPECT_EQ(r ? std::to_string(r->size()) : error_text(r.error()), c.result);
    EXPECT_EQ(rig.server.request_count(), c.requests);
    if (r && r->size() == 2234) {
      // The first row of the second page follows straight after the 1000 of the first. Its id
      // repeats an earlier one, so rows are not merged by id.
      EXPECT_EQ((*r)[1000].id, "a0");
      auto seen = rig.server.requests();
      EXPECT_EQ(seen[2].params.find("offset")->second, "2000");
    }
  }
}

// Each answer tempts the client to repeat a secret in another way: an error that echoes it, a
// cut-off body holding a new one, a login link of the wrong shape, and a list that fails to parse.
TEST(SnapTradeClient, SecretsStayOutOfLogsAndErrorTexts) {
  SnapTradeRig rig;
  rig.server.on("/api/v1/accounts",
                status_answer(401, std::string(R"({"code":"401","detail":"bad secret )") +
                                       std::string(kUserSecret) + " for key " + std::string(kKey) + "\"}"));
  rig.server.on("/api/v1/snapTrade/registerUser",
                answer_text(R"({"userId":"u-1","userSecret":"fresh-secret",)"));
  rig.server.on("/api/v1/snapTrade/login", answer_text(R"("https://portal.example/secret-link")"));
  // The numeric id makes parsing fail. This body holds no secret, and it is the one whose raw text
  // may be logged.
  rig.server.on("/api/v1/authorizations", answer_text(R"([{"id":7}])"));
  vek::log::Capture cap;
  auto echoed = list_accounts(*rig.client, "u-1", kUserSecret);
  ASSERT_FALSE(echoed.ok());
  EXPECT_EQ(error_text(echoed.error()), "snaptrade error (401): bad secret [redacted] for key [redacted]");
  auto registered = register_user(*rig.client, "u-1");
  ASSERT_FALSE(registered.ok());
  auto linked = login(*rig.client, "u-1", kUserSecret);
  ASSERT_FALSE(linked.ok());
  // The link itself lets its holder in, so it is kept out of the parse error like a secret.
  EXPECT_EQ(error_text(linked.error()).find("secret-link"), std::string::npos) << error_text(linked.error());
  auto listed = list_authorizations(*rig.client, "u-1", kUserSecret);
  ASSERT_FALSE(listed.ok());
  EXPECT_EQ(cap.count("raw snaptrade response body"), 1u);  // the authorizations' only

  // Covers the secret raw and encoded, the key and what the answers carried. The names userSecret
  // and timestamp= would give away a query logged whole.
  std::vector<std::string> forbidden{std::string(kUserSecret),
                                     "s%20cr",
                                     std::string(kKey),
                                     "fresh-secret",
                                     "secret-link",
                                     "userSecret",
                                     "timestamp="};
  // The signatures sent are known only after the calls, so they are gathered from the requests the
  // server saw.
  for (const auto& seen : rig.server.requests()) forbidden.push_back(seen.header("signature"));
  for (const auto& rec : cap.records()) {
    // Message and fields are joined, so a secret is found wherever in the record it sits.
    std::string line = rec.message;
    for (const auto& [k, v] : rec.fields) line += " " + k + "=" + v;
    for (const auto& f : forbidden) EXPECT_EQ(line.find(f), std::string::npos) << f << " in " << line;
  }
}

}  // namespace
}  // namespace vek::data::snaptrade
