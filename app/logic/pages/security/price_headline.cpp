/*
 * Turns the selected holding into the headline's price, day change, rebuild key and animations.
 * The key, the glide targets and the flash all go through shown(), so they agree on when a price
 * exists. install_headline_animations feeds the holding signal into the animations, and
 * headline_host_style reads the flash back through read_flash to colour the box.
 */
#include "app/logic/pages/security/price_headline.h"

#include <utility>

#include "app/logic/kit/animation/motion.h"
#include "app/logic/kit/security/styles.h"
#include "app/logic/kit/theme/colors.h"
#include "core/holding_figures.h"
#include "core/money.h"

namespace vek::app::security {

namespace {
using T = core::theme::ThemeToken;

// A glide needs a number, so a missing price becomes zero here; headline_key is what still tells
// "no price" from a price of zero.
core::Decimal price_target(const std::optional<state::PositionDetail>& holding) {
  return last_close(holding).value_or(core::Decimal());
}

core::Decimal change_target(const std::optional<state::PositionDetail>& holding) {
  return headline_change(holding).value_or(core::Decimal());
}

// The security page's and the holdings row's price, in the security's currency.
std::optional<core::ShownPrice> shown(const state::PositionDetail& holding) {
  // A missing quote is passed as a null pointer, which leaves the bars as the other source of a
  // price.
  return core::shown_price(holding.quote ? &*holding.quote : nullptr, holding.bars, holding.splits,
                           holding.currency);
}
}  // namespace

HeadlineKey headline_key(const std::optional<state::PositionDetail>& holding) {
  if (!holding) return HeadlineKey{};
  const std::optional<core::ShownPrice> price = shown(*holding);
  // The flag records that a change exists, not its value: a day change of exactly zero still gives
  // true, and a price that moves without gaining or losing its change leaves the key equal.
  return HeadlineKey{static_cast<uint8_t>(price ? 1 : 0), price && price->day_change};
}

std::optional<core::Decimal> last_close(const std::optional<state::PositionDetail>& holding) {
  if (!holding) return std::nullopt;
  const std::optional<core::ShownPrice> price = shown(*holding);
  return price ? std::optional(price->last) : std::nullopt;
}

std::optional<core::Decimal> headline_change(const std::optional<state::PositionDetail>& holding) {
  if (!holding) return std::nullopt;
  const std::optional<core::ShownPrice> price = shown(*holding);
  return price ? price->day_change : std::nullopt;
}

HeadlineAnimations install_headline_animations(
    reactive::Signal<std::optional<state::PositionDetail>> holding) {
  HeadlineAnimations a{
      reactive::create_memo<core::Decimal>([holding] { return holding.with(price_target); }),
      reactive::create_memo<core::Decimal>([holding] { return holding.with(change_target); }),
      std::make_shared<animation::AmountAnimation>(),
      std::make_shared<animation::AmountAnimation>(),
      std::make_shared<animation::FlashAnimation>(),
  };
  // The memos pass a refresh on only when the target moved, so an unchanged
  // close leaves a running glide alone.
  animation::animate_amount([m = a.price_target] { return m.get(); }, animation::MotionKind::Quad200,
                            a.price);
  animation::animate_amount([m = a.change_target] { return m.get(); }, animation::MotionKind::Quad200,
                            a.change);
  // Reads last_close and not the price_target memo, because the memo's zero would make a price
  // that has just appeared look like a move up from zero.
  animation::flash_on_known_change([holding] { return holding.with(last_close); }, a.flash);
  return a;
}

FlashReading read_flash(animation::FlashAnimation& flash) {
  const std::optional<animation::FlashTint> tint = animation::flash_tint(flash);
  // No running tint gives the default reading, direction 2 with intensity 0.
  if (!tint) return FlashReading{};
  return FlashReading{static_cast<uint8_t>(tint->direction == animation::FlashDirection::Up ? 0 : 1),
                      tint->strength};
}

theme::StyleRecord headline_host_style(animation::FlashAnimation& flash) {
  const FlashReading r = read_flash(flash);
  research::ToneTint tint;
  // Direction 2 keeps the default tint; 0 maps to Gain and 1 to Loss, in step with read_flash.
  if (r.direction != 2) tint = {r.direction == 0 ? research::Tone::Gain : research::Tone::Loss, r.intensity};
  return research::tone_tint_style(tint);
}

theme::StyleRecord headline_row_style() {
  theme::StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  return s;
}

theme::StyleRecord headline_placeholder_style() {
  theme::StyleRecord s;
  s.font_size = 24.0F;
  s.color = theme::color(T::TextSecondary);
  return s;
}

bool shows_currency_pill(const std::optional<core::Currency>& price_currency, core::Currency display) {
  // An unknown currency gives false, so no pill; a USD price under a EUR display gives true, a EUR
  // price under EUR false.
  return price_currency && *price_currency != display;
}

}  // namespace vek::app::security
