/*
 * Decides whether money texts show and rewrites them when they must not. The hidden state comes
 * from the calling thread's UI context and is asked afresh on each call; only the symbol list is
 * kept between calls. Masking inside a longer text is one left-to-right scan that tries the listed
 * currency symbols first, then numbers ending in "p". The painting check looks for the mask in the
 * text itself rather than at the flag.
 */
#include "app/logic/kit/visibility/visibility.h"

#include <algorithm>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "core/currency.h"
#include "core/money_fmt_compact.h"

namespace vek::app::visibility {

namespace {
// Characters counted as code points, not bytes.
size_t char_count(std::string_view text) {
  return static_cast<size_t>(std::count_if(
      text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Bytes of the UTF-8 character starting at `i` (1 for a stray byte).
size_t char_length(std::string_view text, size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  // A character cut off by the end of the text, or broken by a byte that doesn't continue it,
  // counts only the bytes present, and at least 1, so the scan always moves on.
  n = std::min(n, text.size() - i);
  for (size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return k;
  return n;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Grouping and decimal signs and the compact suffixes.
bool is_amount_char(char c) {
  return is_digit(c) || c == ',' || c == '.' || c == 'B' || c == 'K' || c == 'M' || c == 'T';
}

size_t skip_amount_chars(std::string_view text, size_t i) {
  while (i < text.size() && is_amount_char(text[i])) ++i;
  return i;
}

std::string redact_all(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const size_t c_len = char_length(text, i);
    const bool signed_start = text[i] == '+' || text[i] == '-';
    const size_t j = signed_start ? i + 1 : i;
    if (j < text.size()) {
      if (const auto symbol = leading_symbol(text.substr(j))) {
        // The sign goes too, since `i` jumps from before it: in "-$5.00 today" `j` is 1, the skip
        // runs from 2 to 6, and " today" is copied.
        out += kMask;
        i = skip_amount_chars(text, j + symbol->size());
        continue;
      }
      if (is_digit(text[j])) {
        const size_t end = skip_amount_chars(text, j);
        // "12.5p" is masked whole, while "12.5%" falls through and is copied.
        if (end < text.size() && text[end] == 'p') {
          out += kMask;
          i = end + 1;
          continue;
        }
      }
    }
    out.append(text.substr(i, c_len));
    i += c_len;
  }
  return out;
}
}  // namespace

bool amounts_hidden() {
  const auto* ctx = ui_context::current();
  // A disposed flag counts as none, so amounts show.
  if (!ctx || !ctx->hide_amounts || !ctx->hide_amounts->is_alive()) return false;
  return ctx->hide_amounts->get();
}

std::string mask_amount(std::string_view text) {
  if (amounts_hidden()) return std::string(kMask);
  return std::string(text);
}

std::string redact_amounts(std::string_view text) {
  if (!amounts_hidden()) return std::string(text);
  return redact_all(text);
}

std::string mask_amounts_in_text(std::string_view text) { return redact_amounts(text); }

core::theme::ThemeToken masked_tone(core::theme::ThemeToken own) {
  return amounts_hidden() ? core::theme::ThemeToken::TextSecondary : own;
}

bool holds_mask(std::string_view text) { return text.find(kMask) != std::string_view::npos; }

core::theme::Color painted_color(std::string_view text, core::theme::Color own) {
  return holds_mask(text) ? theme::color(core::theme::ThemeToken::TextSecondary) : own;
}

const std::vector<std::string>& symbol_list() {
  // Built once per process; function-local statics initialise under a once-only guard.
  static const std::vector<std::string> list = [] {
    std::vector<std::string> prefixes;
    for (core::Currency c : core::all_currencies()) {
      std::string prefix = core::money_fmt::currency_prefix(c);
      // An empty prefix would match every text, and the scan could then add masks without
      // advancing.
      if (!prefix.empty()) prefixes.push_back(std::move(prefix));
    }
    // The first match wins, so a prefix that begins a longer one has to come after it.
    std::stable_sort(prefixes.begin(), prefixes.end(), [](const std::string& a, const std::string& b) {
      return char_count(a) > char_count(b);
    });
    prefixes.erase(std::unique(prefixes.begin(), prefixes.end()), prefixes.end());
    return prefixes;
  }();
  return list;
}

std::optional<std::string_view> leading_symbol(std::string_view text) {
  for (const std::string& symbol : symbol_list())
    if (text.starts_with(symbol)) return std::string_view(symbol);
  return std::nullopt;
}

}  // namespace vek::app::visibility
