#include "app/logic/window/effects/navigation_effects.h"

#include <optional>

#include "app/logic/support/perf/perf.h"
#include "app/logic/window/state/app_state.h"
#include "reactive/reactive.h"

namespace vek::app::window {

void prebuild_page(state::Signal<bool> flag) {
  if (flag.is_alive() && !flag.get_untracked()) flag.set(true);
}

const std::array<state::View, 12>& warmup_order() {
  using state::View;
  static const std::array<View, 12> order = {
      View::Holdings, View::Performance, View::Transactions, View::Allocation, View::Chart, View::Accounts,
      View::Tags,     View::Settings,    View::Notes,        View::Security,   View::Tag,   View::Overview};
  return order;
}

void install_nav_history_effect(const state::NavigationState& nav) {
  auto previous = std::make_shared<std::optional<state::View>>();
  reactive::create_effect([nav, previous] {
    const state::View now = nav.current_view.get();
    if (nav.history_step.get_untracked()) {
      nav.history_step.set(false);
    } else if (*previous && **previous != now) {
      auto back = nav.back_history.get_untracked();
      if (back.empty() || back.back() != **previous) back.push_back(**previous);
      nav.back_history.set(std::move(back));
      nav.forward_history.set({});
    }
    *previous = now;
  });
}

void install_page_switch_effect(const state::NavigationState& nav, std::function<void()> clear_focus,
                                std::optional<bool> trace) {
  auto previous = std::make_shared<std::optional<state::View>>();
  reactive::create_effect([view = nav.current_view, clear_focus = std::move(clear_focus), trace, previous] {
    const state::View now = view.get();
    if (trace.value_or(perf::tracing_on())) perf::mark_page_switch(std::chrono::steady_clock::now());
    if (*previous && **previous != now && clear_focus) clear_focus();
    *previous = now;
  });
}

void install_page_warmup_effect(const state::AppState& s, std::shared_ptr<animation::Scheduler> scheduler) {
  // Whether the portfolio was ready at the last run; unknown before the first.
  auto was_ready = std::make_shared<std::optional<bool>>();
  reactive::create_effect([nav = s.nav, not_ready = s.portfolio.portfolio_not_ready, scheduler, was_ready] {
    const bool ready = !not_ready.get();
    const bool became_ready = ready && *was_ready != std::optional<bool>(true);
    *was_ready = ready;
    if (!became_ready || !scheduler) return;
    const bool quick = nav.quick_warmup.get_untracked();
    const int step = quick ? 50 : 200;
    const int base = quick ? 100 : 500;
    const auto& order = warmup_order();
    for (size_t i = 0; i < order.size(); ++i) {
      auto flag = nav.prebuild.find(order[i]);
      if (flag == nav.prebuild.end()) continue;
      scheduler->schedule_once(std::chrono::milliseconds(base + static_cast<int>(i) * step),
                               [flag = flag->second] { prebuild_page(flag); });
    }
    scheduler->schedule_once(std::chrono::milliseconds(base + 13 * step + 100),
                             [flag = nav.warmup_done] { prebuild_page(flag); });
  });
}

}  // namespace vek::app::window
