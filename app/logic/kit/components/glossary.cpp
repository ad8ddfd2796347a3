/*
 * Holds the fixed table of trading terms with their explanations, finds a term's entry from text
 * with capitals or without, and cuts paragraph text into words that can wrap one by one. The
 * lookup lowers the text and runs a binary search over the table, so the table's order is part of
 * the algorithm. The word pieces and the paragraph style fit together: a piece keeps its own
 * trailing separator, and the wrapping row therefore adds no gap between columns. The table's
 * strings and the word pieces are views that own no text.
 */
#include "app/logic/kit/components/glossary.h"

#include <algorithm>

#include "app/logic/kit/theme/colors.h"

namespace vek::app::components {

using core::theme::ThemeToken;
using theme::Length;
using theme::StyleRecord;

// Keep the keys in lower case: the lookup lowers only the text it is given, so a key with a
// capital could not match. The order is that of the raw bytes, in which a space comes before a
// hyphen and both before the letters; "sma" stands before "smoothing factor" because 'a' is less
// than 'o'. Adding an entry means changing 35 here and in the header. A number that is too large
// would leave entries with empty keys at the end, which break the ascending order.
const std::array<GlossaryEntry, 35> kGlossary = {{
    {"accumulation", "accumulation",
     "A regime where buying pressure dominates: up-bars carry heavier volume than down-bars, and the series "
     "tends to drift higher on rising participation. The classic Wyckoffian setup before a markup phase."},
    {"bearish divergence", "bearish divergence",
     "Price prints a higher high but the indicator prints a lower high. Often read as an early warning that "
     "upside momentum is fading, though divergences can persist across multiple swings."},
    {"bullish divergence", "bullish divergence",
     "Price prints a lower low but the indicator prints a higher low. Often read as an early warning that "
     "downside momentum is fading, though divergences can persist across multiple swings."},
    {"crossover", "crossover",
     "When two lines (typically a fast and slow average) trade sides. A bullish crossover is the fast line "
     "crossing above the slow line; bearish is the reverse."},
    {"death cross", "death cross",
     "Conventionally, the 50-day SMA crossing below the 200-day SMA on a daily chart. Widely watched as a "
     "long-term bearish trend-change marker even though it lags the price turn by weeks."},
    {"distribution", "distribution",
     "A regime where selling pressure dominates: down-bars carry heavier volume than up-bars, and rallies "
     "happen on thinning participation. The mirror of accumulation, often preceding a markdown phase."},
    {"divergence", "divergence",
     "Price and indicator move in opposite directions across a swing. Treated as a soft hint of momentum "
     "change, not a timing signal."},
    {"drawdown", "drawdown",
     "The peak-to-trough decline of an equity curve, usually quoted as a percentage. Max drawdown is the "
     "worst such decline in a series."},
    {"ema", "EMA",
     "Exponential moving average. A weighted average where the most recent bar carries the most weight and "
     "the weight decays geometrically into the past, with smoothing factor alpha = 2/(N+1)."},
    {"golden cross", "golden cross",
     "Conventionally, the 50-day SMA crossing above the 200-day SMA on a daily chart. Widely watched as a "
     "long-term bullish trend-change marker, though it confirms a move that is usually already well "
     "underway."},
    {"hindsight bias", "hindsight bias",
     "The tendency to read past chart patterns as more obvious in retrospect than they were in real time. A "
     "drawdown that fully recovered looks identical on the chart to one that did not, until the latter never "
     "does."},
    {"histogram", "histogram",
     "In MACD context: the running difference between the MACD line and its signal line, plotted as bars. "
     "Crosses through zero correspond to MACD/signal crossovers."},
    {"log returns", "log returns",
     "The natural log of price ratios, ln(P_t / P_{t-1}). Used in place of raw prices when measuring "
     "volatility or correlation because they are time-additive and detrended."},
    {"lookback", "lookback",
     "The number of bars an indicator considers at each step. Longer lookbacks smooth more and react more "
     "slowly."},
    {"mean reversion", "mean reversion",
     "The tendency of a series to drift back toward its average after extreme moves. Strategies built on it "
     "bet against persistence of large excursions."},
    {"momentum", "momentum",
     "The rate of change of price. High momentum means recent moves are dominating the picture; low momentum "
     "means the series is going sideways."},
    {"oscillator", "oscillator",
     "An indicator that swings inside a bounded range (often 0-100). Useful for spotting overbought / "
     "oversold extremes irrespective of absolute price."},
    {"overbought", "overbought",
     "A reading that the indicator considers high enough to flag the move as stretched. Not a sell signal on "
     "its own — strong trends spend long periods overbought."},
    {"oversold", "oversold",
     "A reading that the indicator considers low enough to flag the move as stretched downward. Not a buy "
     "signal on its own — strong downtrends stay oversold for weeks."},
    {"pearson correlation", "Pearson correlation",
     "A unitless number in [-1, 1] measuring linear co-movement between two series. +1 is perfect positive "
     "co-movement, 0 is none, -1 is perfect inverse."},
    {"period", "period",
     "The lookback window of an indicator, measured in bars. 'Period 14' means each value summarises the "
     "most recent 14 bars."},
    {"seed", "seed",
     "The initial value used to bootstrap a recursive indicator (typically a simple moving average over the "
     "first N bars) before the recursive update takes over."},
    {"signal line", "signal line",
     "A smoothing of an oscillator (often a 9-bar EMA) plotted on top of it. Crossovers of the oscillator "
     "and its signal line are the standard trigger."},
    {"sma", "SMA",
     "Simple moving average. The arithmetic mean of the last N closes. Every bar in the window carries equal "
     "weight."},
    {"smoothing factor", "smoothing factor",
     "The weight applied to the newest bar in a recursive average; usually written as alpha. Larger alpha "
     "means faster reaction and less smoothing."},
    {"squeeze", "squeeze",
     "A low-volatility coil in which Bollinger Band width contracts to a multi-month minimum. Not "
     "directional on its own, but historically a setup that precedes a directional expansion."},
    {"standard deviation", "standard deviation",
     "A measure of dispersion: the square root of the average squared distance of samples from their mean. "
     "Higher values mean wider swings."},
    {"true range", "true range",
     "The greater of (high - low), |high - prior close|, or |low - prior close|. Captures both the intraday "
     "range and any overnight gap so a quiet session after a large gap is not under-counted."},
    {"typical price", "typical price",
     "The arithmetic mean of a bar's high, low, and close. Used as a single per-bar price by VWAP, Bollinger "
     "Bands, and others."},
    {"variance", "variance",
     "The mean squared deviation of samples from their average. The square of standard deviation; zero "
     "variance means the series is constant over the window."},
    {"volatility", "volatility",
     "The size of price moves, irrespective of direction. Most commonly measured as the standard deviation "
     "of returns over a window and annualized via sqrt(252) for daily data."},
    {"volume-weighted", "volume-weighted",
     "Each bar is weighted by its traded volume rather than counted equally. Bars with more volume have "
     "proportionally more influence on the result."},
    {"warmup", "warmup",
     "The leading bars an indicator needs before it can produce a stable value. Output during the warmup "
     "window is either undefined or interpolated."},
    {"whipsaw", "whipsaw",
     "A sequence of fast, contradictory crossover signals during sideways or choppy price action. Common to "
     "all trend-following indicators in low-volatility ranges and the dominant source of small-loss "
     "accumulation."},
    {"wilder smoothing", "Wilder smoothing",
     "A recursive average with alpha = 1/N, introduced by the technical analyst J. Welles Wilder and named "
     "after him. Slower to react than the textbook EMA (which uses 2/(N+1)) and the canonical choice for RSI "
     "and ATR."},
}};

// The result points into kGlossary itself, so the caller must not free it. "EMA" becomes "ema" and
// is found. "emas" makes the search stop at "golden cross", the first key not below it, and gives
// null. Empty text stops at "accumulation" and gives null as well.
const GlossaryEntry* glossary_lookup(std::string_view text) {
  // A copy, because the characters behind the view belong to the caller and cannot be changed in
  // place.
  std::string key(text);
  // Lowers the 26 ASCII capitals without asking the locale; the bytes of multi-byte characters
  // stay as they are.
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // Gives the first entry whose key is not less than the wanted one. The comparison must follow
  // the same byte order as the table, or the search could miss an entry that is present.
  const auto it = std::lower_bound(kGlossary.begin(), kGlossary.end(), key,
                                   [](const GlossaryEntry& e, const std::string& k) { return e.key < k; });
  // The end test comes first because a text above the last key, such as "zscore", leaves no entry
  // to read. The equality test then turns a mere neighbour into null.
  return it != kGlossary.end() && it->key == key ? &*it : nullptr;
}

// Joined again, the pieces give back the text exactly. "a  b" with two spaces gives "a ", " " and
// "b", so each further separator in a run becomes a piece of its own, and empty text gives an
// empty list. The pieces point into the caller's text and must not outlive it.
std::vector<std::string_view> split_words(std::string_view text) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Looking at single bytes is enough for UTF-8, as the bytes of a multi-byte character are 0x80
    // or above and cannot equal a separator.
    if (text[i] == ' ' || text[i] == '\t' || text[i] == '\n') {
      // The + 1 takes the separator into the piece: in "up bar" the space is at 2, so the first
      // piece is the three bytes from 0 and the next begins at 3.
      out.push_back(text.substr(start, i + 1 - start));
      start = i + 1;
    }
  }
  // The rest after the last separator. Text that ends with a separator leaves start equal to the
  // size, and the test keeps an empty piece from being added.
  if (start < text.size()) out.push_back(text.substr(start));
  return out;
}

StyleRecord glossary_word_style() {
  StyleRecord s;
  s.font_size = 14.0F;
  s.color = theme::color(ThemeToken::TextPrimary);
  s.line_height = 1.55;
  return s;
}

// Wrapping lets a line break fall between two pieces. The pieces of split_words carry their own
// spaces, so a column gap above 0 would widen the space between words and open one between a term
// and the comma after it.
StyleRecord paragraph_style() {
  StyleRecord s;
  s.flex_wrap = theme::FlexWrap::Wrap;
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 2;
  s.column_gap = 0;
  s.width = Length::percent(100);
  return s;
}

// The paragraph row has no column gap, so this padding is what keeps a formula off a word or
// punctuation mark beside it.
StyleRecord paragraph_math_style() {
  StyleRecord s;
  s.padding.left = 2;
  s.padding.right = 2;
  return s;
}

}  // namespace vek::app::components
