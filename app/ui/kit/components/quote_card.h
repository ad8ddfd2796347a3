#pragma once
// The quote card: a security's price, today's change and a 30-day sparkline, built once
// over the caller's signals and updated in place as they change. A click clears `dismiss`.

#include <string>
#include <vector>

#include "app/logic/kit/components/quote_card.h"
#include "app/ui/kit/toolkit/view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::components {

toolkit::View* quote_card(reactive::Signal<bool> dismiss, reactive::Signal<std::string> change,
                          reactive::Signal<bool> up, reactive::Signal<std::string> price,
                          reactive::Signal<std::vector<app::components::QuotePoint>> points);

}  // namespace vek::app::ui::components
