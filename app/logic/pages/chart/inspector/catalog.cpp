/*
 * Describes the indicator kinds through two constant tables and derives names, parameter lists and
 * new instances from them. The catalog table gives each kind its abbreviation, group and default
 * target; the spec table holds the editable parameters, of which param_specs hands out the slice
 * for one kind. default_indicator and indicator_name both walk that slice, so defaults and
 * displayed values follow the same order. The returned spans and string views point into static
 * data and stay valid for the whole run.
 */
#include "app/logic/pages/chart/inspector/catalog.h"

#include <array>

#include "core/unicode.h"

namespace vek::app::inspector {

namespace {
using IndKind = core::IndicatorKind;
using IndGroup = IndicatorGroup;
using core::IndicatorTarget;

// abbreviation() uses the kind's numeric value as the row number, so rows must stay in enum order.
// A row inserted in the middle would give the kinds after it the wrong abbreviation.
constexpr std::array<IndicatorCatalogEntry, 12> kCatalog{{
    {"SMA", "Simple Moving Average", IndKind::Sma, IndGroup::Trend, IndicatorTarget::Main},
    {"EMA", "Exponential Moving Average", IndKind::Ema, IndGroup::Trend, IndicatorTarget::Main},
    {"WMA", "Weighted Moving Average", IndKind::Wma, IndGroup::Trend, IndicatorTarget::Main},
    {"VWAP", "Volume-Weighted Average Price", IndKind::Vwap, IndGroup::Trend, IndicatorTarget::Main},
    {"RSI", "Relative Strength Index", IndKind::Rsi, IndGroup::Momentum, IndicatorTarget::Separate},
    {"MACD", "Moving Average Convergence/Divergence", IndKind::Macd, IndGroup::Momentum,
     IndicatorTarget::Separate},
    {"BB", "Bollinger Bands", IndKind::BollingerBands, IndGroup::Volatility, IndicatorTarget::Main},
    {"ATR", "Average True Range", IndKind::Atr, IndGroup::Volatility, IndicatorTarget::Separate},
    {"VolMA", "Volume Moving Average", IndKind::VolumeMa, IndGroup::Volume, IndicatorTarget::Separate},
    {"OBV", "On-Balance Volume", IndKind::Obv, IndGroup::Volume, IndicatorTarget::Separate},
    {"Drawdown", "Rolling Peak-to-Trough Drawdown", IndKind::Drawdown, IndGroup::Volatility,
     IndicatorTarget::Separate},
    {"Corr", "Rolling Pearson Correlation vs. Companion Symbol", IndKind::RollingCorrelation,
     IndGroup::Momentum, IndicatorTarget::Separate},
}};

// Whole numbers from 2 to 500, shared by the parameters that count bars.
constexpr ParamRange kWholeRange{ParamRange::Kind::Whole, 2, 500};

// Each kind reads a contiguous run of this table.
constexpr std::array<IndicatorParamSpec, 8> kSpecs{{
    {"fast", "Fast", "12", kWholeRange},
    {"slow", "Slow", "26", kWholeRange},
    {"signal", "Signal", "9", kWholeRange},
    {"window", "Window", "20", kWholeRange},
    {"num_std", "Std dev", "2", {ParamRange::Kind::Decimal, 0.5, 5.0}},
    {"period", "Period", "14", kWholeRange},
    {"window", "Window", "20", kWholeRange},
    {"window", "Window", "30", kWholeRange},
}};

// `first` and `count` must lie within kSpecs, because subspan does not have to check them.
std::span<const IndicatorParamSpec> run(size_t first, size_t count) {
  return std::span<const IndicatorParamSpec>(kSpecs).subspan(first, count);
}
}  // namespace

std::string_view group_name(IndicatorGroup group) {
  switch (group) {
    case IndicatorGroup::Trend: return "Trend";
    case IndicatorGroup::Momentum: return "Momentum";
    case IndicatorGroup::Volatility: return "Volatility";
    case IndicatorGroup::Volume: return "Volume";
  }
  return "Trend";
}

std::span<const IndicatorCatalogEntry> indicator_catalog() { return kCatalog; }

std::string_view abbreviation(core::IndicatorKind kind) {
  const auto index = static_cast<size_t>(kind);
  if (index >= kCatalog.size()) return "SMA";
  return kCatalog[index].abbreviation;
}

// The offsets are positions in kSpecs, so adding or moving a spec means adjusting them here. For
// example, run(3, 2) gives Bollinger Bands the window of 20 and the deviation of 2, and run(5, 1)
// gives RSI and ATR the period of 14.
std::span<const IndicatorParamSpec> param_specs(core::IndicatorKind kind) {
  switch (kind) {
    case IndKind::Macd: return run(0, 3);
    case IndKind::BollingerBands: return run(3, 2);
    case IndKind::Rsi:
    case IndKind::Atr: return run(5, 1);
    case IndKind::Sma:
    case IndKind::Ema:
    case IndKind::Wma:
    case IndKind::VolumeMa: return run(6, 1);
    case IndKind::RollingCorrelation: return run(7, 1);
    case IndKind::Vwap:
    case IndKind::Obv:
    case IndKind::Drawdown: return {};
  }
  return {};
}

// The target comes from the caller and need not be the catalog's default for the kind. Fields not
// set here keep the instance's own initial values.
core::IndicatorInstance default_indicator(core::IndicatorKind kind, core::IndicatorTarget target) {
  core::IndicatorInstance out;
  out.kind = kind;
  out.target = target;
  for (const IndicatorParamSpec& spec : param_specs(kind))
    out.params[std::string(spec.key)] = std::string(spec.default_text);
  return out;
}

// Builds the comma-separated values first, then puts them in brackets after the abbreviation, so a
// kind without parameters gets no empty brackets. A MACD whose "slow" is blank and whose other
// keys are missing still reads "MACD(12,26,9)".
std::string indicator_name(const core::IndicatorInstance& instance) {
  std::string values;
  // A value left out or blank is computed with its default, so the name shows that.
  const auto add = [&](std::string_view key, std::string_view fallback) {
    const auto it = instance.params.find(std::string(key));
    const std::string_view value =
        it == instance.params.end() ? std::string_view() : core::unicode::trim(it->second);
    // Only "against" comes with an empty fallback. A correlation without a companion therefore
    // reads "Corr(30)", with no trailing comma.
    if (value.empty() && fallback.empty()) return;
    if (!values.empty()) values += ',';
    values += value.empty() ? fallback : value;
  };
  for (const IndicatorParamSpec& spec : param_specs(instance.kind)) add(spec.key, spec.default_text);
  if (instance.kind == core::IndicatorKind::RollingCorrelation) add("against", {});
  std::string out(abbreviation(instance.kind));
  if (!values.empty()) out += "(" + values + ")";
  return out;
}

std::string companion_symbol(const Params& params, std::string_view fallback) {
  // Only a missing key leads to the fallback; a stored value is returned as it is, untrimmed.
  if (auto it = params.find("against"); it != params.end()) return it->second;
  return std::string(fallback);
}

bool same_indicator(const core::IndicatorInstance& a, const core::IndicatorInstance& b) {
  // Parameters compare as text, so "20" and "020" count as different although they are the same
  // number.
  return a.kind == b.kind && a.params == b.params && a.target == b.target;
}

}  // namespace vek::app::inspector
