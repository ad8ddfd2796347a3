/*
 * Builds one scrolling column whose parts share signals created in the column's scope: the pane's
 * event visibility, the show-all flag and the note form. The visibility switches do not write what
 * they show: a click goes out through the setter in the arguments, and a derived signal brings the
 * stored value back from the workspace. The add row, the note rows and outside note requests work
 * on the same form, and the editor slot rebuilds from it. The notes list is fed by effects that
 * write a list of rows, drawn in batches. The signals must be created before the rows that capture
 * them.
 */
#include "app/ui/pages/chart/inspector/events_panel_view.h"

#include <QScrollArea>
#include <algorithm>
#include <utility>

#include "app/logic/kit/theme/control_styles.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/chart/pane_notes.h"
#include "app/logic/pages/chart/shell/event_switches.h"
#include "app/logic/pages/chart/shell/rails.h"
#include "app/logic/pages/chart/workspace.h"
#include "app/ui/kit/components/icon_button.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/scroll_area.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/turns.h"

namespace vek::app::ui::inspector {

namespace {
namespace ins = app::inspector;
using toolkit::Axis;
using EventFlow = app::components::EventFlow;

constexpr double kKnobOnLeft = 16;

// Wraps a callable in the shared const function that icon buttons take as their click action, so
// copies of a button's spec share one callable.
app::components::Action action(std::function<void()> fn) {
  return std::make_shared<const std::function<void()>>(std::move(fn));
}

// A switch that shows `on` and leaves the change to `click`: it moves only once the page
// has stored the new value.
toolkit::View* event_switch(std::function<bool()> on, std::function<void()> click, const QString& name) {
  auto* track = new toolkit::View(toolkit::Axis::Row);
  track->setObjectName(name);
  auto* knob = new toolkit::View(toolkit::Axis::Row);
  // The knob lets the pointer through, so a press on it lands on the track, which holds the one
  // click handler.
  knob->setAttribute(Qt::WA_TransparentForMouseEvents);
  toolkit::bind(knob, [on] { return app::theme::switch_knob_style(on(), kKnobOnLeft); });
  toolkit::bind(track, [on] {
    app::theme::StyleRecord s = app::theme::switch_track_style(on());
    // A long text beside the switch must not squeeze the track.
    s.flex_shrink = 0;
    return s;
  });
  track->add(knob);
  // Stop keeps the click from going on to a parent that also listens for clicks.
  track->set_on_click([click] {
    click();
    return EventFlow::Stop;
  });
  return track;
}

// The wrapped style is called again at each evaluation instead of being stored as a result, so a
// title style that reads signals, as the layer rows' does, still follows them.
std::function<app::theme::StyleRecord()> shrinking(std::function<app::theme::StyleRecord()> style) {
  return [style = std::move(style)] { return ins::shrinking_text(style()); };
}

// The title comes as text and gets the shrinking style here; the subtitle comes as a finished
// label, so the caller has to wrap its style in shrinking() itself, as both row builders do.
toolkit::View* text_column(std::string_view title, std::function<app::theme::StyleRecord()> title_style,
                           toolkit::TextLabel* subtitle) {
  auto* column = toolkit::box(toolkit::Axis::Column, ins::switch_text_column_style);
  column->add(toolkit::label(title, shrinking(std::move(title_style))));
  column->add(subtitle);
  return column;
}

// Built once for the panel's life, not once per pane: the subtitle and the switch follow `shown`,
// and the click looks up the pane when it happens, so changing panes needs no new row.
toolkit::View* master_row(reactive::Signal<size_t> pane, reactive::Signal<core::EventVisibility> shown,
                          const ins::SetVisibility& apply) {
  auto* row = toolkit::box(toolkit::Axis::Row, ins::master_row_style);
  row->setObjectName(QStringLiteral("events-master-row"));
  auto* subtitle = toolkit::label("", shrinking(app::theme::small_secondary_text_style));
  subtitle->setObjectName(QStringLiteral("events-master-subtitle"));
  toolkit::bind_text(subtitle, [shown] { return std::string(ins::events_subtitle(shown.get())); });
  row->add(text_column("Show events", app::theme::caption_emphasis_primary_style, subtitle));
  row->add(event_switch(
      [shown] { return shown.get().enabled; },
      [pane, shown, apply] { ins::click_show_events(pane.get_untracked(), shown.get_untracked(), apply); },
      QStringLiteral("events-master-switch")));
  return row;
}

// `index` names the layer in the layer table, in the click helper and in the object names, and
// must be below the table's size. The lambdas copy the swatch token and the member pointer out of
// the table entry, so one function serves all layers.
toolkit::View* layer_row(size_t index, reactive::Signal<size_t> pane,
                         reactive::Signal<core::EventVisibility> shown, const ins::SetVisibility& apply) {
  const app::chart_shell::EventLayer& layer = app::chart_shell::event_layers()[index];
  auto* row = toolkit::box(toolkit::Axis::Row, ins::layer_row_style);
  row->setObjectName(QStringLiteral("events-layer-%1").arg(index));
  row->add(toolkit::box(toolkit::Axis::Row, [token = layer.swatch] { return ins::layer_dot_style(token); }));
  // Dimmed with the list while the master switch is off.
  row->add(text_column(
      layer.label,
      [shown] {
        // Only the colour is taken from the list's off style; the rest of the caption style stays,
        // so the text does not change size as the master switch flips.
        app::theme::StyleRecord st = app::theme::caption_primary_style();
        if (!shown.get().enabled) st.color = ins::layer_list_style(false).color;
        return st;
      },
      toolkit::label(layer.description, shrinking(app::theme::small_secondary_text_style))));
  // The switch shows the layer's own flag, not combined with the master one. With events off and
  // this layer on it still stands at on, so the person sees what turning events back on will
  // bring.
  row->add(event_switch([shown, field = layer.field] { return shown.get().*field; },
                        [pane, shown, apply, index] {
                          ins::click_event_layer(pane.get_untracked(), shown.get_untracked(), index, apply);
                        },
                        QStringLiteral("events-layer-switch-%1").arg(index)));
  return row;
}

// The handler keeps a copy of the arguments and reads the pointer time, the workspace, the pane
// and the date at the click. A panel left open past midnight therefore passes the new day, not the
// one it was built on.
toolkit::View* add_note_row(const EventsPanelArgs& a, const ins::PaneNoteForm& form) {
  auto* row = toolkit::box(toolkit::Axis::Row, app::theme::list_item_style);
  row->setObjectName(QStringLiteral("events-add-note"));
  row->add(toolkit::label("+", app::theme::caption_accent_marker_style));
  row->add(toolkit::label("Add note", app::theme::caption_primary_fill_style));
  row->set_on_click([a, form] {
    a.workspace.with_untracked([&](const auto& ws) {
      ins::add_pane_note(form, a.pointer_time.get_untracked(), ws, a.pane.get_untracked(), a.today());
    });
    return EventFlow::Stop;
  });
  return row;
}

// Unlike the visibility switches, this one toggles its signal directly: the flag belongs to the
// panel, starts at false with each new panel and needs no round trip through the workspace.
toolkit::View* show_all_switch(reactive::Signal<bool> flag) {
  return event_switch([flag] { return flag.get(); }, [flag] { app::workspace::toggle_page_flag(flag); },
                      QStringLiteral("events-show-all"));
}

// A long list (Show all over a large vault) is built a batch a turn, so no frame waits for
// all of it; the batches stop when the list is rebuilt.
constexpr size_t kRowsPerTurn = 60;

// Adds the rows from `from` up to the batch's end, then books the next batch. With 130 rows the
// calls cover 0 to 59, 60 to 119 and 120 to 129, and the third books nothing. An empty list adds
// nothing and ends at once. The shared pointers hold one snapshot for all batches, so the indexes
// stay valid even if the list signal is written in between.
void append_rows(toolkit::View* stack, std::shared_ptr<const std::vector<ins::PaneNoteRow>> rows,
                 std::shared_ptr<const std::vector<core::Tag>> tags, const NoteRowContext& rc, size_t from) {
  const size_t to = std::min(rows->size(), from + kRowsPerTurn);
  // Later batches run from a later turn, outside the builder that made the stack, so its scope is
  // entered explicitly and what the rows create belongs to the stack.
  stack->scope().run([&] {
    for (size_t i = from; i < to; ++i)
      stack->add(pane_note_row((*rows)[i].note, ins::via_label((*rows)[i], *tags), rc));
  });
  // The first batch comes with the new stack; later ones grow a stack that is already in place, so
  // its change of size has to be announced.
  if (from > 0) toolkit::sizes_changed(stack);
  if (to < rows->size())
    toolkit::on_later_turn(stack, [stack, rows, tags, rc, to] { append_rows(stack, rows, tags, rc, to); });
}

// The header, the empty text and the rows all sit in one column. The empty label and the row host
// stay in place, and their contents follow the row list.
toolkit::View* notes_section(const EventsPanelArgs& a, const ins::PaneNoteForm& form,
                             reactive::Signal<bool> show_all) {
  auto* section = toolkit::box(toolkit::Axis::Column, ins::note_list_style);
  section->setObjectName(QStringLiteral("events-notes"));
  ins::PaneNoteSignals list;
  // Runs at once and fills `list`, which the bindings below copy signals from, so it must stay
  // ahead of them. The effects are created in the section's scope and end with it.
  section->scope().run([&] {
    ins::PaneNoteInputs in{a.notes, a.workspace, a.pane, a.symbol_tags, show_all};
    list = ins::install_pane_note_effects(in);
  });
  auto* header = toolkit::box(toolkit::Axis::Row, ins::notes_header_style);
  header->add(toolkit::label("Notes", ins::notes_caption_style));
  header->add(toolkit::label("Show all", app::theme::small_secondary_text_style));
  header->add(show_all_switch(show_all));
  section->add(header);

  auto* empty =
      toolkit::label("", [rows = list.rows] { return ins::notes_empty_style(!rows.get().empty()); });
  empty->setObjectName(QStringLiteral("events-notes-empty"));
  // The text depends on the show-all flag as well as on the rows, since an empty pane list and an
  // empty full list can call for different words.
  toolkit::bind_text(empty, [rows = list.rows, show_all] {
    return std::string(ins::notes_empty_text(!rows.get().empty(), show_all.get()));
  });
  section->add(empty);

  // One context is filled here and handed to all rows. They share the form, so opening a second
  // note moves the same editor to it instead of adding another.
  NoteRowContext rc;
  rc.open_note = [form](const core::UserEvent& note) { ins::edit_pane_note(form, note); };
  rc.form = form;
  rc.range_setter = a.range_setter;
  rc.time_range = a.time_range;
  rc.delete_note = a.delete_note;
  rc.today = a.today;
  auto* rows_host = toolkit::box(toolkit::Axis::Column, ins::note_list_style);
  rows_host->setObjectName(QStringLiteral("events-note-rows"));
  // The rows' feed: every write of the list rebuilds them whole.
  toolkit::dyn_child(rows_host, [rows = list.rows, tags = a.tags, rc]() -> QWidget* {
    // The tracked read that makes a write of the list rebuild the rows. The copy is what the later
    // batches go on reading.
    auto shown = std::make_shared<const std::vector<ins::PaneNoteRow>>(rows.get());
    // Untracked, so signals read while the rows are built do not become reasons to rebuild the
    // whole list.
    return reactive::untrack([&]() -> QWidget* {
      // The via captions use the tags as they are at the rebuild; a change of tags alone does not
      // run this builder again.
      auto known = std::make_shared<const std::vector<core::Tag>>(tags.get_untracked());
      auto* stack = toolkit::box(toolkit::Axis::Column, ins::note_list_style);
      append_rows(stack, shown, known, rc, 0);
      return stack;
    });
  });
  section->add(rows_host);
  return section;
}

// Built anew whenever the form opens or reopens; unsaved changes go with the old one.
toolkit::View* editor_slot(const EventsPanelArgs& a, const ins::PaneNoteForm& form) {
  // The slot stays in the column while its child is swapped, so the editor keeps its place between
  // the add row and the notes.
  auto* slot = toolkit::box(toolkit::Axis::Column, [] {
    app::theme::StyleRecord s;
    s.width = app::theme::Length::percent(100);
    return s;
  });
  slot->setObjectName(QStringLiteral("events-editor-slot"));
  toolkit::dyn_child(slot, [a, form]() -> QWidget* {
    // Opening another note while the editor is already open leaves `open` at true, which alone
    // would change nothing here. The generation, tracked though its value is not used, is what
    // brings the fresh editor.
    form.generation.track();
    const bool open = form.open.get();
    // The form's fields are read once as starting values. If they were tracked, a write to the
    // date or the links would rebuild the editor and drop what the person has typed.
    return reactive::untrack([&]() -> QWidget* {
      if (!open || !a.editor_view) return new toolkit::View;
      PaneNoteEditorSpec spec;
      spec.note = form.editing_note.get_untracked();
      spec.date = form.date.get_untracked();
      spec.end_date = form.end_date.get_untracked();
      spec.links = form.links.get_untracked();
      spec.options = a.workspace.with_untracked([&](const auto& ws) {
        return ins::editor_link_options(ws, form.link_suggestions.get_untracked());
      });
      // The hooks tie the form to the save and delete callbacks, so the editor view needs to know
      // only the spec.
      spec.hooks = ins::pane_note_hooks(form, a.save_note, a.delete_note);
      auto* card = toolkit::box(toolkit::Axis::Column, app::theme::card_outline_style);
      card->setObjectName(QStringLiteral("events-note-editor"));
      card->add(a.editor_view(spec));
      return card;
    });
  });
  return slot;
}
}  // namespace

// The fixed size without shrinking keeps the icon whole when a long title competes for the row's
// width.
toolkit::View* row_icon_cell(QWidget* button) {
  auto* cell = toolkit::box(toolkit::Axis::Row, [] {
    app::theme::StyleRecord s;
    s.width = app::theme::Length::px(20);
    s.height = app::theme::Length::px(20);
    s.flex_shrink = 0;
    s.align_items = app::theme::AlignItems::Center;
    s.justify_content = app::theme::JustifyContent::Center;
    return s;
  });
  cell->add(button);
  return cell;
}

// The summary and the delete question are both built at once, and `list_note_id` decides which
// shows. It holds one id, so asking about note b while note a asks turns a back to its summary.
// The context's `today` must be callable, as the reveal button calls it unchecked.
toolkit::View* pane_note_row(const core::UserEvent& note, const std::optional<std::string>& via,
                             const NoteRowContext& c) {
  namespace ins = app::inspector;
  // Copied, because the lambdas below outlive the reference to the note.
  const std::string id = note.id.str();
  const ins::PaneNoteForm form = c.form;
  auto* row = toolkit::box(toolkit::Axis::Row, [form, id] {
    const bool confirming = form.list_note_id.get() == id;
    // The open flag is checked along with the id, so an id left in the form after the editor
    // closes does not keep the row highlighted.
    const bool open = form.open.get() && form.editing_id.get() == id;
    return ins::note_row_style(confirming || open);
  });
  row->setObjectName(QStringLiteral("note-row-%1").arg(QString::fromStdString(id)));

  auto* summary = toolkit::box(toolkit::Axis::Row, [form, id] {
    app::theme::StyleRecord s = ins::note_actions_style(form.list_note_id.get() == id);
    s.flex_grow = 1;
    s.flex_shrink = 1;
    // A zero minimum lets the summary become narrower than its title's full text, which leaves
    // room for the icons.
    s.min_width = app::theme::Length::px(0);
    return s;
  });
  auto* main = toolkit::box(toolkit::Axis::Row, ins::note_main_area_style);
  main->setObjectName(QStringLiteral("note-row-open"));
  main->add(toolkit::box(toolkit::Axis::Row, [colour = note.color] { return ins::note_dot_style(colour); }));
  main->add(
      toolkit::label(core::calendar_date_text(note.event_date), app::theme::small_secondary_noshrink_style));
  auto* title = toolkit::label(note.title, ins::note_title_style);
  title->setObjectName(QStringLiteral("note-row-title"));
  main->add(title);
  if (via) {
    auto* caption = toolkit::label(*via, ins::note_via_style);
    caption->setObjectName(QStringLiteral("note-row-via"));
    main->add(caption);
  }
  // The handler owns a copy of the note, so the click hands over the note as this row shows it.
  // Without an opener the click does nothing but still stops here.
  main->set_on_click([open = c.open_note, note] {
    if (open) open(note);
    return EventFlow::Stop;
  });
  summary->add(main);

  components::IconButtonSpec reveal;
  reveal.icon = components::GlyphSource{"\u25CE"};
  reveal.icon_size = 14;
  reveal.button_size = 20;
  reveal.tooltip = "Reveal on chart";
  reveal.on_click = action([setter = c.range_setter, range = c.time_range, date = note.event_date,
                            today = c.today] { ins::reveal_on_chart(setter, range, date, today()); });
  auto* reveal_button = components::icon_button(std::move(reveal));
  reveal_button->setObjectName(QStringLiteral("note-row-reveal"));
  summary->add(row_icon_cell(reveal_button));
  components::IconButtonSpec remove;
  remove.icon = components::SvgSource{std::string(app::chart_shell::delete_icon_svg())};
  remove.icon_size = 14;
  remove.button_size = 20;
  remove.tooltip = "Delete";
  // Deletes nothing yet: it marks this note as the one being asked about, which swaps the summary
  // for the question.
  remove.on_click = action([pending = form.list_note_id, id] { pending.set(id); });
  auto* remove_button = components::icon_button(std::move(remove));
  remove_button->setObjectName(QStringLiteral("note-row-delete"));
  summary->add(row_icon_cell(remove_button));
  row->add(summary);

  auto* confirm = toolkit::box(toolkit::Axis::Row,
                               [form, id] { return ins::note_confirm_style(form.list_note_id.get() == id); });
  confirm->setObjectName(QStringLiteral("note-row-confirm"));
  confirm->add(toolkit::label("Delete this note?", ins::note_question_style));
  // Besides the callback it carries the form's open flag and editing id, so the answer can take
  // into account an editor open on the same note.
  const app::pane_notes::DeleteQuestion question{c.delete_note, form.open, form.editing_id,
                                                 form.list_note_id};
  auto* yes = toolkit::label("Delete", ins::note_delete_button_style);
  yes->setObjectName(QStringLiteral("note-row-confirm-delete"));
  yes->set_on_click([question, id] { return app::pane_notes::confirm_delete(question, id); });
  confirm->add(yes);
  auto* no = toolkit::label("Cancel", ins::note_cancel_button_style);
  no->setObjectName(QStringLiteral("note-row-cancel"));
  no->set_on_click([question] { return app::pane_notes::cancel_delete(question); });
  confirm->add(no);
  row->add(confirm);
  return row;
}

// The children are added in display order, and the column is put into the scroll area once it is
// complete.
QWidget* events_panel(const EventsPanelArgs& args) {
  namespace ins = app::inspector;
  auto* column = toolkit::box(toolkit::Axis::Column, ins::events_column_style);
  column->setObjectName(QStringLiteral("inspector-events"));
  reactive::Signal<core::EventVisibility> shown;
  reactive::Signal<bool> show_all;
  ins::PaneNoteForm form;
  column->scope().run([&] {
    // The first value is read right away so the switches start in the right position; the derive
    // below then keeps it current.
    shown = reactive::create_signal(args.workspace.with_untracked(
        [&](const auto& ws) { return ins::pane_visibility(ws, args.pane.get_untracked()); }));
    toolkit::derive<core::EventVisibility>(column, shown, [ws = args.workspace, pane = args.pane] {
      // Both the pane and the workspace are tracked: going from pane 0 to pane 1 reads the
      // visibility at index 1, and a stored change in the same pane is read again as well.
      const size_t index = pane.get();
      return ws.with([&](const auto& w) { return ins::pane_visibility(w, index); });
    });
    show_all = reactive::create_signal(false);
    form = ins::make_pane_note_form(args.today());
    // Comes after the form is made, because the effect writes incoming requests into it.
    ins::install_note_request_effect(args.note_request, form);
  });

  auto* header = toolkit::box(toolkit::Axis::Row, ins::events_header_style);
  header->add(toolkit::label("Showing on", app::theme::small_secondary_text_style));
  auto* label = toolkit::label("", ins::showing_on_label_style);
  label->setObjectName(QStringLiteral("events-pane-label"));
  // The label's signal belongs to someone else and may be gone before this panel is; the text is
  // then empty instead of a read from a dead signal.
  toolkit::bind_text(label,
                     [text = args.pane_label] { return text.is_alive() ? text.get() : std::string(); });
  header->add(label);
  column->add(header);
  column->add(master_row(args.pane, shown, args.set_visibility));
  auto* layers =
      toolkit::box(toolkit::Axis::Column, [shown] { return ins::layer_list_style(shown.get().enabled); });
  layers->setObjectName(QStringLiteral("events-layers"));
  for (size_t i = 0; i < app::chart_shell::event_layers().size(); ++i)
    layers->add(layer_row(i, args.pane, shown, args.set_visibility));
  column->add(layers);
  column->add(add_note_row(args, form));
  column->add(editor_slot(args, form));
  column->add(notes_section(args, form, show_all));
  // Room the list leaves stays below it.
  column->add(toolkit::box(toolkit::Axis::Column, [] {
    app::theme::StyleRecord rest;
    rest.height = app::theme::Length::percent(100);
    return rest;
  }));

  QScrollArea* scroll = toolkit::controls_scroll_area(column);
  scroll->setObjectName(QStringLiteral("inspector-events-scroll"));
  scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  auto* tab = toolkit::box(toolkit::Axis::Column, [] {
    app::theme::StyleRecord s;
    s.width = app::theme::Length::percent(100);
    s.height = app::theme::Length::percent(100);
    // Lets the tab be shorter than its content, so the list scrolls instead of stretching the
    // inspector.
    s.min_height = app::theme::Length::px(0);
    return s;
  });
  tab->setObjectName(QStringLiteral("inspector-events-tab"));
  tab->add(scroll);
  return tab;
}

}  // namespace vek::app::ui::inspector
