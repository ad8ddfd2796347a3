#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "data/net/gcra.h"
#include "data/net/host_budget.h"
#include "data/net/transport.h"
#include "data/tests/fake_http_server.h"
#include "data/yahoo/rate_limiter.h"

namespace vek::data::net {
namespace {

using namespace std::chrono_literals;
using testing::FakeAnswer;
using testing::FakeHttpServer;

Clock::TimePoint at(std::chrono::milliseconds ms) { return Clock::TimePoint(ms); }

// Waits (in real time, generously) until `done` holds.
template <class F>
bool eventually(F done) {
  auto limit = std::chrono::steady_clock::now() + 30s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::yield();
  }
  return true;
}

TEST(NetGcra, AdmitsTheBurstThenOnePerInterval) {
  Gcra g = Gcra::per_second(2);
  struct Step {
    int ms;
    bool granted;
    int retry_ms;
  };
  for (const Step& s : std::vector<Step>{
           {0, true, 0},
           {0, true, 0},
           {0, false, 500},
           {499, false, 500},
           {500, true, 0},
           {500, false, 1000},
           {1000, true, 0},
           // a full second without requests gives the whole burst back
           {2000, true, 0},
           {2000, true, 0},
           {2000, false, 2500},
       }) {
    Gcra::Admission a = g.reserve(at(std::chrono::milliseconds(s.ms)));
    EXPECT_EQ(a.granted, s.granted) << s.ms;
    if (!s.granted) {
      EXPECT_EQ(a.retry_at, at(std::chrono::milliseconds(s.retry_ms))) << s.ms;
    }
  }
}

TEST(NetGcra, RacingThreadsTakeEachPermitOnce) {
  Gcra g(1ms, 100);
  std::atomic<int> granted{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&] {
      for (int j = 0; j < 100; ++j) granted += g.reserve(at(0ms)).granted ? 1 : 0;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(granted.load(), 100);
}

TEST(NetGcra, APermitPastTheDeadlineIsNotWaitedFor) {
  auto clock = std::make_shared<ManualClock>();
  Gcra g = Gcra::per_second(2);
  EXPECT_EQ(wait_for_permit(g, *clock, nullptr, at(0ms)), PermitEnd::Granted);
  EXPECT_EQ(wait_for_permit(g, *clock, nullptr, at(0ms)), PermitEnd::Granted);
  EXPECT_EQ(wait_for_permit(g, *clock, nullptr, at(499ms)), PermitEnd::PastDeadline);
  CancelToken cancel;
  cancel.cancel();
  EXPECT_EQ(wait_for_permit(g, *clock, &cancel), PermitEnd::Cancelled);
}

TEST(NetRequestLimiter, TenWaitersGoAtZeroZeroThenEveryHalfSecond) {
  auto clock = std::make_shared<ManualClock>();
  yahoo::TokenBucketLimiter limiter(0, clock);  // 0 stands for 2 a second
  std::mutex mu;
  std::vector<Clock::TimePoint> times;
  std::vector<std::thread> waiters;
  for (int i = 0; i < 10; ++i) {
    waiters.emplace_back([&] {
      limiter.acquire();
      std::lock_guard lock(mu);
      times.push_back(clock->now());
    });
  }
  auto finished = [&] {
    std::lock_guard lock(mu);
    return times.size();
  };
  while (finished() < 10) {
    // Let every waiter either finish or go to sleep before moving time on.
    ASSERT_TRUE(eventually([&] { return finished() + clock->sleepers() == 10; }));
    if (finished() < 10) {
      ASSERT_TRUE(clock->advance_to_next_sleeper());
    }
  }
  for (auto& t : waiters) t.join();
  std::sort(times.begin(), times.end());
  std::vector<Clock::TimePoint> expected = {at(0ms),    at(0ms),    at(500ms),  at(1000ms), at(1500ms),
                                            at(2000ms), at(2500ms), at(3000ms), at(3500ms), at(4000ms)};
  EXPECT_EQ(times, expected);
}

TEST(NetRequestLimiter, ThreePermitsAtOnceThenAPause) {
  auto clock = std::make_shared<ManualClock>();
  yahoo::TokenBucketLimiter limiter(2, clock);
  limiter.acquire();
  limiter.acquire();
  auto third = std::async(std::launch::async, [&] {
    limiter.acquire();
    return clock->now();
  });
  ASSERT_TRUE(clock->wait_for_sleepers(1));
  clock->advance(500ms);
  EXPECT_EQ(third.get(), at(500ms));
  clock->advance(1000ms);
  limiter.acquire();  // a second after the last one: at once
  limiter.acquire();
  EXPECT_EQ(clock->sleepers(), 0u);
}

class HostBudgetTest : public ::testing::Test {
 protected:
  FakeHttpServer server;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  NetEnvironment env = NetEnvironment::loopback(server.port(), clock);

  HostBudgetTest() {
    server.otherwise([](const testing::SeenRequest&) { return testing::answer_text("ok"); });
    env.allowlist.hosts.push_back("localhost");
  }
  HttpClient client() {
    ClientSettings s;
    s.name = "budget";
    return *build_client(env, s);
  }
  static vek::Result<Response, HttpError> get(const HttpClient& c, std::string url,
                                              std::optional<Clock::TimePoint> deadline = std::nullopt) {
    Request r;
    r.url = std::move(url);
    return send(c, r, nullptr, deadline);
  }
};

TEST_F(HostBudgetTest, ClientsOnOneHostShareItsBudgetAndOtherHostsHaveTheirOwn) {
  HttpClient a = client();
  HttpClient b = client();
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(get(a, server.url("/a")).ok());
  auto sixth = std::async(std::launch::async, [&] { return get(b, server.url("/b")); });
  ASSERT_TRUE(clock->wait_for_sleepers(1));
  EXPECT_EQ(server.request_count(), 5u);

  // The same server under another host name has a full budget.
  auto other = get(b, "http://localhost:" + std::to_string(server.port()) + "/other");
  ASSERT_TRUE(other.ok()) << other.error().fmt();

  // A caller whose deadline comes before the next permit gives up at once.
  auto hurried = get(a, server.url("/hurried"), clock->now() + 100ms);
  ASSERT_FALSE(hurried.ok());
  EXPECT_EQ(hurried.error().kind, HttpError::Kind::TimedOut);

  clock->advance(200ms);
  auto r = sixth.get();
  ASSERT_TRUE(r.ok()) << r.error().fmt();
  EXPECT_EQ(server.request_count(), 7u);
}

TEST_F(HostBudgetTest, EveryRedirectHopTakesAPermit) {
  server.on("/hop", testing::answer_redirect("/end"));
  HttpClient c = client();
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(get(c, server.url("/x")).ok());
  auto chain = std::async(std::launch::async, [&] { return get(c, server.url("/hop")); });
  ASSERT_TRUE(clock->wait_for_sleepers(1));  // the hop waits: the first request took the last permit
  EXPECT_EQ(server.request_count(), 5u);
  clock->advance(200ms);
  ASSERT_TRUE(chain.get().ok());
  EXPECT_EQ(server.requests().back().path, "/end");
}

TEST(NetHostBudget, RealRequestsArePacedAtTheServer) {
  FakeHttpServer server;
  server.otherwise([](const testing::SeenRequest&) { return testing::answer_text("ok"); });
  NetEnvironment env = NetEnvironment::loopback(server.port());
  ClientSettings s;
  s.name = "paced";
  HttpClient c = *build_client(env, s);
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 6; ++i) {
    Request r;
    r.url = server.url("/p");
    ASSERT_TRUE(send(c, r).ok());
  }
  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 6u);
  // Five may go at once; the sixth waits for the next fifth of a second.
  EXPECT_GE(seen[5].at - start, 200ms);
}

}  // namespace
}  // namespace vek::data::net
