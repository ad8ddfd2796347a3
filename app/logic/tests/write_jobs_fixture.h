#pragma once
// The write jobs over a migrated temporary database: a runtime with one worker (so a no-op
// run after the launches waits for them), a mailbox whose wakes are counted, a toast sink of
// the test's own on a clock that moves only when told, and the log captured.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/logic/services/jobs/job_env.h"
#include "app/logic/tests/temp_dir.h"
#include "app/logic/tests/toast_fixture.h"
#include "data/clock.h"
#include "data/db/db.h"
#include "data/repo/repository.h"
#include "data/runtime.h"
#include "log/log.h"

namespace vek::app::testing {

// The whole file, empty when it cannot be read.
inline std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline const auto kJobsWall = std::chrono::sys_days{std::chrono::year{2026} / 3 / 14} + std::chrono::hours(9);

class WriteJobs : public ::testing::Test {
 protected:
  void SetUp() override {
    auto pool = data::db::open(dir.path() / "vek.db", data::sql::OpenMode::ReadWriteCreate);
    ASSERT_TRUE(pool.ok()) << pool.error().fmt();
    repo = std::make_shared<data::SqliteRepository>(*pool);
    exec("DELETE FROM tags; DELETE FROM audit_log; DELETE FROM settings;");
    data::RuntimeOptions ro;
    ro.workers = 1;
    ro.clock = clock;
    runtime = std::move(data::Runtime::create(ro)).value();
    env.repo = repo;
    env.mailbox.waker = waker;
    env.toasts = toasts;
    env.clock = clock;
  }
  void TearDown() override { runtime->shutdown(); }

  // Waits for every job launched so far.
  void settle() {
    runtime->handle().block_on([] {});
  }
  // Holds the runtime's one worker until released, so a launcher is seen to return before
  // its job runs.
  std::promise<void> hold() {
    std::promise<void> gate;
    // Returned once the worker is inside: a job asked for meanwhile would otherwise go first,
    // since the worker takes asked jobs before the queued one.
    auto entered = std::make_shared<std::promise<void>>();
    std::future<void> in = entered->get_future();
    runtime->handle().spawn([f = gate.get_future().share(), entered] {
      entered->set_value();
      f.wait();
    });
    in.wait();
    return gate;
  }

  void exec(const std::string& sql) {
    auto conn = repo->connection();
    ASSERT_TRUE(conn.ok());
    auto r = (*conn)->execute_batch(sql);
    ASSERT_TRUE(r.ok()) << sql << ": " << r.error().message;
  }
  // Statements on `table` fail with "refused" from now on.
  void refuse(const std::string& table, const std::string& on = "INSERT") {
    exec("CREATE TRIGGER refuse_" + table + "_" + on + " BEFORE " + on + " ON " + table +
         " BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  }
  // Each row's columns as texts joined by "|" ("<null>" for NULL).
  std::vector<std::string> lines(const std::string& sql) {
    auto conn = repo->connection();
    EXPECT_TRUE(conn.ok());
    auto rs = (*conn)->query(sql);
    EXPECT_TRUE(rs.ok()) << sql;
    std::vector<std::string> out;
    if (!rs.ok()) return out;
    for (const auto& row : *rs) {
      std::string line;
      for (size_t c = 0; c < row.size(); ++c) {
        if (c) line += "|";
        const auto& v = row.at(c);
        if (const auto* t = v.text())
          line += *t;
        else if (const auto* i = v.integer())
          line += std::to_string(*i);
        else
          line += "<null>";
      }
      out.push_back(std::move(line));
    }
    return out;
  }
  std::vector<std::string> audit() { return lines("SELECT action, detail FROM audit_log ORDER BY id"); }
  std::vector<toast::Toast> toasts_shown() { return toasts->take(); }
  window::UiMailbox& box() { return env.mailbox.ui->value; }

  TempDir dir;
  std::shared_ptr<data::SqliteRepository> repo;
  std::shared_ptr<data::ManualClock> clock = std::make_shared<data::ManualClock>(kJobsWall);
  std::unique_ptr<data::Runtime> runtime;
  std::shared_ptr<CountingWaker> waker = std::make_shared<CountingWaker>();
  std::shared_ptr<toast::ToastSink> toasts = std::make_shared<toast::ToastSink>(nullptr, clock);
  jobs::JobEnv env;
  log::Capture logged;
};

}  // namespace vek::app::testing
