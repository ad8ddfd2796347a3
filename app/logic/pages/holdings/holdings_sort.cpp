/*
 * Turns a holdings column id into two closures for the table: a three-way comparison of two rows
 * and a test for a row that has no value. Both take a column's figures from the same lookups, so
 * they agree on which rows have one. The research and 52-week closures read their signals each
 * time they run, so they follow the data of that moment, and the untracked reads subscribe
 * nothing. `order_holdings_column` sets both closures from one id and one set of inputs.
 */
#include "app/logic/pages/holdings/holdings_sort.h"

#include <algorithm>
#include <string>

#include "core/currency.h"
#include "core/overview.h"
#include "core/unicode.h"

namespace vek::app::holdings {

namespace {
using state::HoldingRow;
using TextField = std::string HoldingRow::*;
using FigureField = std::optional<core::Decimal> state::HoldingFigures::*;

// `<=>` on doubles gives a partial ordering, which does not convert to the weak one the table
// compares with, so two tests build it.
std::weak_ordering by_number(double a, double b) {
  if (a < b) return std::weak_ordering::less;
  if (a > b) return std::weak_ordering::greater;
  return std::weak_ordering::equivalent;
}

using C = config::HoldingsColumn;

// A pointer to member lets one lambda in `holdings_comparator` serve all three columns. The name
// is not among them, as that member is optional and needs a fallback text.
std::optional<TextField> text_field(C column) {
  switch (column) {
    case C::Ticker: return &HoldingRow::ticker;
    case C::Account: return &HoldingRow::account_label;
    case C::Source: return &HoldingRow::source;
    default: return std::nullopt;
  }
}

// The same lookup for the optional decimals in `row.figures`. The day change in percent is absent
// because it lies on the row itself, so both callers handle it on their own.
std::optional<FigureField> figure_field(C column) {
  using F = state::HoldingFigures;
  switch (column) {
    case C::Quantity: return &F::quantity;
    case C::CostBasis: return &F::cost_basis;
    case C::Price: return &F::price;
    case C::MarketValue: return &F::market_value;
    case C::MarketValueNative: return &F::market_value_native;
    case C::DayChange: return &F::day_change;
    case C::GainLoss: return &F::gain_loss;
    case C::GainLossPct: return &F::gain_loss_pct;
    case C::Weight: return &F::weight;
    default: return std::nullopt;
  }
}
}  // namespace

// Only the sign of `compare` counts. "BRK" against "BRKB" is less, and "a" is greater than "B", as
// byte 97 follows byte 66.
std::weak_ordering order_by_text(std::string_view a, std::string_view b) {
  const int c = a.compare(b);
  if (c < 0) return std::weak_ordering::less;
  if (c > 0) return std::weak_ordering::greater;
  return std::weak_ordering::equivalent;
}

namespace {
// Two optional values, `present` ordering two known ones; a missing one is below every known
// one (the table's `missing` puts it last in either direction), and two missing ones tie.
template <class T, class Present>
std::weak_ordering by_optional(const std::optional<T>& a, const std::optional<T>& b, Present present) {
  if (a && b) return present(*a, *b);
  if (!a && !b) return std::weak_ordering::equivalent;
  // Exactly one of the two is known here, so testing `a` alone decides.
  return a ? std::weak_ordering::greater : std::weak_ordering::less;
}

// Compares the decimals themselves, without a detour through double, and needs only their `<`.
std::weak_ordering by_figure(const std::optional<core::Decimal>& a, const std::optional<core::Decimal>& b) {
  return by_optional(a, b, [](const core::Decimal& x, const core::Decimal& y) {
    if (x < y) return std::weak_ordering::less;
    if (y < x) return std::weak_ordering::greater;
    return std::weak_ordering::equivalent;
  });
}

std::weak_ordering by_value(const std::optional<double>& a, const std::optional<double>& b) {
  return by_optional(a, b, by_number);
}

std::optional<double> research_number(C column, const state::HoldingRow& r, const state::OverviewCache& cache,
                                      const GrowthMap& growth) {
  auto v = research_value(column, r.ticker, cache, growth);
  return v ? std::optional<double>(v->to_double()) : std::nullopt;
}
}  // namespace

// With a low of 80 and a high of 120, a price of 90 gives 10 / 40 = 0.25, while 130 gives 1.25 and
// is clamped to 1.
std::optional<double> range_position(double price, const std::optional<core::Decimal>& low,
                                     const std::optional<core::Decimal>& high) {
  if (!low || !high || !(*low < *high) || !(price > 0)) return std::nullopt;
  const double lo = low->to_double(), hi = high->to_double();
  // Two different decimals can round to the same double, and the division below would then be by
  // zero.
  if (!(hi > lo)) return std::nullopt;
  return std::clamp((price - lo) / (hi - lo), 0.0, 1.0);
}

std::optional<double> week52_position(const state::HoldingRow& row, const state::OverviewCache& overviews) {
  if (!overviews) return std::nullopt;
  // The cache is searched by the upper-cased ticker, so a row with "abc" finds the entry "ABC".
  auto it = overviews->find(core::unicode::ascii_upper(row.ticker));
  if (it == overviews->end()) return std::nullopt;
  // An unknown price becomes 0, which `range_position` refuses, so the row ends up without a
  // position.
  const double price = row.figures.price ? row.figures.price->to_double() : 0;
  return range_position(price, it->second.week52_low, it->second.week52_high);
}

// The order of the tests matters: `figure_field` also knows the price and the native value, so
// their branch must come before the general one or amounts in different currencies would be
// compared as plain numbers.
HoldingCompare holdings_comparator(C column, const HoldingsSortInputs& in) {
  using state::HoldingRow;
  if (column == C::Name) {
    return [](const HoldingRow& a, const HoldingRow& b) {
      // A row without a name compares as an empty text and so comes before every named one.
      // `holdings_missing` has no test for this column.
      return order_by_text(a.name.value_or(""), b.name.value_or(""));
    };
  }
  if (auto field = text_field(column)) {
    return [f = *field](const HoldingRow& a, const HoldingRow& b) { return order_by_text(a.*f, b.*f); };
  }
  if (column == C::Price || column == C::MarketValueNative) {
    // Figures in each position's own currency: ranked among that currency's only, as £63.88
    // is no less than $100.
    return [f = *figure_field(column)](const HoldingRow& a, const HoldingRow& b) {
      // The currency code decides first, so the figures are compared only within one currency.
      if (a.currency != b.currency) return order_by_text(core::code(a.currency), core::code(b.currency));
      return by_figure(a.figures.*f, b.figures.*f);
    };
  }
  if (auto field = figure_field(column)) {
    return [f = *field](const HoldingRow& a, const HoldingRow& b) {
      return by_figure(a.figures.*f, b.figures.*f);
    };
  }
  if (column == C::Currency) {
    return [](const HoldingRow& a, const HoldingRow& b) {
      return order_by_text(core::code(a.currency), core::code(b.currency));
    };
  }
  if (column == C::DayChangePct) {
    return [](const HoldingRow& a, const HoldingRow& b) {
      return by_figure(a.day_change_pct, b.day_change_pct);
    };
  }
  if (column == C::Wk52Pos) {
    return [in](const HoldingRow& a, const HoldingRow& b) {
      // Both positions are worked out anew at each comparison, with a cache lookup for either row.
      return in.overviews.with_untracked([&](const state::OverviewCache& cache) {
        return by_value(week52_position(a, cache), week52_position(b, cache));
      });
    };
  }
  if (config::holdings_column_info(column).kind == config::HoldingsColumnKind::Research) {
    return [in, column](const HoldingRow& a, const HoldingRow& b) {
      return in.overviews.with_untracked([&](const state::OverviewCache& cache) {
        return in.growth.with_untracked([&](const GrowthMap& growth) {
          return by_value(research_number(column, a, cache, growth),
                          research_number(column, b, cache, growth));
        });
      });
    };
  }
  // The remaining columns get a comparator that ties every pair, not an empty function, so the
  // result can be called for any column.
  return [](const HoldingRow&, const HoldingRow&) { return std::weak_ordering::equivalent; };
}

std::function<bool(const state::HoldingRow&)> holdings_missing(C column, const HoldingsSortInputs& in) {
  using state::HoldingRow;
  // Price and native value need no branch of their own here, since whether a figure exists does
  // not depend on its currency.
  if (auto field = figure_field(column)) {
    return [f = *field](const HoldingRow& r) { return !(r.figures.*f).has_value(); };
  }
  if (column == C::DayChangePct) return [](const HoldingRow& r) { return !r.day_change_pct.has_value(); };
  if (column == C::Wk52Pos) {
    return [in](const HoldingRow& r) {
      return in.overviews.with_untracked(
          [&](const state::OverviewCache& cache) { return !week52_position(r, cache).has_value(); });
    };
  }
  if (config::holdings_column_info(column).kind == config::HoldingsColumnKind::Research) {
    return [in, column](const HoldingRow& r) {
      return in.overviews.with_untracked([&](const state::OverviewCache& cache) {
        return in.growth.with_untracked(
            [&](const GrowthMap& growth) { return !research_number(column, r, cache, growth).has_value(); });
      });
    };
  }
  // Gives an empty function, which must be tested before it is called. Name, ticker, account,
  // source and currency have no branch above.
  return nullptr;
}

void order_holdings_column(components::table::TableColumn<state::HoldingRow>& column, C id,
                           const HoldingsSortInputs& in) {
  column.compare = holdings_comparator(id, in);
  column.missing = holdings_missing(id, in);
}

}  // namespace vek::app::holdings
