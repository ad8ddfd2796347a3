// The release check and its loop against a loopback feed, on a manual clock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/logic/flows/update/check.h"
#include "data/net/environment.h"
#include "data/net/host_budget.h"
#include "data/repo/settings.h"
#include "data/runtime.h"
#include "data/tests/fake_http_server.h"
#include "data/tests/store_fixture.h"
#include "log/log.h"

namespace vek::app::update_flow {
namespace {

using namespace std::chrono_literals;

// Drives the update check against a loopback server, on a clock that moves only when a test
// advances it. check_loop works in the background; its on_wait hook counts the waits it begins,
// and settle blocks on that count, so a test reads the request count or the mailbox after a pass
// has ended. Results come back through the mailbox's ui slot, which status and message empty as
// they read. The last tests skip the loop and call check_for_update directly.
struct UpdateCheck : data::store_testing::StoreFixture {
  std::shared_ptr<data::ManualClock> clock = std::make_shared<data::ManualClock>();
  std::unique_ptr<data::Runtime> runtime;
  data::testing::FakeHttpServer server;
  UpdateCheckContext ctx;
  std::shared_ptr<std::atomic<bool>> offline = std::make_shared<std::atomic<bool>>(false);
  std::mutex mu;
  std::condition_variable cv;
  size_t waits = 0;
  std::shared_ptr<void> loop;

  void SetUp() override {
    StoreFixture::SetUp();
    runtime = std::move(data::Runtime::create({2, clock, nullptr})).value();
    data::net::NetEnvironment env = data::net::NetEnvironment::loopback(server.port());
    env.budgets = std::make_shared<data::net::HostBudgets>(data::net::HostBudget{1000, 1000});
    auto client = data::net::make_release_client(env);
    ASSERT_TRUE(client.ok());
    ctx.runtime = runtime->handle();
    ctx.client = std::make_shared<data::net::ReleaseClient>(std::move(*client));
    ctx.trigger = std::make_shared<window::SinglePermit>();
    ctx.offline = offline;
    // The fixture's `repo` keeps ownership; the empty deleter stops the last shared_ptr copy from
    // deleting the same object a second time.
    ctx.repo = std::shared_ptr<data::SqliteRepository>(repo.get(), [](data::SqliteRepository*) {});
    ctx.running_version = "0.3.0";
    ctx.on_wait = [this] {
      {
        // The lock ends before notify_all, so a woken settle does not block at once on a mutex
        // still held here.
        std::lock_guard lock(mu);
        ++waits;
      }
      cv.notify_all();
    };
    feed(R"({"version":"0.4.0"})");
  }
  void TearDown() override {
    // Drop the loop while its runtime still works, then stop the runtime before `mu` and `cv`,
    // which on_wait uses, are destroyed.
    loop.reset();
    runtime->shutdown();
  }

