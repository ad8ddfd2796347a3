#include "app/logic/pages/symbol_picker/search.h"

#include <algorithm>
#include <utility>

#include "app/logic/kit/toast/toast.h"
#include "app/logic/pages/symbol_picker/symbol_picker.h"
#include "app/logic/window/state/app_state.h"
#include "core/unicode.h"
#include "data/runtime.h"

namespace vek::app::symbol_picker {

namespace {
void close_and_clear(const PickerState& p) {
  p.open.set(false);
  if (!p.query.get_untracked().empty()) p.query.set(std::string());
}
}  // namespace

PickerState make_picker_state(const state::AppState& s) {
  return PickerState{s.nav.symbol_palette_open,
                     s.portfolio.securities,
                     s.prefs.search_favorites,
                     s.subject.symbol_tags,
                     std::nullopt,
                     reactive::create_signal(std::string()),
                     reactive::create_signal(std::vector<core::SearchHit>()),
                     reactive::create_signal(size_t{0}),
                     reactive::create_signal(size_t{0}),
                     reactive::create_signal(800.0),
                     reactive::create_signal(std::vector<state::RemoteQuote>()),
                     reactive::create_signal(false),
                     reactive::create_signal(false),
                     reactive::create_trigger(),
                     std::make_shared<window::RemoteSearchSlot>()};
}

void install_search_effects(const PickerState& p, window::SymbolSearchServices services) {
  std::shared_ptr<platform::UiWaker> waker;
  if (services.main_thread_waker)
    waker = services.main_thread_waker([arrival = p.arrival] { arrival.try_notify(); });

  reactive::create_effect([p, services, waker] {
    const std::string text(core::unicode::trim(p.query.get()));
    if (p.index_status) p.index_status->track();
    if (!p.remote.is_alive()) return;
    reactive::untrack([&] {
      reactive::batch([&] {
        p.selected.set(0);
        std::vector<core::SearchHit> hits;
        if (!text.empty() && services.local) hits = services.local(text, kIndexHits);
        p.index_hits.set(std::move(hits));
        const uint64_t generation = p.slot->generation.fetch_add(1) + 1;
        auto settle = [&](std::optional<std::vector<state::RemoteQuote>> remote, bool searching) {
          if (remote) p.remote.set(std::move(*remote));
          if (p.searching.get_untracked() != searching) p.searching.set(searching);
          if (p.failed.get_untracked()) p.failed.set(false);
        };
        if (text.empty()) return settle(std::vector<state::RemoteQuote>(), false);
        if (services.cache)
          if (auto cached = services.cache->get(text)) return settle(std::move(*cached), false);
        // Without a service the last answer stays.
        if (!services.remote || !services.runtime || !services.runtime->valid())
          return settle(std::nullopt, false);
        settle(std::vector<state::RemoteQuote>(), true);
        window::RemoteSearchJob job;
        job.query = text;
        job.generation = generation;
        job.remote = services.remote;
        job.cache = services.cache;
        job.slot = p.slot;
        job.waker = waker;
        job.log_target = std::string(kLogTarget);
        job.log_message = std::string(kFailureLog);
        // A failure says so in the list (`offline_note`), never in a toast of its own.
        window::start_remote_search(*services.runtime, std::move(job));
      });
    });
  });

  reactive::create_effect([p] {
    p.arrival.track();
    if (!p.remote.is_alive()) return;
    std::optional<window::RemoteSearchOutcome> taken = window::drain_remote_search(*p.slot);
    if (!taken) return;
    reactive::untrack([&] {
      reactive::batch([&] {
        p.failed.set(taken->failed());
        p.remote.set(taken->hits ? std::move(*taken->hits) : std::vector<state::RemoteQuote>());
        p.searching.set(false);
      });
    });
  });

  // Opening selects the first row (the view moves the focus); closing empties the query.
  reactive::create_effect([p, was_open = std::make_shared<bool>(p.open.get_untracked())] {
    const bool open = p.open.get();
    if (open == std::exchange(*was_open, open)) return;
    reactive::untrack([&] {
      if (open) {
        p.selected.set(0);
      } else if (!p.query.get_untracked().empty()) {
        p.query.set(std::string());
      }
    });
  });
}

PickAction expand_tag_pick(PickAction add, reactive::Signal<state::SymbolTagMap> memberships) {
  return [add = std::move(add), memberships](const SymbolPick& pick) {
    if (!add) return;
    if (pick.kind != PickKind::Tag) return add(pick);
    const state::SymbolTagMap map = memberships.get_untracked();
    if (!map) return;
    std::vector<std::string> members;
    for (const auto& [security, tags] : *map) {
      if (!tags) continue;
      if (std::any_of(tags->begin(), tags->end(), [&](const core::TagId& t) { return t.str() == pick.key; }))
        members.push_back(security.str());
    }
    std::sort(members.begin(), members.end());
    for (std::string& m : members) add({PickKind::Symbol, std::move(m)});
  };
}

void route_plain(const PickRoutes& routes, const PickerState& p, const SymbolPick& pick) {
  expand_tag_pick(routes.add, p.memberships)(pick);
}

void route_new_pane(const PickRoutes& routes, const PickerState& p, const SymbolPick& pick) {
  if (pick.kind == PickKind::Tag) return route_plain(routes, p, pick);
  if (routes.new_pane) routes.new_pane(pick);
}

void pick_row(const PickRoutes& routes, const PickerState& p, const SymbolPick& pick) {
  const std::function<void(const SymbolPick&)> plain = [routes, p](const SymbolPick& chosen) {
    route_plain(routes, p, chosen);
  };
  (void)pick_result<SymbolPick>(plain, p.open, p.query, pick);
}

bool search_keys(const PickRoutes& routes, const PickerState& p, const keymap::KeyPress& press) {
  if (press.kind != keymap::KeyEventKind::Down) return false;
  const auto* key = std::get_if<keymap::ToolkitKey>(&press.key);
  if (!key) return false;
  switch (*key) {
    case keymap::ToolkitKey::ArrowDown: {
      const size_t n = p.result_count.get_untracked();
      if (n > 0) p.selected.set((p.selected.get_untracked() + 1) % n);
      return true;
    }
    case keymap::ToolkitKey::ArrowUp: {
      const size_t n = p.result_count.get_untracked();
      const size_t at = p.selected.get_untracked();
      if (n > 0) p.selected.set(at == 0 ? n - 1 : at - 1);
      return true;
    }
    case keymap::ToolkitKey::Escape: close_and_clear(p); return true;
    case keymap::ToolkitKey::Enter: {
      const PickerInputs in = reactive::untrack([&] { return symbol_picker::top_bar_search_inputs(p); });
      const std::vector<SearchEntry> entries = build_entries(in);
      if (in.selected < entries.size()) {
        const SymbolPick pick = entries[in.selected].target;
        if (press.control || press.super) {
          route_new_pane(routes, p, pick);
        } else {
          route_plain(routes, p, pick);
        }
        close_and_clear(p);
        return true;
      }
      const std::string text(core::unicode::trim(in.query));
      if (!text.empty() && !in.searching)
        toast::warn("No matching symbol", "\u201c" + text + "\u201d isn\u2019t a known ticker.");
      return true;
    }
    default: return false;
  }
}

}  // namespace vek::app::symbol_picker

namespace vek::app::symbol_picker {

symbol_picker::PickerInputs top_bar_search_inputs(const symbol_picker::PickerState& p) {
  symbol_picker::PickerInputs in;
  in.query = p.query.get();
  in.held = symbol_picker::held_rows(p.securities.get());
  in.remote_hits = p.remote.get();
  in.local_entries = p.index_hits.get();
  in.selected = p.selected.get();
  in.searching = p.searching.get();
  in.failed = p.failed.get();
  in.favorites = p.favorites.get();
  return in;
}

}  // namespace vek::app::symbol_picker
