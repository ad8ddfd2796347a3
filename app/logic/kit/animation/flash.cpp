/*
 * Splits a flash between an effect and a sampler that share one FlashAnimation. The effect
 * compares each new value with the previous one and, on a change, records the start and direction
 * and requests frames. While painting, flash_tint works out the strength from the elapsed time,
 * follows the next frame, and ends the flash when its time is up. flash_background then turns that
 * tint into a colour for the active theme.
 */
#include "app/logic/kit/animation/flash.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "app/logic/kit/animation/frame_clock.h"
#include "app/logic/kit/animation/motion.h"
#include "app/logic/kit/theme/colors.h"

namespace vek::app::animation {

namespace {
constexpr uint32_t kFlashMs = 600;
constexpr double kStartStrength = 0.18;

// The released flag pairs one release with one request. A second release would take away a frame
// request that belongs to another animation.
void release_running_flashes(FlashAnimation& cells) {
  if (cells.running && !cells.running->released) {
    release_frame();
    cells.running->released = true;
  }
}

void on_value(FlashAnimation& cells, const core::Decimal& value) {
  // The new value is stored before any check, so a change made while flashes are off is not
  // flashed later when they are allowed again.
  const std::optional<core::Decimal> old = std::exchange(cells.previous, value);
  if (!old || *old == value) return;
  if (!flash_allowed(motion_prefs())) return;
  const FlashDirection direction = value <= *old ? FlashDirection::Down : FlashDirection::Up;
  const Instant start = now();
  // Requested before the old flash is released, so the count of active animations does not touch
  // zero on a restart.
  request_frame();
  release_running_flashes(cells);
  cells.running = RunningFlash{start, direction, false};
}
}  // namespace

FlashAnimation::~FlashAnimation() { release_running_flashes(*this); }

reactive::Effect flash_on_change(std::function<core::Decimal()> source,
                                 std::shared_ptr<FlashAnimation> cells) {
  return reactive::create_effect(
      [source = std::move(source), cells = std::move(cells)] { on_value(*cells, source()); });
}

reactive::Effect flash_on_known_change(std::function<std::optional<core::Decimal>()> source,
                                       std::shared_ptr<FlashAnimation> cells) {
  return reactive::create_effect([source = std::move(source), cells = std::move(cells)] {
    if (const std::optional<core::Decimal> value = source()) on_value(*cells, *value);
  });
}

std::optional<FlashTint> flash_tint(FlashAnimation& cells) {
  const MotionPrefs p = motion_prefs();
  if (!flash_allowed(p)) {
    release_running_flashes(cells);
    cells.running.reset();
    return std::nullopt;
  }
  if (!cells.running) return std::nullopt;
  const Duration d = scaled_duration(kFlashMs, p.scale);
  const Instant t = now();
  // A sample time earlier than the start counts as zero elapsed, which keeps the strength from
  // exceeding its starting value.
  const Duration elapsed = t < cells.running->start ? Duration::zero() : t - cells.running->start;
  // The zero test also protects the division below when the speed factor scales the duration to
  // nothing.
  if (d == Duration::zero() || elapsed >= d) {
    release_running_flashes(cells);
    cells.running.reset();
    return std::nullopt;
  }
  // Reached only while a flash runs, so a cell at rest does not follow frame ticks.
  read_frame();
  const double progress =
      std::min(static_cast<double>(elapsed.count()) / static_cast<double>(d.count()), 1.0);
  // The squared remainder makes the fade quick at first: halfway through, 0.18 × 0.5 × 0.5 leaves
  // 0.045.
  return FlashTint{cells.running->direction, kStartStrength * (1 - progress) * (1 - progress)};
}

core::theme::Color flash_background(const FlashTint& tint) {
  using core::theme::ThemeToken;
  core::theme::Color c =
      theme::color(tint.direction == FlashDirection::Up ? ThemeToken::BgGain : ThemeToken::BgLoss);
  // The token's own alpha is a faint row fill; a flash that starts at a fifth of it shows
  // nothing. It starts where it stands out from the page and the card, then fades out.
  const std::array<core::theme::Color, 2> grounds = {theme::color(ThemeToken::BgPrimary),
                                                     theme::color(ThemeToken::BgSurface)};
  // Tests an alpha against both grounds, since the same tint may be painted over either.
  const auto shows = [&](uint8_t alpha) {
    return std::all_of(grounds.begin(), grounds.end(), [&](core::theme::Color g) {
      return theme::contrast_ratio(theme::laid_over({c.r, c.g, c.b, alpha}, g), g) >= kFlashContrast;
    });
  };
  // Searches upward from the token's own alpha, so the result is never fainter than the theme's
  // fill, and stops at 255 even if the contrast is not reached.
  int start = c.a;
  while (start < 255 && !shows(static_cast<uint8_t>(start))) ++start;
  // Dividing by the starting strength makes a fresh flash use the full alpha found above. With a
  // start of 80, a strength of 0.045 gives 80 × 0.25 = 20.
  c.a = static_cast<uint8_t>(std::clamp(std::round(start * tint.strength / kStartStrength), 0.0, 255.0));
  return c;
}

}  // namespace vek::app::animation
