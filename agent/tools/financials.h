#pragma once
// get_financials: one company's stored statement history with its growth, margin and
// valuation views, all from stored data (offline-capable, outside the research budget);
// and the derivations it shares with compare_companies.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "agent/dto/compare.h"
#include "agent/dto/financials.h"
#include "agent/readonly/access.h"
#include "agent/reply.h"
#include "agent/tools/params.h"
#include "core/fundamentals/comps.h"
#include "core/fundamentals/growth.h"

namespace vek::agent::tools {

// The default keys that the request names, in the defaults' order; all of them when the
// request names none.
std::vector<std::string> filter_metric_keys(std::span<const std::string_view> defaults,
                                            const std::optional<std::vector<std::string>>& requested);
// The metric's level series, year-over-year series (both cut to the last n points) and
// compound growth over the whole series; none for a key the catalogue does not know.
std::optional<dto::GrowthMetricDto> growth_metric(std::string_view key,
                                                  std::span<const vek::core::FundamentalPeriod> periods,
                                                  vek::core::Cadence cadence, size_t n);
// The ratio series cut to the last n points, and the last point of the whole series.
std::optional<dto::MarginLineDto> margin_line(std::string_view key,
                                              std::span<const vek::core::FundamentalPeriod> periods,
                                              vek::core::Cadence cadence, size_t n);
std::vector<dto::MetricPointDto> metric_points(std::span<const vek::core::growth::DatedValue> points);
std::vector<dto::MetricPointDto> last_points(std::vector<dto::MetricPointDto> points, size_t n);
// Absent: `fallback`. Otherwise the trimmed text must be one of the seven keys; the
// refusal names the parameter and quotes the text as given.
AgentResult<vek::core::ScatterMetric> parse_scatter_axis(std::string_view param,
                                                         const std::optional<std::string>& text,
                                                         vek::core::ScatterMetric fallback);
// Absent: tev_ebitda.
AgentResult<vek::core::ScatterMetric> parse_scatter_y(const std::optional<std::string>& text);
std::vector<dto::ScatterPointDto> scatter_point_dtos(std::span<const vek::core::ScatterPoint> points);

// Blocks its thread on the read-only pool; `now` decides staleness.
AgentResult<dto::FinancialsDto> get_financials_body(const readonly::ReadOnlyPool& pool,
                                                    const GetFinancialsParams& params,
                                                    vek::core::Instant now);

}  // namespace vek::agent::tools
