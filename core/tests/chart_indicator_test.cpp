/*
 * Checks the indicator calculations point by point, first on tiny series worked out by hand and
 * then on 300 random bars. A test fills IndicatorInputs with closes and, where needed, highs,
 * lows, volumes or a companion series, hands them with an IndicatorInstance to indicator::compute,
 * and compares the lists that come back. The output's kind says which lists to read: line, dense,
 * the MACD three or the bands three. The ref_ functions recompute some indicators in plain
 * doubles, and expect_close holds both results together. Empty points are compared as strictly as
 * values, because they show where a window first fills.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/chart/indicator.h"

namespace vek::core {
namespace {

using Line = std::vector<std::optional<double>>;

// Prices are given as text so that they become exact decimals with no detour through binary
// floating point.
std::vector<Decimal> decimals(std::initializer_list<const char*> texts) {
  std::vector<Decimal> out;
  for (const char* t : texts) out.push_back(dec(t));
  return out;
}

// Keeps empty points empty, so a converted line still shows which bars have no value.
Line doubles(const IndicatorLine& line) {
  Line out;
  for (const auto& p : line) out.push_back(p ? std::optional<double>(p->to_double()) : std::nullopt);
  return out;
}

// Leaves every other field at its default, and with no params compute falls back to its own
// default windows.
IndicatorInstance inst(IndicatorKind kind, std::map<std::string, std::string> params = {}) {
  IndicatorInstance i;
  i.kind = kind;
  i.params = std::move(params);
  return i;
}

constexpr std::nullopt_t kEmpty = std::nullopt;

TEST(IndicatorParams, UnsignedIntegersOrTheDefault) {
  struct Case {
    const char* text;
    size_t expected;
  };
  // Only an optional plus sign followed by digits counts as a number. "020" is read as decimal 20,
  // and "0" is a real value that does not trigger the default. The last two rows sit on either
  // side of the 64-bit limit: 18446744073709551615 still fits, while one more overflows and gives
  // the default 20.
  const Case cases[] = {{"50", 50},
                        {"+7", 7},
                        {"020", 20},
                        {"0", 0},
                        {"", 20},
                        {"+", 20},
                        {"-", 20},
                        {"-5", 20},
                        {" 5", 20},
                        {"2.5", 20},
                        {"abc", 20},
                        {"18446744073709551615", SIZE_MAX},
                        {"18446744073709551616", 20}};
  for (const Case& c : cases) {
    EXPECT_EQ(indicator::param_usize({{"window", c.text}}, "window", 20), c.expected) << c.text;
  }
  // Parameter names are matched with case, so "Window" does not supply "window" and the default
  // applies.
  EXPECT_EQ(indicator::param_usize({{"Window", "5"}}, "window", 20), 20u);
}

TEST(IndicatorCompute, EdgeCases) {
  const auto closes4 = decimals({"1", "2", "3", "4"});
  struct Case {
    const char* what;
    IndicatorInstance instance;
    std::vector<Decimal> closes;
    std::vector<uint64_t> volumes;
    Line expected;
  };
  // Some rows worked through: wma 3 weights the newest bar most, (1*1 + 2*2 + 3*3) / 6 = 14/6. ema
  // 3 starts from the mean of 2, 4, 6, which is 4, then takes 8 * 0.5 + 4 * 0.5 = 6. rsi mixed has
  // changes +2 and -1, so the average gain is 1, the average loss 0.5 and the result about 66.67.
  // drawdown measures from the highest close so far: 90 against 120 is -25 percent. vwap stays
  // empty until some volume has traded, then gives 20 and (40 + 60) / 4 = 25.
  const Case cases[] = {
      {"sma 3", inst(IndicatorKind::Sma, {{"window", "3"}}), closes4, {}, {kEmpty, kEmpty, 2.0, 3.0}},
      {"wma 3",
       inst(IndicatorKind::Wma, {{"window", "3"}}),
       decimals({"1", "2", "3"}),
       {},
       {kEmpty, kEmpty, 14.0 / 6}},
      {"ema 3",
       inst(IndicatorKind::Ema, {{"window", "3"}}),
       decimals({"2", "4", "6", "8"}),
       {},
       {kEmpty, kEmpty, 4.0, 6.0}},
      {"window 0",
       inst(IndicatorKind::Sma, {{"window", "0"}}),
       closes4,
       {},
       {kEmpty, kEmpty, kEmpty, kEmpty}},
      {"window too long",
       inst(IndicatorKind::Ema, {{"window", "5"}}),
       closes4,
       {},
       {kEmpty, kEmpty, kEmpty, kEmpty}},
      {"window = bars",
       inst(IndicatorKind::Ema, {{"window", "4"}}),
       closes4,
       {},
       {kEmpty, kEmpty, kEmpty, 2.5}},
      {"bad window text falls back to 20",
       inst(IndicatorKind::Sma, {{"window", "2.5"}}),
       closes4,
       {},
       {kEmpty, kEmpty, kEmpty, kEmpty}},
      {"rsi rising",
       inst(IndicatorKind::Rsi, {{"period", "2"}}),
       closes4,
       {},
       {kEmpty, kEmpty, 100.0, 100.0}},
      {"rsi flat",
       inst(IndicatorKind::Rsi, {{"period", "2"}}),
       decimals({"5", "5", "5"}),
       {},
       {kEmpty, kEmpty, 100.0}},
      {"rsi period = bars",
       inst(IndicatorKind::Rsi, {{"period", "4"}}),
       closes4,
       {},
       {kEmpty, kEmpty, kEmpty, kEmpty}},
      {"rsi period = bars - 1",
       inst(IndicatorKind::Rsi, {{"period", "3"}}),
       closes4,
       {},
       {kEmpty, kEmpty, kEmpty, 100.0}},
      {"rsi mixed",
       inst(IndicatorKind::Rsi, {{"period", "2"}}),
       decimals({"10", "12", "11"}),
       {},
       {kEmpty, kEmpty, 100.0 - 100.0 / (1 + 1.0 / 0.5)}},
      {"drawdown",
       inst(IndicatorKind::Drawdown),
       decimals({"100", "120", "90", "130"}),
       {},
       {0.0, 0.0, -25.0, 0.0}},
      {"drawdown from zero",
       inst(IndicatorKind::Drawdown),
       decimals({"0", "0", "2", "1"}),
       {},
       {kEmpty, kEmpty, 0.0, -50.0}},
      {"vwap leading zero volumes",
       inst(IndicatorKind::Vwap),
       decimals({"10", "20", "30"}),
       {0, 2, 2},
       {kEmpty, 20.0, 25.0}},
      {"volume ma",
       inst(IndicatorKind::VolumeMa, {{"window", "2"}}),
       decimals({"1", "1", "1"}),
       {4, 6, 9},
       {kEmpty, 5.0, 7.5}},
      {"atr one bar", inst(IndicatorKind::Atr), decimals({"1"}), {}, {kEmpty}},
      {"no bars", inst(IndicatorKind::Sma), {}, {}, {}},
  };
  for (const Case& c : cases) {
    IndicatorInputs in;
    in.closes = c.closes;
    in.highs = c.closes;
    in.lows = c.closes;
    std::vector<uint64_t> volumes = c.volumes;
    // Rows that list no volumes get a volume of 1 for each bar, so the volume list is as long as
    // the closes. The rows that do list volumes already have the full length and are unchanged.
    volumes.resize(c.closes.size(), 1);
    in.volumes = volumes;
    const IndicatorOutput out = indicator::compute(c.instance, in);
    EXPECT_EQ(out.kind, IndicatorOutput::Kind::Line) << c.what;
    const Line got = doubles(out.line);
    // Stops the test on a length mismatch, because the loop below indexes both lists with the same
    // i.
    ASSERT_EQ(got.size(), c.expected.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i) {
      // Has to be an ASSERT: the comparison below dereferences the expected point after testing
      // only the computed one.
      ASSERT_EQ(got[i].has_value(), c.expected[i].has_value()) << c.what << " at " << i;
      if (got[i]) {
        EXPECT_NEAR(*got[i], *c.expected[i], 1e-12) << c.what << " at " << i;
      }
    }
  }
}

TEST(IndicatorCompute, ExactDecimalsAndDenseLines) {
  const auto closes = decimals({"10", "11", "11", "10"});
  const std::vector<uint64_t> volumes = {5, 7, 9, 4};
  IndicatorInputs in;
  in.closes = closes;
  in.volumes = volumes;
  // On-balance volume starts at the first bar's volume, adds on a rise, subtracts on a fall and
  // stays put on an equal close: 5, 5 + 7 = 12, 12, 12 - 4 = 8. Each bar has a value, hence the
  // dense list without empty points.
  const IndicatorOutput obv = indicator::compute(inst(IndicatorKind::Obv), in);
  EXPECT_EQ(obv.kind, IndicatorOutput::Kind::Dense);
  EXPECT_EQ(obv.dense, decimals({"5", "12", "12", "8"}));

  const auto ones = decimals({"1", "2", "3"});
  in.closes = ones;
  const IndicatorOutput wma = indicator::compute(inst(IndicatorKind::Wma, {{"window", "3"}}), in);
  // Compared as text, so the digits must match the decimal quotient 14/6 exactly. A calculation
  // that passed through double would not be caught by a tolerance check.
  EXPECT_EQ(wma.line[2]->to_string(), (dec("14") / dec("6")).to_string());

  // No bars: every kind gives empty lists.
  for (int k = 0; k < 12; ++k) {
    // The numbers 0 to 11 are cast straight to IndicatorKind, so a kind added after them is not
    // covered until the loop bound grows.
    const IndicatorOutput o = indicator::compute(inst(static_cast<IndicatorKind>(k)), IndicatorInputs{});
    EXPECT_TRUE(o.line.empty() && o.macd.empty() && o.signal.empty() && o.hist.empty() && o.upper.empty() &&
                o.middle.empty() && o.lower.empty() && o.dense.empty())
        << k;
  }
}

TEST(IndicatorCompute, MacdAndBands) {
  IndicatorInputs none;
  const IndicatorOutput empty = indicator::compute(inst(IndicatorKind::Macd), none);
  EXPECT_EQ(empty.kind, IndicatorOutput::Kind::Macd);
  EXPECT_TRUE(empty.macd.empty() && empty.signal.empty() && empty.hist.empty());

  // A slow window longer than the series: nothing defined, and the signal's padding
  // stops at the last bar however large the stored window is.
  const auto closes = decimals({"1", "2", "3", "4", "5"});
  IndicatorInputs in;
  in.closes = closes;
  // The last value is the largest 64-bit unsigned number, so adding to it would wrap round, and
  // padding by it without a limit would exhaust memory. All three must give the same five empty
  // points.
  for (const char* slow : {"30", "99999999999", "18446744073709551615"}) {
    const IndicatorOutput out = indicator::compute(inst(IndicatorKind::Macd, {{"slow", slow}}), in);
    EXPECT_EQ(out.macd, IndicatorLine(5)) << slow;
    EXPECT_EQ(out.signal, IndicatorLine(5)) << slow;
    EXPECT_EQ(out.hist, IndicatorLine(5)) << slow;
  }

  // Bands: a flat window collapses them; a negative num_std swaps upper and lower.
  const auto flat = decimals({"5", "5", "5", "6"});
  in.closes = flat;
  const IndicatorOutput bands =
      indicator::compute(inst(IndicatorKind::BollingerBands, {{"window", "3"}}), in);
  EXPECT_EQ(bands.kind, IndicatorOutput::Kind::Bands);
  // The window ending at index 2 holds 5, 5, 5, whose deviation is zero, so both bands sit on the
  // mean.
  EXPECT_EQ(bands.upper[2], dec("5"));
  EXPECT_EQ(bands.lower[2], dec("5"));
  EXPECT_FALSE(bands.upper[1].has_value());
  const IndicatorOutput swapped =
      indicator::compute(inst(IndicatorKind::BollingerBands, {{"window", "3"}, {"num_std", "-1"}}), in);
  // The first call used the default num_std, and half its distance from the middle is one
  // deviation, which ties that default to 2. With -1 the upper band lies one deviation below the
  // middle.
  EXPECT_EQ(swapped.upper[3],
            bands.middle[3].value() - (bands.upper[3].value() - bands.middle[3].value()) / dec("2"));
  // Strict comparison works at index 3 because its window 5, 5, 6 has some spread; on a flat
  // window the bands would be equal.
  EXPECT_LT(*swapped.upper[3], *swapped.middle[3]);
  EXPECT_GT(*swapped.lower[3], *swapped.middle[3]);
}

TEST(IndicatorCompute, RollingCorrelation) {
  std::vector<Decimal> closes;
  // Neighbouring closes differ by 4.25 or -6.75, for example 100, 104.25, 108.50, so no window is
  // flat and the correlation is defined for each full window.
  for (int i = 0; i < 40; ++i) closes.push_back(Decimal(100 + (i * 37) % 11) + dec("0.25") * Decimal(i));
  IndicatorInputs in;
  in.closes = closes;
  in.companion = closes;
  const IndicatorLine self =
      indicator::compute(inst(IndicatorKind::RollingCorrelation, {{"window", "5"}}), in).line;
  ASSERT_EQ(self.size(), closes.size());
  for (size_t i = 0; i < self.size(); ++i) {
    ASSERT_EQ(self[i].has_value(), i >= 4) << i;
    if (self[i]) {
      // A separate exact bound, since the tolerance below would also accept a result slightly
      // above 1.
      EXPECT_LE(*self[i], Decimal(1));
      EXPECT_NEAR(self[i]->to_double(), 1.0, 1e-12);
    }
  }
  // A series without variance has no correlation, so the result is three empty points and no
  // division by zero.
  const auto same = decimals({"3", "3", "3"});
  in.closes = same;
  in.companion = same;
  EXPECT_EQ(indicator::compute(inst(IndicatorKind::RollingCorrelation, {{"window", "3"}}), in).line,
            IndicatorLine(3));
  // Two companion values against three closes: a length mismatch yields an empty list, not a
  // padded one.
  in.companion = std::span<const Decimal>(same).first(2);
  EXPECT_TRUE(indicator::compute(inst(IndicatorKind::RollingCorrelation), in).line.empty());
}

TEST(IndicatorCompute, DecimalOverflowGivesEmptyPoints) {
  const Decimal huge = Decimal::max_value();
  // The windows ending at index 1 and index 2 both contain the largest decimal, and adding even 1
  // to it overflows, so those points are empty. From index 3 on the window is 1, 1 and the mean is
  // 1 again: an overflow must not spoil later points.
  const std::vector<Decimal> closes = {huge, huge, dec("1"), dec("1"), dec("1")};
  IndicatorInputs in;
  in.closes = closes;
  const IndicatorLine sma = indicator::compute(inst(IndicatorKind::Sma, {{"window", "2"}}), in).line;
  EXPECT_EQ(doubles(sma), (Line{kEmpty, kEmpty, kEmpty, 1.0, 1.0}));
}

// Plain double-precision versions of the textbook formulas, to catch index shifts.
Line ref_sma(const std::vector<double>& v, size_t w) {
  Line out(v.size());
  // With w = 20 the first filled index is 19, whose window starts at 0. Each window is summed
  // afresh, so no rounding error carries over from bar to bar. If w exceeds the length, the loop
  // never runs and all points stay empty.
  for (size_t i = w - 1; i < v.size(); ++i) {
    double s = 0;
    for (size_t j = i + 1 - w; j <= i; ++j) s += v[j];
    out[i] = s / w;
  }
  return out;
}

Line ref_ema(const std::vector<double>& v, size_t w) {
  Line out(v.size());
  // Without this return the seed loop below would read past the end of v.
  if (w > v.size()) return out;
  double s = 0;
  for (size_t j = 0; j < w; ++j) s += v[j];
  double e = s / w;
  out[w - 1] = e;
  // The smoothing factor is 2 / (w + 1), for example 0.5 for w = 3, applied from the bar after the
  // seed mean.
  const double a = 2.0 / (w + 1);
  for (size_t i = w; i < v.size(); ++i) out[i] = e = v[i] * a + e * (1 - a);
  return out;
}

Line ref_wma(const std::vector<double>& v, size_t w) {
  Line out(v.size());
  for (size_t i = w - 1; i < v.size(); ++i) {
    double s = 0;
    // Weights run from 1 on the oldest bar to w on the newest and add up to w(w + 1) / 2, which is
    // 465 for w = 30.
    for (size_t j = 0; j < w; ++j) s += v[i + 1 - w + j] * static_cast<double>(j + 1);
    out[i] = s / (w * (w + 1) / 2.0);
  }
  return out;
}

// Averages the first p changes, then smooths with the previous average weighted (p - 1) / p. There
// is no length check, so v must hold more than p values.
Line ref_rsi(const std::vector<double>& v, size_t p) {
  Line out(v.size());
  double g = 0;
  double l = 0;
  for (size_t i = 1; i <= p; ++i) {
    const double d = v[i] - v[i - 1];
    g += d > 0 ? d : 0;
    l += d > 0 ? 0 : -d;
  }
  g /= p;
  l /= p;
  // Reads g and l by reference, so each call uses the current averages. A zero loss gives 100
  // directly, which avoids dividing by zero.
  auto value = [&] { return l == 0 ? 100.0 : 100.0 - 100.0 / (1 + g / l); };
  out[p] = value();
  for (size_t i = p + 1; i < v.size(); ++i) {
    const double d = v[i] - v[i - 1];
    g = (g * (p - 1) + (d > 0 ? d : 0)) / p;
    l = (l * (p - 1) + (d > 0 ? 0 : -d)) / p;
    out[i] = value();
  }
  return out;
}

Line ref_atr(const std::vector<double>& h, const std::vector<double>& lo, const std::vector<double>& c,
             size_t p) {
  std::vector<double> tr;
  // True range needs the previous close, so the first entry belongs to bar 1.
  for (size_t k = 1; k < c.size(); ++k)
    tr.push_back(std::max({h[k] - lo[k], std::fabs(h[k] - c[k - 1]), std::fabs(lo[k] - c[k - 1])}));
  // One empty point for bar 0 shifts the averages back into step with the bars. With p = 14 the
  // first value lands at index 14.
  Line out{std::nullopt};
  for (const auto& x : ref_sma(tr, p)) out.push_back(x);
  return out;
}

// Returns void because the ASSERT macros require it. A failed ASSERT leaves only this helper, and
// the calling test goes on to its next indicator.
void expect_close(const IndicatorLine& got, const Line& want, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) {
    ASSERT_EQ(got[i].has_value(), want[i].has_value()) << what << " at " << i;
    if (!got[i]) continue;
    const double g = got[i]->to_double();
    // Relative tolerance for large values and absolute below 1: a wanted 100 allows a difference
    // of 1e-7.
    EXPECT_LE(std::fabs(g - *want[i]), 1e-9 * std::max(1.0, std::fabs(*want[i]))) << what << " at " << i;
  }
}

TEST(IndicatorCompute, AgreesWithDoublePrecisionOn300Bars) {
  // The fixed seed makes runs repeatable on one standard library, though uniform_int_distribution
  // may give other numbers on another.
  std::mt19937 rng(300);
  std::uniform_int_distribution<int> step(-150, 150);
  std::vector<Decimal> closes, highs, lows;
  std::vector<double> c, h, l;
  int64_t cents = 10000;
  for (int i = 0; i < 300; ++i) {
    // Closes move by at most 1.50 a bar and never fall below 1.00.
    cents = std::max<int64_t>(100, cents + step(rng));
    const int64_t up = rng() % 200;
    const int64_t down = rng() % 200;
    // Both forms are built from the same whole cents, so the decimals are exact and the doubles
    // differ only by binary rounding.
    closes.push_back(Decimal::from_parts(cents, 2, false).value());
    highs.push_back(Decimal::from_parts(cents + up, 2, false).value());
    lows.push_back(Decimal::from_parts(cents - down, 2, false).value());
    c.push_back(cents / 100.0);
    h.push_back((cents + up) / 100.0);
    l.push_back((cents - down) / 100.0);
  }
  IndicatorInputs in;
  in.closes = closes;
  in.highs = highs;
  in.lows = lows;
  // Calls without params also pin the defaults: 20 for Sma, and 14 for Rsi and Atr.
  expect_close(indicator::compute(inst(IndicatorKind::Sma), in).line, ref_sma(c, 20), "sma");
  expect_close(indicator::compute(inst(IndicatorKind::Ema, {{"window", "50"}}), in).line, ref_ema(c, 50),
               "ema");
  expect_close(indicator::compute(inst(IndicatorKind::Wma, {{"window", "30"}}), in).line, ref_wma(c, 30),
               "wma");
  expect_close(indicator::compute(inst(IndicatorKind::Rsi), in).line, ref_rsi(c, 14), "rsi");
  expect_close(indicator::compute(inst(IndicatorKind::Atr), in).line, ref_atr(h, l, c, 14), "atr");

  const IndicatorOutput m = indicator::compute(inst(IndicatorKind::Macd), in);
  const Line fast = ref_ema(c, 12);
  const Line slow = ref_ema(c, 26);
  Line macd(c.size());
  std::vector<double> compact;
  for (size_t i = 0; i < c.size(); ++i) {
    // Stores the difference at its bar and also appends it to compact, a list without gaps that
    // the signal average can run over. The slow average starts at index 25, so compact has 275
    // values.
    if (fast[i] && slow[i]) compact.push_back(*(macd[i] = *fast[i] - *slow[i]));
  }
  // Twenty-five empty points stand for the bars before MACD exists, and 25 + 275 gives the full
  // 300.
  Line signal(25);
  for (const auto& x : ref_ema(compact, 9)) signal.push_back(x);
  Line hist(c.size());
  for (size_t i = 0; i < c.size(); ++i) {
    if (macd[i] && signal[i]) hist[i] = *macd[i] - *signal[i];
  }
  expect_close(m.macd, macd, "macd");
  expect_close(m.signal, signal, "signal");
  expect_close(m.hist, hist, "hist");
  // The signal is a 9-bar average over MACD values that begin at index 25, so index 32 is still
  // empty and index 33 is the first with a value.
  EXPECT_FALSE(m.signal[24 + 8].has_value());
  EXPECT_TRUE(m.signal[25 + 8].has_value());
}

}  // namespace
}  // namespace vek::core
