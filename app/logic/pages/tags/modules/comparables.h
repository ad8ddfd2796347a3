#pragma once
// The tag page's peer comparison without widgets: which members are compared (every member
// a peer, no subject), their comparables table and scatter points, the header's member
// count, the CSV the table menu exports, and what choosing a member selects.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/csv_export/csv_export.h"
#include "app/logic/window/state/market_data.h"
#include "app/logic/window/state/records.h"
#include "app/logic/window/state/tag_maps.h"
#include "app/logic/window/tags/member_rows.h"
#include "core/fundamentals/comps.h"
#include "core/ids.h"
#include "reactive/reactive.h"

namespace vek::app::tags {

inline constexpr size_t kMaxComparedMembers = 24;

// Upper-cased tickers of the members with a quote row, in byte order, once each, at most 24.
std::vector<std::string> comps_tickers(const core::TagId& tag, const state::SymbolTagMap& membership,
                                       const QuoteRows& quotes);

struct TagComps {
  core::CompTable table;
  std::vector<core::ScatterPoint> scatter_points;
  core::ScatterMetric x_metric = core::ScatterMetric::RevCagr3y;
  core::ScatterMetric y_metric = core::ScatterMetric::TevEbitda;
  friend bool operator==(const TagComps&, const TagComps&) = default;
};

struct CompsChoice {
  core::CompTemplate tmpl;
  core::ScatterMetric x = core::ScatterMetric::RevCagr3y;
  core::ScatterMetric y = core::ScatterMetric::TevEbitda;
};

// None without a compared ticker. A ticker without an overview has no row or point, but
// its fundamentals still count toward the growth figures.
std::optional<TagComps> tag_comps(const std::vector<std::string>& tickers,
                                  const state::OverviewCache& overviews, const state::PeriodsCache& periods,
                                  const CompsChoice& choice);

// None without a tag; else how many members have a ticker to compare (the first 24 are).
std::optional<size_t> comps_member_count(const std::optional<core::TagId>& tag,
                                         const state::SymbolTagMap& membership, const QuoteRows& quotes);
// "" without a tag or members, else "1 member", "24 members", and past 24 "24 of 30 members".
std::string comps_caption(const std::optional<size_t>& count);

// Everything the comparison reads, as plain values.
struct CompsInputs {
  std::optional<core::TagId> tag;
  state::SymbolTagMap membership;
  QuoteRows quotes;
  state::OverviewCache overviews;
  state::PeriodsCache periods;
  CompsChoice choice;
};
std::optional<TagComps> comps_of(const CompsInputs& in);

// "tag-comps-{set}.csv" and the table's CSV; none without a tag or a table row.
std::optional<csv_export::ExportFile> tag_comps_export(const CompsInputs& in);

// The chosen ticker's security from the quotes (ASCII case ignored) with its name and id,
// else the ticker as both symbol and name without an id.
state::SecurityTarget member_security(const QuoteRows& quotes, const std::string& ticker);
void open_member_security(const reactive::Signal<std::optional<state::SecurityTarget>>& selected,
                          const QuoteRows& quotes, const std::string& ticker);

}  // namespace vek::app::tags