  void feed(const std::string& body, int status = 200) {
    server.on("/api/release", data::testing::FakeAnswer{status, {}, body, "application/json"});
  }
  size_t wait_count() {
    std::lock_guard lock(mu);
    return waits;
  }
  // Waits until the loop has begun its `n`th wait.
  void settle(size_t n) {
    // The predicate also accepts a count reached before the call or already past `n`, so no
    // wake-up is missed. The 30 seconds are real time, not the manual clock's. A failed ASSERT
    // leaves only this helper, not the calling test.
    std::unique_lock lock(mu);
    ASSERT_TRUE(cv.wait_for(lock, 30s, [&] { return waits >= n; })) << "the loop did not wait again";
  }
  void start() {
    // The first delay is not counted as a wait: on_wait is first called after the first pass, so
    // settle(1) means that pass is over.
    loop = check_loop(ctx);
    clock->advance(kFirstCheckDelay);
    settle(1);
  }
  // Moves through whole 30-minute waits, letting each pass run.
  void pass_waits(int count) {
    for (int i = 0; i < count; ++i) {
      // Read the count before moving the clock; read afterwards, it could already include the new
      // wait, and settle would then hang for one more.
      const size_t before = wait_count();
      clock->advance(kDueTestPeriod);
      settle(before + 1);
    }
  }
  // Fires the trigger and waits for the pass it causes.
  void check_now() {
    const size_t before = wait_count();
    ctx.trigger->notify();
    settle(before + 1);
  }
  // Locked because the loop posts from another thread. A second call gives nothing until another
  // status is posted.
  std::optional<state::ReleaseDetails> status() {
    std::lock_guard lock(ctx.mailbox.ui->mu);
    return ctx.mailbox.ui->value.update_available.take();
  }
  // The outer optional says whether anything was posted; the inner one is the posted value, which
  // may itself be empty.
  std::optional<std::optional<std::string>> message() {
    std::lock_guard lock(ctx.mailbox.ui->mu);
    return ctx.mailbox.ui->value.update_check_message.take();
  }
};

TEST_F(UpdateCheck, FirstLooksAfterAMinuteThenADayAfterAnAnswer) {
  loop = check_loop(ctx);
  clock->advance(kFirstCheckDelay - 1s);
  EXPECT_EQ(server.request_count(), 0u);
  clock->advance(1s);
  settle(1);
  EXPECT_EQ(server.request_count(), 1u);
  auto posted = status();
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->version, "0.4.0");
  EXPECT_EQ(posted->outcome, 1);
  EXPECT_TRUE(posted->notify);
  // A local date and time as every date a person reads: "Jan 1, 1970 00:01".
  EXPECT_NE(posted->checked_at.find(", 19"), std::string::npos) << posted->checked_at;

