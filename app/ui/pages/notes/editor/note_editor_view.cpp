/*
 * Assembles the note editor from reactive state and settles when typed text is stored. The state
 * is made in the root view's scope, then the body, then the other parts, which get what they share
 * through one short-lived bundle. Clicks and keys write signals or call the logic functions, and
 * bindings redraw from the signals, so the parts never call each other. With autosave, loss of
 * focus and the end of the scope save; without it a footer, Ctrl+S, a question before closing and
 * a store at quit take over.
 */
#include "app/ui/pages/notes/editor/note_editor_view.h"

#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <memory>
#include <utility>

#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/notes/body_editor.h"
#include "app/logic/pages/notes/discard_question.h"
#include "app/logic/pages/notes/editor/editor_styles.h"
#include "app/logic/pages/notes/editor/editor_triggers.h"
#include "app/logic/pages/notes/editor/properties.h"
#include "app/logic/pages/notes/keep_at_quit.h"
#include "app/logic/pages/notes/link_styles.h"
#include "app/logic/pages/notes/note_handlers.h"
#include "app/logic/services/vault/vault_tasks.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/components/toggle_switch.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/dismiss_guard.h"
#include "app/ui/kit/toolkit/event_router.h"
#include "app/ui/kit/toolkit/qss.h"
#include "app/ui/kit/toolkit/scroll_area.h"
#include "app/ui/kit/toolkit/tab_focus.h"
#include "app/ui/kit/toolkit/width_watch.h"
#include "app/ui/pages/notes/body_editor_view.h"
#include "app/ui/pages/notes/discard_question_view.h"
#include "app/ui/pages/notes/editor/anchor_watch.h"
#include "app/ui/pages/notes/editor/properties_panel_view.h"
#include "app/ui/pages/notes/editor/property_rows_view.h"

