#pragma once
// A stored book read through both doors: the window's snapshot of it and the agent's
// portfolio source over the same vek.db, in a base currency of the test's choosing. A test
// writes its rows into the emptied tables in its own SetUp.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <utility>

#include "agent/bridge/supervisor.h"
#include "agent/tools/allocation.h"
#include "app/logic/services/workers/snapshot/rebuild.h"
#include "data/tests/fake_env.h"
#include "data/tests/store_fixture.h"
#include "data/tests/temp_dir.h"

namespace vek::app::services::snapshot {

struct DoorsFixture : data::store_testing::StoreFixture {
  data::testing::TempDir config;
  data::history::SparklineCache cache;

  void SetUp() override {
    StoreFixture::SetUp();
    for (const char* table : {"holdings", "transactions", "securities", "accounts"})
      exec(std::string("DELETE FROM ") + table);
  }

  state::PortfolioSnapshot window(core::Currency base) {
    using namespace std::chrono_literals;
    const BuildEnvironment env{2026y / std::chrono::June / 30d,
                               data::testing::fake_env({{"VEK_CONFIG_DIR", config.path().string()}})};
    auto s = build_portfolio_snapshot(*repo, cache, "SPY", base, env);
    EXPECT_TRUE(s.ok()) << (s.ok() ? "" : s.error().message);
    return s.ok() ? std::move(*s) : state::PortfolioSnapshot{};
  }

  agent::tools::PortfolioSource agent_source(core::Currency base) {
    std::ofstream(config.path() / "user.toml")
        << "[general]\nbase_currency = \"" << core::code(base) << "\"\n";
    auto pool = agent::bridge::open_read_only_pool(dir.file("vek.db"));
    EXPECT_TRUE(pool.ok()) << (pool.ok() ? "" : pool.error().fmt());
    return {*pool, config.path(), [] { return core::now_utc(); }, {}};
  }
};

}  // namespace vek::app::services::snapshot
