#pragma once
// The quote card: a security's last price, today's change with its arrow and the word
// "today", and a 30-day area sparkline, as texts, a series and styles the card view applies.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/logic/kit/components/sparkline.h"
#include "app/logic/kit/theme/style_record.h"

namespace vek::app::components {

// Seconds and a price, ascending in time.
using QuotePoint = std::pair<double, double>;

// The change line with its amounts masked while amounts are hidden, without parentheses.
std::string quote_change_text(std::string_view change);
// A change that rounds to nothing ("+$0.00 (+0.00%)", "¥0") or is not known ("—"): shown
// without an arrow, in the neutral colour, neither a gain nor a loss.
bool quote_change_flat(std::string_view change);
// A line without a digit is a sentence, not a figure ("No USD→EUR rate stored yet; …"):
// it wraps in the card, where a figure stays on one line.
bool quote_change_is_sentence(std::string_view change);

// The last 30 days of the series, never fewer than the last two points when there are two.
SparkSeries quote_sparkline_series(const std::vector<QuotePoint>& points);
AreaSparklineData quote_sparkline(const std::vector<QuotePoint>& points);

// The caption's font size: the theme's caption size, scaled, less one.
double quote_caption_size();
// Whether "today" is left out: both widths known and the rest of the row too narrow for it;
// an unmeasured caption counts as 2.8 × its font size.
bool quote_caption_hidden(double row_width, double change_width, double caption_width, double font_size);

// A stored width takes a new one past half a pixel (the caption's only when positive).
std::optional<double> quote_width_update(double stored, double measured, bool positive_only);

// The largest whole-pixel size from `full` down to `least` at which `width_at(size)` fits in
// `available`, so a large total shrinks rather than being cut; `full` while the room is not
// measured yet, `least` when even that does not fit.
double quote_fit_size(double full, double least, double available,
                      const std::function<double(double)>& width_at);
inline constexpr double kQuotePriceSize = 17;
inline constexpr double kQuoteChangeSize = 11.5;
// The room the change line's arrow and its margin take beside it.
inline constexpr double kQuoteArrowRoom = 12 + 5;

theme::StyleRecord quote_card_style();
theme::StyleRecord quote_price_style(double size = kQuotePriceSize);
theme::StyleRecord quote_arrow_row_style();
theme::StyleRecord quote_arrow_style(bool up);
// A sentence wraps at the row's measured width (when known), so the card is as tall as its lines.
theme::StyleRecord quote_change_style(bool up, bool flat = false, bool sentence = false, double row_width = 0,
                                      double size = kQuoteChangeSize);
theme::StyleRecord quote_caption_style(bool hidden);
theme::StyleRecord quote_sparkline_box_style();

inline constexpr double kQuoteSparklineHeight = 34;

}  // namespace vek::app::components
