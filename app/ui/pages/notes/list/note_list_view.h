#pragma once
// The notes page's left pane: "Notes" with "+ New" and "✕", the "Search notes" field, the
// link filter chips with "+ Filter" and its popover, and the notes under date headings.
// Built once; everything follows the signals it is given.

#include <functional>
#include <memory>
#include <vector>

#include "app/logic/kit/components/table/nav.h"
#include "app/logic/kit/state/overlays.h"
#include "app/logic/kit/state/view.h"
#include "app/logic/pages/notes/list/link_filters.h"
#include "app/logic/pages/notes/list/note_list_actions.h"
#include "app/logic/pages/notes/list/note_list_query.h"
#include "app/logic/window/state/records.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"
#include "core/records.h"
#include "data/repo/notes.h"

namespace vek::app::ui::notes {

struct NoteListContext {
  reactive::Signal<std::vector<core::UserEvent>> notes;
  reactive::Signal<std::string> query;
  app::notes::LinkFilters link_filters;
  app::notes::NoteListSignals signals;
  reactive::Signal<std::vector<core::Tag>> tags;
  reactive::Signal<std::vector<core::Account>> accounts;
  // Who wrote which note, read when a row is built; unset: no provenance lines.
  reactive::Signal<data::repo::AgentNoteProvenance> provenance;
  reactive::Signal<std::vector<state::ContextMenuItem>> menu_items;
  reactive::Signal<std::optional<state::WindowPoint>> menu_position;
  app::notes::NoteDeleter deleter;  // unset: the rows' menus offer no Delete
  std::function<core::Date()> today;
  // The window's list slot and page; no slot: the keys are not routed here.
  std::optional<app::components::table::NavSlot> nav_slot;
  reactive::Signal<state::View> current_view;
};

// One row of the list: a date heading or a note's row.
QWidget* list_row(const app::notes::NoteListItem& item, const NoteListContext& ctx);
// A link's pill on a row.
toolkit::TextLabel* row_chip(std::string_view text);
// The "+ Filter" popover's content; the choices are fixed for its life.
QWidget* link_filter_bar(const NoteListContext& ctx);

toolkit::View* note_list(NoteListContext ctx);

}  // namespace vek::app::ui::notes
