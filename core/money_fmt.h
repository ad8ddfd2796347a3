#pragma once
// Money and number texts for display: full amounts, signed and floating-point amounts,
// currency picker labels, the research tiles' numbers, and numbers read back out of
// display text. Pure functions: no locale, no state, no failure that reaches the caller.
// The short forms for chart labels are in core/money_fmt_compact.h.

#include <optional>
#include <string>
#include <string_view>

#include "core/decimal.h"
#include "core/money.h"

namespace vek::core::money_fmt {

// A run of digits with "," before every digit that has a positive multiple of three
// digits after it: 1234567 gives 1,234,567; 123 stays 123.
std::string group_digits(std::string_view digits);

// The decimal's text with "," between groups of three integer digits, the fraction kept
// as it stands and "-" for a negative value: 1234.56 gives 1,234.56; -1234567.8 gives
// -1,234,567.8.
std::string group_thousands(const Decimal& value);
// Only the whole-number part (fraction dropped, not rounded), grouped the same way:
// 1234567.891 gives 1,234,567; -0.4 gives -0.
std::string group_thousands_whole(const Decimal& value);

// Percent texts of the research views. Each rounds half to even to two
// places (values with fewer places keep theirs), drops trailing fraction zeros and writes a
// zero unsigned. A hundredfold beyond the decimal range gives "—".
// 0.125 gives 12.5%; -0.00004 gives 0%.
std::string pct_2dp(const Decimal& fraction);
// The same with its sign: 0.0425 gives +4.25%, -0.001 gives 0%.
std::string signed_pct_2dp(const Decimal& fraction);

// The places of every return, drawdown and risk percent on the tiles that show them side by
// side (the Performance page's, the overview's metric, performance and risk tiles).
inline constexpr uint32_t kReturnPlaces = 1;
// The value a percent text writes: rounded once to `places` as signed_percent rounds it, at
// exactly that many places, a zero unsigned; none beyond the decimal range.
std::optional<Decimal> shown_percent(const Decimal& percent, uint32_t places,
                                     RoundingMode mode = RoundingMode::HalfEven);

// A holding's weight in percent (12.345 gives "12.3%") wherever it shows, its Holdings row
// and its security page alike: shown_percent at kWeightPlaces, then "%"; one that is not
// zero but rounds to it "<0.1%" (">-0.1%" short); "—" beyond the decimal range.
inline constexpr uint32_t kWeightPlaces = 1;
std::string weight_text(const Decimal& percent);
// The same rule for a weight already rounded to kWeightPlaces some other way (shared out of a
// whole so the parts add up): `written` of the exact `percent`, "<0.1%" (">-0.1%") when it
// is written as zero but `percent` is not.
std::string written_weight_text(const Decimal& written, const Decimal& percent);

// A change in percent (4.25 means 4.25 %) as every page writes it: rounded to `places`
// (half to even unless the caller asks otherwise), "+" or "-" before it, and a change that
// rounds to zero bare and flat, so "+0.00%" and "-0.00%" never show. `sign` is that of the
// written value (-1, 0, 1): the gain, loss or neutral colour goes by it, not by the raw
// value. A double that is not finite, or too large for a decimal, reads "—" and is flat.
struct SignedPercent {
  std::string text;
  int sign = 0;
  friend bool operator==(const SignedPercent&, const SignedPercent&) = default;
};
SignedPercent signed_percent(const Decimal& percent, uint32_t places,
                             RoundingMode mode = RoundingMode::HalfEven);
SignedPercent signed_percent(double percent, uint32_t places);
// The same for a sum's change beside its amount (a tag's day): one that is not zero but
// rounds to zero is under the last place and said so, "<0.01%" for a rise, ">-0.01%" for a
// fall, signed as the exact value; a true zero reads "0.00%".
SignedPercent signed_percent_uncut(const Decimal& percent, uint32_t places);
// The same rule for a change in another unit, written after the number: " pts" gives
// "+1.2 pts", "0.0 pts" for a change that rounds to zero, "-3.1 pts".
SignedPercent signed_change(double change, uint32_t places, std::string_view unit);
// Whether a figure's text reads zero: it has digits and all of them are 0 ("0.00%",
// "$0.00", "0.0%/yr"). Such a figure is neither a gain nor a loss.
bool reads_zero(std::string_view text);
// Every multiple a person reads (P/E, EV/EBITDA, P/S …): "n/m" for zero and below, else one
// place always, half to even, then "×": 15.25 gives 15.2×, 24 gives 24.0×, so a whole
// multiple reads like its neighbours on a card or in a table.
std::string multiple_text(const Decimal& multiple);
// A plain number (an EPS, a beta, a PEG) at two places always, half to even, without unit or
// sign for positives, a zero unsigned: 1 gives 1.00, -3.1 gives -3.10, -0.001 gives 0.00.
std::string plain_2dp(const Decimal& value);

// A share count (a holding's, a lot's, a trade's) as every page writes it: as stored, with
// trailing fraction zeros dropped and no grouping; a count that is zero reads "0" unsigned.
// 960.0000 gives 960, 12.50 gives 12.5, -3 gives -3.
std::string quantity_text(const Decimal& quantity);

// Tile text of an optional amount: "—" when absent; from 1e3 up the value ÷ 1e3, 1e6, 1e9
// or 1e12 with exactly two decimals and K, M, B or T (-2.50B); below that the value
// rounded half to even to a whole number and grouped (999.5 gives 1,000).
std::string compact_value(const std::optional<Decimal>& value);

// Display text of an amount. Zero, magnitudes of 1 or more and currencies without
// decimals read as the amount's own text ($1,234,567.89, -CHF 1,234.50, 1,234.50p, -¥0),
// rounded half to even. Magnitudes strictly between 0 and 1 show four decimals, cut rather
// than rounded, after the bare prefix: €0.0042, -$0.5000, zł0.5000, 0.5000p.
std::string format_money(const Decimal& amount, Currency currency);

// Display text of a price (a quote's, a trade's): not an amount rounded to the currency's
// minor units but its stored digits, at least the currency's places and at most
// kPricePlaces (half to even beyond): ¥1,523.5, $227.125, $12.50; under one unit of a
// currency with decimals, and at no more places than the currency's, as format_money.
inline constexpr uint32_t kPricePlaces = 4;
std::string format_price(const Decimal& price, Currency currency);

// The display text with "+" in front of positive amounts: +$1.00, -€3.00; an amount that
// reads zero is bare, $0.00 and -0.001 alike.
std::string format_signed(const Decimal& amount, Currency currency);

// Display text of the double's exact binary value (2.675 shows $2.67); empty for NaN,
// infinities and values beyond the decimal range. No four-decimal form for small values.
std::string format_f64(Currency currency, double value);

// "USD · US dollar": the code, a middle dot and the currency's name.
std::string currency_choice_label(Currency currency);

// The number in a table cell, for sorting: digits and "." are kept, "(" anywhere or a "-"
// before the first kept character makes it negative, everything else is dropped (so
// $1.5M reads 1.5 and "12 of 30" reads 1230). Zero when what is kept does not parse.
Decimal parse_number_text(std::string_view text);

// The first number shown in a text: "(" and "-" before it make it negative, "," inside it
// is skipped when a digit, "." or "," follows, and it ends at any other character
// ("1, 2" reads 1). None when the text holds no number or one that does not parse.
std::optional<Decimal> parse_amount(std::string_view text);

}  // namespace vek::core::money_fmt
