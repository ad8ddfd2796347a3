#pragma once
// get_performance: one scope (the portfolio, one or more accounts, or a security) over one
// window, served as up to four views that fail alone: returns, metrics, one page of the
// valuation series, and the comparison with a benchmark. The portfolio's and the accounts'
// figures are the Performance page's for the same range (core::performance::window_figures
// over the window's value history); a security's follow the same rules over its replay.

#include <string_view>

#include "agent/dto/performance.h"
#include "agent/reply.h"
#include "agent/tools/allocation.h"
#include "agent/tools/params.h"
#include "agent/tools/perf_range.h"
#include "agent/tools/reconstruction.h"

namespace vek::agent::tools {

// Blocks its thread on the read-only pool. `default_benchmark` serves a call that names
// no benchmark. Checks run in the order scope, range, include; after them a view's
// failure is reported in `include` and leaves the others answering.
AgentResult<dto::PerformanceDto> get_performance_body(const PortfolioSource& source,
                                                      std::string_view default_benchmark,
                                                      const GetPerformanceParams& params);

}  // namespace vek::agent::tools
