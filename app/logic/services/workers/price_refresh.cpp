#include "app/logic/services/workers/price_refresh.h"

#include "app/logic/kit/toast/toast.h"
#include "app/logic/window/state/app_state.h"

namespace vek::app::services {

void refresh_prices_now(const state::AppState& s, const BackgroundLinks& links) {
  if (s.status.network_state.get_untracked() == window::kOffline) {
    // Said once while the network stays down; the status bar goes on saying it.
    const auto stored = s.portfolio.portfolio_snapshot.with_untracked(
        [](const state::PortfolioSnapshot& p) -> std::optional<core::Date> {
          if (!p.quotes_as_of) return std::nullopt;
          return core::utc_date(*p.quotes_as_of);
        });
    toast::report_offline(stored, data::local_today());
    return;
  }
  links.refresh_pending->store(true);
  // A full queue means a request is already waiting; the wake is sent either way.
  if (links.request_refresh) (void)links.request_refresh();
  if (links.wake) (void)links.wake();
}

void send_background_control(const BackgroundLinks& links, uint8_t value) {
  {
    std::lock_guard lock(links.control->mu);
    links.control->value = value;
  }
  if (links.request_refresh) (void)links.request_refresh();
  if (links.wake) (void)links.wake();
}

void refresh_fx_now(const BackgroundLinks& links, core::Currency base) {
  if (links.request_fx) (void)links.request_fx(base);
  if (links.wake) (void)links.wake();
}

void apply_base_currency(const BackgroundLinks& links, core::Currency base) {
  {
    std::lock_guard lock(links.base_currency->mu);
    links.base_currency->value = base;
  }
  if (links.request_fx) (void)links.request_fx(base);
  if (links.wake) (void)links.wake();
}

}  // namespace vek::app::services
