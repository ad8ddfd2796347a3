/*
 * Works out the main window's place and least size, and keeps the place between runs. A saved
 * place is read from the configuration, matched to the screen that holds most of it, and pulled
 * inside that screen; saving turns it back into a table. The geometry is plain arithmetic on
 * values, while saving writes to disk and window_size holds state for the whole process.
 */
#include "app/logic/window/frame/window.h"

#include <cmath>
#include <limits>

#include "core/config/readers.h"
#include "data/config/config_store.h"
#include "log/log.h"

namespace vek::app::window {

namespace {
// The edges are added in 64 bits, since a position plus a size could overflow int. Both sides must
// be positive before multiplying: gaps of -10 and -10 would otherwise count as an area of 100.
int64_t overlap(const ScreenRect& a, const ScreenRect& b) {
  const int64_t w = std::min<int64_t>(int64_t{a.x} + a.width, int64_t{b.x} + b.width) - std::max(a.x, b.x);
  const int64_t h = std::min<int64_t>(int64_t{a.y} + a.height, int64_t{b.y} + b.height) - std::max(a.y, b.y);
  return w > 0 && h > 0 ? w * h : 0;
}

// A whole number of pixels a screen can hold; none for a text, a fraction or a huge number.
std::optional<int> pixels(const core::config::LayeredConfig& layers, std::string_view key) {
  const auto read = core::config::get_f64(layers, std::string(kWindowPlaceTable) + "." + std::string(key));
  const double* v = read.get();
  // The range test must come before the cast, because converting a double that int cannot hold is
  // undefined.
  if (!v || !std::isfinite(*v) || std::trunc(*v) != *v || std::abs(*v) > 1'000'000) return std::nullopt;
  return static_cast<int>(*v);
}
}  // namespace

WindowConfig fit_to_screen(WindowConfig config, std::optional<ScreenSize> available) {
  if (available && available->width > 0 && available->height > 0) {
    config.width = std::min(config.width, available->width);
    config.height = std::min(config.height, available->height);
    // The least size shrinks too, or it would exceed the window: on a screen 600 wide, the default
    // 1280 and 660 both become 600.
    config.min_width = std::min(config.min_width, available->width);
    config.min_height = std::min(config.min_height, available->height);
  }
  return config;
}

int least_width(const WindowConfig& config, int beside, std::optional<ScreenSize> available) {
  // A negative `beside` counts as 0. With the default 660 and 220 beside it the result is 880, or
  // 800 on a screen that wide.
  const int least = config.min_width + std::max(beside, 0);
  if (available && available->width > 0) return std::min(least, available->width);
  return least;
}

std::optional<ScreenRect> fit_frame_inside(ScreenRect client, FrameMargins frame, ScreenRect available) {
  if (available.width <= 0 || available.height <= 0) return std::nullopt;
  ScreenRect fitted = client;
  // The size stays at least 1 even when the frame alone fills the free area.
  fitted.width = std::max(1, std::min(client.width, available.width - frame.left - frame.right));
  fitted.height = std::max(1, std::min(client.height, available.height - frame.top - frame.bottom));
  // The top-left corner wins when even the smallest frame is larger than the free area.
  const int right_most = available.x + available.width - frame.right - fitted.width;
  const int bottom_most = available.y + available.height - frame.bottom - fitted.height;
  // With a free area from 0 to 1000, margins of 8 and a client 300 wide at 900, right_most is 692
  // and the window moves there.
  fitted.x = std::max(available.x + frame.left, std::min(client.x, right_most));
  fitted.y = std::max(available.y + frame.top, std::min(client.y, bottom_most));
  if (fitted == client) return std::nullopt;
  return fitted;
}

std::optional<WindowPlace> saved_window_place(const core::config::LayeredConfig& layers) {
  const auto x = pixels(layers, "x"), y = pixels(layers, "y");
  const auto w = pixels(layers, "width"), h = pixels(layers, "height");
  // One unusable value drops the whole place. Negative coordinates pass, as a screen may lie left
  // of or above the primary.
  if (!x || !y || !w || !h || *w <= 0 || *h <= 0) return std::nullopt;
  const auto maximized = core::config::get_bool(layers, std::string(kWindowPlaceTable) + ".maximized");
  // A missing or unreadable maximized value counts as false and does not drop the place.
  return WindowPlace{{*x, *y, *w, *h}, maximized.get() && *maximized.get()};
}

core::config::ConfigValue window_place_table(const WindowPlace& place) {
  core::config::ConfigTable t;
  t.emplace("x", place.rect.x);
  t.emplace("y", place.rect.y);
  t.emplace("width", place.rect.width);
  t.emplace("height", place.rect.height);
  t.emplace("maximized", place.maximized);
  return core::config::ConfigValue{std::move(t)};
}

WindowPlace place_on_screens(WindowPlace saved, std::span<const ScreenRect> screens) {
  const ScreenRect* home = nullptr;
  int64_t most = 0;
  for (const ScreenRect& s : screens) {
    if (s.width <= 0 || s.height <= 0) continue;
    if (!home) home = &s;  // the primary, unless another holds more of the window
    // The strict comparison keeps the earlier screen on a tie, and leaves the first usable one
    // when the window touches none.
    if (const int64_t o = overlap(saved.rect, s); o > most) {
      most = o;
      home = &s;
    }
  }
  if (!home) return saved;
  // The margins are zero here, so only the client area is fitted and the frame is not counted.
  if (auto inside = fit_frame_inside(saved.rect, {}, *home)) saved.rect = *inside;
  return saved;
}

void save_window_place(const std::filesystem::path& folder, const WindowPlace& place,
                       const std::optional<WindowPlace>& saved) {
  // An empty `saved` differs from every place, so the first save writes.
  if (saved == place) return;
  const auto written = data::config::write_user_value(folder, kWindowPlaceTable, window_place_table(place));
  if (!written.ok()) vek::log::warn("vek", "failed to save the window's place: " + written.error().fmt());
}

WindowSizeCell& window_size() {
  static WindowSizeCell cell;
  return cell;
}

}  // namespace vek::app::window
