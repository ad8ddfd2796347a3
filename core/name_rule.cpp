#include "core/name_rule.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>

#include <cstdio>
#include <vector>

#include "core/unicode.h"

namespace vek::core::name_rule {

namespace {

// What one character of a name is to the rule.
enum class Kind : uint8_t {
  Shown,      // takes room: a letter, a sign, a mark, an ill-formed byte (shown as a box)
  Space,      // white space that shows as a space
  Joiner,     // a joiner or selector where the text around it uses one; kept, shows nothing itself
  Control,    // C0 and C1 controls and DEL
  Break,      // the line and paragraph separators
  Reversing,  // embeddings, overrides, isolates and direction marks
  Invisible,  // takes no room and says nothing a reader sees
};

using Scalars = std::vector<int32_t>;

Scalars scalars_of(std::string_view text) {
  Scalars out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) out.push_back(unicode::next_scalar(text, i));
  return out;
}

bool is_control(int32_t c) { return (c >= 0 && c < 0x20) || (c >= 0x7F && c <= 0x9F); }

// Characters that reorder the text around them (embeddings, overrides, isolates, and the
// invisible direction marks that turn the neutrals beside them): a name holding one shows
// reversed or out of place.
bool is_reversing(int32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

bool has(int32_t c, UProperty p) { return c >= 0 && u_hasBinaryProperty(c, p); }

int32_t joining_type(int32_t c) {
  return c < 0 ? U_JT_NON_JOINING : u_getIntPropertyValue(c, UCHAR_JOINING_TYPE);
}

bool after_virama(const Scalars& cs, size_t i) {
  return i > 0 && cs[i - 1] >= 0 && u_getCombiningClass(cs[i - 1]) == 9;
}

// A letter before the joiner that joins to its left (Arabic, Syriac, N'Ko, Mongolian…),
// transparent marks passed over.
bool joins_before(const Scalars& cs, size_t i) {
  for (size_t j = i; j > 0; --j) {
    const int32_t t = joining_type(cs[j - 1]);
    if (t == U_JT_TRANSPARENT) continue;
    return t == U_JT_DUAL_JOINING || t == U_JT_LEFT_JOINING;
  }
  return false;
}

bool joins_after(const Scalars& cs, size_t i) {
  for (size_t j = i + 1; j < cs.size(); ++j) {
    const int32_t t = joining_type(cs[j]);
    if (t == U_JT_TRANSPARENT) continue;
    return t == U_JT_DUAL_JOINING || t == U_JT_RIGHT_JOINING;
  }
  return false;
}

bool is_emoji_modifier(int32_t c) { return c >= 0x1F3FB && c <= 0x1F3FF; }

// A zero-width joiner between two pictographs of an emoji sequence (👨‍👩‍👧, 🏳️‍🌈,
// 👩🏽‍💻).
bool joins_emoji(const Scalars& cs, size_t i) {
  if (i + 1 >= cs.size() || !has(cs[i + 1], UCHAR_EXTENDED_PICTOGRAPHIC)) return false;
  size_t j = i;
  while (j > 0 && (cs[j - 1] == 0xFE0F || is_emoji_modifier(cs[j - 1]))) --j;
  return j > 0 && has(cs[j - 1], UCHAR_EXTENDED_PICTOGRAPHIC);
}

bool joiner_used(const Scalars& cs, size_t i) {
  if (after_virama(cs, i)) return true;
  if (cs[i] == 0x200C) return joins_before(cs, i) && joins_after(cs, i);
  return joins_before(cs, i) || joins_emoji(cs, i);
}

bool is_variation_selector(int32_t c) {
  return (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF) || (c >= 0x180B && c <= 0x180D) ||
         c == 0x180F;
}

int32_t script_of(int32_t c) {
  UErrorCode status = U_ZERO_ERROR;
  const UScriptCode s = uscript_getScript(c, &status);
  return U_SUCCESS(status) ? s : USCRIPT_INVALID_CODE;
}

// A selector picks a form of the character before it; after a letter of an alphabet that
// has no such forms it only hides in a name that reads like another.
bool selector_used(const Scalars& cs, size_t i) {
  if (i == 0) return false;
  const int32_t prev = cs[i - 1];
  const int32_t c = cs[i];
  if (prev < 0 || is_variation_selector(prev) || u_isUWhiteSpace(prev) || is_control(prev)) return false;
  if (c == 0xFE0E || c == 0xFE0F) {
    // A keycap base (0-9, # and *) takes one only before the keycap mark.
    if (prev < 0x80) return c == 0xFE0F && i + 1 < cs.size() && cs[i + 1] == 0x20E3;
    return has(prev, UCHAR_EMOJI);
  }
  if (c >= 0xE0100) return has(prev, UCHAR_IDEOGRAPHIC);
  if (c < 0xFE00) return script_of(prev) == USCRIPT_MONGOLIAN;
  const int32_t script = script_of(prev);
  return prev >= 0x80 && script != USCRIPT_LATIN && script != USCRIPT_GREEK && script != USCRIPT_CYRILLIC;
}

bool is_tag_character(int32_t c) { return c >= 0xE0020 && c <= 0xE007F; }

// The tags of a subdivision flag (🏴 then tag letters then the cancel tag).
bool flag_tag_used(const Scalars& cs, size_t i) {
  size_t start = i;
  while (start > 0 && cs[start - 1] >= 0xE0020 && cs[start - 1] <= 0xE007E) --start;
  if (start == 0 || cs[start - 1] != 0x1F3F4) return false;
  size_t end = i;
  while (end < cs.size() && cs[end] >= 0xE0020 && cs[end] <= 0xE007E) ++end;
  return end < cs.size() && cs[end] == 0xE007F && end > start;
}

bool is_format_or_ignorable(int32_t c) {
  // The Arabic number sign and its kin are format characters that show.
  if (has(c, UCHAR_PREPENDED_CONCATENATION_MARK)) return false;
  return u_charType(c) == U_FORMAT_CHAR || has(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

Kind kind_at(const Scalars& cs, size_t i) {
  const int32_t c = cs[i];
  if (c < 0) return Kind::Shown;
  if (is_control(c)) return Kind::Control;
  if (is_reversing(c)) return Kind::Reversing;
  if (c == 0x2028 || c == 0x2029) return Kind::Break;
  if (c == 0x200C || c == 0x200D) return joiner_used(cs, i) ? Kind::Joiner : Kind::Invisible;
  if (is_variation_selector(c)) return selector_used(cs, i) ? Kind::Joiner : Kind::Invisible;
  if (is_tag_character(c)) return flag_tag_used(cs, i) ? Kind::Joiner : Kind::Invisible;
  if (is_format_or_ignorable(c)) return Kind::Invisible;
  if (u_isUWhiteSpace(c)) return Kind::Space;
  return Kind::Shown;
}

std::string code_of(int32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
  return buf;
}

vek::Err<CoreError> refused(std::string_view what, std::string_view why) {
  return vek::Err(CoreError::invalid_input(std::string(what) + std::string(why)));
}

// One pass of the cleaning: white space runs as one space, what may not stand dropped.
std::string cleaned_once(std::string_view text) {
  const Scalars cs = scalars_of(text);
  std::string out;
  out.reserve(text.size());
  bool pending_space = false;
  for (size_t i = 0; i < cs.size(); ++i) {
    switch (kind_at(cs, i)) {
      case Kind::Control:
        if (u_isUWhiteSpace(cs[i])) pending_space = true;
        break;
      case Kind::Break:
      case Kind::Space: pending_space = true; break;
      case Kind::Reversing:
      case Kind::Invisible: break;
      case Kind::Shown:
      case Kind::Joiner:
        if (pending_space && !out.empty()) out.push_back(' ');
        pending_space = false;
        unicode::append_scalar(out, static_cast<char32_t>(cs[i]));
        break;
    }
  }
  return out;
}

// At most `max_chars` characters: cut at the last space in the second half of what fits,
// else inside the word, with "…" after it.
std::string cut_at_word(const std::string& text, size_t max_chars) {
  Scalars cs = scalars_of(text);
  if (cs.size() <= max_chars) return text;
  const size_t fits = max_chars == 0 ? 0 : max_chars - 1;
  size_t end = fits;
  if (cs[fits] != ' ')
    for (size_t j = fits; j > fits / 2; --j)
      if (cs[j - 1] == ' ') {
        end = j - 1;
        break;
      }
  // A joiner or selector needs what came after it, and a space before "…" is none.
  while (end > 0 && (cs[end - 1] == ' ' || kind_at(cs, end - 1) == Kind::Joiner)) --end;
  std::string out;
  for (size_t j = 0; j < end; ++j) unicode::append_scalar(out, static_cast<char32_t>(cs[j]));
  return out + "\u2026";
}

bool shows_something(const Scalars& cs) {
  for (size_t i = 0; i < cs.size(); ++i)
    if (kind_at(cs, i) == Kind::Shown) return true;
  return false;
}

}  // namespace

Result<Unit, CoreError> check_text(std::string_view text, std::string_view what, size_t max_chars) {
  if (unicode::count_scalars(text) > max_chars)
    return refused(what, " is longer than " + std::to_string(max_chars) + " characters");
  const Scalars cs = scalars_of(text);
  // Named by code: the person cannot see which character it is.
  for (int32_t c : cs)
    if (is_control(c)) return refused(what, " contains control characters (" + code_of(c) + ")");
  for (int32_t c : cs)
    if (is_reversing(c)) return refused(what, " contains text direction characters (" + code_of(c) + ")");
  return Unit{};
}

Result<Unit, CoreError> check(std::string_view name, std::string_view what, size_t max_chars) {
  name = unicode::trim(name);
  if (name.empty()) return Unit{};
  VEK_TRY(check_text(name, what, max_chars));
  const Scalars cs = scalars_of(name);
  if (!shows_something(cs)) return refused(what, " has no visible characters");
  for (size_t i = 0; i < cs.size(); ++i) {
    const Kind k = kind_at(cs, i);
    if (k == Kind::Invisible || k == Kind::Break)
      return refused(what, " contains invisible characters (" + code_of(cs[i]) + ")");
  }
  return Unit{};
}

std::optional<std::string> clean(std::string_view name, size_t max_chars) {
  std::string text = unicode::to_valid_utf8(name);
  // Dropping a character can leave a joiner without what it joined: a second pass drops it.
  for (int pass = 0; pass < 3; ++pass) {
    std::string next = cut_at_word(cleaned_once(text), max_chars);
    const bool settled = next == text;
    text = std::move(next);
    if (settled) break;
  }
  if (!shows_something(scalars_of(text))) return std::nullopt;
  return text;
}

std::string key(std::string_view name) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* fold = icu::Normalizer2::getNFKCCasefoldInstance(status);
  std::string folded;
  const std::string valid = unicode::to_valid_utf8(name);
  if (U_SUCCESS(status)) {
    const icu::UnicodeString in = icu::UnicodeString::fromUTF8(valid);
    const icu::UnicodeString out = fold->normalize(in, status);
    if (U_SUCCESS(status)) out.toUTF8String(folded);
  }
  if (U_FAILURE(status)) folded = unicode::to_lower(valid);
  std::string collapsed;
  collapsed.reserve(folded.size());
  bool pending_space = false;
  for (size_t i = 0; i < folded.size();) {
    const size_t start = i;
    const int32_t c = unicode::next_scalar(folded, i);
    if (c >= 0 && u_isUWhiteSpace(c)) {
      pending_space = true;
      continue;
    }
    if (pending_space && !collapsed.empty()) collapsed.push_back(' ');
    pending_space = false;
    collapsed.append(folded, start, i - start);
  }
  return collapsed;
}

bool same(std::string_view a, std::string_view b) { return key(a) == key(b); }

std::string shown(std::string_view text) {
  const Scalars cs = scalars_of(text);
  std::string out;
  out.reserve(text.size());
  size_t byte = 0;
  for (size_t i = 0; i < cs.size(); ++i) {
    const size_t start = byte;
    unicode::next_scalar(text, byte);
    const Kind k = kind_at(cs, i);
    if (cs[i] < 0) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "<0x%02X>",
                    static_cast<unsigned>(static_cast<unsigned char>(text[start])));
      out += buf;
    } else if (k == Kind::Shown || k == Kind::Joiner || k == Kind::Space) {
      out.append(text, start, byte - start);
    } else {
      out += "<" + code_of(cs[i]) + ">";
    }
  }
  return out;
}

}  // namespace vek::core::name_rule
