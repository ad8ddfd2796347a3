/*
 * Turns the chosen statistic ids and one set of metrics into labelled, toned texts, and cuts the
 * resulting tiles into rows. Each figure first passes a finite check, so a NaN or infinite one
 * takes the path of an absent value. The row cutter sees only a count, which has to be that of the
 * rows returned, since unrecognised ids yield none. The styles at the end nest: the grid holds
 * rows, and a row holds tiles and fillers that grow alike from a zero basis.
 */
#include "app/logic/pages/overview_grid/risk_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/fonts.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/pages/overview_grid/values.h"
#include "core/money_fmt.h"
#include "core/num_fmt.h"

namespace vek::app::overview_grid {

namespace {
using Token = core::theme::ThemeToken;
using theme::Length;
using theme::StyleRecord;

// Without this a NaN or infinity would reach the formatters and print as text such as "nan" or
// "inf".
std::optional<double> finite(std::optional<double> v) {
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

std::string fixed(double v, int places) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", places, v);
  return buf;
}

// The formatter is a plain function pointer, so a lambda passed here must capture nothing. It runs
// only when there is a figure.
std::string or_none(std::optional<double> v, std::string (*text)(double)) {
  return v ? text(*v) : std::string(core::num_fmt::kNoFigure);
}

Token present_tone(std::optional<double> v) { return v ? Token::TextPrimary : Token::TextTertiary; }
}  // namespace

// The sign is not looked at: 3 and -3 both give the negative tone, while -0.0 equals 0 and stays
// primary.
core::theme::ThemeToken loss_tone(std::optional<double> value) {
  if (!value) return Token::TextTertiary;
  return *value == 0 ? Token::TextPrimary : Token::TextNegative;
}

// A repeated id repeats its row and an unknown one is skipped, so the result may be shorter than
// the id list.
std::vector<RiskMetricRow> risk_metric_rows(std::span<const std::string> ids,
                                            const performance::PerformanceMetrics& m) {
  const auto pct1 = [](double v) { return performance::percent_text(v); };
  const auto ratio = [](double v) { return fixed(v, 2); };
  // Worked out once because VaR and CVaR carry the same confidence in their labels: "95" gives
  // "VaR 95% (1d)".
  const std::string c = performance::confidence_percent_text(m.var_confidence);
  std::vector<RiskMetricRow> rows;
  for (const std::string& id : ids) {
    if (id == "volatility") {
      const auto v = finite(m.volatility);
      rows.push_back({"Volatility", or_none(v, pct1), present_tone(v)});
    } else if (id == "sharpe" || id == "sortino" || id == "calmar" || id == "info_ratio") {
      // This chain and the label chain below must stay in step: both leave info_ratio as the last,
      // untested case.
      const auto v = finite(id == "sharpe"    ? m.sharpe
                            : id == "sortino" ? m.sortino
                            : id == "calmar"  ? m.calmar
                                              : m.info_ratio);
      const char* label = id == "sharpe"    ? "Sharpe"
                          : id == "sortino" ? "Sortino"
                          : id == "calmar"  ? "Calmar"
                                            : "Info ratio";
      rows.push_back({label, or_none(v, ratio), ratio_tone(v)});
    } else if (id == "beta") {
      const auto v = finite(m.beta);
      rows.push_back({"Beta", or_none(v, ratio), present_tone(v)});
    } else if (id == "alpha") {
      const auto v = finite(m.alpha);
      if (!v) {
        rows.push_back({"Alpha", std::string(core::num_fmt::kNoFigure), Token::TextTertiary});
      } else {
        // Alpha is a fraction scaled to percent here, 0.012 becoming 1.2, whereas the drawdown
        // below is passed on unscaled. Text and sign come from one call.
        const core::money_fmt::SignedPercent alpha =
            core::money_fmt::signed_percent(*v * 100, performance::kReturnPlaces);
        rows.push_back({"Alpha", alpha.text, theme::change_tone(alpha.sign)});
      }
    } else if (id == "max_drawdown") {
      const auto v = finite(m.max_drawdown);
      // At the places of the returns and risks beside it; a fall too small to show reads
      // 0.0%, never "-0.0%".
      const auto shown =
          v ? std::optional(core::money_fmt::signed_percent(std::min(*v, 0.0), performance::kReturnPlaces))
            : std::nullopt;
      // The tone follows the sign that came with the text, not the raw metric, so a sign of 0
      // leaves the figure primary.
      rows.push_back({"Max drawdown", shown ? shown->text : std::string(core::num_fmt::kNoFigure),
                      loss_tone(shown ? std::optional<double>(shown->sign) : std::nullopt)});
    } else if (id == "var" || id == "cvar") {
      // A size of risk, as volatility is, not a loss that happened: primary, and written as the
      // Performance page writes it.
      const auto v = finite(id == "var" ? m.var_95 : m.cvar_95);
      rows.push_back({(id == "var" ? "VaR " : "CVaR ") + c + "% (1d)", performance::signed_percent_text(v),
                      present_tone(v)});
    }
  }
  return rows;
}

// Seven tiles in three columns give rows of 3, 3 and 1 with two fillers; six give 3 and 3 with
// none. Zero columns count as one, as a step of zero would never end the loop.
TileRows tile_rows(size_t tiles, uint32_t columns) {
  const uint32_t cols = std::max<uint32_t>(columns, 1);
  TileRows out;
  for (size_t done = 0; done < tiles; done += cols)
    out.tiles.push_back(static_cast<uint32_t>(std::min<size_t>(cols, tiles - done)));
  // With no tiles there is no last row to read, and the fillers stay 0.
  if (!out.tiles.empty()) out.fillers = cols - out.tiles.back();
  return out;
}

theme::StyleRecord risk_tile_style() {
  StyleRecord s;
  s.row_gap = 2;
  s.column_gap = 2;
  s.flex_basis = Length::px(0);
  s.flex_grow = 1;
  s.min_width = Length::px(0);
  s.height = Length::percent(100);
  s.justify_content = theme::JustifyContent::Center;
  s.set_padding(10, 6);
  s.radius = 6;
  s.background = theme::color(Token::BgMuted);
  return s;
}

theme::StyleRecord risk_tile_label_style() {
  theme::StyleRecord s;
  s.font_size = 10.5F;
  s.color = theme::color(Token::TextSecondary);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  s.min_width = theme::Length::px(0);
  return s;
}

// Zero basis, equal growth and no minimum height let the rows share the grid's height evenly,
// whatever their tiles hold.
theme::StyleRecord risk_tile_row_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.row_gap = 6;
  s.column_gap = 6;
  s.flex_basis = theme::Length::px(0);
  s.flex_grow = 1;
  s.min_height = theme::Length::px(0);
  return s;
}

// Grows like a tile but paints nothing. A lone tile beside two fillers keeps to about a third of
// the row instead of stretching across it.
theme::StyleRecord risk_filler_style() {
  theme::StyleRecord s;
  s.flex_basis = theme::Length::px(0);
  s.flex_grow = 1;
  s.min_width = theme::Length::px(0);
  return s;
}

theme::StyleRecord risk_grid_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.height = theme::Length::percent(100);
  s.row_gap = 6;
  s.column_gap = 6;
  return s;
}

}  // namespace vek::app::overview_grid
