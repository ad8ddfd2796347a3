#pragma once
// get_performance: one scope (the portfolio, an account or a security) over one window,
// reconstructed once per call and served as up to four views that fail alone: returns,
// metrics, one page of the valuation series, and the comparison with a benchmark.

#include <optional>
#include <span>
#include <string_view>

#include "agent/dto/performance.h"
#include "agent/reply.h"
#include "agent/tools/allocation.h"
#include "agent/tools/params.h"
#include "agent/tools/perf_range.h"
#include "agent/tools/reconstruction.h"

namespace vek::agent::tools {

// The annual money-weighted rate of the scope over the window, as a fraction: the first
// and last values inside it, and between them as outside money the security's own trades,
// or for the portfolio and an account every stored transfer (of any account). None
// without two values inside or when no rate solves; a failed read is the error.
AgentResult<std::optional<vek::core::Decimal>> money_weighted_over_window(const readonly::ReadOnlyPool& pool,
                                                                          const PerformanceScope& scope,
                                                                          const Reconstruction& history,
                                                                          const PerfWindow& window,
                                                                          const readonly::FxContext& fx);

// Blocks its thread on the read-only pool. `default_benchmark` serves a call that names
// no benchmark. Checks run in the order scope, range, include; after them a view's
// failure is reported in `include` and leaves the others answering.
AgentResult<dto::PerformanceDto> get_performance_body(const PortfolioSource& source,
                                                      std::string_view default_benchmark,
                                                      const GetPerformanceParams& params);

}  // namespace vek::agent::tools
