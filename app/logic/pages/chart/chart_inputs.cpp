/*
 * Parses what a user types into a date or a decimal, and holds two small helpers for key and
 * resize handlers. Both parsers trim first and answer nullopt for text they cannot read, so a
 * caller can tell failure from a real value. Dates try the ISO form before the slash form.
 */
#include "app/logic/pages/chart/chart_inputs.h"

#include "core/unicode.h"

namespace vek::app::chart_inputs {

namespace {
// One or two digits, then the separator.
std::optional<unsigned> small_number(std::string_view& text, size_t max_digits) {
  unsigned value = 0;
  size_t n = 0;
  while (n < text.size() && n < max_digits && text[n] >= '0' && text[n] <= '9') {
    value = value * 10 + static_cast<unsigned>(text[n] - '0');
    ++n;
  }
  if (n == 0) return std::nullopt;
  // Only the digits read are removed, so the caller can test the next character itself; with no
  // digit, text is left untouched.
  text.remove_prefix(n);
  return value;
}

std::optional<core::Date> month_first(std::string_view text) {
  auto month = small_number(text, 2);
  if (!month || text.empty() || text.front() != '/') return std::nullopt;
  text.remove_prefix(1);
  auto day = small_number(text, 2);
  if (!day || text.empty() || text.front() != '/') return std::nullopt;
  text.remove_prefix(1);
  // small_number accepts fewer digits than its limit, so without this check "3/7/24" would become
  // the year 24.
  if (text.size() != 4) return std::nullopt;
  auto year = small_number(text, 4);
  if (!year || !text.empty()) return std::nullopt;
  const core::Date date{std::chrono::year(static_cast<int>(*year)), std::chrono::month(*month),
                        std::chrono::day(*day)};
  // Digits alone do not make a date: "4/31/2024" reads as month 4, day 31, and is refused here.
  if (!date.ok()) return std::nullopt;
  return date;
}
}  // namespace

std::optional<core::Date> parse_typed_date(std::string_view text) {
  const std::string_view trimmed = core::unicode::trim(text);
  if (auto iso = core::parse_date(trimmed)) return iso.value();
  return month_first(trimmed);
}

std::optional<core::Decimal> parse_typed_value(std::string_view text) {
  const std::string_view trimmed = core::unicode::trim(text);
  if (trimmed.empty()) return std::nullopt;
  auto value = core::Decimal::parse_plain(trimmed);
  if (!value) return std::nullopt;
  return value.value();
}

bool plain_enter(const core::keymap::KeyChord& chord) {
  return chord.key == core::keymap::Key::named(core::keymap::NamedKey::Enter) && !chord.ctrl && !chord.alt &&
         !chord.shift && !chord.meta;
}

void record_width(reactive::Signal<double> width, double left, double right) { width.set(right - left); }

}  // namespace vek::app::chart_inputs
