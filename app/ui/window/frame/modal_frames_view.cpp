#include "app/ui/window/frame/modal_frames_view.h"

#include <QKeyEvent>
#include <QTimer>
#include <memory>
#include <string>

#include "app/logic/kit/components/modal_card.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/window/frame/overlay_layers.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/components/button.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/window/frame/layer.h"
#include "app/ui/window/frame/wrapped_label.h"
#include "reactive/reactive.h"

namespace vek::app::ui::frame {

namespace {
using app::components::EventFlow;
using app::theme::StyleRecord;
using toolkit::label;

// A dialog body that only says what it stands for, with a button that closes it.
QWidget* placeholder_dialog(const std::string& title, const std::string& detail,
                            std::function<void()> close) {
  auto* column = new toolkit::View(toolkit::Axis::Column);
  column->set_layer(0, [] {
    StyleRecord s;
    s.row_gap = 8;
    s.width = app::theme::Length::percent(100);
    return s;
  }());
  column->add(label(title, app::theme::subtitle_strong_text_style));
  auto* body = new WrappedLabel(QString::fromStdString(detail));
  toolkit::bind(body, app::theme::body_secondary_style);
  body->set_alignment(Qt::AlignLeft | Qt::AlignTop);
  // Long text wraps at 460 px, and a single line still takes 120 px of height, which is why the
  // label is aligned to the top.
  body->set_layer(1, [] {
    StyleRecord s;
    s.text_overflow = app::theme::TextOverflow::Wrap;
    s.max_width = app::theme::Length::px(460);
    s.min_height = app::theme::Length::px(120);
    return s;
  }());
  column->add(body);
  auto* buttons = new toolkit::View(toolkit::Axis::Row);
  buttons->set_layer(0, [] {
    StyleRecord s;
    s.justify_content = app::theme::JustifyContent::End;
    return s;
  }());
  components::ButtonSpec spec;
  spec.label = std::string("Close");
  spec.variant = components::ButtonVariant::Secondary;
  spec.on_click = std::make_shared<const std::function<void()>>(std::move(close));
  buttons->add(components::button(std::move(spec)));
  column->add(buttons);
  return column;
}

// A note without a body gives an empty text; the "opens here" sentence appears only when there is
// no note at all.
QWidget* note_editor_placeholder(const state::NoteEditorRequest&, const std::optional<core::UserEvent>& note,
                                 std::function<void()> close) {
  const std::string title = note ? note->title : std::string("New note");
  const std::string detail =
      note ? note->body.value_or(std::string()) : std::string("The note editor opens here.");
  return placeholder_dialog(title, detail, std::move(close));
}

QWidget* quick_capture_placeholder(const state::QuickCaptureRequest&, std::function<void()> close) {
  return placeholder_dialog("Quick note", "Quick capture opens here.", std::move(close));
}

QWidget* modal_placeholder_card(const std::string& title) {
  auto* card = new toolkit::View(toolkit::Axis::Column);
  toolkit::bind(card, [] { return app::components::modal_card_style(520); });
  card->add(label(title, app::theme::subtitle_strong_text_style));
  card->set_on_click([] { return EventFlow::Stop; });
  return card;
}

// A layer over the whole window while `open` holds; its content sits in the middle, and a
// click beside it clears `open`.
toolkit::View* window_layer(QWidget* window, window::OverlayLayer kind, state::Signal<bool> open,
                            QWidget* content) {
  toolkit::View* layer = add_layer(
      window, toolkit::Axis::Column,
      [kind, open] {
        // A tracked read, so the layer restyles on each change of the flag. The content is built
        // once and only hidden, unlike a modal_frame dialog, which is rebuilt for each request.
        const bool shown = open.get();
        StyleRecord s = window::overlay_layer_style(kind, shown);
        // Closed, the palette's layer holds nothing to draw.
        if (!shown) s.display = app::theme::Display::None;
        s.align_items = app::theme::AlignItems::Center;
        s.justify_content = app::theme::JustifyContent::Center;
        return s;
      },
      toolkit::OverlaySpec{});
  layer->set_on_click([open] {
    open.set(false);
    return EventFlow::Stop;
  });
  layer->add(content);
  return layer;
}
}  // namespace

ModalFrames install_modal_frames(QWidget* window, const state::AppState& s,
                                 state::Signal<double> window_width, ModalContents contents) {
  // Filled in before the closures below copy them, so `build` is never an empty function when a
  // request arrives.
  if (!contents.note_editor) contents.note_editor = note_editor_placeholder;
  if (!contents.quick_capture) contents.quick_capture = quick_capture_placeholder;
  ModalFrames m;
  // The signal is copied out because the closures run long after this call and must not hold a
  // reference to `s`.
  const auto editor_request = s.overlays.note_editor_request;
  m.note_editor = modal_frame<state::NoteEditorRequest>(
      window, editor_request, [] { return app::components::modal_card_style(window::kNoteEditorWidth); },
      [editor_request, notes = s.subject.notes,
       build = contents.note_editor](const state::NoteEditorRequest& r) {
        // Clearing the request hides the backdrop and also makes modal_frame swap the editor for
        // an empty view.
        auto close = [editor_request] { editor_request.set(std::nullopt); };
        // Read untracked: a change to the notes list while the editor is open must not rebuild it
        // and drop what was typed.
        const std::optional<core::UserEvent> note = window::requested_note(r, notes.get_untracked());
        if (r.note_id && !note) {
          // Gone meanwhile: closed on the next turn, unless another note was opened since.
          QTimer::singleShot(0, [editor_request, r] { window::close_missing_note(editor_request, r); });
          // The request is still set during this build, so an empty view fills the card until the
          // timer runs. Both returns are cast so that the lambda deduces a single return type.
          return static_cast<QWidget*>(new toolkit::View);
        }
        auto* column = new toolkit::View(toolkit::Axis::Column);
        column->set_layer(0, [] {
          StyleRecord st;
          st.max_height = app::theme::Length::px(window::kNoteEditorMaxHeight);
          return st;
        }());
        // An empty `note` here can only mean a new note, since a request with an id that was not
        // found has returned above.
        column->add(build(r, note, close));
        return static_cast<QWidget*>(column);
      });
  m.note_editor->setObjectName(QStringLiteral("note-editor-backdrop"));

  const auto capture_request = s.overlays.quick_capture_request;
  m.quick_capture = modal_frame<state::QuickCaptureRequest>(
      window, capture_request, [] { return app::components::modal_card_style(window::kQuickCaptureWidth); },
      [capture_request, build = contents.quick_capture](const state::QuickCaptureRequest& request) {
        return build(request, [capture_request] { capture_request.set(std::nullopt); });
      });
  m.quick_capture->setObjectName(QStringLiteral("quick-capture-backdrop"));

  if (contents.palette_layer) {
    m.palette = contents.palette_layer(window);
  } else {
    // A supplied palette is built right here, once, even though its layer may be closed.
    m.palette =
        window_layer(window, window::OverlayLayer::Palette, s.nav.palette_open,
                     contents.palette ? contents.palette() : modal_placeholder_card("Command palette"));
    m.palette->setObjectName(QStringLiteral("palette-layer"));
  }
  if (contents.picker) {
    m.picker = contents.picker(window);
  } else {
    m.picker = window_layer(window, window::OverlayLayer::Picker, s.prefs.theme_picker_open,
                            modal_placeholder_card("Themes"));
    m.picker->setObjectName(QStringLiteral("picker-layer"));
  }
  // Each installer is optional and is tested first, because calling an empty std::function throws.
  // They return nothing, so their layers are not reachable through the result.
  if (contents.account_dialogs) contents.account_dialogs(window, window_width);
  if (contents.review_dialogs) contents.review_dialogs(window);
  if (contents.tag_layers) contents.tag_layers(window);
  if (contents.search_layer) contents.search_layer(window);
  if (contents.indicator_docs) contents.indicator_docs(window);
  return m;
}

}  // namespace vek::app::ui::frame
