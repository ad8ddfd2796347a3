/*
 * Builds the quick capture form and ties its fields, keys and buttons to one capture state. The
 * builder from quick_capture_dialog fills the props for a request and calls quick_capture_view,
 * which makes the state and hands copies of it to the callbacks. Saving from the title, the body,
 * the root's key handler or the button ends in save_quick_capture, while Cancel and the fields'
 * way out share the discard question's cancel. Alt+Enter takes another path: the draft goes
 * through the host into a slot, and the note editor is requested. The discard question has to
 * exist before the fields that receive its cancel.
 */
#include "app/ui/pages/notes/quick_capture_view.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <utility>

#include "app/logic/kit/components/chips.h"
#include "app/logic/pages/notes/body_editor_keys.h"
#include "app/logic/pages/notes/capture_styles.h"
#include "app/logic/pages/notes/discard_question.h"
#include "app/logic/pages/notes/editor/editor_styles.h"
#include "app/logic/pages/notes/editor/properties.h"
#include "app/logic/pages/notes/keep_at_quit.h"
#include "app/logic/pages/notes/link_chips.h"
#include "app/logic/services/vault/vault_tasks.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/dismiss_guard.h"
#include "app/ui/kit/toolkit/event_router.h"
#include "app/ui/kit/toolkit/qss.h"
#include "app/ui/pages/notes/discard_question_view.h"
#include "app/ui/pages/notes/editor/anchor_watch.h"
#include "app/ui/pages/notes/editor/property_rows_view.h"
#include "app/ui/pages/notes/markdown_editor_view.h"
#include "data/clock.h"

namespace vek::app::ui::notes {

namespace logic = app::notes;
using toolkit::EventFlow;

namespace {
// Translates a key press into the modifier names the capture rules use, which are not the same
// names: the Ctrl key becomes `command` and the Super key becomes `control`. Ctrl+S therefore
// arrives as command = true, control = false, and a rule that tests `control` is looking at Super.
state::HeldModifiers held(const keymap::KeyPress& press) {
  state::HeldModifiers m;
  m.command = press.control;
  m.option = press.alt;
  m.shift = press.shift;
  m.control = press.super;
  return m;
}

// The body's Enter and save chords before the editor sees them: Alt+Enter carries the note
// over to the full editor, Ctrl+S and Ctrl+Enter save, a bare Enter on a blank body saves;
// every other key is the editor's.
class BodyEnter final : public QObject {
 public:
  using SaveIfBlank = std::function<bool(const state::HeldModifiers&)>;
  // The filter is a child of the widget it watches, so Qt deletes it along with that widget and
  // the caller need not keep the pointer.
  BodyEnter(QWidget* watched, std::function<void()> open_in_editor, std::function<void()> save,
            SaveIfBlank save_if_blank)
      : QObject(watched),
        open_in_editor_(std::move(open_in_editor)),
        save_(std::move(save)),
        save_if_blank_(std::move(save_if_blank)) {
    watched->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    auto* k = static_cast<QKeyEvent*>(event);
    const keymap::KeyPress press = toolkit::to_key_press(*k);
    const state::HeldModifiers mods = held(press);
    // The save chords are tested before the plain Enter handling below. Ctrl+Enter is also a
    // Return key press, so with the order reversed it would reach the blank-body rule instead of
    // saving outright.
    if (const auto chord = keymap::chord_from_key_event(press);
        chord && logic::capture_save_chord(chord->key, mods)) {
      save_();
      return true;
    }
    // Returning false lets the key travel on to the watched widget, while true ends it here. Both
    // Return and the keypad's Enter count.
    if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) return false;
    if (mods.option) {
      open_in_editor_();
      return true;
    }
    // What is left is Enter without Alt, possibly with Shift or another modifier, so the modifiers
    // go along for the rule to judge. When it answers false the editor receives the key as usual.
    return save_if_blank_(mods);
  }

