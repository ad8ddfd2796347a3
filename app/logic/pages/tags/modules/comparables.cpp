/*
 * Compares a tag's members with one another. Membership and quotes give the tickers, which are
 * sorted and capped, and each ticker then looks up its overview and periods for the table and the
 * scatter points. comps_of runs that whole path, and the export goes through it too, so equal
 * inputs give the same table in both. The member count is taken before the cap. Choosing a member
 * goes the other way, from a ticker back to the security in the quotes.
 */
#include "app/logic/pages/tags/modules/comparables.h"

#include <algorithm>
#include <utility>

#include "app/logic/window/peers/comparison.h"
#include "core/unicode.h"

namespace vek::app::tags {

namespace {
// Every member's upper-cased ticker with a quote row, in byte order, once each.
std::vector<std::string> member_tickers(const core::TagId& tag, const state::SymbolTagMap& membership,
                                        const QuoteRows& quotes) {
  std::vector<std::string> out;
  if (!membership) return out;
  // The map runs from security to tags, so finding one tag's members means walking all of it.
  for (const auto& [security, tags] : *membership) {
    if (!tags || std::find(tags->begin(), tags->end(), tag) == tags->end()) continue;
    // Quotes are keyed by security id and supply the ticker. A member without a quote row is
    // therefore missing from the comparison and from its count.
    auto quote = quotes.find(security.str());
    if (quote == quotes.end()) continue;
    std::string ticker = core::unicode::to_upper(quote->second.symbol);
    if (!ticker.empty()) out.push_back(std::move(ticker));
  }
  // The walk follows the map's order, not the tickers', and unique drops only neighbours, so the
  // sort must come first. Two securities quoted as "abc" and "ABC" end as one ticker.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}
}  // namespace

std::vector<std::string> comps_tickers(const core::TagId& tag, const state::SymbolTagMap& membership,
                                       const QuoteRows& quotes) {
  std::vector<std::string> out = member_tickers(tag, membership, quotes);
  // Cut after sorting, so the same members are kept as long as the tickers stay the same: with 30
  // of them, the first 24 in byte order.
  if (out.size() > kMaxComparedMembers) out.resize(kMaxComparedMembers);
  return out;
}

std::optional<TagComps> tag_comps(const std::vector<std::string>& tickers,
                                  const state::OverviewCache& overviews, const state::PeriodsCache& periods,
                                  const CompsChoice& choice) {
  if (tickers.empty()) return std::nullopt;
  // Peers follow the ticker order, and a null overview cache simply leaves the list empty.
  std::vector<core::PeerCompany> peers;
  if (overviews)
    for (const std::string& ticker : tickers)
      if (auto it = overviews->find(ticker); it != overviews->end()) peers.emplace_back(ticker, it->second);

  // Static so that the reference below has something lasting to bind to when there is no cache; it
  // also spares a copy of the periods.
  static const core::PeriodsByTicker kNoPeriods;
  const core::PeriodsByTicker& by_ticker = periods ? *periods : kNoPeriods;
  const core::MetricValues growth = core::comps_input::build_growth("", tickers, by_ticker);
  static const std::map<std::string, core::Decimal> kNoGrowth;
  // Only the 3-year figure fills its column: a member without one reads "—".
  auto cagr = growth.find(core::ScatterMetric::RevCagr3y);
  const core::CagrWindows windows = core::comps_input::build("", tickers, by_ticker);

  TagComps out;
  // The growth figures may hold no 3-year entry at all, and the empty map then takes its place.
  out.table = core::comps::build_table("", peers, cagr == growth.end() ? kNoGrowth : cagr->second, windows,
                                       choice.tmpl);
  out.scatter_points = core::comps::scatter_points("", peers, growth, choice.x, choice.y);
  out.x_metric = choice.x;
  out.y_metric = choice.y;
  return out;
}

std::optional<size_t> comps_member_count(const std::optional<core::TagId>& tag,
                                         const state::SymbolTagMap& membership, const QuoteRows& quotes) {
  if (!tag) return std::nullopt;
  // Counts before the cap, which lets the caption tell 30 members from the 24 compared.
  return member_tickers(*tag, membership, quotes).size();
}

std::string comps_caption(const std::optional<size_t>& count) {
  if (!count || *count == 0) return {};
  const std::string members = std::to_string(*count) + (*count == 1 ? " member" : " members");
  // Beside the page's own member count, a capped comparison says how many of them it holds.
  if (*count > kMaxComparedMembers) return std::to_string(kMaxComparedMembers) + " of " + members;
  return members;
}

std::optional<TagComps> comps_of(const CompsInputs& in) {
  if (!in.tag) return std::nullopt;
  return tag_comps(comps_tickers(*in.tag, in.membership, in.quotes), in.overviews, in.periods, in.choice);
}

std::optional<csv_export::ExportFile> tag_comps_export(const CompsInputs& in) {
  const std::optional<TagComps> comps = comps_of(in);
  // Members may have quotes while none has an overview yet; a table without rows gives no file
  // rather than a bare header.
  if (!comps || comps->table.rows.empty()) return std::nullopt;
  csv_export::ExportFile out;
  out.default_name = "tag-comps-" + std::string(peers::template_slug(in.choice.tmpl)) + ".csv";
  out.text = core::comps::table_csv(comps->table);
  return out;
}

state::SecurityTarget member_security(const QuoteRows& quotes, const std::string& ticker) {
  // The comparison upper-cased its tickers while the quotes keep their own spelling, so both sides
  // are folded before they are matched.
  const std::string wanted = core::unicode::ascii_upper(ticker);
  // The rows are keyed by id, so a ticker needs a scan, and the first match in the map's order
  // wins.
  for (const auto& [id, quote] : quotes)
    if (core::unicode::ascii_upper(quote.symbol) == wanted) return {id, ticker, quote.name};
  return {std::string(), ticker, ticker};
}

void open_member_security(const reactive::Signal<std::optional<state::SecurityTarget>>& selected,
                          const QuoteRows& quotes, const std::string& ticker) {
  if (selected.is_alive()) selected.set(member_security(quotes, ticker));
}

}  // namespace vek::app::tags