namespace vek::app::ui::notes {

namespace logic = app::notes;
using toolkit::EventFlow;

namespace {
// Runs `on_lost` each time the watched widget loses the keyboard focus; the event goes on.
class FocusLoss final : public QObject {
 public:
  // The watched widget is the parent and deletes the filter, so callers make one and keep no
  // pointer. The callback is run without a check and must not be empty.
  FocusLoss(QWidget* watched, std::function<void()> on_lost)
      : QObject(watched), on_lost_(std::move(on_lost)) {
    watched->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusOut) on_lost_();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> on_lost_;
};

// Not laid out at all while `shown` answers false.
void lay_out_when(toolkit::View* view, std::function<bool()> shown) {
  // The predicate runs inside the binding, so a change of a signal it reads shows or hides the
  // view. While it answers true the record stays empty and the view's own style decides.
  toolkit::bind(
      view,
      [shown = std::move(shown)] {
        app::theme::StyleRecord s;
        if (!shown()) s.display = app::theme::Display::None;
        return s;
      },
      5);
}

// Holds references into the frame of note_editor and is good only while the editor is being built.
// A handler or binding that lives on must copy what it needs, such as the state, the host or a
// single signal, and never capture this struct.
struct Built {
  const NoteEditorProps& props;
  const logic::NoteEditorHost& host;
  const logic::NoteEditorState& st;
  std::shared_ptr<const std::function<void()>> focus_body;
  // "Cancel", and Escape in the title and the date fields: through the question when there
  // is typed work.
  std::function<void()> cancel;
};

// Ties the title field to the title signal. Escape takes the shared cancel path, Enter moves the
// focus into the body, and leaving the field runs the autosave hook.
components::TextInput* title_input(const Built& b) {
  auto* input = components::text_input(b.st.save->title);
  input->setObjectName(QStringLiteral("note-title-input"));
  input->set_placeholder(QStringLiteral("Untitled"));
  toolkit::bind(input, logic::title_input_style, 1);
  // The stock editor inside takes the field's own text look; the title's size, weight and
  // colours go to it here.
  QPointer<QLineEdit> editor(input->editor());
  editor->setCursorPosition(0);  // a long title shows its start
  input->elide_while_idle();
  toolkit::scope_of(input).run([&] {
    // An effect and not a single call, so the inner editor follows when something the style reads
    // changes. The guard covers a run after that editor is gone.
    reactive::create_effect([editor] {
      const app::theme::StyleRecord s = logic::title_input_style();
      if (!editor) return;
      components::style_field_editor(editor, s);
      QFont f = editor->font();
      // Set after the field style, on top of the font that gave. A missing or zero size keeps the
      // current one, as Qt accepts no pixel size below one; 19.5 is rounded to 20.
      if (s.font_size && *s.font_size > 0) f.setPixelSize(qRound(*s.font_size));
      if (s.font_weight) f.setWeight(static_cast<QFont::Weight>(*s.font_weight));
      editor->setFont(f);
    });
  });
  auto keys = logic::escape_enter_keys(b.cancel, [focus = b.focus_body] {
    if (focus && *focus) (*focus)();
  });
  input->set_on_key([keys](const QKeyEvent& e) {
    // Modifier-free Escape and Enter only; every other key is the field's.
    if (e.key() != Qt::Key_Escape && e.key() != Qt::Key_Return && e.key() != Qt::Key_Enter)
      return EventFlow::Continue;
    return keys(toolkit::to_key_press(e));
  });
  // The filter sits on the inner line edit because that is the widget that gets the focus events.
  new FocusLoss(input->editor(), logic::autosave_hook(b.st.save, b.st.autosave));
  return input;
}

// The toggle holds the arrow, the colour dot and the summary, so a click on any of them flips the
// same flag. The properties box reads that flag to lay out its content.
toolkit::View* header_row(const Built& b, const reactive::Signal<std::vector<core::Tag>>& tags,
                          const reactive::Signal<std::vector<core::Account>>& accounts) {
  const logic::NoteEditorState& st = b.st;
  auto* row = toolkit::box(toolkit::Axis::Row, logic::properties_header_style);
  auto* toggle = toolkit::box(toolkit::Axis::Row, logic::properties_toggle_style);
  toggle->setObjectName(QStringLiteral("note-properties-toggle"));
  auto* inner = toolkit::box(toolkit::Axis::Row, logic::properties_toggle_row_style);
  auto* arrow = toolkit::label("", logic::disclosure_arrow_style);
  toolkit::bind_text(arrow, [open = st.properties_open] {
    return std::string(logic::disclosure_arrow(open.try_get().value_or(false)));
  });
  inner->add(arrow);
  inner->add(toolkit::label("Properties", logic::properties_caption_style));
  auto* dot = toolkit::box(toolkit::Axis::Row, [color = st.save->color] {
    // Two layers of optional: the outer one is empty when the signal is gone, the inner one when
    // no colour is chosen. Both end as no colour, and the same pattern recurs in the bindings
    // below.
    return logic::colour_dot_style(color.try_get().value_or(std::nullopt));
  });
  inner->add(dot);
  auto* summary = toolkit::label("", logic::summary_style);
  summary->setObjectName(QStringLiteral("note-properties-summary"));
  summary->set_max_lines(1);
  toolkit::bind_text(summary, [st, tags, accounts] { return logic::properties_summary(st, tags, accounts); });
  inner->add(summary);
  toggle->add(inner);
  toggle->set_on_click([open = st.properties_open] {
    app::components::toggle_flag(open);
    return EventFlow::Stop;
  });
  row->add(toggle);

  // The compact layout carries "+ Link" among its links, so this shortcut is for the full one,
  // where a click has to open the properties and the picker together.
  if (!st.compact) {
    auto* add = toolkit::box(toolkit::Axis::Row, logic::add_property_style);
    add->setObjectName(QStringLiteral("note-add-property"));
    add->add(toolkit::label("+ Add property", logic::add_property_label_style));
    add->add(toolkit::label(logic::add_property_hint(), app::theme::small_secondary_text_style));
    add->set_on_click([open = st.properties_open, picker = st.link_picker_open] {
      logic::open_properties_for_link(open, picker);
      return EventFlow::Stop;
    });
    row->add(add);
  }
  return row;
}

// The compact layout's "+ Link": the 280 px picker at the pill; a move or the pill's removal
// closes it.
toolkit::View* compact_link_pill(const Built& b, toolkit::View* owner) {
  // The owner passed in is the editor's root, so the picker closes when the whole editor ends, not
  // only when the pill moves.
  return add_link_pill(QStringLiteral("note-add-link"), owner, b.props.link_picker_context, b.st.save->links);
}

// Stacks dates, links, attachments and colour in one narrow column. The controls work straight on
// the signals of the save context, so there is no copying back before a save.
toolkit::View* compact_properties(const Built& b, toolkit::View* owner) {
  const logic::NoteEditorState& st = b.st;
  const logic::NoteSaveContext& c = *st.save;
  auto* column = toolkit::box(toolkit::Axis::Column, logic::compact_properties_style);

  auto* dates = toolkit::box(toolkit::Axis::Row, logic::compact_dates_row_style);
  dates->add(labeled_field("Date", date_field(c.date_text, b.cancel)));
  auto* range = toolkit::box(toolkit::Axis::Column, logic::range_group_style);
  range->add(toolkit::label("Range", app::theme::small_secondary_text_style));
  range->add(components::toggle_switch(c.has_end_date));
  dates->add(range);
  dates->add(end_date_property(c.has_end_date, c.end_date_text, b.cancel));
  column->add(dates);

  auto* links = toolkit::box(toolkit::Axis::Column, logic::compact_block_style);
  links->add(toolkit::label("Links", app::theme::small_secondary_text_style));
  // The note's chips wrap on their own lines, the suggestions and "+ Link" after them: a
  // wrapping row nested in another would wrap chip by chip at this width.
  links->add(link_chips(c.links, b.props.tags, b.props.accounts));
  auto* chips = toolkit::box(toolkit::Axis::Row, logic::pill_row_style);
  // The suggestions keep their own width, so "+ Link" follows the last of them.
  auto* suggestions = link_suggestion_chips(c.links, b.props.suggestions);
  toolkit::bind(
      suggestions,
      [] {
        app::theme::StyleRecord s;
        s.width = app::theme::Length::automatic();
        return s;
      },
      3);
  chips->add(suggestions);
  chips->add(compact_link_pill(b, owner));
  chips->add(toolkit::grow_spacer());
  links->add(chips);
  column->add(links);

  auto* files = toolkit::box(toolkit::Axis::Column, logic::compact_block_style);
  files->add(toolkit::label("Attachments", app::theme::small_secondary_text_style));
  files->add(attachment_rows(c.attachments, b.props.open_attachment));
  // Made before the row it stands in, because the entry slot further down needs the same view.
  toolkit::View* url = url_opener(st.url_entry_open, logic::pill_style);
  auto* buttons = toolkit::box(toolkit::Axis::Row, logic::pill_row_style);
  buttons->add(url);
  buttons->add(add_file_button(
      logic::AttachmentEdit{c.note_id.str(), c.attachments, c.error, st.url_text, st.url_entry_open},
      b.props.file_chooser, b.props.vault));
  buttons->add(toolkit::grow_spacer());
  files->add(buttons);
  // Below the buttons: opening it moves neither "+ URL" nor "+ File" from under the pointer.
  files->add(url_entry_slot(UrlEntry{st.url_text, st.url_entry_open, c.attachments, c.error, url}));
  column->add(files);

  auto* swatches = toolkit::box(toolkit::Axis::Flow, logic::compact_swatch_row_style);
  // The index is both the stored colour and part of the object name: a click on "note-swatch-3"
  // writes 3. Valid values run from 0 to kCount - 1.
  for (uint8_t i = 0; i < core::TagColor::kCount; ++i) {
    auto* swatch = toolkit::box(toolkit::Axis::Row, [color = c.color, i] {
      // An empty optional equals no number, not even 0, so without a chosen colour no swatch is
      // marked and only "Auto" is.
      return logic::compact_swatch_style(i, color.try_get().value_or(std::nullopt) == i);
    });
    swatch->setObjectName(QStringLiteral("note-swatch-%1").arg(i));
    swatch->set_on_click([color = c.color, i] {
      logic::set_note_color(color, i);
      return EventFlow::Stop;
    });
    swatches->add(swatch);
  }
  auto* automatic = toolkit::label("Auto", [color = c.color] {
    return logic::auto_pill_style(!color.try_get().value_or(std::nullopt).has_value());
  });
  automatic->setObjectName(QStringLiteral("note-swatch-auto"));
  automatic->set_on_click([color = c.color] {
    logic::clear_note_color(color);
    return EventFlow::Stop;
  });
  swatches->add(automatic);
  column->add(labeled_field("Color", swatches));
  return column;
}

// Fills the panel's arguments for the full layout. The signals copied here are handles to the same
// values the save context holds, so an edit in the panel is an edit of the note.
toolkit::View* full_properties(const Built& b) {
  const logic::NoteEditorState& st = b.st;
  const logic::NoteSaveContext& c = *st.save;
  PropertiesPanelArgs a;
  a.date_text = c.date_text;
  a.end_date_text = c.end_date_text;
  a.has_end_date = c.has_end_date;
  a.on_date_escape = b.cancel;
  a.links = c.links;
  a.tags = b.props.tags;
  a.accounts = b.props.accounts;
  a.suggestions = b.props.suggestions;
  a.link_picker_context = b.props.link_picker_context;
  a.link_picker_open = st.link_picker_open;
  a.note_id = c.note_id.str();
  a.attachments = c.attachments;
  a.url_text = st.url_text;
  a.url_entry_open = st.url_entry_open;
  a.attachment_error = c.error;
  a.color = c.color;
  a.file_chooser = b.props.file_chooser;
  a.vault = b.props.vault;
  a.open_attachment = b.props.open_attachment;
  auto* box = toolkit::box(toolkit::Axis::Column, logic::properties_scroll_style);
  box->add(toolkit::fitting_scroll_area(properties_panel(std::move(a))));
  return box;
}

// The content is built once and only laid out or left out. Closing the properties therefore keeps
// what a field in it holds, such as a half-typed URL.
toolkit::View* properties_box(const Built& b, toolkit::View* owner) {
  auto* box = toolkit::box(toolkit::Axis::Column, logic::properties_box_style);
  box->setObjectName(QStringLiteral("note-properties"));
  box->add(header_row(b, b.props.tags, b.props.accounts));
  toolkit::View* content = b.st.compact ? compact_properties(b, owner) : full_properties(b);
  content->setObjectName(QStringLiteral("note-properties-content"));
  lay_out_when(content, [open = b.st.properties_open] { return open.try_get().value_or(false); });
  box->add(content);
  return box;
}

// Text and layout hang on the same signal, so the line takes no room while there is no error.
// Attachment actions write to this signal too.
toolkit::View* error_line(const logic::NoteEditorState& st) {
  auto* line = toolkit::label("", logic::error_line_style);
  line->setObjectName(QStringLiteral("note-error"));
  toolkit::bind_text(line, [error = st.save->error] {
    // The first fallback covers a signal that is gone, the second one that holds no error.
    return error.try_get().value_or(std::nullopt).value_or(std::string());
  });
  lay_out_when(line, [error = st.save->error] { return error.try_get().value_or(std::nullopt).has_value(); });
  return line;
}

// The question about an outside change of this note, with its two answers.
toolkit::View* outside_notice(const Built& b) {
  const logic::NoteEditorState& st = b.st;
  const logic::NoteEditorHost& host = b.host;
  // The text on its own lines, the answers under it: a long file name must not push them out.
  auto* box = toolkit::box(toolkit::Axis::Column, logic::outside_notice_style);
  box->setObjectName(QStringLiteral("note-outside-edit"));
  // A host that reports no outside changes still gets a box, one that is never laid out, so
  // note_editor can add it without a check.
  if (!host.outside) {
    lay_out_when(box, [] { return false; });
    return box;
  }
  auto* text = toolkit::label("", logic::outside_notice_text_style);
  text->setObjectName(QStringLiteral("note-outside-edit-text"));
  toolkit::bind_text(text, [outside = *host.outside, copy = st.unsaved_copy] {
    const auto open = outside.try_get().value_or(std::nullopt);
    if (!open) return std::string();
    std::optional<std::string> name;
    // Only the last part of the path is named: for "notes/Plan copy.md" the text gets "Plan
    // copy.md".
    if (auto path = copy.try_get().value_or(std::nullopt)) name = path->filename().string();
    return logic::outside_edit_text(*open, name);
  });
  box->add(text);
  auto* answers = toolkit::box(toolkit::Axis::Row, logic::outside_answers_style);
  auto* keep = toolkit::label(logic::kKeepMineLabel, logic::save_button_style);
  keep->setObjectName(QStringLiteral("note-keep-mine"));
  // An open change without "theirs" has no other version to take, so both labels switch to their
  // wording for a note that is gone. The clicks stay the same: true for the first answer, false
  // for the second. With no change open this is false and the usual labels stand.
  const auto gone = [outside = *host.outside] {
    const auto open = outside.try_get().value_or(std::nullopt);
    return open && !open->theirs;
  };
  toolkit::bind_text(keep,
                     [gone] { return std::string(gone() ? logic::kKeepAsNewLabel : logic::kKeepMineLabel); });
  keep->set_on_click([st, host] {
    logic::answer_outside_edit(st, host, true);
    return EventFlow::Stop;
  });
  answers->add(keep);
  auto* take = toolkit::label(logic::kTakeTheirsLabel, logic::cancel_button_style);
  take->setObjectName(QStringLiteral("note-take-theirs"));
  toolkit::bind_text(
      take, [gone] { return std::string(gone() ? logic::kCloseGoneLabel : logic::kTakeTheirsLabel); });
  take->set_on_click([st, host] {
    logic::answer_outside_edit(st, host, false);
    return EventFlow::Stop;
  });
  answers->add(take);
  answers->add(toolkit::grow_spacer());
  box->add(answers);
  // The signal is the host's and may speak of another note, so the ids are compared. With note A
  // open here and a change to note B, the box stays out of the layout.
  lay_out_when(box, [outside = *host.outside, id = st.save->note_id] {
    const auto open = outside.try_get().value_or(std::nullopt);
    return open && open->id == id;
  });
  return box;
}

// The texts kept beside this note that no save took, the oldest first, with its two answers.
toolkit::View* kept_notice(const Built& b) {
  const logic::NoteEditorState& st = b.st;
  const logic::NoteEditorHost& host = b.host;
  auto* box = toolkit::box(toolkit::Axis::Column, logic::outside_notice_style);
  box->setObjectName(QStringLiteral("note-kept-copy"));
  auto* text = toolkit::label("", logic::outside_notice_text_style);
  text->setObjectName(QStringLiteral("note-kept-copy-text"));
  toolkit::bind_text(text, [copies = st.kept_copies] {
    return logic::kept_copies_text(copies.try_get().value_or(std::vector<logic::KeptCopy>()));
  });
  // Shown with its text in one turn, the wrapped text kept the height of its first, hidden
  // layout: asked again once the box has its width.
  reactive::create_effect([copies = st.kept_copies, text = QPointer<QWidget>(text)] {
    (void)copies.try_get();
    // The read above is there only to subscribe the effect. The text is the timer's context, so a
    // pending call is dropped when the text is deleted first.
    QTimer::singleShot(0, text, [text] {
      if (text) text->updateGeometry();
    });
  });
  box->add(text);
  auto* answers = toolkit::box(toolkit::Axis::Row, logic::outside_answers_style);
  auto* add = toolkit::label(logic::kAddKeptLabel, logic::save_button_style);
  add->setObjectName(QStringLiteral("note-kept-copy-add"));
  add->set_on_click([st, host] {
    logic::add_kept_copy(st, host);
    return EventFlow::Stop;
  });
  answers->add(add);
  auto* discard = toolkit::label(logic::kDiscardKeptLabel, logic::cancel_button_style);
  discard->setObjectName(QStringLiteral("note-kept-copy-discard"));
  discard->set_on_click([st, host] {
    logic::discard_kept_copy(st, host);
    return EventFlow::Stop;
  });
  answers->add(discard);
  answers->add(toolkit::grow_spacer());
  box->add(answers);
  // The question about an outside change speaks of its own copy first.
  std::optional<reactive::Signal<std::optional<logic::OutsideEdit>>> outside = host.outside;
  // While the other question is open for this note, the answer is false before the copies are even
  // read; the change that closes that question runs the binding again, which then reaches them. A
  // question about another note does not hold this box back.
  lay_out_when(box, [copies = st.kept_copies, outside, id = st.save->note_id] {
    if (outside) {
      const auto open = outside->try_get().value_or(std::nullopt);
      if (open && open->id == id) return false;
    }
    return !copies.try_get().value_or(std::vector<logic::KeptCopy>()).empty();
  });
  return box;
}

// Used only without autosave. A note not saved before gets an empty view in place of "Delete", and
// the spacer still pushes "Cancel" and "Save" to the far end.
toolkit::View* footer(const Built& b) {
  const logic::NoteEditorState& st = b.st;
  auto* row = toolkit::box(toolkit::Axis::Row, logic::footer_style);
  row->setObjectName(QStringLiteral("note-footer"));
  row->add(delete_note_control(st.save->existing, st.confirming_delete, st.save->note_id.str(),
                               b.props.on_delete));
  row->add(toolkit::grow_spacer());
  auto* cancel = toolkit::label("Cancel", logic::cancel_button_style);
  cancel->setObjectName(QStringLiteral("note-cancel"));
  cancel->set_on_click([close = b.cancel] {
    if (close) close();
    return EventFlow::Stop;
  });
  row->add(cancel);
  auto* save = toolkit::label("Save", logic::save_button_style);
  save->setObjectName(QStringLiteral("note-save"));
  save->set_on_click([st] {
    logic::save_now(st);
    return EventFlow::Stop;
  });
  row->add(save);
  return row;
}
}  // namespace

// The root owns all that is made here: state, effects and cleanups are created inside its scope
// and end with it. Inside the scope the order counts, since the body comes before the title that
// focuses it, and the question before the parts that cancel through it.
toolkit::View* note_editor(NoteEditorProps props, logic::NoteEditorHost host) {
  auto* root = new toolkit::View(toolkit::Axis::Column);
  root->setObjectName(QStringLiteral("note-editor"));
  const bool compact = props.compact;
  toolkit::bind(root, [compact] { return logic::editor_root_style(compact); });

  root->scope().run([&] {
    logic::EditorSetup setup;
    setup.note = props.note;
    setup.defaults = logic::NewNoteDefaults{props.initial_links, props.initial_title, props.initial_body,
                                            props.date, props.end_date};
    setup.compact = compact;
    setup.on_save = props.on_save;
    setup.scheduler = props.scheduler;
    setup.clock = props.clock;
    const logic::NoteEditorState st = logic::make_editor_state(setup, host);
    if (host.flush) {
      *host.flush = logic::leaving_hook(st.save, st.autosave);
      // The host keeps the slot; what it holds of this editor goes with the editor.
      reactive::on_cleanup([flush = std::weak_ptr(host.flush)] {
        // The slot is held weakly, so this editor does not keep it alive for a host that has gone.
        // Cleared, it no longer reaches into state that ended with the editor.
        if (const auto f = flush.lock()) *f = nullptr;
      });
    }

    // The body first: the title's Enter moves the focus into it.
    std::optional<reactive::Signal<std::optional<double>>> wrap;
    // In the compact layout the option stays empty, and body_editor then sets up no wrap effect at
    // all.
    if (!compact) wrap = st.wrap_width;
    // Escape leaves the body as it leaves every field of a page, the focus going back to the
    // page; leaving saves (under autosave) or keeps what was typed for "Save".
    auto body_view = std::make_shared<QPointer<QWidget>>();
    // The caller's action replaces the default one. The default needs the body view, which does
    // not exist until body_editor returns, so it goes through a shared pointer that is filled
    // right after.
    std::shared_ptr<const std::function<void()>> escape = props.body_action;
    if (!escape)
      escape = std::make_shared<const std::function<void()>>([body_view] {
        if (*body_view) (*body_view)->clearFocus();
      });
    BodyEditor body = body_editor(st.save->body, compact, escape, wrap);
    *body_view = body.view;
    body.view->setObjectName(QStringLiteral("note-body"));
    // The same position as start and end makes an empty selection, which is just a caret.
    if (props.initial_caret) body.view->set_selection(*props.initial_caret, *props.initial_caret);
    // The default Escape ends here as well: clearing the focus sends the same event as a click
    // elsewhere, so both ways of leaving the body are treated alike.
    new FocusLoss(body.view, [st] { logic::body_focus_lost(st); });

    // A dialog without autosave holds typed work until "Save": closing it asks first.
    std::optional<DiscardQuestion> question;
    // Under autosave this stays the plain close, as there is no unsaved work to ask about.
    std::function<void()> cancel = props.on_close;
    if (!st.autosave) {
      question = discard_question(
          "note", logic::discard_question(st.save->existing), st.asking_discard,
          [st] { return logic::edited_since_open(st); }, props.on_close);
      // From here on "Cancel" and Escape in the fields share one path. With edited text, Escape in
      // the title opens the question and on_close waits for "Discard"; with nothing edited,
      // on_close runs at once.
      cancel = question->cancel;
      // A request to close that comes from outside the editor's own controls gets its answer from
      // the same function, so it meets the same question.
      toolkit::guard_dismissal(root, question->may_close);
      // A quit asks nothing and drops nothing: the typed note is stored, and the next start
      // names it.
      if (props.on_quit_save)
        toolkit::before_quit(root, [st, store = props.on_quit_save] {
          logic::keep_editor_at_quit(st, store, ::vek::app::startup::remember_saved_at_quit);
        });
    }

    // Made only now because the focus callback comes from the body and the cancel action from the
    // question. It refers to props and host, which live until this function returns.
    const Built b{props, host, st, body.focus, cancel};
    auto* title = title_input(b);
    auto* properties = properties_box(b, root);
    auto* error = error_line(st);
    auto* outside = outside_notice(b);
    auto* kept = kept_notice(b);

    auto* area =
        toolkit::box(toolkit::Axis::Column, [compact, width = st.width, readable = host.readable_width] {
          // Readable width counts as on when the host gives no signal for it or the signal has
          // ended.
          const bool on = readable ? readable->try_get().value_or(true) : true;
          return logic::body_area_style(compact, logic::body_padding(width.try_get().value_or(0), on));
        });
    area->add(body.view);

    // Both layouts use the same parts in the same order. The full one puts those above the body
    // into a column inside a band, so their width can be limited apart from the body's.
    if (compact) {
      root->add(title);
      root->add(properties);
      root->add(error);
      root->add(outside);
      root->add(kept);
      root->add(area);
    } else {
      auto* band = toolkit::box(toolkit::Axis::Column, logic::header_band_style);
      auto* column = toolkit::box(toolkit::Axis::Column, [readable = host.readable_width] {
        return logic::header_column_style(readable ? readable->try_get().value_or(true) : true);
      });
      column->add(title);
      column->add(properties);
      column->add(error);
      column->add(outside);
      column->add(kept);
      band->add(column);
      root->add(band);
      root->add(area);
      // The root's width goes into a signal that sets the body's padding and, with the readable
      // setting, the wrap width. That last signal was handed to body_editor above, whose effect
      // passes it on to the view. The compact layout takes no part in this.
      toolkit::watch_width(
          root, [width = st.width](double w) { app::components::follow_length(width, 0, w, 0.5); });
      logic::readable_wrap_width(host.readable_width, st.width, st.wrap_width);
      // The panel going away saves an edit (under autosave only).
      reactive::on_cleanup(logic::autosave_hook(st.save, st.autosave));
    }
    if (!st.autosave) {
      // The question before typed work is dropped stands in the buttons' place.
      toolkit::View* buttons = footer(b);
      // The question was made under the same condition as this block, so it is present. This call
      // has to come before the two adds: the height helper learns of the dialog's layout from the
      // parent change they cause.
      question->hide_while_asking(buttons);
      root->add(buttons);
      root->add(question->view);
      // Tab indents in the body, so "Save" is out of the keys' reach from there: Ctrl+S,
      // the chord the Notes page saves with, saves here as "Save" does.
      root->set_on_key([st](const QKeyEvent& e) {
        // The keypad bit is dropped and the rest compared exactly, so Ctrl+S saves while
        // Ctrl+Shift+S goes on to others.
        const auto mods = e.modifiers() & ~Qt::KeypadModifier;
        if (e.key() != Qt::Key_S || mods != Qt::ControlModifier) return EventFlow::Continue;
        logic::save_now(st);
        return EventFlow::Stop;
      });
    }
    // What is typed comes right after the title: the body is the second Tab stop, before the
    // properties and the buttons that read above and below it.
    toolkit::read_after(area, title);
    // Set up inside the root's scope like all the rest, so none of these watchers runs on after
    // the editor.
    logic::install_save_triggers(st, host);
    logic::watch_outside_edit(st, host);
    logic::watch_save_outcomes(st.save);
    // Left to the next turn, so the editor is built first. The root is the timer's context: an
    // editor deleted before then loads nothing.
    QTimer::singleShot(0, root, [st, host] { logic::load_kept_copies(st, host); });

    // The body's focus callback does nothing while the view is not visible, and at this point the
    // caller has not placed the root yet. A turn later it can be on screen.
    if (props.focus_body) {
      QTimer::singleShot(0, root, [focus = body.focus] {
        if (focus && *focus) (*focus)();
      });
    }
  });
  return root;
}

}  // namespace vek::app::ui::notes
