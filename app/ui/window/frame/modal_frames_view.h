#pragma once
// The window's modal frames and full-window layers: the note editor and quick capture
// dialogs, each in a modal card on a dimmed backdrop (z 1000) that a click or Escape
// closes, and the command palette and theme picker layers, which cover the window while
// open.

#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "app/logic/kit/components/modal_card.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/window/frame/overlay_layers.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/dismiss_guard.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/window/frame/layer.h"
#include "reactive/reactive.h"

namespace vek::app::state {
struct AppState;
}  // namespace vek::app::state

namespace vek::app::ui::frame {

// What the dialogs and layers hold. Until the notes pages, the palette and the theme picker
// supply theirs, each shows a placeholder.
struct ModalContents {
  // The editor for an edit request's note (found in the notes list) or a new one; `close`
  // closes the dialog.
  std::function<QWidget*(const state::NoteEditorRequest&, const std::optional<core::UserEvent>& note,
                         std::function<void()> close)>
      note_editor;
  std::function<QWidget*(const state::QuickCaptureRequest& request, std::function<void()> close)>
      quick_capture;
  std::function<QWidget*()> palette;
  // The palette brings its own layer (backdrop, z order, closing rules); wins over `palette`.
  std::function<toolkit::View*(QWidget* window)> palette_layer;
  // The theme picker brings its own layer (backdrop, z order, closing rules).
  std::function<toolkit::View*(QWidget* window)> picker;
  // The account form and the change-tracking dialog install their own modal frames over
  // the window, whose width they follow; none: not installed.
  std::function<void(QWidget* window, state::Signal<double> window_width)> account_dialogs;
  // The import review's stored-security search and account assignment; none: not installed.
  std::function<void(QWidget* window)> review_dialogs;
  // The security and tag pickers and the delete-tag dialog; none: not installed.
  std::function<void(QWidget* window)> tag_layers;
  // The global search over the window; none: not installed.
  std::function<void(QWidget* window)> search_layer;
  // The chart's indicator documentation card; none: not installed.
  std::function<void(QWidget* window)> indicator_docs;
};

struct ModalFrames {
  toolkit::View* note_editor = nullptr;
  toolkit::View* quick_capture = nullptr;
  toolkit::View* palette = nullptr;
  toolkit::View* picker = nullptr;
};

ModalFrames install_modal_frames(QWidget* window, const state::AppState& s,
                                 state::Signal<double> window_width, ModalContents contents);

// A modal on its backdrop (z 1000): shown while the request holds a value, closed by a
// click on the backdrop or by Escape unless what the card holds keeps it open (a guard of
// toolkit/dismiss_guard.h: typed work asks first). The card in the middle, in `card_style`
// (followed in a binding: the modal card at some width), swallows clicks, and holds what
// `content` builds, afresh for each request.
template <class T>
toolkit::View* modal_frame(QWidget* window, state::Signal<std::optional<T>> request,
                           std::function<app::theme::StyleRecord()> card_style,
                           std::function<QWidget*(const T&)> content) {
  auto* card = new toolkit::View(toolkit::Axis::Column);
  QPointer<toolkit::View> held(card);
  const auto kept_open = [held] { return held && !toolkit::may_dismiss(held); };
  toolkit::OverlaySpec spec;
  spec.z = window::kModalBackdropZ;
  spec.on_key = [request, kept_open](const QKeyEvent& e) {
    const bool escape = e.key() == Qt::Key_Escape;
    if (escape && request.get_untracked() && kept_open()) return app::components::EventFlow::Stop;
    return window::close_modal_on_escape(escape, request);
  };
  toolkit::View* backdrop = add_layer(
      window, toolkit::Axis::Column,
      [request] { return app::theme::modal_backdrop_style(request.get().has_value()); }, std::move(spec));
  backdrop->set_on_click([request, kept_open] {
    if (kept_open()) return app::components::EventFlow::Stop;
    return window::close_modal_on_click(request);
  });
  toolkit::bind(card, std::move(card_style));
  card->set_on_click([] { return app::components::EventFlow::Stop; });
  toolkit::dyn_child(card, [request, content = std::move(content)]() -> QWidget* {
    const std::optional<T> now = request.get();
    if (!now) return new toolkit::View;
    return reactive::untrack([&] { return content(*now); });
  });
  backdrop->add(card);
  return backdrop;
}

}  // namespace vek::app::ui::frame
