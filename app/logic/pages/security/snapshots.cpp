#include "app/logic/pages/security/snapshots.h"

#include "core/fundamentals/fundamentals.h"
#include "core/holding_figures.h"
#include "core/money_fmt.h"
#include "core/split_adjust.h"
#include "core/unicode.h"

namespace vek::app::security {

namespace {
std::string upper_symbol(const std::optional<SecurityRef>& selected) {
  return selected ? core::unicode::ascii_upper(selected->symbol) : std::string();
}

const core::CompanyOverview* selected_overview(const std::optional<SecurityRef>& selected,
                                               const state::SecurityResearch* research) {
  if (!research || !research->overview) return nullptr;
  return overview_matches(selected, *research->overview) ? &*research->overview : nullptr;
}

struct Price {
  PriceState state = PriceState::NotLoaded;
  core::Decimal last_close;
  std::optional<core::Decimal> change;
  // Set when the last bar is newer than a usable quote: what the quote-priced
  // rows scale by.
  std::optional<core::Decimal> bar_over_quote;
};

// The price the drawer and the holdings row show too (core::shown_price), in the currency
// the page writes it in; the company record only lends its previous close.
Price price_of(const state::SecurityResearch* research, const core::CompanyOverview* overview,
               core::Currency currency) {
  Price p;
  if (!research) return p;
  const core::Quote* quote = research->quote ? &*research->quote : nullptr;
  const std::optional<core::ShownPrice> shown = core::shown_price(
      quote, research->prices, research->splits, currency, overview ? overview->prev_close : std::nullopt);
  if (!shown) {
    p.state = PriceState::NoBars;
    return p;
  }
  p.state = PriceState::Known;
  p.last_close = shown->last;
  p.change = shown->day_change;
  if (!research->prices.empty())
    p.bar_over_quote = core::bar_over_quote(quote, &research->prices.back(), currency);
  return p;
}

// The held rows at the header's price: a row the quote valued moves by the
// bar's ratio to it, so the strip's value and gain follow the price shown above
// them. The gain is over the value of the shares with a known cost: it moves too.
void revalue(std::vector<state::PositionRow>& rows, const core::Decimal& ratio, core::Currency base) {
  for (state::PositionRow& row : rows) {
    if (!row.priced) continue;
    // get_company moves its position's parts by the same rule.
    core::PositionPart part;
    part.value = row.value;
    part.basis_value = row.basis_value;
    if (!core::holding::revalue(part, ratio)) continue;
    row.value = *part.value;
    row.basis_value = part.basis_value;
    row.value_text = core::money_fmt::format_money(row.value, base);
  }
}
}  // namespace

std::optional<SecurityRef> security_ref_of(const std::optional<state::RecentSecurity>& open) {
  if (!open) return std::nullopt;
  return SecurityRef{open->symbol, open->name, std::nullopt};
}

bool overview_matches(const std::optional<SecurityRef>& selected, const core::CompanyOverview& overview) {
  return upper_symbol(selected) == core::unicode::ascii_upper(overview.symbol);
}

const state::SecurityResearch* research_for_selected(const std::optional<SecurityRef>& selected,
                                                     const state::SecurityResearch* research) {
  if (!research) return nullptr;
  if (!research->symbol.empty()) return upper_symbol(selected) == research->symbol ? research : nullptr;
  if (!research->overview) return research;
  return overview_matches(selected, *research->overview) ? research : nullptr;
}

std::optional<core::CompanyOverview> overview_for_selected(const std::optional<SecurityRef>& selected,
                                                           const state::SecurityResearch* research) {
  if (!selected) return std::nullopt;
  if (const core::CompanyOverview* o = selected_overview(selected, research)) return *o;
  return std::nullopt;
}

const core::Security* security_record(const std::string& id, std::span<const core::Security> securities) {
  if (id.empty()) return nullptr;
  for (const core::Security& s : securities)
    if (s.id.str() == id) return &s;
  return nullptr;
}

core::Currency price_currency(const core::CompanyOverview* overview, std::optional<core::Currency> listed,
                              core::Currency base) {
  if (overview) return overview->currency;
  return listed.value_or(base);
}

namespace {
// The page keeps the name it was opened under; the record may have been renamed since (by
// this window or another program), and the reloaded record is what the rest of the window reads.
void named_as_now(SecurityRef& selection, const core::Security& record) {
  if (!record.name.empty()) selection.name = record.name;
}
}  // namespace

HeaderSnapshot header_snapshot(const std::optional<SecurityRef>& selected,
                               const state::SecurityResearch* research,
                               std::span<const state::PositionRow> positions,
                               std::span<const core::Security> securities, core::Currency base,
                               bool amounts_hidden) {
  HeaderSnapshot out;
  const core::CompanyOverview* overview = selected_overview(selected, research);
  if (overview) out.overview = *overview;
  out.selection = selected;
  if (selected) out.held_key = resolve_security_id(*selected, positions, securities);
  if (!out.held_key.empty()) {
    for (const state::PositionRow& row : positions)
      if (row.security_id == out.held_key) out.held_rows.push_back(row);
    if (const core::Security* record = security_record(out.held_key, securities)) {
      out.listed_currency = record->currency;
      named_as_now(*out.selection, *record);
    }
  }
  const Price price = price_of(research_for_selected(selected, research), overview,
                               price_currency(overview, out.listed_currency, base));
  out.price_state = price.state;
  out.last_close = price.last_close;
  out.day_change = price.change;
  if (price.bar_over_quote) revalue(out.held_rows, *price.bar_over_quote, base);
  out.amounts_hidden = amounts_hidden;
  out.base_currency = base;
  return out;
}

CompactHeaderSnapshot compact_header_snapshot(const std::optional<SecurityRef>& selected,
                                              const state::SecurityResearch* research,
                                              std::span<const state::PositionRow> positions,
                                              std::span<const core::Security> securities, core::Currency base,
                                              bool amounts_hidden) {
  CompactHeaderSnapshot out;
  const core::CompanyOverview* overview = selected_overview(selected, research);
  out.selection = selected;
  if (selected) out.held_key = resolve_security_id(*selected, positions, securities);
  std::optional<core::Currency> listed;
  if (const core::Security* record = security_record(out.held_key, securities)) {
    named_as_now(*out.selection, *record);
    listed = record->currency;
  }
  if (overview && !overview->name.empty()) out.name = overview->name;
  out.currency = price_currency(overview, listed, base);
  const Price price = price_of(research_for_selected(selected, research), overview, out.currency);
  out.price_state = price.state;
  out.last_close = price.last_close;
  out.day_change = price.change;
  out.amounts_hidden = amounts_hidden;
  return out;
}

KeyStatsSnapshot key_stats_snapshot(const std::optional<SecurityRef>& selected,
                                    const state::SecurityResearch* research,
                                    const state::PeriodsCache& periods) {
  KeyStatsSnapshot out;
  if (periods) {
    if (auto it = periods->find(upper_symbol(selected)); it != periods->end())
      out.periods = std::shared_ptr<const std::vector<core::FundamentalPeriod>>(periods, &it->second);
  }
  if (const core::CompanyOverview* o = selected_overview(selected, research))
    out.overview =
        out.periods ? core::fundamentals::with_current_multiples(*o, research->prices, *out.periods) : *o;
  return out;
}

PeriodReturnsInput period_returns_input(const state::SecurityResearch* research,
                                        const std::optional<SecurityRef>& selected, core::Date today) {
  if (!research) return PeriodReturnsAbsent{};
  // The security's returns are the ones the agent answers for it; the comparison's run over
  // the same windows.
  const std::optional<core::split_adjust::PriceReturns> own =
      core::split_adjust::price_returns(research->prices, research->splits, today);
  const auto comparison = core::split_adjust::return_points(research->benchmark_prices, {});
  if (!own && comparison.empty()) return PeriodReturnsEmpty{};
  PeriodReturnsReady ready;
  ready.as_of = own ? own->to : comparison.back().first;
  if (own) ready.security = own->returns;
  ready.comparison = core::returns::period_returns(comparison, today);
  const core::PeriodReturns none;
  if (ready.security == none && ready.comparison == none) return PeriodReturnsEmpty{};
  std::string symbol = research->overview ? research->overview->symbol : std::string();
  if (symbol.empty() && selected) symbol = std::string(core::unicode::trim(selected->symbol));
  ready.symbol = symbol.empty() ? "This" : symbol;
  ready.comparison_symbol = research->benchmark_symbol.empty() ? "SPY" : research->benchmark_symbol;
  return ready;
}

}  // namespace vek::app::security
