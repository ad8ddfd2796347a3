// The note list pane (340 × 760) on fixtures and the seeded M notes: no notes, the notes
// under date headings with one selected, a search that matches nothing, two link filters
// with the "+ Filter" popover's content beside, the narrow page's full-width pane and a
// row's menu.
#include <QCoreApplication>
#include <QString>
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/kit/components/popovers.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/pages/notes/list/note_list_view.h"
#include "app/ui/window/frame/context_menu_view.h"
#include "bench/support/portfolio.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {
namespace {
namespace note_list_sheet_parts {

using app::theme::Length;
using app::theme::StyleRecord;
using core::NoteLinkTarget;

// The parts of the generated portfolio that the panes use. The portfolio's last day stands for
// today, so the date headings do not depend on the clock.
struct MNotes {
  std::vector<core::UserEvent> notes;
  std::vector<core::Tag> tags;
  std::vector<core::Account> accounts;
  core::Date today{};
};

// The seeded notes, their updates spread over four months so the headings vary.
const MNotes& m_notes() {
  // Generated on first use and kept for the life of the program, so references into it stay valid.
  static const MNotes m = [] {
    bench::Portfolio p = bench::generate(bench::Size::M);
    MNotes out{std::move(p.notes), std::move(p.tags), std::move(p.accounts), p.last_day};
    for (size_t i = 0; i < out.notes.size(); ++i) {
      // Moves each note back by less than 2880 hours (120 days). Note 1 goes back 37 hours; note
      // 78 gives 2886, which wraps round to 6. The steps depend only on the index, so each run
      // gives the same headings.
      out.notes[i].updated_at -= std::chrono::hours{static_cast<int64_t>((i * 37) % (24 * 120))};
      if (i % 5 == 0) out.notes[i].color = "teal";
    }
    // Gives one note a body with a heading, a list item and bold text, to show how a row treats
    // markup.
    if (out.notes.size() > 1)
      out.notes[1].body = "## Thesis\n- margin\nEarnings beat on **services**; guide raised.";
    return out;
  }();
  return m;
}

// The list must not be empty, since the result of max_element is dereferenced unchecked. The
// reference points into the argument, which has to outlive it.
const core::UserEvent& notes_newest(const MNotes& m) {
  return *std::max_element(
      m.notes.begin(), m.notes.end(),
      [](const core::UserEvent& a, const core::UserEvent& b) { return a.updated_at < b.updated_at; });
}

// Keeps the context beside the view built from it, so a caller can still set the signals and
// change what the finished pane shows.
struct Pane {
  notes::NoteListContext ctx;
  QWidget* view = nullptr;
};

// Makes new signals on each call, so a selection, search or filter set on one pane leaves the
// others alone.
Pane pane(std::vector<core::UserEvent> list, const MNotes& m, bool narrow = false) {
  notes::NoteListContext c;
  c.notes = reactive::create_signal(std::move(list));
  c.query = reactive::create_signal(std::string());
  c.link_filters = reactive::create_signal(std::vector<NoteLinkTarget>());
  // Filled by position, with four flags in a row: swapping two of them would still compile. The
  // selected note comes first and the narrow flag fifth.
  c.signals = {reactive::create_signal(std::optional<core::UserEventId>()),
               reactive::create_signal(false),
               reactive::create_signal(false),
               reactive::create_signal(true),
               reactive::create_signal(narrow),
               reactive::create_signal(uint64_t{0})};
  c.tags = reactive::create_signal(m.tags);
  c.accounts = reactive::create_signal(m.accounts);
  data::repo::AgentNoteProvenance provenance;
  // Checks the full set and not the pane's own list, because that is what the search for the
  // newest note reads. The empty pane therefore gets an entry too, for a note it does not list.
  if (!m.notes.empty()) {
    const core::UserEvent& newest = notes_newest(m);
    provenance[newest.id.str()] = {"Research agent", newest.updated_at};
  }
  c.provenance = reactive::create_signal(std::move(provenance));
  c.menu_items = reactive::create_signal(std::vector<state::ContextMenuItem>());
  c.menu_position = reactive::create_signal(std::optional<state::WindowPoint>());
  c.today = [today = m.today] { return today; };
  c.current_view = reactive::create_signal(state::View::Notes);
  Pane out{c, nullptr};
  out.view = notes::note_list(c);
  return out;
}

toolkit::View* sized(QWidget* view, double width, double height) {
  auto* holder = new toolkit::View(toolkit::Axis::Column);
  StyleRecord s;
  s.width = Length::px(width);
  s.height = Length::px(height);
  holder->set_layer(0, s);
  holder->add(view);
  return holder;
}

// Takes the popover's box style but drops its position, inset and layer, so the card takes its
// place in the row beside the list instead of floating over the sheet.
toolkit::View* popover_card(QWidget* content, double width) {
  auto* card = new toolkit::View(toolkit::Axis::Column);
  StyleRecord s = app::components::popover_box_style({0, 0}, width);
  s.position.reset();
  s.inset = {};
  s.z_index.reset();
  s.padding = {};
  s.width = Length::px(width);
  card->set_layer(0, s);
  card->add(content);
  return card;
}

}  // namespace note_list_sheet_parts
}  // namespace

