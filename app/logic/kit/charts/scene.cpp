/*
 * Supports building a scene of paint ops: checks ops for non-finite numbers, removes texts that
 * other boxes would cover, bundles a theme with its font families into a ChartLook, and derives
 * colours from it. The remaining helpers are small calculations for corner radii, the focus ring
 * and the keyboard cursor. The scene and colour helpers work only on their arguments, while
 * current_look reads the app's current theme.
 */
#include "app/logic/kit/charts/scene.h"

#include <algorithm>
#include <cmath>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/fonts.h"
#include "app/logic/kit/theme/store.h"

namespace vek::app::charts {

namespace {
bool finite(double v) { return std::isfinite(v); }
bool finite(const Point& p) { return finite(p.x) && finite(p.y); }
bool finite(const Rect& r) { return finite(r.x0) && finite(r.y0) && finite(r.x1) && finite(r.y1); }
bool finite(const CornerRadii& c) {
  return finite(c.top_left) && finite(c.top_right) && finite(c.bottom_right) && finite(c.bottom_left);
}

// The clamp comes first because converting an out-of-range float to a byte is undefined. The
// fraction is cut off, so 254.9 becomes 254.
uint8_t channel(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f)); }
}  // namespace

// Checks geometry and sizes, not colours. An op type added to the variant needs its own branch:
// without one the visitor returns void for it, and std::visit needs the same return type for every
// alternative.
bool is_finite(const PaintOp& op) {
  return std::visit(
      [](const auto& o) {
        using T = std::decay_t<decltype(o)>;
        if constexpr (std::is_same_v<T, FillRect>) return finite(o.rect);
        if constexpr (std::is_same_v<T, FillRoundedRect>) return finite(o.rect) && finite(o.radii);
        if constexpr (std::is_same_v<T, StrokeRoundedRect>) {
          return finite(o.rect) && finite(o.radius) && finite(o.width);
        }
        if constexpr (std::is_same_v<T, StrokeLine>) return finite(o.from) && finite(o.to) && finite(o.width);
        if constexpr (std::is_same_v<T, FillPolygon>) {
          return std::all_of(o.points.begin(), o.points.end(), [](const Point& p) { return finite(p); });
        }
        if constexpr (std::is_same_v<T, StrokePath>) {
          return finite(o.width) &&
                 std::all_of(o.points.begin(), o.points.end(), [](const Point& p) { return finite(p); }) &&
                 std::all_of(o.dash.begin(), o.dash.end(), [](double d) { return finite(d); });
        }
        if constexpr (std::is_same_v<T, Dot>)
          return finite(o.center) && finite(o.radius) && finite(o.stroke_width);
        if constexpr (std::is_same_v<T, DrawText>) return finite(o.top_left) && finite(o.style.size);
        if constexpr (std::is_same_v<T, Clip>) return !o.rect || finite(*o.rect);
      },
      op);
}

// Only texts within [first, last) are candidates, and last may lie past the end of the scene.
// Erasing shifts later ops down, so indices beyond the first removed text no longer hold.
void erase_texts_under(Scene& scene, size_t first, size_t last, const std::vector<Rect>& boxes,
                       const MeasureText& measure) {
  if (boxes.empty()) return;
  last = std::min(last, scene.size());
  if (first >= last) return;
  auto covered = [&](const PaintOp& op) {
    const auto* text = std::get_if<DrawText>(&op);
    if (!text) return false;
    const TextSize size = measure(text->text, text->style);
    // The measured text grows by 2 px at the sides and 1 px above and below. A 30 × 12 text at
    // (100, 50) is tested as 98 to 132 across and 49 to 63 down.
    const Rect r{text->top_left.x - 2, text->top_left.y - 1, text->top_left.x + size.width + 2,
                 text->top_left.y + size.height + 1};
    return std::any_of(boxes.begin(), boxes.end(), [&](const Rect& b) {
      // Strict comparisons: boxes that merely share an edge do not overlap.
      return r.x0 < b.x1 && b.x0 < r.x1 && r.y0 < b.y1 && b.y0 < r.y1;
    });
  };
  const auto begin = scene.begin() + static_cast<std::ptrdiff_t>(first);
  const auto end = scene.begin() + static_cast<std::ptrdiff_t>(last);
  // remove_if keeps the surviving ops in their order, which matters where one is drawn over
  // another.
  scene.erase(std::remove_if(begin, end, covered), end);
}

CornerRadii uniform_radii(double radius) { return {radius, radius, radius, radius}; }

// Half the shorter side is the largest radius that fits: 10 × 4 with a cap of 3 gives 2.
double corner_radius(double width, double height, double cap) {
  return std::min(std::min(width, height) / 2, cap);
}

ChartLook current_look() {
  core::theme::Theme theme = app::theme::current();
  std::string ui = app::theme::ui_font_family();
  std::string mono = mono_family(theme);
  return ChartLook{std::move(theme), std::move(ui), std::move(mono)};
}

ChartLook look_of(core::theme::Theme theme, std::string ui_family) {
  // Must run before the theme is moved into the result, since it reads the theme's fonts.
  std::string mono = mono_family(theme);
  return ChartLook{std::move(theme), std::move(ui_family), std::move(mono)};
}

std::string mono_family(const core::theme::Theme& theme) {
  std::string family = app::theme::resolve_font_family(theme.fonts.mono, "monospace");
  return family.empty() ? std::string("monospace") : family;
}

void track_theme() {
  app::theme::track();
  (void)app::theme::ui_font_family();
}

Color token_color(const ChartLook& look, ThemeToken token) { return app::theme::color(look.theme, token); }

// Looks the token up in the look's own theme; a token without a colour there gives the fallback
// grey.
Color direct_color(const ChartLook& look, ThemeToken token) {
  return core::theme::token_color(look.theme, token).value_or(app::theme::kFallbackGrey);
}

StrokeRoundedRect key_focus_ring(const ChartLook& look, double width, double height) {
  return StrokeRoundedRect{Rect{0, 0, std::max(width, 1.0), std::max(height, 1.0)}, 6,
                           direct_color(look, ThemeToken::BorderFocus), 1};
}

// Wraps at both ends: with three items, forward from 2 gives 0 and back from 0 gives 2. A cursor
// left beyond a shrunken list is treated like no cursor and enters at the first or last item.
std::optional<size_t> step_key_cursor(std::optional<size_t> at, size_t count, bool forward) {
  if (count == 0) return std::nullopt;
  if (!at || *at >= count) return forward ? 0 : count - 1;
  if (forward) return *at + 1 == count ? 0 : *at + 1;
  return *at == 0 ? count - 1 : *at - 1;
}

// Channels saturate separately, so 200 × 1.5 stops at 255 and strong factors can shift the hue.
// Alpha is kept.
Color brighten(Color c, float factor) {
  return Color{channel(static_cast<float>(c.r) * factor), channel(static_cast<float>(c.g) * factor),
               channel(static_cast<float>(c.b) * factor), c.a};
}

Color scale_alpha(Color c, float factor) {
  // Adding a half before the floor rounds to nearest, where channel alone would cut off: 255 × 0.5
  // gives 128, not 127.
  c.a = channel(std::floor(static_cast<float>(c.a) * factor + 0.5f));
  return c;
}

}  // namespace vek::app::charts
