#include "core/chart/indicator.h"

#include <array>
#include <utility>

namespace vek::core::indicator {

namespace indicator_detail {
namespace {

constexpr std::array<std::pair<std::string_view, IndicatorKind>, 15> kSpecNames = {{
    {"sma", IndicatorKind::Sma},
    {"ema", IndicatorKind::Ema},
    {"wma", IndicatorKind::Wma},
    {"vwap", IndicatorKind::Vwap},
    {"rsi", IndicatorKind::Rsi},
    {"macd", IndicatorKind::Macd},
    {"bb", IndicatorKind::BollingerBands},
    {"bollinger_bands", IndicatorKind::BollingerBands},
    {"atr", IndicatorKind::Atr},
    {"volume_ma", IndicatorKind::VolumeMa},
    {"obv", IndicatorKind::Obv},
    {"dd", IndicatorKind::Drawdown},
    {"drawdown", IndicatorKind::Drawdown},
    {"rcorr", IndicatorKind::RollingCorrelation},
    {"rolling_correlation", IndicatorKind::RollingCorrelation},
}};

constexpr std::array<std::string_view, 12> kKindNames = {
    "Sma", "Ema", "Wma", "Vwap", "Rsi", "Macd", "BollingerBands", "Atr", "VolumeMa", "Obv", "Drawdown",
    "RollingCorrelation"};

}  // namespace
}  // namespace indicator_detail

std::string_view name(IndicatorKind kind) { return indicator_detail::kKindNames[static_cast<size_t>(kind)]; }
std::string_view name(IndicatorTarget target) { return target == IndicatorTarget::Main ? "Main" : "Separate"; }

std::optional<IndicatorInstance> parse_spec(std::string_view text) {
  const size_t colon = text.find(':');
  const std::string_view name = text.substr(0, colon);
  for (const auto& [spec_name, kind] : indicator_detail::kSpecNames) {
    if (spec_name != name) continue;
    IndicatorInstance inst;
    inst.kind = kind;
    if (colon != std::string_view::npos && colon + 1 < text.size()) {
      inst.params.emplace("window", std::string(text.substr(colon + 1)));
    }
    return inst;
  }
  return std::nullopt;
}

}  // namespace vek::core::indicator
