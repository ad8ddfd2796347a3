/*
 * Turns one finished bridge view into texts for display: a compact header, a derivation with its
 * inputs, and a list of rows. Market cap and TEV arrive already computed and are only formatted or
 * passed on here, so no step redoes the arithmetic. Money amounts in the rows stay decimals, while
 * the share count leaves as text.
 */
#include "app/logic/pages/security/research/ev_bridge.h"

#include "core/money_fmt.h"
#include "core/money_fmt_compact.h"
#include "core/num_fmt.h"

namespace vek::app::security::research {

std::string ev_header_text(const valuation::BridgeView& bridge) {
  return core::money_fmt::format_money_compact(bridge.bridge.tev, bridge.currency);
}

core::Derivation ev_bridge_derivation(const valuation::BridgeView& bridge) {
  const core::TevBridge& b = bridge.bridge;
  const auto compact_or_na = [](const std::optional<core::Decimal>& v) {
    return v ? core::num_fmt::compact(*v) : std::string("n/a");
  };
  const std::string as_of = core::format_date(b.as_of);
  // Rescaling can yield no value; the input then shows the price with its own digits, so it is
  // filled either way.
  const auto price = b.price.rescale(2);
  core::Derivation d;
  d.label = std::string(kEvBridgeTitle);
  d.formula = "price \u00d7 shares = market cap; + debt \u2212 cash = TEV";
  d.inputs = {{"Price", price ? price->to_string() : b.price.to_string(), "Price feed",
               core::format_date(bridge.price_date)},
              {"Shares diluted", core::num_fmt::compact(b.shares), bridge.caption, as_of},
              {"Total debt", compact_or_na(b.total_debt), bridge.caption, as_of},
              {"Cash", compact_or_na(b.cash), bridge.caption, as_of}};
  return d;
}

std::vector<EvRow> ev_rows(const valuation::BridgeView& bridge) {
  const core::TevBridge& b = bridge.bridge;
  // A row fills the amount or the shares text, not both, because the count must not be written as
  // money. Missing debt or cash leaves both empty. Computed rows carry no source or link.
  return {
      {"", "Price", b.price, std::nullopt, "price feed", std::nullopt},
      {"\u00d7", "Shares Diluted", std::nullopt, share_count_text(b.shares), bridge.caption, bridge.link},
      {"=", "Market Cap", b.market_cap, std::nullopt, "", std::nullopt},
      {"+", "Total Debt", b.total_debt, std::nullopt, bridge.caption, bridge.link},
      {"\u2212", "Cash", b.cash, std::nullopt, bridge.caption, bridge.link},
      {"=", "Total Enterprise Value", b.tev, std::nullopt, "", std::nullopt},
  };
}

std::string share_count_text(const core::Decimal& shares) { return core::money_fmt::compact_value(shares); }

}  // namespace vek::app::security::research
