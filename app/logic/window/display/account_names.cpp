/*
 * Shortens long account names by cutting them into words and sorting each word into mask, account
 * number, leading institution word or remainder. Dash separators are first turned into spaces, and
 * tokens() then returns views into that normalised string, so the string must stay alive while the
 * words are in use. account_type_part looks for known type words and falls back to
 * short_account_name when it finds none. No state is kept between calls.
 */
#include "app/logic/window/display/account_names.h"

#include <algorithm>
#include <array>
#include <vector>

#include "core/unicode.h"

namespace vek::app::accounts {

namespace {
constexpr std::string_view kMask = "****";
constexpr size_t kMaxInstitutionChars = 12;
constexpr size_t kMinAccountNumberDigits = 5;
constexpr size_t kMaxInstitutionWords = 3;
constexpr std::array<std::string_view, 7> kTypeWords = {"IRA",    "HSA",       "Roth",       "401k",
                                                        "401(k)", "Brokerage", "Traditional"};

// Every occurrence of `from`, left to right and not overlapping, by one space.
std::string replace_all(std::string_view text, std::string_view from) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text.substr(i, from.size()) == from) {
      out += ' ';
      // Skipping the whole match uses up its closing space too, so "A - - B" becomes "A - B": the
      // second hyphen has no space left before it and stays as a word.
      i += from.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

// The pieces between runs of Unicode white space; views into `text`.
std::vector<std::string_view> tokens(std::string_view text) {
  std::vector<std::string_view> out;
  size_t start = 0;
  size_t i = 0;
  while (i < text.size()) {
    // next_scalar moves i past the character, so its start is kept here: a word ends at `at`, and
    // the next one begins at the new i.
    const size_t at = i;
    const int32_t c = core::unicode::next_scalar(text, i);
    // A negative result does not count as white space, so such bytes stay inside the current word.
    if (c >= 0 && core::unicode::is_white_space(static_cast<char32_t>(c))) {
      if (at > start) out.push_back(text.substr(start, at - start));
      start = i;
    }
  }
  if (start < text.size()) out.push_back(text.substr(start));
  return out;
}

bool is_mask(std::string_view token) { return token.starts_with(kMask); }

// ASCII digits alone count: "12345" is taken for an account number, while "2024" is too short and
// stays in the name.
bool is_account_number(std::string_view token) {
  return token.size() >= kMinAccountNumberDigits &&
         std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// `probe` is lower case.
bool ascii_equal(std::string_view token, std::string_view probe) {
  return token.size() == probe.size() && core::unicode::ascii_lower(token) == probe;
}

bool is_institution_word(std::string_view token) {
  size_t i = 0;
  const int32_t first = core::unicode::next_scalar(token, i);
  if (first < 0 || !core::unicode::is_uppercase(static_cast<char32_t>(first))) return false;
  // The length is counted in characters, not bytes, so accented letters do not use up the limit
  // faster.
  if (core::unicode::count_scalars(token) > kMaxInstitutionChars) return false;
  return std::find(kTypeWords.begin(), kTypeWords.end(), token) == kTypeWords.end();
}

bool has_word(const std::vector<std::string_view>& words, std::string_view probe) {
  return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return ascii_equal(w, probe); });
}
}  // namespace

std::string short_account_name(std::string_view name) {
  // Without this gate a plain name such as "Alpha Savings 401k" would lose its first two words. A
  // long dash alone does not open it.
  if (name.find(kMask) == std::string_view::npos && name.find(" - ") == std::string_view::npos)
    return std::string(name);
  const std::string normalised = replace_all(replace_all(replace_all(name, " \u2014 "), " \u2013 "), " - ");

  std::vector<std::string_view> kept;
  std::optional<std::string_view> mask;
  for (std::string_view token : tokens(normalised)) {
    if (is_mask(token))
      mask = token;
    else if (!is_account_number(token))
      kept.push_back(token);
  }

  size_t dropped = 0;
  // Stops at the first word that does not qualify. "Alpha Securities Roth IRA - ****5678" drops
  // two words, stops at "Roth" and ends as "Roth IRA ****5678".
  while (dropped < kept.size() && dropped < kMaxInstitutionWords && is_institution_word(kept[dropped]))
    ++dropped;

  std::string core;
  for (size_t i = dropped; i < kept.size(); ++i) {
    if (ascii_equal(kept[i], "account")) continue;
    if (!core.empty()) core += ' ';
    core += kept[i];
  }

  // From here the result falls back step by step: words with mask, words alone, mask alone, and
  // last the full name, so a name that is not empty never becomes empty.
  if (!core.empty() && mask) return core + " " + std::string(*mask);
  if (!core.empty()) return core;
  if (mask) return std::string(*mask);
  return std::string(name);
}

std::optional<std::string> masked_number_part(std::string_view name) {
  const std::string normalised = replace_all(name, " - ");
  for (std::string_view token : tokens(normalised)) {
    // Copied into a string because the token points into the local `normalised`.
    if (is_mask(token)) return std::string(token);
  }
  return std::nullopt;
}

std::string account_type_part(std::string_view name) {
  const std::string normalised = replace_all(name, " - ");
  const std::vector<std::string_view> words = tokens(normalised);
  // IRA is tested first, and "roth" counts only beside it: "Roth 401k" therefore gives "401(k)".
  if (has_word(words, "ira")) {
    if (has_word(words, "roth")) return "Roth IRA";
    if (has_word(words, "traditional")) return "Traditional IRA";
    return "IRA";
  }
  if (has_word(words, "401k") || has_word(words, "401(k)")) return "401(k)";
  if (has_word(words, "hsa")) return "HSA";
  if (has_word(words, "brokerage")) return "Brokerage";
  return short_account_name(name);
}

}  // namespace vek::app::accounts
