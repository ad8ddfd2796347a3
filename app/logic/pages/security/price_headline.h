#pragma once
// The drawer's price headline: the key it is rebuilt on (whether a price and a day change
// exist), the day change of the last two closes, and the host's animations that outlive
// each rebuild: the price and change glides and the flash behind them when the last close
// moves.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "app/logic/kit/animation/amount.h"
#include "app/logic/kit/animation/flash.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/state/position_detail.h"
#include "core/currency.h"
#include "core/decimal.h"
#include "core/records.h"
#include "reactive/reactive.h"

namespace vek::app::security {

// presence: 2 without a holding, 1 with a price (core::shown_price: a bar, or a usable stored
// quote, as offline without history), 0 without either; the change is headline_change's.
struct HeadlineKey {
  uint8_t presence = 2;
  bool change_available = false;
  friend bool operator==(const HeadlineKey&, const HeadlineKey&) = default;
};
HeadlineKey headline_key(const std::optional<state::PositionDetail>& holding);

// The price the drawer shows, the security page's and the holdings row's (core::shown_price
// in the security's currency); none without a bar or a usable quote.
std::optional<core::Decimal> last_close(const std::optional<state::PositionDetail>& holding);
// The day's move of that price as a ratio, shown_price's; none when it cannot be computed.
std::optional<core::Decimal> headline_change(const std::optional<state::PositionDetail>& holding);

// Owned by the host; the content rebuilt under it reads the values through these.
struct HeadlineAnimations {
  reactive::Memo<core::Decimal> price_target;   // the last close, zero without one
  reactive::Memo<core::Decimal> change_target;  // the day change, zero without one
  std::shared_ptr<animation::AmountAnimation> price;
  std::shared_ptr<animation::AmountAnimation> change;
  std::shared_ptr<animation::FlashAnimation> flash;
};
// In the current scope: the two glides (200 ms ease-out, the motion scale clamped to 0..4;
// at once with motion off or reduced) and the flash (never on the first close, nor with
// flashes off or reduced motion). An unchanged close restarts nothing.
HeadlineAnimations install_headline_animations(
    reactive::Signal<std::optional<state::PositionDetail>> holding);

// The flash as the host reads it: direction 0 up, 1 down, 2 none, and its strength.
struct FlashReading {
  uint8_t direction = 2;
  double intensity = 0;
  friend bool operator==(const FlashReading&, const FlashReading&) = default;
};
FlashReading read_flash(animation::FlashAnimation& flash);

// The host's box: padding 4/2, radius 6, the flash's tint behind it while one runs.
theme::StyleRecord headline_host_style(animation::FlashAnimation& flash);
// The row: items centred, no gaps.
theme::StyleRecord headline_row_style();
// "—" while there is no price: 24, TextSecondary.
theme::StyleRecord headline_placeholder_style();

// A pill names the price's currency when it is known and not the display currency.
bool shows_currency_pill(const std::optional<core::Currency>& price_currency, core::Currency display);

}  // namespace vek::app::security
