/*
 * Reads the stored saved views as rows for the holdings page, and puts the page right after the
 * store refused a write. A refusal carries either the list read back or nothing, which decides
 * whether the shown list is replaced or just trimmed. The active selection is then checked against
 * the corrected list and the notice is set last, all in one batch.
 */
#include "app/logic/window/effects/saved_views_store.h"

#include <algorithm>
#include <utility>

#include "core/config/config.h"
#include "data/views/saved_views.h"
#include "reactive/reactive.h"
#include "reactive/set_if_changed.h"

namespace vek::app::window {

std::optional<std::vector<state::SavedViewRow>> read_saved_view_rows(const data::SqliteRepository& repo) {
  auto views = data::views::list_saved_views(repo);
  if (!views) return std::nullopt;
  std::vector<state::SavedViewRow> rows;
  rows.reserve(views->size());
  for (const auto& v : *views) {
    auto spec = core::config::write_pretty(v.spec);
    // Gives an engaged but empty list, unlike the nullopt above: the caller sees a store that was
    // read and holds no views, and the rows gathered so far are dropped.
    if (!spec) return std::vector<state::SavedViewRow>();
    rows.push_back({v.id, v.scope, v.starred, std::move(*spec), v.name, v.created_at, v.updated_at});
  }
  return rows;
}

std::string saved_view_refusal_text(const state::SavedViewRefusal& refusal) {
  using A = state::SavedViewRefusal::Action;
  const std::string named = refusal.name.empty() ? std::string() : " \u201c" + refusal.name + "\u201d";
  std::string head;
  switch (refusal.action) {
    case A::Save: head = "Couldn't save view" + named; break;
    case A::Delete: head = "Couldn't delete view" + named; break;
    case A::Star: head = "Couldn't set the default view"; break;
  }
  return refusal.error.empty() ? head : head + ": " + refusal.error;
}

void apply_saved_view_refusal(const state::HoldingsState& holdings, state::SavedViewRefusal refusal) {
  std::string text = saved_view_refusal_text(refusal);
  reactive::batch([&] {
    if (refusal.stored) {
      reactive::set_if_changed(holdings.saved_views, std::move(*refusal.stored));
    } else if (refusal.action == state::SavedViewRefusal::Action::Save) {
      // Nothing could be read back: at least the view this write would have made goes (a
      // view made here has not been changed since; a rename or update stamps it anew).
      holdings.saved_views.update([&](std::vector<state::SavedViewRow>& rows) {
        // With stamps created 10, updated 10 the row goes; with created 10, updated 12 it is an
        // existing view whose later save failed, and it stays.
        std::erase_if(rows, [&](const state::SavedViewRow& r) {
          return r.id == refusal.id && r.created_at == r.updated_at;
        });
      });
    }
    // Read untracked, as the list is below, so an effect calling this does not come to depend on
    // either.
    if (const auto active = holdings.active_saved_view.get_untracked()) {
      const bool listed =
          holdings.saved_views.with_untracked([&](const std::vector<state::SavedViewRow>& rows) {
            return std::any_of(rows.begin(), rows.end(),
                               [&](const state::SavedViewRow& r) { return r.id == *active; });
          });
      // The tracking effect then counts the page's filters as unsaved again.
      if (!listed) holdings.active_saved_view.set(std::nullopt);
    }
    holdings.saved_view_notice.set(std::move(text));
  });
}

}  // namespace vek::app::window