 private:
  std::function<void()> open_in_editor_;
  std::function<void()> save_;
  SaveIfBlank save_if_blank_;
};

// `next_field` is a shared slot instead of a plain pointer, so the key handler looks up the widget
// when Enter is pressed, and finds null if that widget has been destroyed by then.
components::TextInput* title_field(const logic::QuickCapture& c, const logic::QuickCaptureHost& host,
                                   std::shared_ptr<QPointer<QWidget>> next_field,
                                   std::function<void()> cancel) {
  auto* input = components::text_input(c.title);
  input->setObjectName(QStringLiteral("capture-title"));
  input->set_placeholder(QStringLiteral("Note title"));
  toolkit::bind(input, logic::capture_title_style, 1);
  QPointer<QLineEdit> editor(input->editor());
  toolkit::scope_of(input).run([&] {
    // Runs again when a reactive value read by the title style changes. The style is read before
    // the editor is checked, and the font is set after style_field_editor so that the title's size
    // and weight are laid over the general field styling.
    reactive::create_effect([editor] {
      const app::theme::StyleRecord s = logic::capture_title_style();
      if (!editor) return;
      components::style_field_editor(editor, s);
      QFont f = editor->font();
      // QFont accepts only pixel sizes above zero, so a missing or zero size leaves the font's
      // own. Fractions are rounded: 15.5 becomes 16.
      if (s.font_size && *s.font_size > 0) f.setPixelSize(qRound(*s.font_size));
      if (s.font_weight) f.setWeight(static_cast<QFont::Weight>(*s.font_weight));
      editor->setFont(f);
    });
  });
  input->set_on_key([c, host, next_field, cancel](const QKeyEvent& e) {
    const keymap::KeyPress press = toolkit::to_key_press(e);
    const auto chord = keymap::chord_from_key_event(press);
    if (!chord) return EventFlow::Continue;
    // Stop marks the key as used up; PassOn and a press that forms no chord give Continue, so
    // typing still reaches the field.
    switch (logic::capture_field_key(chord->key, held(press))) {
      case logic::CaptureFieldKey::Close: cancel(); return EventFlow::Stop;
      case logic::CaptureFieldKey::OpenInEditor:
        logic::open_capture_in_editor(c, host);
        return EventFlow::Stop;
      case logic::CaptureFieldKey::Save: logic::save_quick_capture(c, host); return EventFlow::Stop;
      case logic::CaptureFieldKey::FocusBody:
        if (QWidget* next = *next_field) toolkit::request_focus(next);
        return EventFlow::Stop;
      case logic::CaptureFieldKey::PassOn: return EventFlow::Continue;
    }
    return EventFlow::Continue;
  });
  return input;
}

// Makes the compact, plain text body, with a box between 64 and 120 high. Its text flows one way,
// from the editor into c.body through on_change; nothing here writes a later change of c.body back
// into the editor.
MarkdownEditorView* body_field(const logic::QuickCapture& c, const logic::QuickCaptureHost& host,
                               std::function<void()> cancel) {
  EditorOptions options;
  options.compact = true;
  options.markdown = false;
  options.placeholder = "Add detail\u2026";
  options.min_box_height = 64;
  options.max_box_height = 120;
  options.on_escape = std::move(cancel);
  options.on_change = [body = c.body](const std::string& text) { body.try_set(text); };
  auto* view = new MarkdownEditorView(std::string(), std::move(options));
  view->setObjectName(QStringLiteral("capture-body"));
  QPointer<MarkdownEditorView> guard(view);
  new BodyEnter(
      view, [c, host] { logic::open_capture_in_editor(c, host); },
      [c, host] { logic::save_quick_capture(c, host); },
      [c, host, guard](const state::HeldModifiers& mods) {
        if (!guard) return false;
        // Blankness is judged from the editor's current text, not from c.body. Only a true answer
        // saves and swallows the key; otherwise Enter stays with the editor.
        if (!logic::save_on_blank_enter(mods, guard->text())) return false;
        logic::save_quick_capture(c, host);
        return true;
      });
  return view;
}

// The chips, then "+ Link" opening the picker in a 280 px popover under it.
toolkit::View* links_row(const logic::QuickCapture& c, const QuickCaptureProps& props, toolkit::View* owner) {
  auto* row = toolkit::box(toolkit::Axis::Flow, logic::capture_links_row_style);
  row->setObjectName(QStringLiteral("capture-links"));
  toolkit::TextLabel* pill =
      add_link_pill(QStringLiteral("capture-add-link"), owner, props.link_picker_context, c.links);
  QPointer<toolkit::TextLabel> pill_guard(pill);
  row->add(pill);
  QPointer<toolkit::View> row_guard(row);
  // Chips are matched to links by link_key, so the key has to tell two links apart. The callbacks
  // hold copies of the handles, and a list that can no longer be read counts as having no links.
  toolkit::keyed_list<core::NoteLinkTarget, std::string>(
      row, [links = c.links] { return links.try_get().value_or(std::vector<core::NoteLinkTarget>()); },
      [](const core::NoteLinkTarget& link) { return logic::link_key(link); },
      [links = c.links, tags = props.tags, accounts = props.accounts](
          const core::NoteLinkTarget& link) -> QWidget* { return link_chip(link, links, tags, accounts); },
      [row_guard, pill_guard](const std::vector<QWidget*>& order) {
        if (!row_guard) return;
        QLayout* l = row_guard->layout();
        if (l) {
          // A layout appends what it is given, so the chips and the pill are first taken out and
          // then added again in order. With chips A and B before the pill, adding link C gives A,
          // B, C, pill; without the removal C would land after the pill. removeWidget only
          // detaches a widget and does not delete it.
          for (QWidget* w : order) l->removeWidget(w);
          if (pill_guard) l->removeWidget(pill_guard);
        }
        for (QWidget* w : order) row_guard->add(w);
        if (pill_guard) row_guard->add(pill_guard);
      });
  return row;
}

toolkit::View* button_row(const logic::QuickCapture& c, const logic::QuickCaptureHost& host,
                          std::function<void()> on_cancel) {
  auto* row = toolkit::box(toolkit::Axis::Row, logic::capture_buttons_style);
  row->add(toolkit::grow_spacer());
  auto* cancel = toolkit::label("Cancel", logic::cancel_button_style);
  cancel->setObjectName(QStringLiteral("capture-cancel"));
  cancel->set_on_click([on_cancel] {
    on_cancel();
    return EventFlow::Stop;
  });
  row->add(cancel);
  auto* save = toolkit::label("Save", logic::save_button_style);
  save->setObjectName(QStringLiteral("capture-save"));
  save->set_on_click([c, host] {
    logic::save_quick_capture(c, host);
    return EventFlow::Stop;
  });
  row->add(save);
  return row;
}
}  // namespace