  pass_waits(47);  // 23.5 hours
  EXPECT_EQ(server.request_count(), 1u);
  pass_waits(1);
  EXPECT_EQ(server.request_count(), 2u);
  auto again = status();
  ASSERT_TRUE(again);
  EXPECT_FALSE(again->notify);  // announced once
}

TEST_F(UpdateCheck, AFailureLooksAgainAfterSixHours) {
  log::Capture cap;
  // A redirect is not followed; it counts as a failure, so the next check is due after six hours,
  // not a day.
  feed("", 301);
  start();
  EXPECT_EQ(message(), std::optional<std::optional<std::string>>(std::string(kUnreachableMessage)));
  EXPECT_EQ(cap.count("update check did not complete: release endpoint returned HTTP 301 Moved Permanently"),
            1u);
  // A 200 answer with text after the JSON object is a failure too. Twelve waits of 30 minutes make
  // the six hours.
  feed(R"({"version":"0.4.0"} trailing)");
  pass_waits(12);
  EXPECT_EQ(server.request_count(), 2u);
  EXPECT_EQ(cap.count("update check did not complete"), 2u);
  // This is an answer, not a failure: no status is posted although 0.4.0 is newer than 0.3.0.
  feed(R"({"available":false,"version":"0.4.0"})");
  pass_waits(12);
  EXPECT_EQ(server.request_count(), 3u);
  EXPECT_EQ(message(), std::optional<std::optional<std::string>>(std::string(kNoBuildMessage)));
  EXPECT_FALSE(status());
  // No build still waits a whole day.
  pass_waits(47);
  EXPECT_EQ(server.request_count(), 3u);
  pass_waits(1);
  EXPECT_EQ(server.request_count(), 4u);
}

TEST_F(UpdateCheck, OfflineWakeUpsSendNothingAndACheckNowSaysSo) {
  offline->store(true);
  start();
  pass_waits(3);
  EXPECT_EQ(server.request_count(), 0u);
  check_now();
  EXPECT_EQ(server.request_count(), 0u);
  EXPECT_EQ(message(), std::optional<std::optional<std::string>>(std::string(kOfflineMessage)));
  offline->store(false);
  // Offline passes set no due time, so the first wake-up online sends a request.
  pass_waits(1);  // never checked, so due at once
  EXPECT_EQ(server.request_count(), 1u);
  check_now();  // whatever the due time says
  EXPECT_EQ(server.request_count(), 2u);
}

TEST_F(UpdateCheck, RequestsDuringACheckGiveOneMoreAndEarlyOnesWaitForTheFirstMinute) {
  // Both calls share one permit, so together they add one check to the scheduled one: two
  // requests, not three.
  ctx.trigger->notify();
  ctx.trigger->notify();
  loop = check_loop(ctx);
  clock->advance(kFirstCheckDelay - 1s);
  EXPECT_EQ(server.request_count(), 0u);
  clock->advance(1s);
  settle(2);  // the scheduled check, then the requested one
  EXPECT_EQ(server.request_count(), 2u);

  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  // Holding the reply keeps the third check in flight while three more triggers arrive. They merge
  // into one permit, hence two further waits and four requests in all. The fourth request runs
  // this handler as well, but the future is ready by then.
  server.on("/api/release", [released](const data::testing::SeenRequest&) {
    released.wait();
    return data::testing::answer_text(R"({"version":"0.4.0"})");
  });
  const size_t before = wait_count();
  ctx.trigger->notify();
  ASSERT_TRUE(server.wait_for_requests(3));
  for (int i = 0; i < 3; ++i) ctx.trigger->notify();
  release.set_value();
  settle(before + 2);
  EXPECT_EQ(server.request_count(), 4u);
  EXPECT_FALSE(ctx.trigger->try_take());
}

TEST_F(UpdateCheck, AnnouncesEachVersionOncePerDatabase) {
  NextDue due;
  check_for_update(ctx, due);
  ASSERT_TRUE(due);
  EXPECT_EQ(*due, clock->now() + kAfterAnswer);
  EXPECT_TRUE(status()->notify);
  EXPECT_EQ(data::repo::get_setting(*repo, kNotifiedVersionKey).value(), std::optional<std::string>("0.4.0"));
  // `due` is written but does not hold a direct call back: this one checks again though the clock
  // has not moved.
  check_for_update(ctx, due);
  EXPECT_FALSE(status()->notify);
  // The announced version is remembered in the settings table alone, so deleting the row makes
  // 0.4.0 news again.
  ASSERT_TRUE(data::repo::delete_setting(*repo, kNotifiedVersionKey).ok());
  check_for_update(ctx, due);
  EXPECT_TRUE(status()->notify);

  // The running 0.3.0 is below the minimum 0.3.5, which gives outcome 2 and no announcement, even
  // for a version not seen before.
  feed(R"({"version":"0.4.1","minSupportedVersion":"0.3.5"})");
  check_for_update(ctx, due);
  auto required = status();
  EXPECT_EQ(required->outcome, 2);
  EXPECT_FALSE(required->notify);

  feed(R"({"version":"0.3.0"})");
  check_for_update(ctx, due);
  EXPECT_EQ(status()->outcome, 0);

  log::Capture cap;
  feed(R"({"version":"v0.5.0"})");
  check_for_update(ctx, due);
  EXPECT_FALSE(status());
  EXPECT_EQ(message(), std::optional<std::optional<std::string>>(std::string(kInvalidVersionMessage)));
  EXPECT_EQ(cap.count("update check returned an unparseable version; keeping previous status"), 1u);

  // With no repository to record the announcement in, even a new version is not announced.
  ctx.repo = nullptr;
  feed(R"({"version":"0.6.0"})");
  check_for_update(ctx, due);
  EXPECT_FALSE(status()->notify);
}

TEST_F(UpdateCheck, AStatusDropsAMessageNotYetTaken) {
  NextDue due;
  feed("", 500);
  check_for_update(ctx, due);
  EXPECT_EQ(*due, clock->now() + kAfterFailure);
  feed(R"({"version":"0.4.0"})");
  check_for_update(ctx, due);
  // The failure's message was never read, and the later status removed it, so the two are not
  // shown together.
  EXPECT_FALSE(message());
  EXPECT_TRUE(status());
}

}  // namespace
}  // namespace vek::app::update_flow
