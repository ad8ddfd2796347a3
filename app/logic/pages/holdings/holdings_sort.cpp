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

std::weak_ordering by_number(double a, double b) {
  if (a < b) return std::weak_ordering::less;
  if (a > b) return std::weak_ordering::greater;
  return std::weak_ordering::equivalent;
}

using C = config::HoldingsColumn;

std::optional<TextField> text_field(C column) {
  switch (column) {
    case C::Ticker: return &HoldingRow::ticker;
    case C::Account: return &HoldingRow::account_label;
    case C::Source: return &HoldingRow::source;
    default: return std::nullopt;
  }
}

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

std::weak_ordering order_by_text(std::string_view a, std::string_view b) {
  const int c = a.compare(b);
  if (c < 0) return std::weak_ordering::less;
  if (c > 0) return std::weak_ordering::greater;
  return std::weak_ordering::equivalent;
}

namespace {
// Two optional values, `present` ordering two known ones; a missing one ends last in the
// direction the table sorts. The table reverses a descending sort, so a missing value is
// the smaller one there.
template <class T, class Present>
std::weak_ordering missing_last(const std::optional<T>& a, const std::optional<T>& b,
                                const std::optional<components::table::TableSort>& sort, Present present) {
  if (a && b) return present(*a, *b);
  if (!a && !b) return std::weak_ordering::equivalent;
  const bool descending = !sort || sort->descending;
  const std::weak_ordering missing = descending ? std::weak_ordering::less : std::weak_ordering::greater;
  if (!a) return missing;
  return missing == std::weak_ordering::less ? std::weak_ordering::greater : std::weak_ordering::less;
}
}  // namespace

std::weak_ordering order_by_figure(const std::optional<core::Decimal>& a,
                                   const std::optional<core::Decimal>& b,
                                   const std::optional<components::table::TableSort>& sort) {
  return missing_last(a, b, sort, [](const core::Decimal& x, const core::Decimal& y) {
    if (x < y) return std::weak_ordering::less;
    if (y < x) return std::weak_ordering::greater;
    return std::weak_ordering::equivalent;
  });
}

std::weak_ordering order_missing_last(const std::optional<double>& a, const std::optional<double>& b,
                                      const std::optional<components::table::TableSort>& sort) {
  return missing_last(a, b, sort, [](double x, double y) { return by_number(x, y); });
}

std::optional<double> range_position(double price, const std::optional<core::Decimal>& low,
                                     const std::optional<core::Decimal>& high) {
  if (!low || !high || !(*low < *high) || !(price > 0)) return std::nullopt;
  const double lo = low->to_double(), hi = high->to_double();
  if (!(hi > lo)) return std::nullopt;
  return std::clamp((price - lo) / (hi - lo), 0.0, 1.0);
}

std::optional<double> week52_position(const state::HoldingRow& row, const state::OverviewCache& overviews) {
  if (!overviews) return std::nullopt;
  auto it = overviews->find(core::unicode::ascii_upper(row.ticker));
  if (it == overviews->end()) return std::nullopt;
  const double price = row.figures.price ? row.figures.price->to_double() : 0;
  return range_position(price, it->second.week52_low, it->second.week52_high);
}

HoldingCompare holdings_comparator(C column, const HoldingsSortInputs& in) {
  using state::HoldingRow;
  if (column == C::Name) {
    return [](const HoldingRow& a, const HoldingRow& b) {
      return order_by_text(a.name.value_or(""), b.name.value_or(""));
    };
  }
  if (auto field = text_field(column)) {
    return [f = *field](const HoldingRow& a, const HoldingRow& b) { return order_by_text(a.*f, b.*f); };
  }
  if (column == C::Price || column == C::MarketValueNative) {
    // Figures in each position's own currency: ranked among that currency's only, as £63.88
    // is no less than $100.
    return [f = *figure_field(column), sort = in.sort](const HoldingRow& a, const HoldingRow& b) {
      if (a.currency != b.currency) return order_by_text(core::code(a.currency), core::code(b.currency));
      return order_by_figure(a.figures.*f, b.figures.*f, sort.get_untracked());
    };
  }
  if (auto field = figure_field(column)) {
    return [f = *field, sort = in.sort](const HoldingRow& a, const HoldingRow& b) {
      return order_by_figure(a.figures.*f, b.figures.*f, sort.get_untracked());
    };
  }
  if (column == C::Currency) {
    return [](const HoldingRow& a, const HoldingRow& b) {
      return order_by_text(core::code(a.currency), core::code(b.currency));
    };
  }
  if (column == C::DayChangePct) {
    return [sort = in.sort](const HoldingRow& a, const HoldingRow& b) {
      return order_by_figure(a.day_change_pct, b.day_change_pct, sort.get_untracked());
    };
  }
  if (column == C::Wk52Pos) {
    return [in](const HoldingRow& a, const HoldingRow& b) {
      return in.overviews.with_untracked([&](const state::OverviewCache& cache) {
        return order_missing_last(week52_position(a, cache), week52_position(b, cache),
                                  in.sort.get_untracked());
      });
    };
  }
  if (config::holdings_column_info(column).kind == config::HoldingsColumnKind::Research) {
    return [in, column](const HoldingRow& a, const HoldingRow& b) {
      const state::OverviewCache cache = in.overviews.get_untracked();
      return in.growth.with_untracked([&](const GrowthMap& growth) {
        auto value = [&](const HoldingRow& r) -> std::optional<double> {
          auto v = research_value(column, r.ticker, cache, growth);
          return v ? std::optional<double>(v->to_double()) : std::nullopt;
        };
        return order_missing_last(value(a), value(b), in.sort.get_untracked());
      });
    };
  }
  return [](const HoldingRow&, const HoldingRow&) { return std::weak_ordering::equivalent; };
}

}  // namespace vek::app::holdings