void note_list_sheet(toolkit::View& page) {
  using namespace note_list_sheet_parts;
  page.scope().run([&] {
    const MNotes& m = m_notes();
    auto* panes = section(QStringLiteral("Note list (340 × 760)"));
    auto* row = flow(32, 24, app::theme::AlignItems::Start);
    row->add(captioned(QStringLiteral("empty"), sized(pane({}, m).view, 340, 760)));

    Pane loaded = pane(m.notes, m);
    // The rows' order comes from here, not from the order of the seeded notes, so index 1 is the
    // second row on the picture. No filter and no search text are given, as in the pane itself.
    const std::vector<core::UserEvent> shown = app::notes::visible_notes(m.notes, {}, "");
    if (shown.size() > 1) loaded.ctx.signals.selected_note.set(shown[1].id);
    // Rows exist only once the list knows its size: laid out alone first, so a row can be
    // hovered, then placed in the sheet.
    toolkit::View* loaded_box = sized(loaded.view, 340, 760);
    // Lets show() trigger a real layout without a window appearing on the screen.
    loaded_box->setAttribute(Qt::WA_DontShowOnScreen);
    loaded_box->show();
    // Layout and row building go through the event queue, so the queue is run a few times before
    // the rows are looked up.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    std::vector<toolkit::View*> loaded_rows;
    for (auto* r : loaded.view->findChildren<toolkit::View*>(QStringLiteral("note-row")))
      loaded_rows.push_back(r);
    // findChildren follows the object tree, not the screen. Rows are compared by their height in
    // the window, which also holds for rows under different parents.
    std::sort(loaded_rows.begin(), loaded_rows.end(), [](QWidget* a, QWidget* b) {
      return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
    });
    // Pins the hover, as no pointer rests on the row; with fewer than four rows none is hovered.
    if (loaded_rows.size() > 3) loaded_rows[3]->pin_states(toolkit::ViewStates{.hovered = true});
    loaded_box->hide();
    row->add(captioned(QStringLiteral("loaded: seeded M, second row selected, fourth hovered"), loaded_box));

    Pane none = pane(m.notes, m);
    // Set after the pane is built: the list follows the signal.
    none.ctx.query.set("zqxv");
    row->add(captioned(QStringLiteral("no-match"), sized(none.view, 340, 760)));

    Pane filtered = pane(m.notes, m);
    std::vector<NoteLinkTarget> chosen;
    if (!m.tags.empty()) chosen.push_back(NoteLinkTarget::tag(m.tags.front().id));
    // Added even when there are no tags, so the pane has at least one filter.
    chosen.push_back(NoteLinkTarget::portfolio());
    filtered.ctx.link_filters.set(chosen);
    auto* with_bar = flow(8, 8, app::theme::AlignItems::Start);
    with_bar->add(sized(filtered.view, 340, 760));
    // Built from the same context as the list beside it, so both show the same chosen filters.
    with_bar->add(popover_card(notes::link_filter_bar(filtered.ctx), 240));
    row->add(captioned(QStringLiteral("filtered: a tag and the portfolio, the popover's content"), with_bar));
    panes->add(row);
    page.add(panes);

    auto* others = section(QStringLiteral("Narrow page and the row menu"));
    auto* others_row = flow(32, 24, app::theme::AlignItems::Start);
    others_row->add(captioned(QStringLiteral("narrow: the full width (700)"),
                              sized(pane(m.notes, m, true).view, 700, 760)));

    Pane menu = pane(m.notes, m);
    state::OverlayState overlays;
    // The overlay takes over the pane's own menu signals, so what is set on the pane below is what
    // the still menu draws.
    overlays.context_menu_items = menu.ctx.menu_items;
    overlays.context_menu_position = menu.ctx.menu_position;
    if (!shown.empty()) {
      // The menu is for the first visible note. This pane's selected note was never set, so the
      // row is not drawn as selected.
      menu.ctx.menu_items.set(app::notes::note_row_menu(menu.ctx.signals, shown.front().id, nullptr));
      menu.ctx.menu_position.set(state::WindowPoint{120, 140});
    }
    auto* with_menu = flow(8, 8, app::theme::AlignItems::Start);
    with_menu->add(sized(menu.view, 340, 760));
    with_menu->add(frame::still_context_menu(overlays));
    others_row->add(captioned(QStringLiteral("menu-open: on the first row, nothing selected"), with_menu));
    others->add(others_row);
    page.add(others);
  });
}

}  // namespace vek::app::ui::gallery
