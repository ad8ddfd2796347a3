#pragma once
// Flash on change: a value that moves tints its cell green or red for a moment, strongest
// at first and fading with an ease-out over 600 ms times the speed factor.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/logic/kit/animation/tween.h"
#include "core/decimal.h"
#include "core/theme/color.h"
#include "reactive/reactive.h"

namespace vek::app::animation {

enum class FlashDirection : uint8_t { Up, Down };

struct RunningFlash {
  Instant start;
  FlashDirection direction = FlashDirection::Up;
  bool released = false;  // gave back its frame request
};

// Shared by the effect and the sampler of one flashing value.
struct FlashAnimation {
  std::optional<RunningFlash> running;
  std::optional<core::Decimal> previous;  // the value the effect saw last

  FlashAnimation() = default;
  FlashAnimation(const FlashAnimation&) = delete;
  FlashAnimation& operator=(const FlashAnimation&) = delete;
  ~FlashAnimation();  // one dropped mid-way gives its frame request back
};

struct FlashTint {
  FlashDirection direction = FlashDirection::Up;
  double strength = 0;  // 0.18 at the start, falling to 0
};

// Runs at once and again when what `source` reads changes. A value different from the one
// seen before starts a flash (restarting a running one with the new direction) when flashes
// are allowed; the first value never flashes.
reactive::Effect flash_on_change(std::function<core::Decimal()> source,
                                 std::shared_ptr<FlashAnimation> cells);
// The same for a value that may be unknown: none keeps the value seen before, so a value
// that goes away and comes back unchanged does not flash.
reactive::Effect flash_on_known_change(std::function<std::optional<core::Decimal>()> source,
                                       std::shared_ptr<FlashAnimation> cells);

// The tint to paint now; while one shows the caller follows frame ticks. None once the
// flash is over or flashes are switched off, which also gives back its frame request.
std::optional<FlashTint> flash_tint(FlashAnimation& cells);

// The theme's gain or loss background, at the start of a flash at least as opaque as shows
// kFlashContrast against the page and the card, its alpha then falling with the strength.
inline constexpr double kFlashContrast = 1.2;
core::theme::Color flash_background(const FlashTint& tint);

}  // namespace vek::app::animation
