#pragma once
// The indicator kinds as the inspector offers them: the catalog with its groups and default
// targets, each kind's editable parameters with their ranges, the instance a new entry adds,
// the indicator's one name and the companion symbol of a rolling correlation.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "core/chart/indicator.h"

namespace vek::app::inspector {

enum class IndicatorGroup : uint8_t { Trend, Momentum, Volatility, Volume };
inline constexpr IndicatorGroup kGroupOrder[] = {IndicatorGroup::Trend, IndicatorGroup::Momentum,
                                                 IndicatorGroup::Volatility, IndicatorGroup::Volume};
// "Trend", "Momentum", "Volatility", "Volume".
std::string_view group_name(IndicatorGroup group);

struct IndicatorCatalogEntry {
  std::string_view abbreviation;
  std::string_view name;
  core::IndicatorKind kind = core::IndicatorKind::Sma;
  IndicatorGroup group = IndicatorGroup::Trend;
  core::IndicatorTarget default_target = core::IndicatorTarget::Main;
};

// The twelve kinds, one entry each, in kind order.
std::span<const IndicatorCatalogEntry> indicator_catalog();
// "SMA", "MACD", "Corr" …
std::string_view abbreviation(core::IndicatorKind kind);

// Both bounds inclusive.
struct ParamRange {
  enum class Kind : uint8_t { Whole, Decimal };
  Kind kind = Kind::Whole;
  double min = 0;
  double max = 0;
};

struct IndicatorParamSpec {
  std::string_view key;
  std::string_view label;
  std::string_view default_text;
  ParamRange range;
};

// The kind's editable parameters in field order; empty for VWAP, OBV and Drawdown.
std::span<const IndicatorParamSpec> param_specs(core::IndicatorKind kind);

// The kind's default parameters (never "against"), the theme's colour, width 1.5, visible.
core::IndicatorInstance default_indicator(core::IndicatorKind kind, core::IndicatorTarget target);

using Params = std::map<std::string, std::string>;
// The one name of an indicator, wherever it is shown (legend, panel, picker, objects): its
// abbreviation and its parameter values in field order, a correlation's companion last:
// "RSI(14)", "MACD(12,26,9)", "Corr(30,SPY)", "VWAP". A value left out or blank reads as its
// default, which is what the indicator computes with; other keys are left out.
std::string indicator_name(const core::IndicatorInstance& instance);
// The "against" value, else the fallback.
std::string companion_symbol(const Params& params, std::string_view fallback);

// Same kind, same parameter texts, same target; the style does not count.
bool same_indicator(const core::IndicatorInstance& a, const core::IndicatorInstance& b);

}  // namespace vek::app::inspector
