/*
 * Picks the embedded theme files by name and hands them out in one fixed order, whatever order
 * they were embedded in. The list is built on the first call and kept for the life of the process;
 * a listed name without an embedded file aborts the program.
 */
#include "data/themes/builtin.h"

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace vek::data::themes_embedded {
struct File {
  const char* name;
  const char* text;
  std::size_t size;
};
extern const File kFiles[];
extern const std::size_t kFileCount;
}  // namespace vek::data::themes_embedded

namespace vek::data::themes {

namespace {

// This order is the order of the result. An embedded file not named here is never returned, and a
// new name also needs the array size raised.
constexpr std::array<std::string_view, 15> kBuiltinOrder = {
    "one-dark-vek.toml",    "light-vek.toml",        "high-contrast.toml",  "github-light.toml",
    "solarized-light.toml", "catppuccin-latte.toml", "rose-pine-dawn.toml", "gruvbox-light.toml",
    "tokyo-night-day.toml", "github-dark.toml",      "solarized-dark.toml", "catppuccin-mocha.toml",
    "rose-pine.toml",       "gruvbox-dark.toml",     "tokyo-night.toml",
};

std::array<BuiltinThemeText, kBuiltinOrder.size()> ordered_builtin_texts() {
  std::array<BuiltinThemeText, kBuiltinOrder.size()> out{};
  for (size_t i = 0; i < kBuiltinOrder.size(); ++i) {
    const themes_embedded::File* found = nullptr;
    for (size_t j = 0; j < themes_embedded::kFileCount; ++j) {
      // One side is a string_view, so the characters are compared, not the pointers.
      if (themes_embedded::kFiles[j].name == kBuiltinOrder[i]) found = &themes_embedded::kFiles[j];
    }
    if (!found) {
      // The build embeds every file of the folder; a missing one is a defect of the program.
      std::fprintf(stderr, "built-in theme %s is not compiled in\n", std::string(kBuiltinOrder[i]).c_str());
      std::abort();
    }
    out[i] = BuiltinThemeText{kBuiltinOrder[i], std::string_view(found->text, found->size)};
  }
  return out;
}

}  // namespace

std::span<const BuiltinThemeText> builtin_theme_texts() {
  // Being static, the array outlives the returned span, and its initialization is thread-safe.
  static const std::array<BuiltinThemeText, kBuiltinOrder.size()> texts = ordered_builtin_texts();
  return texts;
}

}  // namespace vek::data::themes
