/*
 * Turns a company overview and its analyst estimates into display values: texts, marker positions
 * in percent, a table and tiles. Figures that are missing or cannot be computed become an empty
 * optional or the kNoFigure text, never a zero. The forward table makes two passes over the trend,
 * first to settle the decimal places of its columns, then to write the rows with them.
 */
#include "app/logic/pages/security/research/estimates.h"

#include <algorithm>

#include "app/logic/kit/components/chips.h"
#include "app/logic/kit/components/mini_table.h"
#include "app/logic/pages/security/derivations.h"
#include "core/money_fmt.h"
#include "core/money_fmt_column.h"
#include "core/money_fmt_compact.h"
#include "core/num_fmt.h"
#include "core/unicode.h"

namespace vek::app::security::research {

namespace {
using components::CellTone;
using components::MiniTableCell;
using core::Decimal;

// Singular for exactly 1; 0 gives "0 analysts covering".
std::string analysts_text(uint32_t n) {
  return std::to_string(n) + (n == 1 ? " analyst" : " analysts") + " covering";
}

MiniTableCell toned_cell(std::string text, CellTone tone) {
  MiniTableCell c;
  c.text = std::move(text);
  c.tone = tone;
  return c;
}

// Earnings per share are money in the company's currency, as the key statistics write them.
MiniTableCell per_share_cell(const std::optional<Decimal>& value, core::Currency currency, uint32_t places) {
  return value ? toned_cell(core::money_fmt::per_share_text(*value, currency, places), CellTone::Primary)
               : toned_cell(std::string(core::num_fmt::kNoFigure), CellTone::Muted);
}

// The places of each numeric column: the EPS average, the low and high
// together, the growth.
struct ForwardPlaces {
  uint32_t eps = 0;
  uint32_t range = 0;
  uint32_t growth = 0;
};

// Places are settled per column before any cell is written, so that the figures in one column
// share the same number of decimals.
ForwardPlaces forward_places(const std::vector<core::EstimateRow>& trend) {
  std::vector<std::optional<Decimal>> eps, range, growth;
  for (const core::EstimateRow& r : trend) {
    eps.push_back(r.eps_avg);
    // A row with just one end is left out, since forward_table shows no range for it and an unseen
    // figure should not widen the column's places.
    if (r.eps_low && r.eps_high) range.insert(range.end(), {r.eps_low, r.eps_high});
    growth.push_back(r.growth);
  }
  return {core::money_fmt::plain_places(eps), core::money_fmt::plain_places(range),
          core::money_fmt::pct_places(growth)};
}

// The length of the UTF-8 sequence a lead byte opens; 1 for a stray byte.
size_t sequence_length(unsigned char lead) {
  // The bounds follow UTF-8 lead bytes: 0xC3 gives 2, 0xE2 gives 3, 0xF0 gives 4. Continuation
  // bytes (0x80 to 0xBF) and bytes from 0xF8 up give 1.
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

// The piece must not be empty, as front() is read. The whole first character is upper-cased, not
// its first byte; the length is capped at the piece's size because substr throws when it starts
// past the end.
std::string capitalised(std::string_view piece) {
  const size_t n = std::min(sequence_length(static_cast<unsigned char>(piece.front())), piece.size());
  return core::unicode::to_upper(piece.substr(0, n)) + std::string(piece.substr(n));
}

// Forward P/E divided by next year's growth in percent: a P/E of 24 with growth 0.12 gives 24 / 12
// = 2.
std::optional<std::string> peg_text(const core::CompanyOverview& overview) {
  if (!overview.forward_pe || !overview.estimates) return std::nullopt;
  const auto& trend = overview.estimates->trend;
  const auto next_year =
      std::find_if(trend.begin(), trend.end(), [](const core::EstimateRow& r) { return r.period == "+1y"; });
  // Zero or negative growth gives no ratio, which also keeps the divisor below from being zero. A
  // first "+1y" row without growth ends the search; later ones are not tried.
  if (next_year == trend.end() || !next_year->growth || !next_year->growth->is_positive())
    return std::nullopt;
  const std::optional<Decimal> growth_pct = next_year->growth->checked_mul(Decimal(100));
  // The checked operations give none when the result cannot be represented, and the tile then
  // shows no figure.
  if (!growth_pct) return std::nullopt;
  const std::optional<Decimal> peg = overview.forward_pe->checked_div(*growth_pct);
  if (!peg) return std::nullopt;
  return core::money_fmt::plain_2dp(*peg);
}
}  // namespace

std::string period_label(std::string_view code) {
  if (code == "0q") return "Current Qtr";
  if (code == "+1q") return "Next Qtr";
  if (code == "0y") return "Current Yr";
  if (code == "+1y") return "Next Yr";
  return std::string(code);
}

std::string price_target_caption(const std::optional<core::Decimal>& price, std::optional<uint32_t> analysts,
                                 core::Currency currency) {
  if (price && analysts)
    return core::money_fmt::format_price(*price, currency) + " current · " + analysts_text(*analysts);
  if (price) return core::money_fmt::format_price(*price, currency) + " current";
  if (analysts) return analysts_text(*analysts);
  return {};
}

std::optional<PriceTarget> price_target(const std::optional<core::Decimal>& low,
                                        const std::optional<core::Decimal>& mean,
                                        const std::optional<core::Decimal>& high,
                                        const std::optional<core::Decimal>& price, core::Currency currency) {
  // Both ends are tested before they are compared. Equal ends are refused too, as a bar of no
  // length has no positions on it.
  if (!low || !high || !(*low < *high)) return std::nullopt;
  PriceTarget out;
  // Scales a fraction to percent, 0.25 to 25, and passes a missing position on, so a missing tick
  // or dot does not cost the rest of the bar.
  const auto percent = [](std::optional<double> fraction) -> std::optional<double> {
    if (!fraction) return std::nullopt;
    return *fraction * 100;
  };
  out.tick = percent(position_in_range(low, high, mean));
  out.dot = percent(position_in_range(low, high, price));
  out.low = core::money_fmt::format_money(*low, currency);
  out.high = core::money_fmt::format_money(*high, currency);
  if (mean) out.mean = core::money_fmt::format_money(*mean, currency);
  return out;
}

// With a row of 200, a label of 40 and end labels of 30, the start may run from 36 to 124. A tick
// at 50 gives 100 - 20 = 80; a tick at 95 gives 170, held at 124.
double mean_label_left(double tick_percent, double row_width, double label_width, double low_width,
                       double high_width) {
  constexpr double kGap = 6;
  const double first = low_width + kGap;
  const double last = row_width - high_width - kGap - label_width;
  // This must come before the clamp, which is undefined when its lower bound exceeds the upper.
  // The max keeps the label from starting inside the low label when even the bare widths do not
  // fit.
  if (last < first) return low_width + std::max(0.0, (row_width - low_width - high_width - label_width) / 2);
  return std::clamp(row_width * tick_percent / 100 - label_width / 2, first, last);
}

std::string recommendation_key_label(std::string_view key) {
  std::string out;
  size_t start = 0;
  // The loop also runs with start equal to the size, which handles an empty last piece. Empty
  // pieces are skipped, so "_strong__buy" still gives "Strong Buy" with one space.
  while (start <= key.size()) {
    // find returns npos when no "_" is left; the min turns that into the end of the key, and start
    // then steps past the size and ends the loop.
    const size_t end = std::min(key.find('_', start), key.size());
    const std::string_view piece = key.substr(start, end - start);
    if (!piece.empty()) {
      if (!out.empty()) out += ' ';
      out += capitalised(piece);
    }
    start = end + 1;
  }
  return out;
}

// Caption and consensus are independent: a key without a mean still gives the caption, and a mean
// without a key gives the consensus and dot.
Recommendation recommendation(const core::AnalystEstimates& estimates) {
  Recommendation out;
  if (estimates.recommendation_key && !estimates.recommendation_key->empty())
    out.caption = "Yahoo: " + recommendation_key_label(*estimates.recommendation_key);
  const std::optional<core::Decimal>& mean = estimates.recommendation_mean;
  if (!mean) return out;
  out.consensus = core::money_fmt::plain_2dp(*mean);
  const std::optional<core::Decimal> above_one = mean->checked_sub(core::Decimal(1));
  const std::optional<core::Decimal> d = above_one ? above_one->checked_div(core::Decimal(4)) : std::nullopt;
  // A mean of 2.2 gives 1.2 / 4 = 0.3, so 30 percent; a mean of 6 would give 125 and is held at
  // 100. If the decimal arithmetic fails, the consensus text stays and just the dot is missing.
  if (d) out.dot = std::clamp(d->to_double(), 0.0, 1.0) * 100;
  return out;
}

components::MiniTable forward_table(const std::vector<core::EstimateRow>& trend, core::Currency currency) {
  using components::CellTone;
  components::MiniTable table;
  table.label_header = "Period";
  table.columns = {"EPS avg", "Low / High", "Rev avg", "Growth"};
  table.label_width = 72;
  table.column_width = 68;
  // The range holds two figures ("$54.30 / $73.80"); a narrow card takes from the
  // others first.
  table.widths = std::vector<float>{68, 120, 68, 68};
  // Both width lists follow the order of table.columns and need one entry per column. From
  // preferred to minimum the range column gives up 8, the others 16.
  table.min_widths = std::vector<float>{52, 112, 52, 52};
  const ForwardPlaces places = forward_places(trend);
  for (const core::EstimateRow& r : trend) {
    components::MiniTableRow row;
    row.label = period_label(r.period);
    row.cells.push_back(per_share_cell(r.eps_avg, currency, places.eps));
    // The range needs both ends; with one missing the cell shows no figure instead of half a
    // range.
    row.cells.push_back(
        toned_cell(r.eps_low && r.eps_high
                       ? core::money_fmt::per_share_text(*r.eps_low, currency, places.range) + " / " +
                             core::money_fmt::per_share_text(*r.eps_high, currency, places.range)
                       : std::string(core::num_fmt::kNoFigure),
                   CellTone::Muted));
    row.cells.push_back(
        r.revenue_avg
            ? toned_cell(core::money_fmt::format_money_compact(*r.revenue_avg, currency), CellTone::Primary)
            : toned_cell(std::string(core::num_fmt::kNoFigure), CellTone::Muted));
    if (r.growth) {
      std::string growth = core::money_fmt::signed_pct_text(*r.growth, places.growth);
      // The tone is taken from the formatted text, so it follows the rounded figure shown. It has
      // to be read before the string is moved into the cell.
      const CellTone tone = components::change_cell_tone(growth);
      row.cells.push_back(toned_cell(std::move(growth), tone));
    } else
      row.cells.push_back(toned_cell(std::string(core::num_fmt::kNoFigure), CellTone::Muted));
    table.rows.push_back(std::move(row));
  }
  return table;
}

// The first two tiles are present even without a figure, while the earnings tile is left out when
// there is no date.
std::vector<Tile> valuation_tiles(const core::CompanyOverview& overview) {
  std::vector<Tile> tiles;
  tiles.emplace_back("Fwd P/E", overview.forward_pe ? core::money_fmt::multiple_text(*overview.forward_pe)
                                                    : std::string(core::num_fmt::kNoFigure));
  tiles.emplace_back("PEG", peg_text(overview).value_or(std::string(core::num_fmt::kNoFigure)));
  if (overview.earnings && overview.earnings->next_earnings_date) {
    const core::Date date = *overview.earnings->next_earnings_date;
    tiles.emplace_back("Next earnings", std::string(components::month_abbreviation(date.month())) + " " +
                                            std::to_string(static_cast<unsigned>(date.day())) + ", " +
                                            std::to_string(static_cast<int>(date.year())));
  }
  return tiles;
}

}  // namespace vek::app::security::research
