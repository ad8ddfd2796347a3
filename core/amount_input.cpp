/*
 * Reads an amount typed as text into a Decimal without rounding, or says which rule the text broke
 * and words that refusal. read_amount first cleans the text, dropping "$" and turning spaces
 * between digits into a private mark, then takes off the sign, splits at the decimal mark, checks
 * the grouping and hands a rebuilt plain number to Decimal::parse_plain. The order of the checks
 * decides which refusal is given when a text breaks several rules. Nothing is kept between calls.
 */
#include "core/amount_input.h"

#include <algorithm>

#include "core/unicode.h"

namespace vek::core::amount_input {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Digits with an optional fraction, an "e" or "E", an optional sign and digits: a number in
// scientific notation, whatever its size ("1e309" is one, too large for any store).
bool scientific_shape(std::string_view s) {
  // Counts digits on both sides of the point together, so "1.e5" and ".5e3" have the shape while
  // ".e5" does not.
  size_t at = 0, digits = 0;
  while (at < s.size() && is_digit(s[at])) ++at, ++digits;
  if (at < s.size() && s[at] == '.')
    for (++at; at < s.size() && is_digit(s[at]); ++at) ++digits;
  if (digits == 0 || at >= s.size() || (s[at] != 'e' && s[at] != 'E')) return false;
  ++at;
  if (at < s.size() && (s[at] == '+' || s[at] == '-')) ++at;
  const size_t exponent = at;
  while (at < s.size() && is_digit(s[at])) ++at;
  // Nothing may follow the exponent, and it needs a digit of its own: "1e", "1e+" and "1e5x" all
  // fail here.
  return at == s.size() && at > exponent;
}

bool has_control(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) {
    // Where char is signed, the bytes of a UTF-8 character are negative and would pass for control
    // characters without this cast.
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F;
  });
}

// Stands in the kept text for a space between two digits: it may group thousands, never
// join digits it does not group ("1 5" is no fifteen).
constexpr char kSpaceGroup = '\x1f';

// The width of the space or no-break space at `at`; 0 when there is none.
size_t space_width(std::string_view text, size_t at) {
  if (text[at] == ' ') return 1;
  // The no-break space takes two bytes in UTF-8. substr shortens itself at the end of the text, so
  // a last lone byte compares unequal.
  if (text.substr(at, 2) == "\u00a0") return 2;
  return 0;
}

// The text without "$", its spaces between digits marked and the others dropped.
std::string kept_amount_text(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    if (text[at] == '$') {
      ++at;
      continue;
    }
    const size_t width = space_width(text, at);
    if (width == 0) {
      kept.push_back(text[at++]);
      continue;
    }
    // A whole run of spaces counts as one, so "1  500" is kept just like "1 500".
    size_t next = at;
    while (next < text.size() && space_width(text, next) > 0) next += space_width(text, next);
    // The left side is judged by what was kept, the right side by the raw text. "- 5" becomes "-5"
    // and "1 , 500" becomes "1,500", while "1 5" keeps a mark that is checked later.
    if (!kept.empty() && is_digit(kept.back()) && next < text.size() && is_digit(text[next]))
      kept.push_back(kSpaceGroup);
    at = next;
  }
  return kept;
}

