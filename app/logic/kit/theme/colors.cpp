/*
 * Resolves theme tokens, tag colours and chart series to concrete colours, and adjusts colours
 * until they can be read on their backgrounds. A token lookup tries the theme's own value, then a
 * fixed chain of related tokens, then a grey. Functions without a Theme argument mostly wrap the
 * ones with it, reading the active theme through read_current. The contrast functions build on
 * relative_luminance and contrast_ratio, which ignore alpha, so translucent colours have to be
 * laid over their ground before they are measured.
 */
#include "app/logic/kit/theme/colors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "app/logic/kit/theme/read_in_place.h"
#include "app/logic/kit/theme/readable.h"
#include "app/logic/kit/theme/store.h"
#include "core/ascii.h"
#include "core/money_fmt.h"

namespace vek::app::theme {

namespace {
std::optional<uint8_t> hex_digit(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
  return std::nullopt;
}
}  // namespace

// Accepts exactly six hex digits after trimming and dropping leading # signs; the short form
// "#fff" gives nothing.
std::optional<Color> parse_hex_color(std::string_view text) {
  text = core::ascii::trim(text);
  while (!text.empty() && text.front() == '#') text.remove_prefix(1);
  if (text.size() != 6) return std::nullopt;
  uint8_t bytes[3] = {};
  for (size_t i = 0; i < 3; ++i) {
    const auto hi = hex_digit(text[2 * i]);
    const auto lo = hex_digit(text[2 * i + 1]);
    if (!hi || !lo) return std::nullopt;
    // Two digits make one channel: "1a" is 1 * 16 + 10 = 26, so "#1a2B3c" gives 26, 43, 60 with
    // full alpha.
    bytes[i] = static_cast<uint8_t>(*hi * 16 + *lo);
  }
  return Color{bytes[0], bytes[1], bytes[2], 255};
}

namespace {

using T = ThemeToken;

// The keys tried after the key itself, in order (at most four).
struct Chain {
  std::array<ThemeToken, 4> keys{};
  size_t size = 0;
  const ThemeToken* begin() const { return keys.data(); }
  const ThemeToken* end() const { return keys.data() + size; }
};

// An empty list leaves size 0, and a loop over the chain then takes no step.
Chain chain_of(std::initializer_list<ThemeToken> keys) {
  Chain c;
  for (ThemeToken k : keys) c.keys[c.size++] = k;
  return c;
}

// color() looks up each key directly and doesn't follow that key's own chain, so a chain must
// spell out its whole path. EventNote lists TextWarning and also TextAccent and TextPrimary, the
// steps of TextWarning's chain.
Chain fallback_chain(ThemeToken token) {
  switch (token) {
    case T::BgPrimary: return chain_of({});
    case T::BgSidebar:
    case T::BgSurface:
    case T::BgHover:
    case T::BgSelected:
    case T::BgOverlay:
    case T::BgSecondary: return chain_of({T::BgPrimary});
    case T::BgElevated:
    case T::BgMuted:
    case T::BgGain:
    case T::BgLoss:
    case T::BgWarning:
    case T::BgDanger: return chain_of({T::BgSurface, T::BgPrimary});
    case T::BgBackdrop: return chain_of({T::BgOverlay, T::BgPrimary});
    case T::TextPrimary: return chain_of({});
    case T::TextSecondary: return chain_of({T::TextPrimary});
    case T::TextTertiary: return chain_of({T::TextSecondary, T::TextPrimary});
    case T::TextAccent:
    case T::TextPositive:
    case T::TextNegative: return chain_of({T::TextPrimary});
    case T::TextWarning: return chain_of({T::TextAccent, T::TextPrimary});
    case T::TextNeutral: return chain_of({T::TextSecondary, T::TextPrimary});
    case T::TextInverse: return chain_of({T::TextPrimary});
    case T::BorderSubtle: return chain_of({T::BorderDefault});
    case T::BorderDefault: return chain_of({});
    case T::BorderStrong:
    case T::BorderFocus: return chain_of({T::BorderDefault});
    case T::ChartGrid:
    case T::ChartAxis:
    case T::ChartCrosshair: return chain_of({T::TextTertiary, T::TextSecondary, T::TextPrimary});
    case T::ChartCandleUp:
    case T::ChartAreaFillStart: return chain_of({T::TextPositive, T::TextPrimary});
    case T::ChartCandleDown:
    case T::ChartAreaFillEnd: return chain_of({T::TextNegative, T::TextPrimary});
    case T::ChartBaselinePositive: return chain_of({T::TextPositive, T::BgGain, T::TextPrimary});
    case T::ChartBaselineNegative: return chain_of({T::TextNegative, T::BgLoss, T::TextPrimary});
    case T::ChartCategoryCash:
    case T::ChartCategoryEquity:
    case T::ChartCategoryEtf:
    case T::ChartCategoryFixedIncome:
    case T::ChartCategoryOther:
    case T::EventDividend:
    case T::EventSplit:
    case T::EventEarnings: return chain_of({T::TextAccent, T::TextPrimary});
    case T::EventNote: return chain_of({T::TextWarning, T::TextAccent, T::TextPrimary});
    case T::EventFiling: return chain_of({T::ChartCategoryCash, T::TextAccent, T::TextPrimary});
    case T::BrushWindow:
    case T::BrushOverviewFill:
      return chain_of({T::ChartGrid, T::TextTertiary, T::TextSecondary, T::TextPrimary});
    case T::BrushHandle: return chain_of({T::BorderFocus, T::BorderDefault});
    case T::ShadowSoft:
    case T::ShadowStrong: return chain_of({});
    case T::BarContrastDark: return chain_of({T::TextInverse, T::TextPrimary});
    case T::BarContrastLight: return chain_of({T::TextPrimary});
  }
  return chain_of({});
}

// Shadows have no related token to borrow from, so a theme without them gets black at a fixed
// alpha, weaker on light themes: 28 against 46 for the soft one, 46 against 71 for the strong one.
Color shadow_fallback(ThemeKind kind, ThemeToken token) {
  bool light = kind == ThemeKind::Light;
  if (token == T::ShadowSoft) return Color{0, 0, 0, static_cast<uint8_t>(light ? 28 : 46)};
  return Color{0, 0, 0, static_cast<uint8_t>(light ? 46 : 71)};
}

// Indexed by TagColor's value, with red, green, blue and alpha from the high byte down. The light
// table below must keep the same order, or a tag would change hue with the theme.
constexpr std::array<uint32_t, core::TagColor::kCount> kDarkTagColors = {
    0xe06c75ff, 0xd19a66ff, 0xe5c07bff, 0x98c379ff, 0x56b6c2ff, 0x61afefff, 0xc678ddff, 0xe06cb1ff};
constexpr std::array<uint32_t, core::TagColor::kCount> kLightTagColors = {
    0xb3261eff, 0xa15200ff, 0x7a5d00ff, 0x2e7d32ff, 0x00696eff, 0x0b57d0ff, 0x7b1fa2ff, 0xb0276bff};

// Undoes the sRGB curve. Channels up to 10 (10 / 255 = 0.0392) take the straight part, those from
// 11 up the power.
double linear_channel(uint8_t channel) {
  double c = channel / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Luminance of the 8-bit channels as they are (no linearisation).
double plain_luminance(Color c) { return (0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b) / 255.0; }

// c moved t of the way toward target, halves away from zero, at most 255.
uint8_t mix_channel(uint8_t c, double target, double t) {
  double v = std::round(c + (target - c) * t);
  return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
}

// Alpha is kept, so mixing a translucent colour leaves it as translucent as it was.
Color mix_toward(Color c, double target, double t) {
  return Color{mix_channel(c.r, target, t), mix_channel(c.g, target, t), mix_channel(c.b, target, t), c.a};
}

}  // namespace

Color color(const Theme& theme, ThemeToken token) {
  if (auto own = core::theme::token_color(theme, token)) return *own;
  // The shadow tokens have an empty chain and would end at the grey, so they are answered before
  // it is tried.
  if (token == T::ShadowSoft || token == T::ShadowStrong) return shadow_fallback(theme.kind, token);
  for (ThemeToken step : fallback_chain(token)) {
    if (auto c = core::theme::token_color(theme, step)) return *c;
  }
  return kFallbackGrey;
}

Color color(ThemeToken token) {
  return read_current([token](const Theme& t) { return color(t, token); });
}

// Skips the fallback chain: a token the theme doesn't set gives the grey at once.
Color direct_color(const Theme& theme, ThemeToken token) {
  return core::theme::token_color(theme, token).value_or(kFallbackGrey);
}

Color direct_color(ThemeToken token) {
  return read_current([token](const Theme& t) { return direct_color(t, token); });
}

Color change_color(const Theme& theme, uint8_t tone) {
  switch (tone) {
    // TextPrimary has an empty chain, so the direct lookup gives the same colour as color() would.
    case 0: return direct_color(theme, T::TextPrimary);
    case 1: return color(theme, T::TextSecondary);
    case 2: return color(theme, T::TextPositive);
    default: return color(theme, T::TextNegative);
  }
}

Color change_color(uint8_t tone) {
  return read_current([tone](const Theme& t) { return change_color(t, tone); });
}

ThemeToken change_tone(int sign) {
  return sign > 0 ? T::TextPositive : sign < 0 ? T::TextNegative : T::TextSecondary;
}

// The figure as written comes first: when it reads as zero the tone is neutral, whatever gain
// says, so a displayed zero is never green or red.
ThemeToken figure_tone(std::string_view written, bool gain) {
  return change_tone(core::money_fmt::reads_zero(written) ? 0 : gain ? 1 : -1);
}

Color tag_color(ThemeKind kind, core::TagColor tag) {
  const auto& table = kind == ThemeKind::Light ? kLightTagColors : kDarkTagColors;
  // The value indexes the table unchecked and must be below kCount.
  return core::theme::rgba(table[static_cast<size_t>(tag.value)]);
}

Color tag_color(core::TagColor tag) {
  return read_current([tag](const Theme& t) { return tag_color(t.kind, tag); });
}

Color series_color(const Theme& theme, size_t index) {
  // Also keeps the remainder below from dividing by zero. With a palette of 6, series 7 takes
  // colour 1.
  if (theme.chart_palette.empty()) return color(theme, T::TextAccent);
  return theme.chart_palette[index % theme.chart_palette.size()];
}

Color series_color(size_t index) {
  return read_current([index](const Theme& t) { return series_color(t, index); });
}

Color elevated_background(const Theme& theme) {
  Color e = color(theme, T::BgElevated);
  Color p = color(theme, T::BgPrimary);
  Color s = color(theme, T::BgSurface);
  double ye = plain_luminance(e), yp = plain_luminance(p), ys = plain_luminance(s);
  // The theme's own colour stays if it differs enough in brightness from both the page and the
  // surface.
  if (std::abs(ye - yp) >= 0.045 && std::abs(ye - ys) >= 0.045) return e;
  // The brighter of the two grounds decides: both must be dark for a move toward white. With all
  // three at grey 30, the result is 30 + 225 * 0.09 = 50.25, so 50.
  double target = std::max(yp, ys) < 0.5 ? 255.0 : 0.0;
  return mix_toward(e, target, 0.09);
}

Color elevated_background() {
  return read_current([](const Theme& t) { return elevated_background(t); });
}

double relative_luminance(Color c) {
  return 0.2126 * linear_channel(c.r) + 0.7152 * linear_channel(c.g) + 0.0722 * linear_channel(c.b);
}

// Runs from 1 for equal colours to 21 for black and white. The order of the arguments doesn't
// matter, and the added 0.05 keeps the divisor above zero.
double contrast_ratio(Color a, Color b) {
  double la = relative_luminance(a), lb = relative_luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Moves fg no further than needed toward white on a dark bg or black on a light one. When even
// that end misses min_ratio, the end is returned, so the result can still fall short.
Color ensure_contrast(Color fg, Color bg, double min_ratio) {
  if (contrast_ratio(fg, bg) >= min_ratio) return fg;
  double target = relative_luminance(bg) < 0.5 ? 255.0 : 0.0;
  Color full = mix_toward(fg, target, 1.0);
  if (contrast_ratio(Color{full.r, full.g, full.b, 255}, bg) < min_ratio) return full;
  double low = 0.0, high = 1.0;
  // Each step halves the range. high starts at an end known to pass and moves only to mixes that
  // pass, so returning it after 20 steps keeps the ratio met; low might fail.
  for (int step = 0; step < 20; ++step) {
    double t = std::clamp((low + high) / 2.0, 0.0, 1.0);
    if (contrast_ratio(mix_toward(fg, target, t), bg) < min_ratio) {
      low = t;
    } else {
      high = t;
    }
  }
  return mix_toward(fg, target, high);
}

// Treats under as opaque, ignoring its alpha, and returns an opaque colour. White at alpha 36 over
// black gives 255 * 36 / 255 = 36 in each channel.
Color laid_over(Color top, Color under) {
  const double a = top.a / 255.0;
  auto channel = [a](uint8_t t, uint8_t u) { return static_cast<uint8_t>(std::lround(t * a + u * (1 - a))); };
  return Color{channel(top.r, under.r), channel(top.g, under.g), channel(top.b, under.b), 255};
}

// The least contrast over all the grounds decides, so one colour serves every ground given.
Color readable_on(Color fg, std::span<const Color> grounds, double min_ratio) {
  auto least = [&](Color c) {
    // 21 is the highest possible ratio, a neutral start for the minimum. With no grounds it stays
    // 21, and fg comes back unchanged for any usual min_ratio.
    double r = 21;
    for (const Color g : grounds) r = std::min(r, contrast_ratio(c, g));
    return r;
  };
  if (least(fg) >= min_ratio) return fg;
  // Toward whichever end stands further from the grounds: a mid-tone tint can need black
  // although it is darker than half.
  const double target = least(Color{255, 255, 255, 255}) >= least(Color{0, 0, 0, 255}) ? 255.0 : 0.0;
  // high leaves 1 only for a mix that passed. If none does, the result is plain white or black,
  // the better of the two ends, even where it falls short.
  double low = 0.0, high = 1.0;
  for (int step = 0; step < 20; ++step) {
    const double t = (low + high) / 2.0;
    if (least(mix_toward(fg, target, t)) < min_ratio)
      low = t;
    else
      high = t;
  }
  return mix_toward(fg, target, high);
}

// Gives the blend with its channels rounded down and then up. An exact 40.3 yields 40 and 41, so
// text checked against both holds whichever way the drawn tint is rounded.
std::array<Color, 2> laid_over_either_way(Color top, Color under) {
  const double a = top.a / 255.0;
  auto blend = [&](bool up) {
    auto channel = [&](uint8_t t, uint8_t u) {
      const double exact = t * a + u * (1 - a);
      return static_cast<uint8_t>(std::clamp(up ? std::ceil(exact) : std::floor(exact), 0.0, 255.0));
    };
    return Color{channel(top.r, under.r), channel(top.g, under.g), channel(top.b, under.b), 255};
  };
  return {blend(false), blend(true)};
}

Color readable_on_tint(Color fg, Color tint, double min_ratio) {
  return read_current([&](const Theme& t) {
    // Four theme backgrounds with two roundings each make eight grounds, so a chip's text stays
    // readable on a plain, hovered or selected row alike.
    std::vector<Color> grounds;
    for (const T under : {T::BgSurface, T::BgPrimary, T::BgHover, T::BgSelected})
      for (const Color ground : laid_over_either_way(tint, color(t, under))) grounds.push_back(ground);
    return readable_on(fg, grounds, min_ratio);
  });
}

// Fading lowers alpha, so each candidate is laid over a ground before its contrast with that
// ground is taken. A colour passes when it reads on all of them.
Color disabled_color(Color enabled, std::span<const Color> grounds, double min_ratio) {
  const auto reads = [&](Color c) {
    return std::all_of(grounds.begin(), grounds.end(),
                       [&](Color g) { return contrast_ratio(laid_over(c, g), g) >= min_ratio; });
  };
  // The faintest fade that still reads, in steps of 2 %.
  for (int step = 0; step <= 25; ++step) {
    // 26 tries, from kDisabledFade up to 0.5 above it. Rising from the faintest, the first that
    // passes is the most faded one that still reads.
    const Color c = fade(enabled, kDisabledFade + step * 0.02);
    if (reads(c)) return c;
  }
  // Not even the enabled colour reads there: moved just far enough that it does.
  return readable_on(enabled, grounds, min_ratio);
}

// For text that may stand on the page, a surface or the sidebar, so one disabled colour serves all
// three.
Color disabled_color(Color enabled, double min_ratio) {
  return read_current([&](const Theme& t) {
    const std::array<Color, 3> grounds = {color(t, T::BgPrimary), color(t, T::BgSurface),
                                          color(t, T::BgSidebar)};
    return disabled_color(enabled, grounds, min_ratio);
  });
}

Color event_earnings() { return color(T::EventEarnings); }

Color fade(Color c, double factor) {
  // Scales the alpha there is, not an absolute one: 255 at 0.5 is 127.5, rounded to 128. The clamp
  // below holds factors under 0 or over 1 inside a byte.
  const double a = std::round(c.a * factor);
  c.a = static_cast<uint8_t>(a < 0 ? 0 : (a > 255 ? 255 : a));
  return c;
}

// The same key gives the same token on each run, with nothing stored; different keys can share one
// of the five. The order of kTokens is part of the result, so changing it recolours categories.
ThemeToken hashed_category_token(std::string_view key) {
  static constexpr std::array<ThemeToken, 5> kTokens = {
      ThemeToken::ChartCategoryEquity, ThemeToken::ChartCategoryEtf, ThemeToken::ChartCategoryFixedIncome,
      ThemeToken::ChartCategoryCash, ThemeToken::ChartCategoryOther};
  uint32_t h = 0;
  // The cast makes bytes above 127 hash alike whether char is signed or not, and unsigned overflow
  // simply wraps. "AB" gives 65 * 31 + 66 = 2081, remainder 1, so ChartCategoryEtf.
  for (const char c : key) h = h * 31U + static_cast<unsigned char>(c);
  return kTokens[h % kTokens.size()];
}

}  // namespace vek::app::theme
