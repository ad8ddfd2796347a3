#pragma once
// The portfolio snapshot, always computed from scratch from the database: the inputs read
// at once, then valuation, gains and income, sparklines, return series on threads,
// allocation inputs, series, rows and FX coverage. Runs off the window's thread; the
// caller hands the result to the window whole.

#include <memory>
#include <string>
#include <string_view>

#include "app/logic/window/state/portfolio_snapshot.h"
#include "app/logic/window/state/tag_writes.h"
#include "core/result.h"
#include "data/env.h"
#include "data/history/return_series.h"
#include "data/repo/repository.h"

namespace vek::app::services::snapshot {

// What a build reads besides the database: today's local date (the income window and the
// dated positions' grid), the environment that locates the configuration folder
// (classifications.toml and the holdings settings' lot method), and the window's tag
// writes, counted before the tag rows are read (null: the snapshot carries no count).
struct BuildEnvironment {
  core::Date today{};
  data::Env env;
  std::shared_ptr<const state::TagWrites> tag_writes{};
  static BuildEnvironment current();
};

// A failed read of the accounts, holdings, securities, quotes, transactions, rates, lot
// disposals or dated positions fails the build, naming the read and its reason; another
// failed read (tags, notes, sector profiles, the benchmark's bars) is an empty input. An
// amount without a rate is left out where it is used; a return-series thread that throws
// fails the build, with its message.
Result<state::PortfolioSnapshot, data::history::SnapshotBuildError> build_portfolio_snapshot(
    const data::SqliteRepository& repo, data::history::SparklineCache& cache,
    std::string_view benchmark_symbol, core::Currency base, const BuildEnvironment& env);

// The build, measured and counted under "Portfolio snapshot rebuild".
Result<state::PortfolioSnapshot, data::history::SnapshotBuildError> rebuild_portfolio_snapshot(
    const data::SqliteRepository& repo, data::history::SparklineCache& cache,
    std::string_view benchmark_symbol, core::Currency base,
    const BuildEnvironment& env = BuildEnvironment::current());

}  // namespace vek::app::services::snapshot
