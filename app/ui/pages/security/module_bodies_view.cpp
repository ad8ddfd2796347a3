/*
 * Builds the bodies of the research modules from the application state. They work in two phases:
 * the reads that should cause a rebuild come first and are tracked, then the widgets are made
 * inside untrack from the values in hand. Moving a read from one phase to the other therefore
 * changes when a body refreshes. The ownership tabs and the ownership body meet through the tab
 * signal, which a chip sets and the body reads. The builders capture the state by copy, since they
 * run again long after the call that made them.
 */
#include "app/ui/pages/security/module_bodies_view.h"

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/security/research/card_styles.h"
#include "app/logic/pages/security/header_block.h"
#include "app/logic/pages/security/research_bar.h"
#include "app/logic/pages/security/security_notes.h"
#include "app/logic/window/security/recent_transactions.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/pages/security/research/estimates_card_view.h"
#include "app/ui/pages/security/research/ownership_card_view.h"
#include "app/ui/pages/security/research_bar_view.h"
#include "app/ui/pages/security/security_notes_view.h"
#include "app/ui/window/security/recent_transactions_view.h"
#include "app/ui/window/security/shared_views_view.h"
#include "core/unicode.h"

namespace vek::app::ui::security {

namespace {
using ui::toolkit::Axis;
using ui::toolkit::View;

// The host stays in place while its child is replaced, so its name and its position in the page
// survive a rebuild.
View* body_host(const char* name) {
  View* host = ui::toolkit::box(Axis::Column, [] { return app::security::research::stack_style(0); });
  host->setObjectName(QString::fromUtf8(name));
  return host;
}

// Gives a table the items and position the overlays keep for the context menu, so it needs no menu
// state of its own.
std::optional<app::components::ContextMenuHost> table_context(const state::AppState& s) {
  return app::components::ContextMenuHost{s.overlays.context_menu_items, s.overlays.context_menu_position};
}

// Callers run this outside untrack, so a change of the selection rebuilds them. Only ASCII letters
// are raised: "abc.b" becomes "ABC.B", and other characters stay as they are.
std::optional<std::string> upper_selected_symbol(const state::AppState& s) {
  const std::optional<app::security::SecurityRef> selected = app::security::selected_ref(s);
  if (!selected) return std::nullopt;
  return core::unicode::ascii_upper(selected->symbol);
}

// Copies of the rows `keep` takes, so the list outlives the signal's value.
template <class F>
std::vector<state::TransactionRow> rows_where(const state::AppState& s, F keep) {
  return s.portfolio.transaction_rows.with([&](const std::vector<state::TransactionRow>& rows) {
    std::vector<state::TransactionRow> out;
    for (const state::TransactionRow& r : rows)
      if (keep(r)) out.push_back(r);
    return out;
  });
}
}  // namespace

using ui::toolkit::Axis;
using ui::toolkit::View;

View* ownership_tabs(reactive::Signal<app::security::OwnershipTab> tab) {
  View* row = ui::toolkit::box(Axis::Row, app::security::bar_chip_group_style);
  row->setObjectName(QStringLiteral("ownership-tabs"));
  for (const auto& [label, value] : {std::pair{"Institutions", app::security::OwnershipTab::Institution},
                                     std::pair{"Funds", app::security::OwnershipTab::Fund},
                                     std::pair{"Insiders", app::security::OwnershipTab::Insider}}) {
    // The chip gets a test and an action instead of a fixed state, so a change of tab restyles the
    // chips without building the row again.
    row->add(bar_chip(
        label, [tab, value] { return tab.get() == value; }, [tab, value] { tab.set(value); }));
  }
  return row;
}

View* ownership_body(const state::AppState& s, reactive::Signal<app::security::OwnershipTab> tab) {
  View* host = body_host("ownership-body");
  ui::toolkit::dyn_child(host, [s, tab]() -> QWidget* {
    // The selection, the research data and the tab are all read here, tracked, so a change of one
    // of them builds the card again.
    const std::optional<app::security::OwnershipState> state = app::security::ownership_state(
        app::security::selected_ref(s), s.loaded.security_research.get(), tab.get());
    return reactive::untrack([&]() -> QWidget* {
      if (!state) return placeholder_label(std::string(app::security::research::kOwnershipLoading));
      research::OwnershipCardInput input;
      // The card gets addresses of data reached through `state`, which lives until this build
      // returns. The overview is dereferenced without a test, so ownership_state must yield a
      // state only when the entry has one.
      input.overview = &*state->entry->overview;
      input.holders = &state->entry->holders;
      input.short_interest = state->entry->short_interest;
      input.kind = state->tab;
      input.table_context = table_context(s);
      return research::ownership_card(input);
    });
  });
  return host;
}

View* estimates_body(const state::AppState& s) {
  View* host = body_host("estimates-body");
  ui::toolkit::dyn_child(host, [s]() -> QWidget* {
    // The first get reads the signal and tracks it, the second takes the plain pointer out of what
    // it holds.
    const std::optional<app::security::EstimatesState> state = app::security::overview_and_price_for_selected(
        app::security::selected_ref(s), s.loaded.security_research.get().get());
    return reactive::untrack([&]() -> QWidget* {
      // Without a state the card is still built, from an input left at its defaults, so the card
      // itself decides what to show then.
      research::EstimatesCardInput input;
      if (state) {
        input.overview = &state->overview;
        input.price = state->price;
      }
      return research::analyst_estimates_card(input);
    });
  });
  return host;
}

View* activity_body(const state::AppState& s) {
  View* host = body_host("activity-body");
  ui::toolkit::dyn_child(host, [s]() -> QWidget* {
    const std::optional<std::string> symbol = upper_selected_symbol(s);
    // Returns before the transactions are read: with nothing selected, a change of them triggers
    // no rebuild.
    if (!symbol)
      return reactive::untrack(
          [] { return placeholder_label(std::string(app::security::kNoSecuritySelected)); });
    const std::vector<state::TransactionRow> rows =
        s.portfolio.transaction_rows.with([&](const std::vector<state::TransactionRow>& all) {
          // activity_rows gives pointers into the signal's own vector, so the rows are copied
          // before `with` ends.
          std::vector<state::TransactionRow> out;
          for (const state::TransactionRow* r : app::security::activity_rows(all, *symbol)) out.push_back(*r);
          return out;
        });
    return reactive::untrack([&]() -> QWidget* {
      if (rows.empty()) return placeholder_label(std::string(app::security::kNoSecurityTransactions));
      // Points at the local copies, so `rows` must not grow or shrink from here on, and the
      // pointers are good until this builder returns.
      app::security::TransactionRefs refs;
      refs.reserve(rows.size());
      for (const state::TransactionRow& r : rows) refs.push_back(&r);
      return recent_transactions_list(refs, false,
                                      [nav = s.nav] { app::security::open_transactions_page(nav); });
    });
  });
  return host;
}

View* notes_body(const state::AppState& s) {
  View* host = body_host("notes-body");
  ui::toolkit::dyn_child(host, [s]() -> QWidget* {
    NotesPanelInput input;
    input.symbol = upper_selected_symbol(s);
    // Without a selection a change of the notes rebuilds nothing.
    std::vector<core::UserEvent> notes;
    if (input.symbol) notes = s.subject.notes.get();
    return reactive::untrack([&]() -> QWidget* {
      input.notes = notes;
      // The tags, note ids and origins are read untracked: a change of these alone does not
      // rebuild the panel, which picks them up at its next build.
      input.security_tags = app::security::security_tag_ids(s.subject.symbol_tags.get_untracked());
      input.tags = s.subject.tag_colors;
      // Holds its own copies of the ids and origins, so the function can be called after this
      // builder has returned.
      input.authorship = [ids = s.subject.agent_note_ids.get_untracked(),
                          origins = s.subject.note_provenance.get_untracked()](const core::UserEvent& note) {
        return app::security::agent_authorship(note, ids, origins);
      };
      input.open = app::security::note_open_signals(s);
      return notes_panel(input);
    });
  });
  return host;
}

}  // namespace vek::app::ui::security
