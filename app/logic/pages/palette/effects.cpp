/*
 * Installs the reactive effects that run the palette, on top of small pure helpers that work out
 * the placeholder, the breadcrumb and the highlight. Opening captures the context and a snapshot
 * of recents. Ranking then publishes results into the session, and the next effect moves the
 * highlight to suit them. A highlight change in turn asks for a scroll, unless it came from
 * hovering. The effects share state through the session's signals and the rank cache, which the
 * caller also receives.
 */
#include "app/logic/pages/palette/effects.h"

#include <utility>

#include "app/logic/window/state/app_state.h"
#include "core/unicode.h"
#include "reactive/reactive.h"

namespace vek::app::palette {

// The default stands in both with no steps and when the top step has an empty prompt.
std::string step_placeholder(const std::vector<PaletteStep>& steps) {
  if (steps.empty() || steps.back().prompt.empty()) return std::string(kDefaultPlaceholder);
  return steps.back().prompt;
}

bool step_active(const std::vector<PaletteStep>& steps) { return !steps.empty(); }

Breadcrumb step_breadcrumb(const std::vector<PaletteStep>& steps) {
  Breadcrumb out;
  for (const PaletteStep& s : steps) out.crumbs.push_back(s.crumb);
  // Unlike the placeholder, an empty prompt is kept here: the hint is then an empty string, and
  // nullopt only when there are no steps.
  if (!steps.empty()) out.hint = steps.back().prompt;
  return out;
}

std::optional<std::string> row_key(const PaletteRow& row) {
  if (const auto* item = std::get_if<row::Item>(&row)) return item->scored.entry.id;
  if (const auto* symbol = std::get_if<row::Symbol>(&row)) return symbol->symbol.symbol;
  return std::nullopt;
}

size_t kept_highlight(const PaletteResults& results, const std::optional<std::string>& pinned,
                      size_t current) {
  // Ordinals count selectable rows only: with a header and two items, the second item sits at
  // index 2 but has ordinal 1. A pinned row that is no longer listed falls through to the clamp.
  if (pinned && !results.rows.empty())
    for (const PaletteRow& r : results.rows) {
      if (const auto* item = std::get_if<row::Item>(&r); item && item->scored.entry.id == *pinned)
        return item->ordinal;
      if (const auto* symbol = std::get_if<row::Symbol>(&r);
          symbol && core::unicode::ascii_upper(symbol->symbol.symbol) == *pinned)
        return symbol->ordinal;
    }
  // Without this, selectable - 1 would wrap around to the largest size_t.
  if (results.selectable == 0) return 0;
  // A highlight of 7 over 5 selectable rows becomes 4, the last one.
  return std::min(current, results.selectable - 1);
}

PaletteEffects install_palette_effects(const PaletteRuntime& rt, PaletteEffectsInput input) {
  // The lambdas capture this by value, so they hold their own copy of the session and do not
  // depend on rt outliving the call.
  const PaletteSession& session = rt.session;
  PaletteEffects fx{reactive::create_signal(std::string(kDefaultPlaceholder)),
                    reactive::create_signal(Breadcrumb{}), reactive::create_signal(false),
                    std::make_shared<RankCache>()};
  const state::AppState app = rt.app;

  // Open and close.
  reactive::create_effect([app, session, focus = input.focus, clock = rt.clock] {
    const bool open = app.nav.palette_open.get();
    // Untracked, so that only palette_open reruns this effect.
    reactive::untrack([&] {
      if (open) {
        if (focus) focus->focus();
        session.palette.context.set(capture_context(app, clock));
        // Ranking reads this snapshot, so a change to the stored recents while the palette is open
        // does not reorder the list.
        session.recents_snapshot.set(app.prefs.palette_recents.get_untracked());
      } else {
        session.steps.update([](std::vector<PaletteStep>& steps) { steps.clear(); });
        session.active_flow.set(std::nullopt);
        session.pending_entry.set(std::nullopt);
        session.saved->clear();
        if (focus) focus->release();
      }
    });
  });

  // Ranking, then keeping the highlight for what it published. Only while the palette is open:
  // closed, each portfolio arrival would rank every security and note again for no one to
  // see; opening ranks at once.
  reactive::create_effect([app, session, cache = fx.cache, symbols = input.symbols,
                           status = input.symbol_status, cut = input.symbols_cut] {
    if (!app.nav.palette_open.get()) return;
    rank_entries(app, session, *cache, symbols, status, cut);
  });
  // Holds the query of the last results across runs; nullopt until the first run.
  auto remembered = std::make_shared<std::optional<std::string>>();
  reactive::create_effect([app, session, remembered] {
    const SharedResults results = session.results.get();
    reactive::untrack([&] {
      const std::string query = app.nav.palette_query.get_untracked();
      // A new query, or the first run, drops the pin and starts at the top row. New results for
      // the same query, such as symbols arriving late, keep the user's place.
      if (!*remembered || **remembered != query) {
        if (session.pinned.get_untracked()) session.pinned.set(std::nullopt);
        if (session.highlight.get_untracked() != 0) session.highlight.set(0);
      } else {
        const size_t next =
            kept_highlight(*results, session.pinned.get_untracked(), session.highlight.get_untracked());
        if (next != session.highlight.get_untracked()) session.highlight.set(next);
      }
      *remembered = query;
    });
  });

  // Derived values, written only on change.
  reactive::create_effect([session, fx] {
    const auto steps = session.steps.get();
    std::string placeholder = step_placeholder(steps);
    // The old value is read untracked so the effect does not depend on a signal it writes.
    if (fx.placeholder.get_untracked() != placeholder) fx.placeholder.set(std::move(placeholder));
    Breadcrumb crumbs = step_breadcrumb(steps);
    if (fx.breadcrumb.get_untracked() != crumbs) fx.breadcrumb.set(std::move(crumbs));
    if (fx.step_active.get_untracked() != step_active(steps)) fx.step_active.set(step_active(steps));
  });

  // The row to bring into view, asked for after the update pass.
  reactive::create_effect([session, scheduler = rt.scheduler] {
    const size_t highlight = session.highlight.get();
    // Consumes the flag, so one hover skips one scroll and the next highlight change scrolls
    // again.
    if (std::exchange(*session.hover_move, false)) return;
    if (!scheduler) return;
    scheduler->schedule_once(std::chrono::milliseconds(0),
                             [scroll = session.scroll_request, highlight] { scroll.try_set(highlight); });
  });
  return fx;
}

}  // namespace vek::app::palette
