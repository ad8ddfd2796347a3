// The layout resolution over a saved list of 1,000 widgets with the faults a hand-edited
// or stale list has (unknown kinds, repeated single-instance kinds, sizes a kind does not
// allow, missing options, empty and repeated ids); and one run of the window's mailbox
// drain over 100 agent navigation requests and 100 surface changes, each navigation
// answered with the page it led to, each surface found through the catalog.

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "app/logic/window/catalog/catalog.h"
#include "app/logic/window/catalog/surface_lists.h"
#include "app/logic/window/mailbox/mailbox_drain.h"

namespace {

using vek::data::config::WidgetPref;
using vek::data::config::WidgetSize;

std::vector<WidgetPref> faulty_layout(size_t n) {
  static const char* kKinds[] = {"metric", "metric", "metric", "performance",
                                 "risk",   "tags",   "gone",   "market"};
  std::mt19937 rng(1000);
  std::uniform_int_distribution<int> kind(0, 7), size(0, 4), id(0, 9);
  std::vector<WidgetPref> out(n);
  for (size_t i = 0; i < n; ++i) {
    out[i].kind = kKinds[kind(rng)];
    out[i].size = static_cast<WidgetSize>(size(rng));
    const int pick = id(rng);
    out[i].id = pick == 0 ? "" : pick == 1 ? "w7" : "a" + std::to_string(i);
  }
  return out;
}

void resolve_layout(benchmark::State& state) {
  const auto saved = faulty_layout(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(vek::app::catalog::resolve_layout(saved));
}
BENCHMARK(resolve_layout)->Arg(1000)->Unit(benchmark::kMicrosecond);

namespace state = vek::app::state;

// Handlers as small as the window's can be: a view by its name, a surface by its key.
vek::app::window::AgentRequestHandlers navigating_handlers() {
  vek::app::window::AgentRequestHandlers h;
  h.ui_pref = [](const state::AppState& s, vek::app::window::UiPrefRequest r) {
    if (auto items = vek::app::catalog::items_for_surface(s, r.surface)) items->items.set(std::move(r.items));
  };
  h.show = [](const state::AppState& s, vek::app::window::ShowRequest r) {
    if (r.request) {
      const auto& view = std::get<vek::agent::ShowView>(*r.request);
      if (auto v = state::view_from_name(view.view)) s.nav.current_view.set(*v);
    }
    r.reply.send(vek::agent::WindowState{std::string(state::view_name(s.nav.current_view.get_untracked())),
                                         std::nullopt, std::nullopt});
  };
  return h;
}

void drain_agent_requests(benchmark::State& state) {
  auto scope = vek::reactive::Scope::root().child();
  vek::app::window::DrainContext ctx;
  ctx.app = scope.run([] { return state::AppState::create_empty(); });
  ctx.agent = navigating_handlers();
  static const char* kViews[] = {"overview", "holdings", "charts", "notes", "performance"};
  const auto modules = *vek::app::catalog::default_items("security.modules");
  size_t answered = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ctx.mailbox.write([&](vek::app::window::UiMailbox& m) {
      for (int i = 0; i < 100; ++i) {
        m.show_requests.push_back(
            {vek::agent::WindowRequest{vek::agent::ShowView{kViews[i % 5]}},
             vek::app::window::WindowReply([&](auto answer) { answered += answer.has_value(); })});
        m.ui_pref_requests.push_back({"security.modules", modules});
      }
    });
    state.ResumeTiming();
    scope.run([&] { vek::app::window::drain_ui_mailbox(ctx); });
  }
  benchmark::DoNotOptimize(answered);
  scope.dispose();
}
BENCHMARK(drain_agent_requests)->Unit(benchmark::kMicrosecond);

}  // namespace
