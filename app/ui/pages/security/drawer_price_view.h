#pragma once
// The drawer's price pieces: the headline under its animated host, the 180 px price history
// chart and the 52-week range bar.

#include <QWidget>
#include <optional>

#include "app/logic/pages/security/drawer_sections.h"
#include "app/logic/pages/security/price_chart.h"
#include "app/logic/pages/security/price_headline.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::security {

// What one headline build shows; the readers come from the host.
struct HeadlineInputs {
  std::shared_ptr<app::animation::AmountAnimation> price;
  std::shared_ptr<app::animation::AmountAnimation> change;
  reactive::Memo<core::Decimal> price_target;
  reactive::Memo<core::Decimal> change_target;
  reactive::Signal<app::security::DrawerHolding> holding;
  reactive::Signal<core::Currency> display_currency;
};

// "—" without a price; else the price, its currency pill and, with a change, the change pill.
QWidget* price_headline(const app::security::HeadlineKey& key, const HeadlineInputs& in);
// The headline rebuilt on every change of the holding; glides and flash live here.
ui::toolkit::View* price_headline_host(reactive::Signal<app::security::DrawerHolding> holding,
                                       reactive::Signal<core::Currency> display_currency);
// The chart over the holding and the drawer's range.
ui::toolkit::View* drawer_price_chart(reactive::Signal<app::security::DrawerHolding> holding,
                                      reactive::Signal<app::security::PriceChartRange> range,
                                      reactive::Signal<uint8_t> network_state);
// The track with its fill and the low, "52-wk range" and high texts; null without a range.
QWidget* week52_range_bar(const std::optional<app::security::Week52Key>& range);

}  // namespace vek::app::ui::security
