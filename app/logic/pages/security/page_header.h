#pragma once
// The security page header's texts, looks and its one action: title and subtitle, the
// next-earnings caption, the price in the price currency with its currency pill, the held
// test, and "+ Tag", which names the security to the tag picker.

#include <cstdint>
#include <optional>
#include <string>

#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/pages/security/snapshots.h"
#include "app/logic/window/state/records.h"
#include "core/datetime.h"
#include "reactive/reactive.h"

namespace vek::app::security {

// The overview's name when loaded and not empty; else the selection's name; else its symbol.
std::string header_title(const HeaderSnapshot& snap);
// "{exchange}: {symbol}" when the loaded overview has an exchange (even an empty one); else
// the symbol.
std::string header_subtitle(const HeaderSnapshot& snap);
// The selection's symbol without surrounding white space.
std::string header_trimmed_symbol(const HeaderSnapshot& snap);
// A symbol is there and some position row carries the held key.
bool header_held(const HeaderSnapshot& snap);
// The overview's currency when loaded, else the held key's security record's, else the base.
core::Currency header_price_currency(const HeaderSnapshot& snap);
// The last close in the price currency, or "—".
std::string header_price_text(const HeaderSnapshot& snap);
// The price currency when a price shows and it differs from the base currency.
std::optional<core::Currency> header_currency_pill(const HeaderSnapshot& snap);

// The next earnings today or later: the date and the days until it (the caption colours
// itself: EventEarnings within a week).
struct EarningsCaption {
  core::Date date{};
  int64_t days = 0;
  friend bool operator==(const EarningsCaption&, const EarningsCaption&) = default;
};
std::optional<EarningsCaption> header_earnings_caption(const HeaderSnapshot& snap, core::Date today);

// "+ Tag": the tag picker opens for (held key, symbol as navigated to).
components::EventFlow add_tag_click(reactive::Signal<std::optional<state::SecurityTarget>> target,
                                    const HeaderSnapshot& snap);

// Looks, in the order the header is built.
theme::StyleRecord header_root_style();
theme::StyleRecord header_left_column_style();
theme::StyleRecord header_meta_row_style();
theme::StyleRecord header_subtitle_style();
theme::StyleRecord held_pill_style();
// "+ Tag": caption, TextSecondary, pointer, padding 8 by 2, 1 px BorderSubtle, radius 4;
// hovered TextPrimary on BgHover.
theme::StyleRecord outlined_chip_style();
// Aligned to the bottom; 12 between price, pill and badge, 8 without a badge.
theme::StyleRecord price_group_style(bool with_badge);
theme::StyleRecord header_price_style();
theme::StyleRecord header_price_dash_style();
// Lifts the currency pill towards the price's baseline.
theme::StyleRecord currency_slot_style();

}  // namespace vek::app::security
