/*
 * Assembles a drawer body from the shared sections followed by slots that rebuild on their own.
 * Both public bodies start from body_frame and stop there while the drawer is not ready, so no
 * slot exists beside the loading bar. Each slot reads its flag or the holding in the tracked part,
 * then builds under untrack, leaving the views inside to follow their own signals. The notes
 * section instead reads its state once and adds its cards over several turns.
 */
#include "app/ui/pages/security/drawer_bodies_view.h"

#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "app/logic/kit/security/styles.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/security/drawer_bodies.h"
#include "app/logic/pages/security/security_notes.h"
#include "app/logic/window/effects/drawer_effects.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/turns.h"
#include "app/ui/pages/security/dividends_view.h"
#include "app/ui/pages/security/lots_view.h"
#include "app/ui/pages/security/security_notes_view.h"
#include "app/ui/window/customize/helpers_view.h"

namespace vek::app::ui::security {

namespace {
using ui::toolkit::Axis;
using ui::toolkit::View;

constexpr double kSkeletonHeight = 180;
// The first batch and the size of each later one: 30 notes come as 8 with the section, then 12,
// then 10.
constexpr size_t kNoteCardsFirst = 8;
constexpr size_t kNoteCardsPerTurn = 12;

// Not ready: the loading bar alone; ready: the sections, the body's blocks
// appended after.
View* body_frame(const state::AppState& s, const DrawerInputs& in, bool ready) {
  View* body = ui::toolkit::box(Axis::Column, [] { return app::security::drawer_stack_style(14); });
  body->setObjectName(QStringLiteral("drawer-detail-body"));
  // Readiness is a plain value, so going from the bar to the sections takes a new call.
  if (!ready) {
    View* bar = ui::customize::skeleton_bar(kSkeletonHeight);
    bar->setObjectName(QStringLiteral("drawer-skeleton"));
    body->add(bar);
    return body;
  }
  add_drawer_sections(body, s, in);
  return body;
}

QWidget* lots_block(const state::Signal<core::LotMethod>& method,
                    const state::Signal<app::security::DrawerHolding>& holding) {
  // Both halves share one method signal, so a method set through one is the method the other
  // reads.
  View* pair = new View(Axis::Column);
  pair->add(lots_panel(method));
  pair->add(lots_list(holding, method));
  return pair;
}
}  // namespace

using ui::toolkit::Axis;
using ui::toolkit::View;

QWidget* notes_section(const state::AppState& s, const std::optional<std::string>& ticker) {
  if (!ticker) return nullptr;
  // This and the other reads of notes, tags and authorship are untracked, so the section shows the
  // state at the time of the call and has to be built again to pick up new notes.
  const std::vector<app::security::LinkedNote> linked =
      s.subject.notes.with_untracked([&](const std::vector<core::UserEvent>& all) {
        return app::security::notes_for_security(
            all, core::SecurityId(*ticker),
            app::security::security_tag_ids(s.subject.symbol_tags.get_untracked()));
      });
  // The "Add note" row belongs to the section, so without a linked note it is absent too.
  if (linked.empty()) return nullptr;
  const app::security::NoteOpenSignals open = app::security::note_open_signals(s);
  View* section = ui::toolkit::box(Axis::Column, [] { return app::security::drawer_stack_style(6); });
  section->setObjectName(QStringLiteral("drawer-notes-section"));
  section->add(ui::toolkit::label("Notes", app::security::drawer_heading_style));
  View* list = ui::toolkit::box(Axis::Column, [] { return app::security::drawer_stack_style(0); });
  const std::set<std::string> agent_ids = s.subject.agent_note_ids.get_untracked();
  const data::repo::AgentNoteProvenance origins = s.subject.note_provenance.get_untracked();
  // A held security's tags can bring a hundred notes: the first cards come with
  // the drawer, the rest a few a turn after it.
  auto shared = std::make_shared<const std::vector<app::security::LinkedNote>>(linked);
  // Later cards are made after this function has returned, so the closure owns all it needs: the
  // shared notes, the authorship data and the signals. Capturing a local by reference here would
  // leave it dangling.
  ui::toolkit::add_over_turns(
      list, shared->size(), kNoteCardsFirst, kNoteCardsPerTurn,
      [shared, tags = s.subject.tag_colors, agent_ids, origins, open](size_t i) {
        const app::security::LinkedNote& l = (*shared)[i];
        return note_card(l, tags, app::security::agent_authorship(l.note, agent_ids, origins), open);
      });
  section->add(list);
  View* add = ui::toolkit::box(Axis::Row, app::theme::list_item_style);
  add->setObjectName(QStringLiteral("drawer-add-note"));
  add->add(ui::toolkit::label("+", app::theme::caption_accent_marker_style));
  add->add(ui::toolkit::label("Add note", app::theme::caption_primary_fill_style));
  // The ticker is known to be set from the check at the top; its text is copied because the click
  // comes later.
  add->set_on_click(
      [open, symbol = *ticker] { return app::security::start_note_for_security(open, symbol); });
  section->add(add);
  return section;
}

QWidget* drawer_dividends_slot(bool snapshot_mode, const state::Signal<app::security::DrawerHolding>& holding,
                               bool dividends_switch) {
  if (!app::security::drawer_shows_dividends(snapshot_mode, dividends_switch)) return empty_drawer_block();
  return dividends_section(holding);
}

QWidget* drawer_lots_slot(bool held, const state::Signal<core::LotMethod>& method,
                          const state::Signal<app::security::DrawerHolding>& holding) {
  // Unlike the slot above, a held security gets its dividends here whatever the dividends switch
  // or the snapshot mode says.
  if (!held) return empty_drawer_block();
  View* block = ui::toolkit::box(Axis::Column, [] { return app::security::drawer_stack_style(14); });
  block->setObjectName(QStringLiteral("drawer-lots"));
  block->add(lots_block(method, holding));
  block->add(dividends_section(holding));
  return block;
}

View* drawer_body_with_snapshots(const state::AppState& s, const DrawerInputs& in, bool ready) {
  View* body = body_frame(s, in, ready);
  if (!ready) return body;
  // Read once per build: the slots capture the two switches by value, so a changed setting shows
  // when the body is next built.
  const core::config::DrawerConfig prefs = window::holdings_config_or_default().drawer;
  // Calling an empty std::function throws, so a missing flag reader is replaced by one that
  // answers false. The slots then have no flag to follow.
  std::function<bool()> snapshot_mode = in.snapshot_mode ? in.snapshot_mode : [] { return false; };
  // The snapshot history, or the lots where the holding keeps none.
  View* snapshots = empty_drawer_block();
  snapshots->setObjectName(QStringLiteral("drawer-snapshot-slot"));
  ui::toolkit::dyn_child(
      snapshots, [s, snapshot_mode, show_lots = prefs.show_lots, holding = in.holding, history = in.history] {
        const bool mode = snapshot_mode();
        return reactive::untrack([&]() -> QWidget* {
          // Handed over as a builder, so the lots are made only if the history asks for them. It
          // captures by reference and is therefore meant for use during that call, not for
          // keeping.
          const std::function<QWidget*()> lots = [&] {
            return lots_block(s.holdings.drawer_lot_method, holding);
          };
          // A history builder, where there is one, makes the whole choice and is told the mode and
          // the lots switch. Without it the switch alone decides, and the mode has no effect on
          // this slot.
          if (history) return history(s, mode, show_lots, lots);
          return show_lots ? lots() : empty_drawer_block();
        });
      });
  body->add(snapshots);
  View* dividends = empty_drawer_block();
  dividends->setObjectName(QStringLiteral("drawer-dividends-slot"));
  // Tracks the snapshot flag separately from the slot above; changes of the holding are followed
  // further in, by the dividends section.
  ui::toolkit::dyn_child(dividends, [snapshot_mode, holding = in.holding, on = prefs.show_dividends] {
    const bool mode = snapshot_mode();
    return reactive::untrack([&] { return drawer_dividends_slot(mode, holding, on); });
  });
  body->add(dividends);
  return body;
}

View* drawer_body_with_lots(const state::AppState& s, const DrawerInputs& in, bool ready) {
  View* body = body_frame(s, in, ready);
  if (!ready) return body;
  View* lots = empty_drawer_block();
  lots->setObjectName(QStringLiteral("drawer-lots-slot"));
  ui::toolkit::dyn_child(lots, [method = s.holdings.drawer_lot_method, holding = in.holding] {
    // Read tracked, so the slot fills when the security becomes held and empties when it no longer
    // is.
    const bool held = holding.with(app::security::drawer_held);
    return reactive::untrack([&] { return drawer_lots_slot(held, method, holding); });
  });
  body->add(lots);
  return body;
}

}  // namespace vek::app::ui::security