// The integer digits with their group marks: every group after the first holds three digits.
bool groups_well(std::string_view integer, char group) {
  // Grouping is optional: "1500" passes without a mark, however long it is.
  if (integer.find(group) == std::string_view::npos) return true;
  size_t start = 0;
  for (bool first = true;; first = false) {
    const size_t end = integer.find(group, start);
    const size_t len = (end == std::string_view::npos ? integer.size() : end) - start;
    // The first group has one to three digits. "1,500" gives lengths 1 and 3 and passes; "1,50",
    // ",500" and "1,500," fail, the last for its empty final group.
    if (first ? (len == 0 || len > 3) : len != 3) return false;
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

}  // namespace

Result<Decimal, AmountRefusal> read_amount(std::string_view text, DecimalMark mark) {
  const std::string_view trimmed = unicode::trim(text);
  // Must come before kept_amount_text, whose group mark is itself a control character; checked
  // afterwards, "1 500" would be refused, and a typed 0x1F would pass for a space.
  if (has_control(trimmed)) return Err(AmountRefusal::ControlCharacter);
  const std::string kept = kept_amount_text(trimmed);
  // A text of nothing but "$" ends here too and counts as not filled in.
  if (kept.empty()) return Err(AmountRefusal::Empty);
  const char point = mark == DecimalMark::Comma ? ',' : '.';
  const char group = mark == DecimalMark::Comma ? '.' : ',';
  // body and the views cut from it point into kept, which has to stay unchanged until the end.
  std::string_view body = kept;
  const bool negative = body.front() == '-';
  // One sign is taken; a second one, as in "--5", fails in the digit loop. "$-5" and "-$5" both
  // arrive here as "-5".
  if (negative || body.front() == '+') body.remove_prefix(1);
  // Both outcomes are refusals; the shape just picks the more helpful one. "1e5" is told to drop
  // the exponent, "hello" that it is no number.
  if (body.find_first_of("eE") != std::string_view::npos) {
    std::string as_point(body);
    if (mark == DecimalMark::Comma) std::replace(as_point.begin(), as_point.end(), ',', '.');
    return Err(scientific_shape(as_point) ? AmountRefusal::Exponent : AmountRefusal::NotANumber);
  }
  // Without a decimal mark this is npos, and substr then takes the whole body as the integer part.
  const size_t at_point = body.find(point);
  const std::string_view integer = body.substr(0, at_point);
  const std::string_view fraction =
      at_point == std::string_view::npos ? std::string_view() : body.substr(at_point + 1);
  std::string digits;
  for (char c : integer) {
    if (is_digit(c))
      digits.push_back(c);
    else if (c != group && c != kSpaceGroup)
      return Err(AmountRefusal::NotANumber);
  }
  const size_t whole_digits = digits.size();
  // A second decimal mark is neither group mark nor digit, so "1.2.3" is not a number, while
  // "1.5,000" is a grouping mistake.
  for (char c : fraction) {
    if (c == group) return Err(AmountRefusal::Grouping);
    if (c == kSpaceGroup) return Err(AmountRefusal::SpaceGrouping);
    if (!is_digit(c)) return Err(AmountRefusal::NotANumber);
  }
  // The fraction holds nothing but digits by now, so its size is a digit count. This refuses "",
  // "-" and "." alike.
  if (whole_digits + fraction.size() == 0) return Err(AmountRefusal::NotANumber);
  const bool spaced = integer.find(kSpaceGroup) != std::string_view::npos;
  // Spaces and the locale's mark may not be mixed, as in "1 500,000" with a decimal point.
  if (spaced && integer.find(group) != std::string_view::npos) return Err(AmountRefusal::Grouping);
  if (spaced && !groups_well(integer, kSpaceGroup)) return Err(AmountRefusal::SpaceGrouping);
  if (!groups_well(integer, group)) return Err(AmountRefusal::Grouping);
  if (fraction.size() > Decimal::kMaxScale) return Err(AmountRefusal::TooPrecise);
  // Rebuilt with "." whatever the locale: "-1.500,25" under Comma becomes "-1500.25".
  std::string plain = negative ? "-" + digits : digits;
  if (!fraction.empty()) plain += "." + std::string(fraction);
  auto parsed = Decimal::parse_plain(plain);
  // The characters and the number of places have been checked by now, so a failed parse is
  // reported as a matter of size.
  if (!parsed) return Err(AmountRefusal::TooLarge);
  // Fewer places than typed means the coefficient was full and the last ones were rounded.
  if (parsed->scale() != fraction.size()) return Err(AmountRefusal::TooPrecise);
  return parsed.value();
}

std::optional<std::string> amount_refusal_reason(AmountRefusal refusal, DecimalMark mark) {
  const bool comma = mark == DecimalMark::Comma;
  switch (refusal) {
    case AmountRefusal::Empty: return std::nullopt;
    case AmountRefusal::NotANumber: return std::string("it is not a number");
    case AmountRefusal::ControlCharacter: return std::string("it holds a control character");
    case AmountRefusal::Grouping:
      return comma
                 ? std::string(
                       "the decimal mark is \u201c,\u201d and \u201c.\u201d only groups thousands (1.500,25)")
                 : std::string(
                       "the decimal mark is \u201c.\u201d and \u201c,\u201d only groups thousands "
                       "(1,500.25)");
    case AmountRefusal::SpaceGrouping:
      return std::string("a space only groups three digits of the whole part (1 500 000)");
    case AmountRefusal::Exponent: return std::string("write it out in full, without an exponent");
    case AmountRefusal::TooPrecise:
      // Built from the same constant that read_amount checks, so the message follows the limit.
      return "it has more than " + std::to_string(Decimal::kMaxScale) + " digits after the decimal mark";
    case AmountRefusal::TooLarge: return std::string("it is too large to store");
  }
  return std::nullopt;
}

}  // namespace vek::core::amount_input
