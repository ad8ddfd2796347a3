#pragma once
// Animated amounts: when a number that stays on screen changes it glides from the number
// shown to the new one. Each use site makes an AmountAnimation together with its view; the
// effect notices changes and the sampler, called from a text or style function, gives the
// number to show at the current frame. At rest the sampler follows nothing, so the function
// that calls it reads the same source and is created after the effect: a change then runs
// the effect first and the sampler sees the new tween.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/logic/kit/animation/motion.h"
#include "app/logic/kit/animation/tween.h"
#include "core/decimal.h"
#include "reactive/reactive.h"

namespace vek::app::animation {

struct RunningAmount {
  DecimalTween tween;
  bool released = false;  // gave back its frame request
};

// Shared by the effect and the sampler of one animated amount.
struct AmountAnimation {
  std::optional<RunningAmount> running;     // none while the value rests
  std::optional<core::Decimal> last_shown;  // what the sampler showed last

  AmountAnimation() = default;
  AmountAnimation(const AmountAnimation&) = delete;
  AmountAnimation& operator=(const AmountAnimation&) = delete;
  ~AmountAnimation();  // one dropped mid-way gives its frame request back
};

// Runs at once and again when what `source` reads, or the preference, changes. A new
// value different from the one shown starts a tween from the number on screen; the first
// value, an equal value and a value under reduced or disabled motion show at once.
reactive::Effect animate_amount(std::function<core::Decimal()> source, MotionKind kind,
                                std::shared_ptr<AmountAnimation> cells);

// The number to show now; while it moves the caller follows frame ticks. Writes what it
// returns into last_shown, so a new target starts from the number on screen.
core::Decimal amount_value(AmountAnimation& cells);

// `value` written in the shape of `templ`: its sign style, currency prefix, "p" suffix,
// number of decimals (2 when they cannot be read, none when it has no "."), and any tail
// from " (" on. Rounded half to even; thousands grouped with "," when the template is money
// (a currency prefix or "p") or groups its own: 1180.4 in "+$1,234.56 (+1.2%)" gives
// "+$1,180.40 (+1.2%)".
std::string format_like(std::string_view templ, const core::Decimal& value);
// The decimals format_like writes in the shape of `templ`.
uint32_t written_places(std::string_view templ);

}  // namespace vek::app::animation
