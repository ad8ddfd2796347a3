/*
 * Holds the reference texts of the twelve chart indicators, and the state wiring and styles of the
 * card that shows them. Each text is a constant array of runs (plain text, term key or inline
 * formula) or of formula strings, and one kDocs entry gathers a title with its eight arrays. A
 * kind number indexes kDocs through indicator_doc, so the entries must stay in the order of the
 * kinds; later_sections then pairs the last six arrays with headings. Whether the card shows rests
 * on two signals, the documentation kind and the open flag, which install_docs_open_sync keeps in
 * step. close_documentation writes only the kind and relies on that sync.
 */
#include "app/logic/pages/chart/inspector/indicator_docs.h"

#include <array>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/window/state/chart_state.h"

namespace vek::app::inspector {

namespace {
using SpanKind = components::RichSpan::Kind;
// Runs carry no separator of their own, so the spaces and punctuation around a term belong to the
// neighbouring text runs: "Shorter ", then the term, then " windows react". The run only views its
// text, which is fine for string literals, as they live as long as the program.
constexpr DocRun X(std::string_view t) { return {SpanKind::Text, t}; }
// The keys used below are in lower case even where the sentences write the name in capitals, such
// as ema beside EMA.
constexpr DocRun G(std::string_view key) { return {SpanKind::Term, key}; }
// Takes the same notation as the formula arrays, for a symbol or short expression inside a
// sentence.
constexpr DocRun M(std::string_view formula) { return {SpanKind::Math, formula}; }

// --- SMA ---
constexpr DocRun kSmaConcept[] = {
    X("A simple moving average smooths a noisy price series by replacing each point with the unweighted mean "
      "of "
      "the most recent N closes. It is the oldest and bluntest trend tool, designed to answer one question: "
      "where "
      "has price been sitting lately, ignoring day-to-day jitter.")};
// Each array element is one formula. The backslashes are doubled for C++, so the string itself
// holds \text. The commas matter, since adjacent literals without one merge into a single formula.
// With N = 3, closes 10, 11, 15 give 36 / 3 = 12, and a next close of 12 gives 38 / 3, about
// 12.67.
constexpr std::string_view kSmaFormula[] = {
    "\\text{SMA}_t = \\frac{1}{N} \\sum_{i=t-N+1}^{t} P_i",
    "\\text{where } N = \\text{window length (Vek default 20)}, P = \\text{close}"};
// The default window is plain text both here and in kSmaFormula, so a changed default has to be
// written in both. The other indicators with parameters repeat theirs in the same way.
constexpr DocRun kSmaParameters[] = {
    X("Vek defaults the window to 20 bars, a common medium-term setting. The 50-bar SMA is the conventional "
      "intermediate-trend reference, and the 200-bar SMA is the textbook long-term trend filter widely "
      "watched by "
      "institutional desks. Shorter "),
    G("lookback"),
    X(" windows react faster and whipsaw more; longer windows lag more and filter more noise.")};
// With N = 20 the warm-up is 19 bars, so the first value belongs to the 20th bar, index 19 in the
// formula's counting.
constexpr DocRun kSmaMeasures[] = {
    X("The output is in price units, one value per bar after the "), G("warmup"),
    X(" of N minus 1 bars. Each value is the equal-weighted arithmetic mean of the last N closes. The series "
      "sits "
      "inside the recent price range and moves only when a new bar enters and an old bar leaves the window. "
      "Magnitude tracks price; the useful signal is the relationship between price and the average, not the "
      "average "
      "itself.")};
// The text breaks off around the term and resumes with its own full stop, so the sentence reads on
// without a gap.
constexpr DocRun kSmaUsage[] = {X("The classic use is as a trend filter: price above a long SMA is an "
                                  "uptrend regime, below is a downtrend "
                                  "regime. Two SMAs of different lengths are crossed to time entries, the "
                                  "most famous being the 50-over-200 "),
                                G("golden cross"),
                                X(". SMAs also serve as dynamic support and resistance reference levels that "
                                  "many participants watch, which can "
                                  "become self-fulfilling around the 200-day line.")};
constexpr DocRun kSmaInterpretation[] = {
    X("Read the SMA against price and against another SMA. A rising 50-SMA with price above it describes an "
      "uptrend; "
      "price slicing below a flat 200-SMA describes a regime change. A 50-over-200 upward "),
    G("crossover"),
    X(" is the golden cross, the reverse is the "),
    G("death cross"),
    X(". Slope matters more than absolute level: a flat SMA in a sideways tape carries no information. In "
      "strong "
      "trends price runs well above the SMA for long stretches and "),
    G("mean reversion"),
    X(" to the line is not guaranteed.")};
// Half the window comes from the mean age of the bars, (N - 1) / 2, or 9.5 bars for N = 20. The
// jump on a stale value, with N = 3: closes 30, 10, 10 average 16.67, and another close of 10
// brings the line to 10 although price has not moved.
constexpr DocRun kSmaPitfalls[] = {
    X("SMAs lag turning points by roughly half the window, so signals arrive after the move has begun. In "
      "choppy or "
      "sideways markets price crosses the line repeatedly and produces "),
    G("whipsaw"),
    X(" signals that cost more than they earn. Every bar inside the window carries equal weight, including "
      "the bar "
      "about to roll off, so the series can jump on a stale value rather than fresh price action.")};
constexpr DocRun kSmaRelated[] = {
    X("Pair with EMA for a faster-reacting trend overlay or with Bollinger Bands, whose center line is an "
      "SMA.")};

// --- EMA ---
constexpr DocRun kEmaConcept[] = {X("An exponential moving average is a recursive smoother that weighs the "
                                    "most recent bar most heavily and lets "
                                    "older bars fade geometrically. Where an "),
                                  G("sma"),
                                  X(" drops a bar abruptly when it leaves the window, the EMA never forgets "
                                    "a bar entirely; it only lets its "
                                    "influence shrink with every new close.")};
// With N = 3 alpha is 2 / 4 = 0.5. Closes 10, 11, 15 give the seed 12 at index 2, and a next close
// of 14 gives 0.5 * 14 + 0.5 * 12 = 13. The seed is needed because the recursion has no earlier
// value to start from.
constexpr std::string_view kEmaFormula[] = {
    "\\text{EMA}_t = \\alpha P_t + (1 - \\alpha) \\text{EMA}_{t-1}", "\\alpha = \\frac{2}{N + 1}",
    "\\text{seed: } \\text{EMA}_{N-1} = \\text{SMA of the first } N \\text{ closes}",
    "N = \\text{window length (Vek default 20)}"};
// The 0.095 is 2 / 21, worked out by hand for N = 20; it has to be recalculated if the default
// window changes.
constexpr DocRun kEmaParameters[] = {
    X("Vek defaults the window to 20 bars. The window sets the "),
    G("smoothing factor"),
    X(" through the formula above, and the first value is a "),
    G("seed"),
    X(" taken as the plain average of the first N closes. A window of 20 gives "),
    M("\\alpha"),
    X(" of about 0.095, so the latest close carries close to a tenth of the weight; 12 and 26 are the "
      "windows MACD "
      "uses.")};
// Bar N is counted from one here, the same bar as index N-1 in the seed formula.
constexpr DocRun kEmaMeasures[] = {
    X("The output is in price units, one value per bar from bar N onwards. It is a weighted average of every "
      "close "
      "so far, the weights falling off geometrically with age, so it follows price more closely than an SMA "
      "of the "
      "same window and turns sooner after a reversal.")};
constexpr DocRun kEmaUsage[] = {
    X("Use the EMA as a responsive trend line: price holding above a rising EMA marks an uptrend, and "
      "pullbacks to "
      "the line are watched as places where the trend may resume. Fast and slow EMAs are often plotted "
      "together so "
      "their crossings time entries and exits.")};
// Fast and slow refer to the window lengths: the shorter window has the larger alpha and follows
// price sooner, for example 2 / 13 for 12 bars against 2 / 27 for 26.
constexpr DocRun kEmaInterpretation[] = {
    X("Read the slope first and the distance to price second. A "), G("crossover"),
    X(" of a fast EMA above a slow one signals strengthening momentum, the reverse a weakening one. Because "
      "the EMA "
      "reacts quickly, a close back across it is an early but less reliable sign of a turn.")};
// How long the seed lingers follows from the factor 1 - alpha, 19 / 21 for N = 20: after 20 more
// bars the seed still holds about 13.5 % of the value, after 40 about 1.8 %.
constexpr DocRun kEmaPitfalls[] = {X("The faster response comes at a price: in sideways markets the EMA "
                                     "flips direction often and crossings produce "),
                                   G("whipsaw"),
                                   X(" trades. Values near the start of the series depend on the seed, so "
                                     "the first few dozen bars after the warm-up "
                                     "are less settled than the rest.")};
constexpr DocRun kEmaRelated[] = {
    X("Pair with SMA to compare lag profiles, or with MACD, which is built directly from two EMAs.")};

// --- WMA ---
constexpr DocRun kWmaConcept[] = {
    X("A weighted moving average assigns linearly increasing weights to the bars in its window so the most "
      "recent bar "
      "counts the most and the oldest counts the least. It sits between the SMA and the "),
    G("ema"),
    X(" in responsiveness, and unlike the EMA it forgets a bar completely once it leaves the window.")};
// With N = 3, closes 10, 11, 15 give (1 * 10 + 2 * 11 + 3 * 15) / 6 = 77 / 6, about 12.83, where
// the SMA of the same closes is 12. The index t-N+i makes i = N the newest bar, which is why it
// gets the largest weight.
constexpr std::string_view kWmaFormula[] = {
    "\\text{WMA}_t = \\frac{\\sum_{i=1}^{N} i \\cdot P_{t-N+i}}{N(N+1)/2}",
    "N = \\text{window length (Vek default 20)}"};
constexpr DocRun kWmaParameters[] = {
    X("Vek defaults the window to 20 bars. Short windows make the WMA hug price and "), G("whipsaw"),
    X(" in ranges; longer windows give a smoother line that still turns earlier than an SMA of the same "
      "length.")};
// For N = 20 the divisor is 210, so the newest close has 20 / 210, about 9.5 % of the weight, and
// the oldest 1 / 210, about 0.5 %.
constexpr DocRun kWmaMeasures[] = {
    X("The output is in price units, one value per bar after a "), G("warmup"),
    X(" of N minus 1 bars. The newest close has weight N and the oldest weight 1, and the weights sum to "),
    M("N(N+1)/2"), X(", the divisor that turns the weighted sum back into a price.")};
constexpr DocRun kWmaUsage[] = {
    X("Use the WMA where an SMA reacts too slowly but an EMA's long memory is unwanted: as a trend line, as "
      "the fast "
      "line of a crossover pair, or as a reference for pullbacks within a trend.")};
constexpr DocRun kWmaInterpretation[] = {X("Price above a rising WMA describes an uptrend and below a "
                                           "falling one a downtrend. Compare the WMA with an SMA "
                                           "of the same "),
                                         G("period"),
                                         X(": when the WMA pulls away from the SMA in the direction of "
                                           "price, recent bars are moving faster than the "
                                           "window as a whole.")};
// With N = 20 a close 10 above the one that would have left the line unchanged moves the WMA by
// about 0.95, but an SMA by 0.5.
constexpr DocRun kWmaPitfalls[] = {
    X("The linear weights make the line react to the newest bar strongly, so a single large close can bend "
      "it. The "
      "WMA still lags turning points, and in choppy markets its crossings give as many false signals as any "
      "other "
      "moving average.")};
constexpr DocRun kWmaRelated[] = {
    X("Pair with SMA and EMA to compare responsiveness profiles on the same chart.")};

// --- VWAP ---
constexpr DocRun kVwapConcept[] = {
    X("VWAP is the running average price at which trades have actually taken place, with each bar "),
    G("volume-weighted"),
    X(" by the volume that traded in it. Over daily bars Vek starts it at the first bar of the loaded "
      "series, so it "
      "shows the average cost of everything traded since then.")};
// Both sums run from bar 0, so nothing ever leaves the average. Closes 10 and 20 with volumes 100
// and 300 give 7000 / 400 = 17.5, nearer the heavy bar than the plain mean of 15.
constexpr std::string_view kVwapFormula[] = {
    "\\text{VWAP}_t = \\frac{\\sum_{i=0}^{t} P_i V_i}{\\sum_{i=0}^{t} V_i}",
    "P = \\text{close of bar } i, V = \\text{volume of bar } i"};
// The starting bar acts as a hidden setting: showing a series from another first bar changes every
// later value.
constexpr DocRun kVwapParameters[] = {
    X("VWAP has no parameters in Vek: it accumulates from the first bar of the series shown and uses each "
      "bar's close "
      "as its price.")};
// The slowing can be counted: with equal volumes, bar 10 carries a tenth of the average and bar
// 100 a hundredth.
constexpr DocRun kVwapMeasures[] = {
    X("The output is in price units, one value per bar. It is the average price paid per share over the "
      "whole span, "
      "with heavy-volume bars pulling it harder than quiet ones, and it moves more slowly the longer the "
      "span grows.")};
// Two terms sit in one sentence here, and the run between them starts with the semicolon, so no
// space appears before it.
constexpr DocRun kVwapUsage[] = {
    X("Traders compare price with VWAP to judge whether buyers or sellers are in control. Price holding "
      "above VWAP "
      "on rising volume suggests "),
    G("accumulation"), X("; price held below it while volume stays heavy suggests "), G("distribution"),
    X(". Institutions also use it as a benchmark for the quality of their fills.")};
// Average holder is meant as the average traded price: at a VWAP of 17.5 a price of 19 puts that
// average purchase 1.5 ahead.
constexpr DocRun kVwapInterpretation[] = {
    X("Price above VWAP means the average holder over the span is in profit, below means the average holder "
      "is under "
      "water. A return to VWAP after a long stretch away is often where trapped holders break even and "
      "supply or "
      "demand appears.")};
// A bar with zero volume adds zero to both sums of the formula, so the line stays flat there
// whatever the close did.
constexpr DocRun kVwapPitfalls[] = {X(
    "A cumulative VWAP over a long span becomes very slow and says little about recent trading. Bars without "
    "volume add nothing, so thinly traded instruments or series with missing volume give a VWAP that rests "
    "on a "
    "few bars.")};
constexpr DocRun kVwapRelated[] = {X(
    "Pair with Volume MA or OBV to confirm whether the volume profile under VWAP supports the price trend.")};

// --- RSI ---
constexpr DocRun kRsiConcept[] = {X("RSI compares the size of recent up moves to the size of recent down "
                                    "moves and packages the ratio into a "
                                    "0-to-100 "),
                                  G("oscillator"), X(".")};
// Average gain 1.5 and average loss 0.5 give RS = 3 and RSI = 100 - 100 / 4 = 75; equal averages
// give RS = 1 and RSI 50. With no losses RS has no finite value, and 100 is the limit. At most one
// of gain and loss is above zero on a bar, as both are cut off at 0.
constexpr std::string_view kRsiFormula[] = {
    "\\text{gain}_t = \\max(0, P_t - P_{t-1})", "\\text{loss}_t = \\max(0, P_{t-1} - P_t)",
    "\\text{RS} = \\frac{\\text{avg gain}}{\\text{avg loss}}",
    "\\text{RSI} = 100 - \\frac{100}{1 + \\text{RS}}",
    "\\text{Wilder smoothing: } \\alpha = 1/N, N = \\text{period (Vek default 14)}"};
// In terms of RS the two levels mirror each other: RSI 70 means gains 7 / 3 times the losses, RSI
// 30 means 3 / 7.
constexpr DocRun kRsiParameters[] = {
    X("Vek defaults the "),
    G("period"),
    X(" to 14 bars, the length the indicator was introduced with. Readings above 70 are conventionally "
      "called "),
    G("overbought"),
    X(" and readings below 30 "),
    G("oversold"),
    X("; shorter periods swing between those levels more often, longer periods rarely reach them.")};
// The first N bars give no value because N changes need N + 1 closes, 15 for the default of 14.
// Wilder's step for 14 is (13 * previous + new) / 14, a factor of 1 / 14 where an EMA of that
// length uses 2 / 15.
constexpr DocRun kRsiMeasures[] = {X("The output is a number between 0 and 100, one value per bar after the "
                                     "first N bars. Average gains and losses "
                                     "are carried forward with "),
                                   G("wilder smoothing"),
                                   X(", so RSI measures how one-sided recent closes have been: 50 means "
                                     "gains and losses balanced, 100 means no "
                                     "losses at all over the smoothing.")};
// The explanation of the divergence stands between commas in the text run after the term, so the
// sentence is complete even for a reader who never opens the term.
constexpr DocRun kRsiUsage[] = {X("RSI is used to spot stretched moves and fading momentum. Extreme readings "
                                  "flag moves that may pause, and a "),
                                G("divergence"),
                                X(" between RSI and price, price making a new high while RSI does not, warns "
                                  "that the move is losing force.")};
// The 40 to 80 span is for uptrends only and does not replace the 70 and 30 levels given in
// kRsiParameters.
constexpr DocRun kRsiInterpretation[] = {
    X("In a range, turns from above 70 or below 30 are read as reversal signals. In trends RSI can stay "
      "extreme for "
      "weeks, so a strong uptrend holds between 40 and 80 instead. A "),
    G("bullish divergence"),
    X(", a lower low in price with a higher low in RSI, hints at selling exhaustion.")};
// The dependence on the start comes from the smoothing: with a factor of 13 / 14 per bar, the
// first average still has about 36 % of its weight after 14 bars.
constexpr DocRun kRsiPitfalls[] = {
    X("Overbought is not a sell signal on its own: strong trends keep RSI pinned high while price keeps "
      "rising. The "
      "first values depend on where the series starts, and divergences can persist long before price turns, "
      "or never "
      "resolve at all.")};
constexpr DocRun kRsiRelated[] = {
    X("Pair with MACD to corroborate momentum shifts, or with a moving average to confirm the prevailing "
      "trend before "
      "acting on an RSI extreme.")};

// --- MACD ---
constexpr DocRun kMacdConcept[] = {X("MACD subtracts a slow "), G("ema"),
                                   X(" from a fast EMA to turn trend information into an oscillator, then "
                                     "smooths that oscillator with another EMA "
                                     "to produce a "),
                                   G("signal line"), X(".")};
// The defaults form one string of their own, with "\\text{ slow}" holding its leading space
// because math notation drops spaces outside \text. Fast 102 and slow 100 give MACD 2; with a
// signal of 1.5 the histogram is 0.5.
constexpr std::string_view kMacdFormula[] = {
    "\\text{MACD}_t = \\text{EMA}(P, \\text{fast}) - \\text{EMA}(P, \\text{slow})",
    "\\text{signal}_t = \\text{EMA}(\\text{MACD}, \\text{signal})",
    "\\text{hist}_t = \\text{MACD}_t - \\text{signal}_t",
    "\\text{defaults: fast} = 12, \\text{ slow} = 26, \\text{ signal} = 9"};
// Seeded as the EMA section describes, the slow average starts at bar 26, and nine MACD values
// from there end at bar 34, hence the "about" in the text.
constexpr DocRun kMacdParameters[] = {
    X("Vek defaults to the classic 12, 26 and 9 bars for the fast EMA, the slow EMA and the signal line. The "
      "slow window and the signal window together set the "),
    G("warmup"), X(": the first signal value needs about 26 plus 9 bars of history.")};
// A histogram that shrinks from 0.5 to 0.2 while MACD stays positive means the signal line is
// catching up, not that the trend has turned.
constexpr DocRun kMacdMeasures[] = {
    X("The MACD line is the gap between the two EMAs in price units: positive when the fast average is above "
      "the "
      "slow one. The "),
    G("histogram"),
    X(" is the gap between the MACD line and its signal line, which shows whether that spread is "
      "widening or narrowing.")};
// Two different crossings are named: MACD through its signal line is the histogram changing sign,
// MACD through zero is the fast EMA meeting the slow one.
constexpr DocRun kMacdUsage[] = {X("The most common signals are a "), G("crossover"),
                                 X(" of the MACD line through its signal line and its crossing of zero, the "
                                   "moment the two EMAs cross. A "),
                                 G("divergence"),
                                 X(" between MACD and price points to a trend that is losing strength.")};
// Fading shows in the histogram first because the signal line lags MACD: once MACD stops rising,
// the signal closes the gap before the two meet.
constexpr DocRun kMacdInterpretation[] = {
    X("MACD above zero and rising describes strengthening upward momentum; below zero and falling, "
      "strengthening "
      "downward momentum. A shrinking histogram shows momentum fading before the lines actually cross.")};
// The same relative gap of 1 % between the averages is a MACD of 0.1 at a price of 10 and of 5 at
// a price of 500.
constexpr DocRun kMacdPitfalls[] = {X(
    "Being built from moving averages, MACD lags, and in sideways markets its crossings come often and mean "
    "little. "
    "Its values are in price units, so levels cannot be compared between instruments of different prices or "
    "across long spans of one instrument.")};
constexpr DocRun kMacdRelated[] = {
    X("Pair with RSI to cross-check momentum readings, or with a long SMA to confirm the broader trend "
      "before trading "
      "MACD crossovers.")};

// --- Bollinger Bands ---
constexpr DocRun kBbConcept[] = {X("Bollinger Bands wrap a moving average in a "), G("volatility"),
                                 X(" envelope set a fixed number of "), G("standard deviation"),
                                 X("s above and below the average. The bands widen when price swings grow "
                                   "and narrow when the market calms.")};
// The variance divides by N, not N - 1. With N = 4 and k = 2, closes 8, 8, 12, 12 give middle 10,
// sigma 2 and bands at 14 and 6. The braces around the bracket make the square apply to the whole
// difference.
constexpr std::string_view kBbFormula[] = {
    "\\text{middle}_t = \\text{SMA}(P, N)",
    "\\sigma_t = \\sqrt{\\frac{1}{N} \\sum_{i=t-N+1}^{t} {(P_i - \\text{middle}_t)}^2}",
    "\\text{upper}_t = \\text{middle}_t + k \\cdot \\sigma_t",
    "\\text{lower}_t = \\text{middle}_t - k \\cdot \\sigma_t", "\\text{defaults: } N = 20, k = 2"};
// The letter is a formula run so that it looks the same as in the formulas above. The defaults 20
// and 2 stand here, in kBbFormula, and the 20 once more in kBbMeasures.
constexpr DocRun kBbParameters[] = {X("Vek defaults the window to 20 bars and the band width "), M("k"),
                                    X(" to 2 standard deviations. Wider settings put fewer closes outside "
                                      "the bands; narrower ones make touches "
                                      "common.")};
// The total width is 2 * k * sigma: for bands at 14 and 6 around a sigma of 2, that is 2 * 2 * 2 =
// 8. If all closes in the window are equal, sigma is 0 and the three lines meet.
constexpr DocRun kBbMeasures[] = {X("The middle band is a 20-bar SMA in price units; the distance to the "
                                    "outer bands is the recent dispersion of "
                                    "closes. A narrowing of the bands, a "),
                                  G("squeeze"),
                                  X(", marks unusually quiet trading, and the width equals 2 times "), M("k"),
                                  X(" standard deviations of the window.")};
// A close outside the band enters its own window, so it also widens the bands it is measured
// against.
constexpr DocRun kBbUsage[] = {
    X("Traders watch for squeezes that precede breakouts, for closes outside a band as signs of strong "
      "momentum, and "
      "for returns to the middle band after a stretch at the edge.")};
// The same touch is read in two ways, and the text gives the range first and the trend second;
// both halves are needed, as the band alone does not tell which case holds.
constexpr DocRun kBbInterpretation[] = {
    X("In a range, a touch of the upper band followed by a close back inside suggests "), G("mean reversion"),
    X(" toward the middle band. In a trend, price walking along one band shows strength rather than "
      "excess.")};
// For normally scattered values about 95 % lie within 2 standard deviations; the caution here is
// about taking that share for granted.
constexpr DocRun kBbPitfalls[] = {
    X("A touch of a band is not a signal by itself: strong trends ride the band for long stretches. The "
      "standard "
      "deviation assumes closes scatter evenly around the average, which real prices often do not, so the "
      "share of "
      "closes outside the bands varies widely.")};
constexpr DocRun kBbRelated[] = {
    X("Pair with ATR to corroborate volatility regime changes or with RSI to filter band-tag reversal "
      "signals.")};

// --- ATR ---
constexpr DocRun kAtrConcept[] = {X("ATR measures how much an instrument typically moves per bar, accounting "
                                    "for overnight gaps. It is a pure "),
                                  G("volatility"),
                                  X(" gauge: it says how far price travels, never in which direction.")};
// The first two literals have no comma between them and are one formula, split only for length.
// High 12, low 11 and a previous close of 9 give max(1, 3, 2) = 3: the gap counts, although the
// bar itself spans only 1.
constexpr std::string_view kAtrFormula[] = {
    "\\text{TR}_t = \\max(\\text{high}_t - \\text{low}_t,\\, |\\text{high}_t - \\text{close}_{t-1}|,\\, "
    "|\\text{low}_t - \\text{close}_{t-1}|)",
    "\\text{ATR}_t = \\text{SMA}(\\text{TR}, N)", "N = \\text{period (Vek default 14)}"};
// The averaging named here must agree with the second formula above, which is written as an SMA;
// the Wilder variant is mentioned only for comparison.
constexpr DocRun kAtrParameters[] = {X("Vek defaults the period to 14 bars and averages with a plain "),
                                     G("sma"), X(" of the true range; the original definition uses "),
                                     G("wilder smoothing"),
                                     X(" instead, which reacts a little more slowly to a single wide bar.")};
// The warm-up is N bars rather than N minus 1 because a true range needs the close before it: 14
// of them take 15 bars.
constexpr DocRun kAtrMeasures[] = {X("The output is in price units, one value per bar after a "), G("warmup"),
                                   X(" of N bars. Each bar's "), G("true range"),
                                   X(" is its high-to-low span widened to include a gap from the previous "
                                     "close, and ATR is the average of the last "
                                     "N of them.")};
// As numbers: with a budget of 300 and a stop two ATRs away, an ATR of 1.5 allows 100 shares and
// an ATR of 3 allows 50.
constexpr DocRun kAtrUsage[] = {
    X("ATR sizes stops and positions: a stop placed two or three ATRs away sits outside ordinary noise, and "
      "dividing a "
      "risk budget by ATR gives a position that risks the same amount across instruments.")};
// ATR rises on wide bars in either direction, which is why breakouts and sell-offs stand side by
// side here.
constexpr DocRun kAtrInterpretation[] = {
    X("A rising ATR means bars are getting wider and the market more agitated, often around breakouts and "
      "sell-offs; "
      "a falling ATR means quieter trading. Compare ATR with its own history rather than with other "
      "instruments.")};
// With high and low both equal to the close, the first term of the formula is 0 and the other two
// are equal, so what remains is the distance to the previous close. Dividing by the close: an ATR
// of 2 is 4 % at 50 and 1 % at 200.
constexpr DocRun kAtrPitfalls[] = {
    X("ATR is in price units, so it grows with price and cannot be compared between instruments of different "
      "prices "
      "without dividing by the close. It needs highs and lows; a series with only closes reduces the true "
      "range to "
      "close-to-close moves.")};
constexpr DocRun kAtrRelated[] = {
    X("Pair with Bollinger Bands as a complementary volatility view or with Drawdown to see how realized "
      "losses scale "
      "with realized volatility.")};

// --- Volume MA ---
constexpr DocRun kVolMaConcept[] = {
    X("A simple moving average computed on share volume rather than price. It gives the typical volume of "
      "recent bars "
      "so that a single bar's volume can be judged against it.")};
// The SMA formula with volume in place of price: volumes 100, 200, 600 give 900 / 3 = 300.
constexpr std::string_view kVolMaFormula[] = {
    "\\text{VolMA}_t = \\frac{1}{N} \\sum_{i=t-N+1}^{t} V_i",
    "N = \\text{window length (Vek default 20)}, V = \\text{bar volume}"};
constexpr DocRun kVolMaParameters[] = {
    X("Vek defaults the window to 20 bars, about a month of trading days. A shorter "), G("lookback"),
    X(" tracks changes in participation quickly; a longer one gives a steadier baseline.")};
// The unit is shares and not price, so the line cannot share the price scale.
constexpr DocRun kVolMaMeasures[] = {
    X("The output is in shares, one value per bar after the "), G("warmup"),
    X(" of N minus 1 bars: the average volume of the last N bars, drawn in a panel of its own.")};
constexpr DocRun kVolMaUsage[] = {
    X("Volume well above its average confirms a move: rising prices on heavy volume suggest "),
    G("accumulation"), X(", falling prices on heavy volume "), G("distribution"),
    X(". Breakouts on volume below the average are treated with suspicion.")};
constexpr DocRun kVolMaInterpretation[] = {
    X("A rising Volume MA shows growing interest in the instrument, a falling one waning interest. Bars far "
      "above the "
      "line mark events worth looking at: earnings, news or index changes.")};
// With 20 bars, 19 at 1 million and one at 21 million, the average is 2 million for as long as the
// large bar is in the window and falls back to 1 million on the bar it leaves.
constexpr DocRun kVolMaPitfalls[] = {
    X("Single huge bars, such as index rebalancing days, inflate the average for the whole window and then "
      "drop out "
      "abruptly. Volume data differ between sources, and splits change share counts unless the history is "
      "adjusted.")};
constexpr DocRun kVolMaRelated[] = {
    X("Pair with OBV to track cumulative volume direction or with VWAP to see where the volume actually "
      "transacted.")};

// --- OBV ---
constexpr DocRun kObvConcept[] = {
    X("OBV is a cumulative running total that adds the bar's volume on up-closes, subtracts it on "
      "down-closes, and "
      "leaves it unchanged on flat closes. The idea behind it is that volume moves before price.")};
// The three cases cover each possible close exactly once, and the first line gives the start the
// others build on. Closes 10, 11, 11, 9 with volumes 100, 50, 70, 30 give 100, 150, 150, 120.
constexpr std::string_view kObvFormula[] = {
    "\\text{OBV}_0 = V_0", "\\text{OBV}_t = \\text{OBV}_{t-1} + V_t \\text{ if } P_t > P_{t-1}",
    "\\text{OBV}_t = \\text{OBV}_{t-1} - V_t \\text{ if } P_t < P_{t-1}",
    "\\text{OBV}_t = \\text{OBV}_{t-1} \\text{ if } P_t = P_{t-1}",
    "P = \\text{close}, V = \\text{bar volume}"};
constexpr DocRun kObvParameters[] = {
    X("OBV has no parameters in Vek: it starts from the first bar's volume and runs to the end of the "
      "series.")};
// Why the level has no meaning: start that same example one bar later and it runs 50, 50, 20,
// which is 100 lower throughout but with the same steps.
constexpr DocRun kObvMeasures[] = {
    X("The output is in shares, a running total with one value per bar. Its level depends on where the "
      "series starts "
      "and carries no meaning; its direction shows whether volume has been heavier on up days or on down "
      "days.")};
// The term bullish divergence has a key of its own, separate from divergence, and RSI uses the
// same one in kRsiInterpretation.
constexpr DocRun kObvUsage[] = {X("OBV is read for confirmation and for "), G("divergence"),
                                X(". A rising OBV under a rising price confirms the trend; an OBV making "
                                  "higher lows while price makes lower lows "
                                  "is a "),
                                G("bullish divergence"),
                                X(" that suggests buyers are absorbing the selling.")};
constexpr DocRun kObvInterpretation[] = {X("A flat or falling OBV while price climbs suggests the advance "
                                           "rests on thin participation or on quiet "),
                                         G("distribution"), X(" by holders selling into strength.")};
// The size of the price change does not enter the formula: a close of 10.01 after 10.00 adds the
// full volume just as 12.00 would.
constexpr DocRun kObvPitfalls[] = {
    X("Every bar's whole volume counts as up or down from the close alone, so a bar that closes a cent "
      "higher adds as "
      "much as a strong rally day. One exceptional volume day can shift the line for good.")};
constexpr DocRun kObvRelated[] = {
    X("Pair with Volume MA to see whether OBV moves are driven by genuinely heavy bars or by routine "
      "participation.")};

// --- Drawdown ---
constexpr DocRun kDdConcept[] = {
    X(""), G("drawdown"),
    X(" measures how far the series has fallen from its running peak, expressed as a percentage. It answers "
      "the "
      "question an investor feels most: how much is lost from the best point so far.")};
// The peak includes the current bar, so the result cannot rise above zero. Closes 100, 120, 90
// have the peak 120 at the end and give (90 - 120) / 120 * 100 = -25. The division takes a peak
// above zero for granted.
constexpr std::string_view kDdFormula[] = {
    "\\text{peak}_t = \\max(P_0, \\ldots, P_t)",
    "\\text{DD}_t = \\frac{P_t - \\text{peak}_t}{\\text{peak}_t} \\cdot 100",
    "P = \\text{close (or portfolio value)}"};
constexpr DocRun kDdParameters[] = {
    X("Drawdown has no parameters in Vek: the peak runs from the first bar of the series shown.")};
// Highest close so far means up to and including the bar in question; later highs do not change
// earlier values. For closes 100, 120, 90, 130 the line is 0, 0, -25, 0.
constexpr DocRun kDdMeasures[] = {
    X("The output is a percentage of zero or below, one value per bar: zero at a new high, and the size of "
      "the fall "
      "from the highest close so far otherwise. Its lowest point over a span is the maximum drawdown.")};
constexpr DocRun kDdUsage[] = {
    X("Use drawdown to judge the pain of holding an investment: how deep its falls went, how long it stayed "
      "under "
      "water, and how it compares with other holdings or a benchmark over the same span.")};
// The gain needed after a fall f is 1 / (1 - f) - 1: 25 % after a fall of 20 %, 100 % after 50 %,
// 300 % after 75 %.
constexpr DocRun kDdInterpretation[] = {
    X("A curve that returns to zero quickly belongs to a series that recovers fast; long stretches below "
      "zero mark "
      "slow recoveries. A 50 % fall needs a 100 % gain to get back, so deep drawdowns weigh more than they "
      "look.")};
// Closes 100, 60, 80 end at -20, but a span that begins at the second bar has 80 as its peak and
// ends at 0.
constexpr DocRun kDdPitfalls[] = {X("The peak depends on where the series starts: a span that begins after a "
                                    "top hides the fall from it. Judging a "
                                    "strategy by drawdowns already known invites "),
                                  G("hindsight bias"), X("; past drawdowns do not bound future ones.")};
constexpr DocRun kDdRelated[] = {X("Pair with ATR to relate drawdown depth to the prevailing "),
                                 G("volatility"),
                                 X(" regime, or with returns to assess whether recovery is keeping pace.")};

// --- Rolling correlation ---
constexpr DocRun kCorrConcept[] = {X("Rolling correlation computes the "), G("pearson correlation"),
                                   X(" coefficient between two price series over a moving window, producing "
                                     "a time series of how tightly the two "
                                     "have moved together recently.")};
// A = 1, 2, 3 with B = 2, 4, 6 has covariance 4 / 3 and a product of deviations of 4 / 3, so r =
// 1; B = 3, 2, 1 gives -1. If either series is flat over the window its deviation is 0 and the
// quotient has no value.
constexpr std::string_view kCorrFormula[] = {
    "r_t = \\frac{\\text{cov}(A, B)}{\\sigma_A \\cdot \\sigma_B}", "r_t \\in [-1, 1]",
    "N = \\text{window length (Vek default 30)}, A \\text{ and } B \\text{ are the two close series}"};
// The other companion symbol is the one the inspector's picker sets; companion_ticker_submit
// stores it as the indicator's "against".
constexpr DocRun kCorrParameters[] = {
    X("Vek defaults the window to 30 bars and correlates with the benchmark symbol from the Charts settings "
      "until "
      "another companion symbol is chosen.")};
constexpr DocRun kCorrMeasures[] = {
    X("The output is a coefficient that shares the "), G("variance"),
    X(" of the two series out into a common part and the rest; it always lies in "), M("[-1, 1]"),
    X(": 1 for series that move in lockstep, 0 for no linear relation, minus 1 for mirror images.")};
constexpr DocRun kCorrUsage[] = {
    X("Use it to check how much a holding actually diversifies another, to watch a hedge, or to see when a "
      "stock "
      "starts to move on its own news rather than with the market.")};
// The coefficient is free of scale, so a drop says the moves no longer line up and not that they
// became smaller.
constexpr DocRun kCorrInterpretation[] = {
    X("A stable high correlation means the two behave as one exposure. A sudden drop flags that the relation "
      "has "
      "broken, for a while or for good, and correlations tend to rise toward 1 in market sell-offs.")};
// Levels A = 10, 12, 13, 15 and B = 20, 21, 23, 24 correlate at about 0.96 because both rise, yet
// their changes 2, 1, 2 and 1, 2, 1 correlate at -1.
constexpr DocRun kCorrPitfalls[] = {
    X("Correlating price levels exaggerates the relation of any two trending series; correlating "),
    G("log returns"),
    X(" is the sounder measure. Short windows are noisy, and a correlation says nothing about the size of "
      "the "
      "moves.")};
constexpr DocRun kCorrRelated[] = {
    X("Pair with Drawdown on both legs of a hedge to confirm whether the correlation break is coinciding "
      "with actual "
      "portfolio damage.")};

// In kind order.
constexpr std::array<IndicatorDoc, 12> kDocs{{
    {"Simple Moving Average (SMA)", kSmaConcept, kSmaFormula, kSmaParameters, kSmaMeasures, kSmaUsage,
     kSmaInterpretation, kSmaPitfalls, kSmaRelated},
    {"Exponential Moving Average (EMA)", kEmaConcept, kEmaFormula, kEmaParameters, kEmaMeasures, kEmaUsage,
     kEmaInterpretation, kEmaPitfalls, kEmaRelated},
    {"Weighted Moving Average (WMA)", kWmaConcept, kWmaFormula, kWmaParameters, kWmaMeasures, kWmaUsage,
     kWmaInterpretation, kWmaPitfalls, kWmaRelated},
    {"Volume-Weighted Average Price (VWAP)", kVwapConcept, kVwapFormula, kVwapParameters, kVwapMeasures,
     kVwapUsage, kVwapInterpretation, kVwapPitfalls, kVwapRelated},
    {"Relative Strength Index (RSI)", kRsiConcept, kRsiFormula, kRsiParameters, kRsiMeasures, kRsiUsage,
     kRsiInterpretation, kRsiPitfalls, kRsiRelated},
    {"Moving Average Convergence/Divergence (MACD)", kMacdConcept, kMacdFormula, kMacdParameters,
     kMacdMeasures, kMacdUsage, kMacdInterpretation, kMacdPitfalls, kMacdRelated},
    {"Bollinger Bands (BB)", kBbConcept, kBbFormula, kBbParameters, kBbMeasures, kBbUsage, kBbInterpretation,
     kBbPitfalls, kBbRelated},
    {"Average True Range (ATR)", kAtrConcept, kAtrFormula, kAtrParameters, kAtrMeasures, kAtrUsage,
     kAtrInterpretation, kAtrPitfalls, kAtrRelated},
    {"Volume Moving Average (Volume MA)", kVolMaConcept, kVolMaFormula, kVolMaParameters, kVolMaMeasures,
     kVolMaUsage, kVolMaInterpretation, kVolMaPitfalls, kVolMaRelated},
    {"On-Balance Volume (OBV)", kObvConcept, kObvFormula, kObvParameters, kObvMeasures, kObvUsage,
     kObvInterpretation, kObvPitfalls, kObvRelated},
    {"Drawdown", kDdConcept, kDdFormula, kDdParameters, kDdMeasures, kDdUsage, kDdInterpretation, kDdPitfalls,
     kDdRelated},
    {"Rolling Correlation", kCorrConcept, kCorrFormula, kCorrParameters, kCorrMeasures, kCorrUsage,
     kCorrInterpretation, kCorrPitfalls, kCorrRelated},
}};

using theme::Length;
using theme::StyleRecord;
using T = theme::ThemeToken;
}  // namespace

// The valid kinds are 0 to 11, one for each entry; 12 and above give null, so callers must test
// the result. The pointer leads into the constant table, stays valid for the whole run and must
// not be freed.
const IndicatorDoc* indicator_doc(uint8_t kind) {
  if (kind >= kDocs.size()) return nullptr;
  return &kDocs[kind];
}

// For callers that need some document in any case: a kind beyond the table falls back to the first
// entry, the SMA, and the reference is therefore good for every input.
const IndicatorDoc& indicator_doc(core::IndicatorKind kind) {
  // The cast selects the overload above; passing the enum itself would call this function again
  // without end.
  const IndicatorDoc* doc = indicator_doc(static_cast<uint8_t>(kind));
  return doc ? *doc : kDocs[0];
}

// Concept and formula are left out, so a caller has to take these two from the document itself.
// The array order is the order of the sections, and the size of 6 is part of the type, so another
// section also changes the declaration.
std::array<DocSection, 6> later_sections(const IndicatorDoc& doc) {
  return {{{"Parameters", doc.parameters},
           {"What it measures", doc.measures},
           {"How to use it", doc.usage},
           {"How to interpret it", doc.interpretation},
           {"Pitfalls", doc.pitfalls},
           {"Related", doc.related}}};
}

// The two effects form a loop that settles: kind 3 sets open to true; closing sets open to false,
// the second effect clears the kind, and the first then finds both in agreement and writes
// nothing. The first has to come first: with a kind already set, the second would otherwise see a
// closed card and clear it.
void install_docs_open_sync(reactive::Signal<uint8_t> documentation_kind, reactive::Signal<bool> open) {
  reactive::create_effect([documentation_kind, open] {
    const bool shown = documentation_kind.get() != state::kNoDocumentation;
    // Open is read untracked on purpose. If it were tracked, closing the card would run this
    // effect while the kind is still set and could open the card again. Going from one kind to
    // another leaves open at true, so the card is not closed in between.
    if (open.is_alive() && open.get_untracked() != shown) open.set(shown);
  });
  // Closing by any road (backdrop, Escape) forgets the kind, so asking for it again reopens.
  reactive::create_effect([documentation_kind, open] {
    // This read is tracked and is the effect's only trigger; the kind is read untracked below, so
    // choosing a kind does not run it while the card is still closed and wipe the choice.
    if (open.get()) return;
    if (documentation_kind.is_alive() && documentation_kind.get_untracked() != state::kNoDocumentation)
      documentation_kind.set(state::kNoDocumentation);
  });
}

// Leaves the open flag alone: the first effect of install_docs_open_sync lowers it in answer to
// the cleared kind.
void close_documentation(reactive::Signal<uint8_t> documentation_kind) {
  documentation_kind.set(state::kNoDocumentation);
}

theme::StyleRecord docs_card_style() {
  StyleRecord s;
  s.background = theme::color(T::BgSurface);
  s.set_border(1, theme::color(T::BorderDefault));
  s.radius = 12;
  s.padding = {28.0, 28.0, 28.0, 28.0};
  // Width, minimum and maximum are the same constant, so neither a long formula nor a narrow
  // window changes the card's width.
  s.width = Length::px(kDocsCardWidth);
  s.min_width = Length::px(kDocsCardWidth);
  s.max_width = Length::px(kDocsCardWidth);
  s.row_gap = 16;
  s.column_gap = 16;
  s.shadow = theme::BoxShadow{32, std::nullopt, 0, 12, theme::color(T::ShadowStrong)};
  return s;
}

theme::StyleRecord docs_header_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 12;
  s.column_gap = 12;
  // Keeps the line below the header 14 away from the title.
  s.padding.bottom = 14.0;
  s.border_bottom = {1.0, theme::color(T::BorderSubtle)};
  return s;
}

