/*
 * Turns raw appearance values into what the selects show: installed font names are filtered,
 * sorted and placed after two fixed entries, and a numeric scale is mapped to one of four speed
 * options.
 */
#include "app/logic/pages/settings/appearance.h"

#include "app/logic/pages/settings/labels.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <unordered_set>

namespace vek::app::settings {

namespace {

bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool allowed_char(char c) {
  if (ascii_letter(c) || (c >= '0' && c <= '9') || c == ' ') return true;
  return std::string_view("&'()+,-./_").find(c) != std::string_view::npos;
}

}  // namespace

// Bytes outside ASCII fail allowed_char, so a name written in another script is left out; "123"
// fails for want of a letter.
bool is_offered_family(std::string_view family) {
  if (family.empty() || family.front() == '.') return false;
  return std::all_of(family.begin(), family.end(), allowed_char) &&
         std::any_of(family.begin(), family.end(), ascii_letter);
}

std::vector<SelectOption> font_family_options(std::span<const std::string> installed) {
  std::vector<std::string> names;
  // The views point into `installed`, which does not change during the call; views into `names`
  // could dangle when it grows.
  std::unordered_set<std::string_view> seen;
  for (const std::string& name : installed) {
    if (is_offered_family(name) && seen.insert(name).second) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  // No installed family can clash with "@theme-default", as "@" is not an allowed character.
  std::vector<SelectOption> out{{"", "System default"}, {std::string(kThemeDefaultFamily), "Theme default"}};
  out.reserve(names.size() + 2);
  for (std::string& name : names) out.push_back({name, name});
  return out;
}

const std::vector<SelectOption>& speed_options() {
  static const std::vector<SelectOption> options = [] {
    std::vector<SelectOption> out;
    for (const char* v : {"0.5", "1", "1.5", "2"}) out.push_back({v, speed_label(v)});
    return out;
  }();
  return options;
}

std::string nearest_speed(double scale) {
  static constexpr double kSpeeds[] = {0.5, 1, 1.5, 2};
  size_t best = 0;
  // The index is used in speed_options, so both lists must keep the same order. The strict
  // comparison settles ties downwards: 1.25 lies 0.25 from both 1 and 1.5 and gives "1".
  for (size_t i = 1; i < std::size(kSpeeds); ++i) {
    if (std::abs(kSpeeds[i] - scale) < std::abs(kSpeeds[best] - scale)) best = i;
  }
  return speed_options()[best].value;
}

std::string_view reduce_motion_text(bool detected) {
  return detected ? "OS reduce-motion: detected" : "OS reduce-motion: not detected";
}

}  // namespace vek::app::settings