QuickCaptureView quick_capture_view(QuickCaptureProps props) {
  auto* root = toolkit::box(toolkit::Axis::Column, logic::capture_root_style);
  root->setObjectName(QStringLiteral("quick-capture"));
  QuickCaptureView out;
  out.view = root;
  root->scope().run([&] {
    const logic::QuickCapture c = logic::make_quick_capture(props.links, props.date);
    out.state = c;
    // `host` refers into `props`, which ends with this call. Callbacks that outlive the call must
    // capture it by value, as those below do; a reference capture would dangle.
    const logic::QuickCaptureHost& host = props.host;
    // What was typed is dropped only when the person says so.
    DiscardQuestion question = discard_question(
        "capture", logic::kDiscardNewNoteQuestion, c.asking_discard, [c] { return logic::capture_edited(c); },
        [host] { logic::close_quick_capture(host); });
    // Closing the dialog from outside its own buttons is put to the same discard question that
    // Cancel uses, so edited text is not lost by another way out.
    toolkit::guard_dismissal(root, question.may_close);
    // A quit asks nothing and drops nothing: the typed note is stored, and the next start
    // names it.
    toolkit::before_quit(root, [c, host] {
      logic::keep_capture_at_quit(c, host, ::vek::app::startup::remember_saved_at_quit);
    });
    // The body is made first: Enter in the title moves into it.
    auto next_field = std::make_shared<QPointer<QWidget>>();
    MarkdownEditorView* body = body_field(c, host, question.cancel);
    *next_field = body;
    auto* title = title_field(c, host, next_field, question.cancel);
    root->add(title);
    root->add(property_row(logic::body_icon_svg(), "Body", body));
    root->add(property_row(logic::links_icon_svg(), "Links", links_row(c, props, root)));
    root->add(
        property_row(app::components::calendar_icon_svg(), "Date", date_field(c.date_text, question.cancel)));
    auto* error = toolkit::label("", logic::error_line_style);
    error->setObjectName(QStringLiteral("capture-error"));
    // Two layers of optional are unwrapped: the outer one is empty when the signal cannot be read,
    // the inner one when there is no error. Either case gives empty text here and hides the line
    // through show_when below.
    toolkit::bind_text(error,
                       [e = c.error] { return e.try_get().value_or(std::nullopt).value_or(std::string()); });
    toolkit::show_when(error, [e = c.error] { return e.try_get().value_or(std::nullopt).has_value(); });
    root->add(error);
    toolkit::View* buttons = button_row(c, host, question.cancel);
    // While the discard question is asking, its own view stands in for Cancel and Save, so the two
    // sets of buttons are not offered together.
    question.hide_while_asking(buttons);
    root->add(buttons);
    root->add(question.view);
    // The save chords from the date field and the links, which leave them unused.
    root->set_on_key([c, host](const QKeyEvent& e) {
      const keymap::KeyPress press = toolkit::to_key_press(e);
      const auto chord = keymap::chord_from_key_event(press);
      if (!chord || !logic::capture_save_chord(chord->key, held(press))) return EventFlow::Continue;
      logic::save_quick_capture(c, host);
      return EventFlow::Stop;
    });
    if (props.focus_title) {
      QPointer<QLineEdit> editor(title->editor());
      // The view has not yet been returned to its caller, so the focus request waits for the next
      // turn of the event loop. With root as the timer's context the call is dropped if root is
      // destroyed first, and the guard covers the editor itself.
      QTimer::singleShot(0, root, [editor] {
        if (editor) toolkit::request_focus(editor);
      });
    }
  });
  return out;
}

