/*
 * Reads one theme from TOML text, stopping at the first thing that does not fit. The work has two
 * layers: the read_ functions for single values answer a bare message, and the functions that know
 * the key add where it happened, giving errors such as "... for key `fonts.ui`". parse_theme walks
 * the root keys in a fixed order and hands the tokens, palette and fonts to their own readers. The
 * parsed document owns the tables these readers look into, so it has to stay alive until the theme
 * is complete.
 */
#include "data/themes/theme_file.h"

#include <cstdint>
#include <limits>
#include <span>
#include <variant>

#include "core/config/config.h"
#include "core/config/readers.h"
#include "core/json.h"

namespace vek::data::themes {

namespace {

using core::config::ConfigArray;
using core::config::ConfigTable;
using core::config::ConfigValue;
using core::theme::Color;
using core::theme::Theme;
using core::theme::ThemeFonts;
using core::theme::ThemeToken;
using core::theme::TokenValue;

// Conversions answer the reader's message; the caller adds where it happened.
using core::config::ConvError;
// A conversion result without a location; it becomes a ThemeFileError only through at_key.
template <class T>
using Read = core::config::Conv<T>;

// Missing fields and unknown variants borrow the wording of the JSON reader, so both kinds of
// input report them alike.
ConvError missing_field(std::string_view key) { return {core::json::missing_field(key).message}; }

ConvError unknown_variant(std::string_view found, std::span<const std::string_view> expected) {
  return {core::json::unknown_variant(found, expected).message};
}

// The pointer leads into `table` and is valid only as long as the table is.
const ConfigValue* find_key(const ConfigTable& table, std::string_view key) {
  auto it = table.find(key);
  return it == table.end() ? nullptr : &it->second;
}

template <class T>
Read<T> read_int(const ConfigValue& v, std::string_view type_name) {
  if (const auto* i = std::get_if<int64_t>(&v.v)) {
    // The range is checked before the cast, which would otherwise wrap: for uint8_t, 256 and -1
    // are refused instead of becoming 0 and 255. The limit is compared as int64_t, so T must be a
    // type whose maximum fits in that.
    if (*i < 0 || *i > static_cast<int64_t>(std::numeric_limits<T>::max())) {
      return Err(core::config::invalid_value(v, type_name));
    }
    return static_cast<T>(*i);
  }
  return Err(core::config::invalid_type(v, type_name));
}

Read<double> read_number(const ConfigValue& v) { return core::config::to_f64(v); }

Read<std::string> read_string(const ConfigValue& v) {
  if (const std::string* s = v.as_string()) return *s;
  return Err(core::config::invalid_type(v, "a string"));
}

// A table r, g, b, a (other keys ignored) or an array of exactly those four integers.
Read<Color> read_color(const ConfigValue& v) {
  // Both accepted forms fill the channels in the order r, g, b, a, so [255, 0, 0, 128] equals { r
  // = 255, g = 0, b = 0, a = 128 }.
  uint8_t channels[4] = {};
  if (const ConfigArray* a = v.as_array()) {
    if (a->size() != 4) {
      return Err(ConvError{"invalid length " + std::to_string(a->size()) +
                           ", expected struct Color with 4 elements"});
    }
    for (size_t i = 0; i < 4; ++i) {
      VEK_TRY(channels[i], read_int<uint8_t>((*a)[i], "u8"));
    }
  } else if (const ConfigTable* t = v.as_table()) {
    static constexpr std::string_view kChannels[] = {"r", "g", "b", "a"};
    for (size_t i = 0; i < 4; ++i) {
      const ConfigValue* c = find_key(*t, kChannels[i]);
      // Alpha is required like the others: a table with only r, g and b fails on `a`.
      if (!c) return Err(missing_field(kChannels[i]));
      VEK_TRY(channels[i], read_int<uint8_t>(*c, "u8"));
    }
  } else {
    return Err(core::config::invalid_type(v, "struct Color"));
  }
  return Color{channels[0], channels[1], channels[2], channels[3]};
}

// A table of exactly one entry whose key names the kind of value.
Read<TokenValue> read_token_value(const ConfigValue& v) {
  static constexpr std::string_view kKinds[] = {"Color", "Pixels", "Number", "Text"};
  const ConfigTable* t = v.as_table();
  if (!t) return Err(core::config::invalid_type(v, "enum TokenValue"));
  // This has to precede the read of the first entry below, as an empty table has none. `{ Pixels =
  // 4 }` is a valid value, while two kinds in one table are refused, not resolved by order.
  if (t->size() != 1) {
    return Err(ConvError{"invalid value: map with " + std::to_string(t->size()) +
                         " entries, expected a map with a single key naming Color, Pixels, Number or Text"});
  }
  const auto& [kind, value] = *t->begin();
  if (kind == "Color") {
    VEK_TRY(Color c, read_color(value));
    return TokenValue(c);
  }
  if (kind == "Pixels") {
    VEK_TRY(double d, read_number(value));
    return TokenValue(core::theme::TokenPixels{d});
  }
  if (kind == "Number") {
    VEK_TRY(double d, read_number(value));
    return TokenValue(core::theme::TokenNumber{d});
  }
  if (kind == "Text") {
    VEK_TRY(std::string s, read_string(value));
    return TokenValue(core::theme::TokenText{std::move(s)});
  }
  // The kind is matched exactly, so "color" ends here, and the message lists the accepted names.
  return Err(unknown_variant(kind, kKinds));
}

std::string key_path(std::string_view parent, std::string_view key) {
  // "fonts" and "ui" give "fonts.ui"; a root key has an empty parent and stands alone.
  return parent.empty() ? std::string(key) : std::string(parent) + "." + std::string(key);
}

ThemeFileError at_key(ConvError error, std::string_view path) {
  return ThemeFileError{std::move(error.message) + " for key `" + std::string(path) + "`"};
}

// A required key of `table`, converted; the error names the key's path.
template <class T, class F>
Result<T, ThemeFileError> required(const ConfigTable& table, std::string_view parent, std::string_view key,
                                   F&& convert) {
  const ConfigValue* v = find_key(table, key);
  // A missing key has no place of its own, so the error points at the table that lacks it: without
  // `ui` the path is `fonts`. At the root there is no such table and the message stands without a
  // path.
  if (!v) {
    if (parent.empty()) return Err(ThemeFileError{missing_field(key).message});
    return Err(at_key(missing_field(key), parent));
  }
  Read<T> r = convert(*v);
  if (!r) return Err(at_key(std::move(r).error(), key_path(parent, key)));
  return std::move(r).value();
}

// An optional key: `out` keeps its default when the key is absent.
template <class T, class F>
Result<Unit, ThemeFileError> optional(const ConfigTable& table, std::string_view parent, std::string_view key,
                                      T& out, F&& convert) {
  const ConfigValue* v = find_key(table, key);
  // Only absence keeps the default; a key that is present with a wrong value is an error, not a
  // fallback.
  if (!v) return Unit{};
  Read<T> r = convert(*v);
  if (!r) return Err(at_key(std::move(r).error(), key_path(parent, key)));
  out = std::move(r).value();
  return Unit{};
}

Read<const ConfigTable*> read_table(const ConfigValue& v, std::string_view record) {
  return core::config::to_record(v, record);
}

// Each key must name a known token, but no check is made that every token is present, so the map
// may hold fewer than all_tokens lists. An unknown name is reported at `tokens`, a bad value at
// the token's own path.
Result<std::map<ThemeToken, TokenValue>, ThemeFileError> read_tokens(const ConfigTable& table) {
  // Collected for the error message alone; the lookup itself goes through token_from_name.
  std::vector<std::string_view> names;
  for (ThemeToken t : core::theme::all_tokens()) names.push_back(core::theme::token_name(t));
  std::map<ThemeToken, TokenValue> out;
  for (const auto& [key, value] : table) {
    std::optional<ThemeToken> token = core::theme::token_from_name(key);
    if (!token) return Err(at_key(unknown_variant(key, names), "tokens"));
    Read<TokenValue> v = read_token_value(value);
    if (!v) return Err(at_key(std::move(v).error(), key_path("tokens", key)));
    out.emplace(*token, std::move(v).value());
  }
  return out;
}

Result<std::vector<Color>, ThemeFileError> read_palette(const ConfigValue& v) {
  const ConfigArray* a = v.as_array();
  // Only the type is checked, so an empty array gives an empty palette.
  if (!a) return Err(at_key(core::config::invalid_type(v, "a sequence"), "chart_palette"));
  std::vector<Color> out;
  out.reserve(a->size());
  for (size_t i = 0; i < a->size(); ++i) {
    Read<Color> c = read_color((*a)[i]);
    // The index counts from zero: a bad third color is reported at `chart_palette[2]`.
    if (!c) return Err(at_key(std::move(c).error(), "chart_palette[" + std::to_string(i) + "]"));
    out.push_back(c.value());
  }
  return out;
}

// The family names and the base, small and large sizes must be given; the remaining sizes, the
// scale and the weights fall back to the defaults of ThemeFonts.
Result<ThemeFonts, ThemeFileError> read_fonts(const ConfigTable& t) {
  constexpr std::string_view kAt = "fonts";
  ThemeFonts f;
  VEK_TRY(f.ui, required<std::string>(t, kAt, "ui", read_string));
  VEK_TRY(f.mono, required<std::string>(t, kAt, "mono", read_string));
  VEK_TRY(f.size_base, required<double>(t, kAt, "size_base", read_number));
  VEK_TRY(f.size_small, required<double>(t, kAt, "size_small", read_number));
  VEK_TRY(f.size_large, required<double>(t, kAt, "size_large", read_number));
  VEK_TRY(optional(t, kAt, "size_caption", f.size_caption, read_number));
  VEK_TRY(optional(t, kAt, "size_body", f.size_body, read_number));
  VEK_TRY(optional(t, kAt, "size_subtitle", f.size_subtitle, read_number));
  VEK_TRY(optional(t, kAt, "size_page_title", f.size_page_title, read_number));
  VEK_TRY(optional(t, kAt, "size_hero", f.size_hero, read_number));
  VEK_TRY(optional(t, kAt, "scale", f.scale, read_number));
  // Whole numbers from 0 to 65535 pass; 70000 is refused, not cut down to 16 bits.
  auto weight = [](const ConfigValue& v) { return read_int<uint16_t>(v, "u16"); };
  VEK_TRY(optional(t, kAt, "weight_normal", f.weight_normal, weight));
  VEK_TRY(optional(t, kAt, "weight_emphasis", f.weight_emphasis, weight));
  VEK_TRY(optional(t, kAt, "weight_strong", f.weight_strong, weight));
  VEK_TRY(optional(t, kAt, "weight_title", f.weight_title, weight));
  return f;
}

}  // namespace

// The order of the steps decides which error is reported when a text has several. Root keys not
// asked for here are ignored, unlike unknown names inside `tokens`.
Result<Theme, ThemeFileError> parse_theme(std::string_view text) {
  auto parsed = core::config::parse_toml(text);
  if (!parsed) return Err(ThemeFileError{std::move(parsed).error().message});
  // A reference into `parsed`; the `tokens` and `fonts` pointers taken below lead into the same
  // object.
  const ConfigTable& root = parsed.value();

  Theme theme;
  VEK_TRY(theme.name, required<std::string>(root, "", "name", read_string));
  VEK_TRY(size_t kind, required<size_t>(root, "", "kind", [](const ConfigValue& v) {
            return core::config::to_variant(v, core::theme::theme_kind_names());
          }));
  // to_variant answers a position in theme_kind_names, so the cast is right only while those names
  // stand in the order of the ThemeKind values.
  theme.kind = static_cast<core::theme::ThemeKind>(kind);
  VEK_TRY(const ConfigTable* tokens,
          required<const ConfigTable*>(root, "", "tokens",
                                       [](const ConfigValue& v) { return read_table(v, "tokens"); }));
  VEK_TRY(theme.tokens, read_tokens(*tokens));
  // Looked up by hand because read_palette builds its own error paths, down to the single element,
  // and `required` would add a second one.
  const ConfigValue* palette = find_key(root, "chart_palette");
  if (!palette) return Err(ThemeFileError{missing_field("chart_palette").message});
  VEK_TRY(theme.chart_palette, read_palette(*palette));
  // An alpha is a whole number from 0 to 255; when the key is absent, the default of Theme stays.
  auto alpha = [](const ConfigValue& v) { return read_int<uint8_t>(v, "u8"); };
  VEK_TRY(optional(root, "", "series_fill_alpha", theme.series_fill_alpha, alpha));
  VEK_TRY(optional(root, "", "crosshair_alpha", theme.crosshair_alpha, alpha));
  VEK_TRY(const ConfigTable* fonts, required<const ConfigTable*>(root, "", "fonts", [](const ConfigValue& v) {
            return read_table(v, "ThemeFonts");
          }));
  VEK_TRY(theme.fonts, read_fonts(*fonts));
  return theme;
}

}  // namespace vek::data::themes
