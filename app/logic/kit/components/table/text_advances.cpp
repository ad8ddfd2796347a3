#include "app/logic/kit/components/table/text_advances.h"

#include "core/unicode.h"

namespace vek::app::components::table {

double FontAdvances::single(char16_t c) const {
  if (c < kAsciiAdvances) return ascii_singles[c];
  const auto it = singles.find(c);
  return it == singles.end() ? kUnknown : it->second;
}

double FontAdvances::pair(char16_t a, char16_t b) const {
  if (a < kAsciiAdvances && b < kAsciiAdvances)
    return ascii_pairs.empty() ? kUnknown : ascii_pairs[a * kAsciiAdvances + b];
  const auto it = pairs.find((uint32_t(a) << 16) | b);
  return it == pairs.end() ? kUnknown : it->second;
}

size_t FontAdvances::known() const {
  size_t n = singles.size() + pairs.size();
  for (const double a : ascii_singles) n += a == kUnknown ? 0 : 1;
  for (const double a : ascii_pairs) n += a == kUnknown ? 0 : 1;
  return n;
}

const FontAdvances* AdvanceTables::find(const theme::StyleRecord& style) const {
  for (const auto& [asked, font] : fonts)
    if (asked.same_as(style)) return font.get();
  return nullptr;
}

std::optional<WidthGuess> guess_from_advances(const FontAdvances& font, std::string_view text) {
  // Most texts are short: the units live on the stack.
  constexpr size_t kShort = 64;
  std::array<char16_t, kShort> small{};
  std::u16string long_units;
  size_t count = 0;
  const auto push = [&](char16_t c) {
    if (count < kShort) {
      small[count++] = c;
      return;
    }
    if (long_units.empty()) long_units.assign(small.data(), kShort);
    long_units.push_back(c);
    ++count;
  };
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      push(b);
      ++i;
      continue;
    }
    const int32_t c = core::unicode::next_scalar(text, i);
    if (c < 0 || c > 0xFFFF) return std::nullopt;
    push(static_cast<char16_t>(c));
  }
  const std::u16string_view units = count <= kShort ? std::u16string_view(small.data(), count) : long_units;
  // Only characters the window guessed (or was asked to learn) have advances here: a mark, a
  // joiner or another script is shaped by the window. The guess reads the first character's
  // advance within its pair alone, as the window's does.
  for (size_t i = 0; i < units.size(); ++i) {
    if ((i > 0 || units.size() == 1) && font.single(units[i]) == FontAdvances::kUnknown) return std::nullopt;
    if (i > 0 && font.pair(units[i - 1], units[i]) == FontAdvances::kUnknown) return std::nullopt;
  }
  return guess_of_units(
      units, [&](char16_t c) { return font.single(c); },
      [&](char16_t a, char16_t b) { return font.pair(a, b); });
}

}  // namespace vek::app::components::table
