#pragma once
// The comparables table as the mini table draws it: the texts of its values, the company
// and summary rows, the four template tabs and the scatter's axis chips with their labels
// and tooltips.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/components/mini_table.h"
#include "core/decimal.h"
#include "core/fundamentals/comps.h"
#include "core/money.h"

namespace vek::app::peers {

inline constexpr float kLabelColumnWidth = 150;
inline constexpr float kValueColumnWidth = 72;

// The market cap's remark, in a table with a subject, of a company left out of the rank, its
// cap being in `own` and the ranked ones in `ranked`; and the subject's, ranked among `ranked`
// caps in `currency` with `left_out` companies in other currencies. Short: an explanation
// card writes its note on one line.
std::string rank_left_out_text(core::Currency own, core::Currency ranked);
std::string rank_among_text(uint32_t ranked, core::Currency currency, size_t left_out);
// The companies a summary of the column leaves out, their caps being in another currency than
// it sums up: "XAAB (GBP)", in table order.
std::vector<std::string> left_out_of_summaries(const core::CompTable& table, size_t column);
// A summary's remark over caps in `currency`: "Over the caps in USD; XAAB (GBP) left out.", and
// the note beside its value: "excl. XAAB" (up to two named, else "excl. 3 in other currencies").
std::string summary_left_out_text(core::Currency currency, const std::vector<std::string>& left_out);
std::string summary_left_out_note(const std::vector<std::string>& left_out);

using OpenPeer = std::function<void(const std::string&)>;

// The company rows (the subject's inert, with its rank notes), each amount in the company's
// own currency, and, with `summaries`, the Min, Median, Avg and Max rows. A cap summary takes
// the caps in the rank currency only and says in its tooltip how many others were left out; a
// cap left out of the rank for its currency says so in its explanation (or tooltip), as does
// the subject's.
components::MiniTable comp_table(const core::CompTable& table, bool summaries, const OpenPeer& open);

// The template tabs: label and tooltip, in template order.
struct TemplateTab {
  core::CompTemplate tmpl;
  std::string_view label;
  std::string_view tooltip;
};
std::span<const TemplateTab> template_tabs();

// A scatter metric's chip label and tooltip.
std::string_view metric_label(core::ScatterMetric m);
std::string_view metric_tooltip(core::ScatterMetric m);
// The metrics each axis offers: three growth measures across, three multiples up.
std::span<const core::ScatterMetric> x_axis_metrics();
std::span<const core::ScatterMetric> y_axis_metrics();

// "No peer has both a {} and a {} value to plot yet."
std::string empty_scatter_text(core::ScatterMetric x, core::ScatterMetric y);
// "{} →" and "↑ {}".
std::string x_caption(core::ScatterMetric x);
std::string y_caption(core::ScatterMetric y);

inline constexpr std::string_view kNoSecuritySelected = "No security selected.";
inline constexpr std::string_view kNoOverview = "No overview loaded for this security yet.";
inline constexpr std::string_view kNoPeerData =
    "No peer overview data cached yet — this fills in once the peer set's fundamentals finish loading.";
inline constexpr std::string_view kTableMenuName = "peer comps";

}  // namespace vek::app::peers