theme::StyleRecord docs_title_style() {
  StyleRecord s;
  s.font_size = 17;
  // The weight is read from the current theme when the style is built, so a style kept across a
  // theme change holds the old weight until it is built again.
  s.font_weight = theme::current().fonts.weight_strong;
  s.color = theme::color(T::TextPrimary);
  // The title takes all the free width of the header, which pushes whatever follows it to the far
  // end.
  s.flex_grow = 1;
  return s;
}

// Smaller than the title and in the secondary colour, but just as heavy, so headings stand out
// from the text without competing with the title.
theme::StyleRecord docs_heading_style() {
  StyleRecord s;
  s.font_size = 10.5F;
  s.font_weight = theme::current().fonts.weight_strong;
  s.color = theme::color(T::TextSecondary);
  return s;
}

// The gap of 8 within a section is well below the 20 that docs_body_style puts between sections,
// so a heading stays visibly with its own text.
theme::StyleRecord docs_section_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.row_gap = 8;
  s.column_gap = 8;
  return s;
}

// Wraps the lines styled by docs_formula_line_style; the muted background and border set the
// formulas apart as one block.
theme::StyleRecord docs_formula_block_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.padding = {16.0, 16.0, 16.0, 16.0};
  s.row_gap = 6;
  s.column_gap = 6;
  s.background = theme::color(T::BgMuted);
  s.radius = 8;
  s.set_border(1, theme::color(T::BorderSubtle));
  s.align_items = theme::AlignItems::Center;
  return s;
}

theme::StyleRecord docs_formula_line_style() {
  StyleRecord s;
  // The full width is what gives the centring below room to work; a line as narrow as its formula
  // would have nothing to centre in.
  s.width = Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  s.justify_content = theme::JustifyContent::Center;
  // Two of the four sides stay unset rather than zero, so this style says nothing about them.
  s.padding = {6.0, std::nullopt, 6.0, std::nullopt};
  return s;
}

// Stacks the sections inside the box of docs_scroll_style; the padding keeps the text 10 away from
// that box's right edge.
theme::StyleRecord docs_body_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.row_gap = 20;
  s.column_gap = 20;
  s.padding.right = 10.0;
  return s;
}

theme::StyleRecord docs_scroll_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  // A maximum and not a fixed height: a short document makes a lower card, and only a longer one
  // reaches the limit.
  s.max_height = Length::px(kDocsBodyMaxHeight);
  return s;
}

}  // namespace vek::app::inspector
