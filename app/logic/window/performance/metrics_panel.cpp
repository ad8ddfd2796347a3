/*
 * Builds the catalogue of performance metrics from one static table and writes each figure as
 * text. A single metrics signal feeds the entries: value and caption functions read it on every
 * call, while gain flags pass through one boolean signal per signed metric, kept current by a
 * shared effect. Missing or non-finite figures become the placeholder, and money is masked
 * according to the visibility setting. The last two functions pick and order the entries by the
 * user's preferences.
 */
#include "app/logic/window/performance/metrics_panel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/support/config/config.h"
#include "core/money_fmt.h"
#include "core/num_fmt.h"

namespace vek::app::performance {

namespace {
// The gate the text helpers share: NaN and the infinities become absent, so one test covers every
// figure that cannot be shown.
std::optional<double> finite(std::optional<double> v) {
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

std::optional<double> as_double(const std::optional<core::Decimal>& d) {
  if (!d) return std::nullopt;
  return finite(d->to_double());
}

// A value that rounds to zero has no sign: "-0.00" reads "0.00".
std::string fixed(double v, int places) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", places, v);
  const std::string text = buf;
  // The test is made on the rounded text, not the number: at two places -0.004 prints "-0.00" and
  // loses its minus, while -0.006 prints "-0.01" and keeps it.
  return core::money_fmt::reads_zero(text) && text.front() == '-' ? text.substr(1) : text;
}

// The placeholder returns before the masking, so a missing figure still reads as missing while
// amounts are hidden. An empty text from the formatter counts as missing too.
std::string money(std::optional<double> v, core::Currency base) {
  if (!(v = finite(v))) return std::string(core::num_fmt::kNoFigure);
  const std::string text = core::money_fmt::format_f64(base, *v);
  if (text.empty()) return std::string(core::num_fmt::kNoFigure);
  return visibility::mask_amount(text);
}

std::string signed_money(std::optional<double> v, core::Currency base) {
  if (!(v = finite(v))) return std::string(core::num_fmt::kNoFigure);
  // A float's precision, whatever the decimal held.
  const std::optional<core::Decimal> d = core::Decimal::from_double_shortest(*v);
  if (!d) return std::string(core::num_fmt::kNoFigure);
  return visibility::mask_amounts_in_text(core::money_fmt::format_signed(*d, base));
}

using Read = std::optional<double> (*)(const PerformanceMetrics&);
using ReadExact = std::optional<core::Decimal> (*)(const PerformanceMetrics&);

enum class MetricFormat : uint8_t { SignedPercent, PerYear, Percent, Unscaled, Ratio, Money, SignedMoney };

// One row of the catalogue. `id` is the key the preferences are matched by, and a few ids are also
// compared by name below, so renaming one means changing those places too. `signed_flag` is
// separate from `kind`: var_95 is written as a signed percent yet gets no gain or loss flag.
struct Def {
  std::string_view id;
  std::string_view label;
  MetricFormat kind;
  Read read;
  bool signed_flag;
  // A sum of money kept as a decimal: written from it, rounded once, not from its float.
  ReadExact exact = nullptr;
};

// The decimals are read as floats here: the texts and flags use their float conversion.
const std::array<Def, 19>& defs() {
  // Static because the entries' functions and the flag effect keep references and pointers to
  // these rows long after the panel is built. Row order is the catalogue's order. The size must
  // match the number of rows: a larger one would compile and leave trailing rows with a null
  // `read`.
  static const std::array<Def, 19> kDefs = {{
      {"total_return", "Time-Weighted", MetricFormat::SignedPercent,
       [](const PerformanceMetrics& m) { return m.total_return; }, true},
      {"annualized", "Annualized", MetricFormat::PerYear,
       [](const PerformanceMetrics& m) { return m.annualized; }, true},
      // An annual rate, whatever the window: beside the period's time-weighted figure it
      // says so, as Annualized does.
      {"xirr", "Money-Weighted", MetricFormat::PerYear,
       [](const PerformanceMetrics& m) { return as_double(m.xirr); }, true},
      // A drawdown is a loss or nothing: in the loss colour below zero, as every card draws it.
      {"max_drawdown", "Max Drawdown", MetricFormat::Unscaled,
       [](const PerformanceMetrics& m) { return m.max_drawdown; }, true},
      {"volatility", "Volatility", MetricFormat::Percent,
       [](const PerformanceMetrics& m) { return m.volatility; }, false},
      {"net_contributions", "Net Contributions", MetricFormat::Money,
       [](const PerformanceMetrics& m) { return as_double(m.net_contributions); }, false,
       [](const PerformanceMetrics& m) { return m.net_contributions; }},
      {"market_gain", "Market Gain", MetricFormat::SignedMoney,
       [](const PerformanceMetrics& m) { return as_double(m.market_gain); }, true,
       [](const PerformanceMetrics& m) { return m.market_gain; }},
      {"dividends", "Dividends", MetricFormat::Money,
       [](const PerformanceMetrics& m) { return as_double(m.dividends); }, false,
       [](const PerformanceMetrics& m) { return m.dividends; }},
      {"alpha", "Alpha vs Benchmark", MetricFormat::SignedPercent,
       [](const PerformanceMetrics& m) { return m.alpha; }, true},
      {"sharpe", "Sharpe Ratio", MetricFormat::Ratio, [](const PerformanceMetrics& m) { return m.sharpe; },
       true},
      {"sortino", "Sortino Ratio", MetricFormat::Ratio, [](const PerformanceMetrics& m) { return m.sortino; },
       true},
      {"beta", "Beta vs Benchmark", MetricFormat::Ratio, [](const PerformanceMetrics& m) { return m.beta; },
       false},
      {"info_ratio", "Information Ratio", MetricFormat::Ratio,
       [](const PerformanceMetrics& m) { return m.info_ratio; }, true},
      {"var_95", "VaR (95%, 1d)", MetricFormat::SignedPercent,
       [](const PerformanceMetrics& m) { return m.var_95; }, false},
      {"cvar_95", "CVaR (95%, 1d)", MetricFormat::SignedPercent,
       [](const PerformanceMetrics& m) { return m.cvar_95; }, false},
      {"calmar", "Calmar Ratio", MetricFormat::Ratio, [](const PerformanceMetrics& m) { return m.calmar; },
       true},
      {"period_change", "Period Change", MetricFormat::SignedMoney,
       [](const PerformanceMetrics& m) { return m.period_change; }, true},
      {"start_value", "Start Value", MetricFormat::Money,
       [](const PerformanceMetrics& m) { return m.start_value; }, false},
      {"end_value", "End Value", MetricFormat::Money, [](const PerformanceMetrics& m) { return m.end_value; },
       false},
  }};
  return kDefs;
}

std::string text_of(const Def& def, const PerformanceMetrics& m, core::Currency base) {
  // Rows with an exact reader finish here, so the money cases of the switch serve those that exist
  // as floats alone, such as period_change and start_value.
  if (def.exact) {
    const std::optional<core::Decimal> d = def.exact(m);
    if (!d) return std::string(core::num_fmt::kNoFigure);
    if (def.kind == MetricFormat::SignedMoney)
      return visibility::mask_amounts_in_text(core::money_fmt::format_signed(*d, base));
    return visibility::mask_amount(core::Money{*d, base}.fmt());
  }
  const std::optional<double> v = def.read(m);
  switch (def.kind) {
    case MetricFormat::SignedPercent: return signed_percent_text(v);
    case MetricFormat::PerYear: {
      const std::string s = signed_percent_text(v);
      // The suffix is held back from the placeholder, which would otherwise read as a rate.
      return s == core::num_fmt::kNoFigure ? s : s + "/yr";
    }
    case MetricFormat::Percent: return percent_text(v);
    case MetricFormat::Unscaled: return drawdown_percent_text(v);
    case MetricFormat::Ratio: return ratio_text(v);
    case MetricFormat::Money: return money(v, base);
    case MetricFormat::SignedMoney: return signed_money(v, base);
  }
  return std::string(core::num_fmt::kNoFigure);
}

// A NaN reads as a loss; an absent value as a gain.
bool gain_of(const Def& def, const PerformanceMetrics& m) {
  // The sign is taken from the decimal itself, so it does not depend on the conversion to a float.
  // Zero and an absent value both count as a gain.
  if (def.id == "market_gain") return !m.market_gain || !m.market_gain->is_negative();
  const std::optional<double> v = def.read(m);
  return !v || *v >= 0;
}
}  // namespace

std::string signed_percent_text(std::optional<double> fraction) {
  if (!(fraction = finite(fraction))) return std::string(core::num_fmt::kNoFigure);
  return core::money_fmt::signed_percent(*fraction * 100, kReturnPlaces).text;
}

std::string drawdown_percent_text(std::optional<double> percent) {
  if (!(percent = finite(percent))) return std::string(core::num_fmt::kNoFigure);
  // Clamped at zero so that a positive input cannot appear as a gain: 3 is written as 0, -12.5 is
  // kept. There is no multiplication by 100, as the input is already in percent.
  return core::money_fmt::signed_percent(std::min(*percent, 0.0), kReturnPlaces).text;
}

std::string percent_text(std::optional<double> fraction) {
  if (!(fraction = finite(fraction))) return std::string(core::num_fmt::kNoFigure);
  return fixed(*fraction * 100, static_cast<int>(kReturnPlaces)) + "%";
}

std::string ratio_text(std::optional<double> value) {
  if (!(value = finite(value))) return std::string(core::num_fmt::kNoFigure);
  return fixed(*value, 2);
}

std::string confidence_percent_text(double confidence) {
  // Accepts a fraction or a percentage: 0.95 and 95 both give "95", and exactly 1 is taken as a
  // fraction, giving "100".
  const double c = confidence <= 1 ? confidence * 100 : confidence;
  // Rounded to a few places first, so 0.995 × 100 does not show its binary tail.
  char buf[64];
  // The %g form drops trailing zeros, so 0.95 gives "95" and 0.995 gives "99.5".
  std::snprintf(buf, sizeof buf, "%.6g", std::round(c * 1e6) / 1e6);
  return buf;
}

std::string metric_label(const MetricEntry& entry) {
  return entry.caption ? (*entry.caption)() : std::string(entry.label);
}

std::vector<MetricEntry> return_metrics_panel(reactive::Signal<PerformanceMetrics> metrics) {
  std::vector<MetricEntry> out;
  // Pairs each signed row with its flag signal; the effect below relies on this order to match
  // computed gains to signals.
  std::vector<std::pair<const Def*, reactive::Signal<bool>>> flags;
  out.reserve(defs().size());
  for (const Def& def : defs()) {
    MetricEntry e{def.id, def.label, nullptr, nullptr, nullptr, nullptr};
    // In the currency the figures were worked out in, which trails the configured base while
    // a switch rebuilds them.
    e.value = std::make_shared<const std::function<std::string()>>([&def, metrics] {
      return metrics.with([&](const PerformanceMetrics& m) { return text_of(def, m, m.currency); });
    });
    // The risk figures are computed at the configured confidence; their captions say which.
    if (def.id == "var_95" || def.id == "cvar_95") {
      const std::string_view name = def.id == "var_95" ? "VaR" : "CVaR";
      e.caption = std::make_shared<const std::function<std::string()>>([name, metrics] {
        const double c = metrics.with([](const PerformanceMetrics& m) { return m.var_confidence; });
        return std::string(name) + " (" + confidence_percent_text(c) + "%, 1d)";
      });
    }
    if (def.signed_flag) {
      // Starts as a gain, the same answer an absent value gets, until the effect writes the real
      // one.
      auto flag = reactive::create_signal(true);
      flags.emplace_back(&def, flag);
      // An entry may outlive its flag's signal; reading it then gives true instead of touching a
      // signal that is gone.
      e.sign =
          std::make_shared<const std::function<bool()>>([flag] { return flag.try_get().value_or(true); });
    }
    out.push_back(std::move(e));
  }
  reactive::create_effect([metrics, flags = std::move(flags)] {
    // The gains are collected first and written after `with` returns, so no flag is set while the
    // metrics are being read. This read also comes before the early return, which keeps the effect
    // subscribed to the metrics.
    std::vector<bool> gains = metrics.with([&](const PerformanceMetrics& m) {
      std::vector<bool> g;
      for (const auto& entry : flags) g.push_back(gain_of(*entry.first, m));
      return g;
    });
    // The flags are created together in one call, so the first stands for the rest when checking
    // that they still exist.
    if (flags.empty() || !flags.front().second.is_alive()) return;
    // Setting a flag only when it differs spares its readers a rerun on every new set of figures.
    // The untracked read keeps the effect from depending on the signals it writes.
    for (size_t i = 0; i < flags.size(); ++i)
      if (flags[i].second.get_untracked() != gains[i]) flags[i].second.set(gains[i]);
  });
  return out;
}

// The result follows the order of the preferences, not the catalogue's. An id the catalogue lacks
// is skipped, and an id listed twice appears twice. The copied entries share their value, caption
// and sign functions with the catalogue.
std::vector<MetricEntry> visible_metric_entries(const std::vector<MetricEntry>& catalog,
                                                const std::vector<data::config::MetricPref>& prefs) {
  std::vector<MetricEntry> out;
  for (const data::config::MetricPref& pref : prefs) {
    if (!pref.visible) continue;
    const MetricEntry* found = nullptr;
    for (const MetricEntry& entry : catalog)
      if (entry.id == pref.id) found = &entry;
    if (found) out.push_back(*found);
  }
  return out;
}

// Only the preferences are read here, not the figures, so a binding around this call rebuilds the
// list when the choice or order changes and not when a value does.
std::vector<MetricEntry> visible_metrics(const reactive::Signal<std::vector<data::config::MetricPref>>& prefs,
                                         const std::vector<MetricEntry>& entries) {
  return prefs.with([&](const std::vector<data::config::MetricPref>& list) {
    return visible_metric_entries(entries, list);
  });
}

}  // namespace vek::app::performance