// `shared` must not be null here, since it is dereferenced at once to collect the link picker's
// sources. The returned builder keeps its own copies of the handles, so it does not depend on the
// state references passed in, and each call makes a new capture state.
QuickCaptureDialog quick_capture_dialog(const state::PortfolioState& portfolio,
                                        const state::OverlayState& overlays,
                                        const state::SubjectState& subject,
                                        std::shared_ptr<state::SharedHandles> shared, DraftSlot draft) {
  return [request = overlays.quick_capture_request, editor_request = overlays.note_editor_request, shared,
          sources = link_picker_sources(portfolio, subject, *shared), tags = subject.tags,
          accounts = portfolio.accounts,
          draft](const state::QuickCaptureRequest& opened, std::function<void()>) -> QWidget* {
    QuickCaptureProps p;
    p.links = opened.links;
    p.date = opened.date;
    p.host.request = request;
    p.host.open_editor = [editor_request, draft](app::notes::CaptureDraft d) {
      // The links are copied before `d` is moved into the slot, because the editor request needs
      // them too. The slot must be filled before the request is set, as the panel reads it while
      // being built. Without a slot only the links reach the editor.
      const std::vector<core::NoteLinkTarget> with = d.links;
      if (draft) *draft = std::move(d);
      editor_request.try_set(state::NoteEditorRequest{std::nullopt, with});
      // The panel took it as it was built; a draft left over would seed an unrelated note.
      if (draft) draft->reset();
    };
    // The save callback is looked up when it is asked for, not when the dialog is built, so a
    // callback installed or replaced in the meantime is the one used.
    p.host.saver = [shared] { return shared ? shared->callbacks.jobs.notes.save_note : nullptr; };
    p.host.clock = data::SystemClock::shared();
    p.link_picker_context = sources;
    p.tags = tags;
    p.accounts = accounts;
    return quick_capture_view(std::move(p)).view;
  };
}

}  // namespace vek::app::ui::notes
