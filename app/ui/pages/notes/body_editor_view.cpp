/*
 * Joins a new markdown editor to the note's signals: edits go out through its change callback, a
 * given wrap width comes in through an effect, and a shared callback moves the keyboard to it.
 */
#include "app/ui/pages/notes/body_editor_view.h"

#include <QPointer>
#include <utility>

#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::notes {

BodyEditor body_editor(reactive::Signal<std::string> body, bool compact, SharedCallback on_escape,
                       std::optional<reactive::Signal<std::optional<double>>> wrap_width) {
  EditorOptions options;
  options.compact = compact;
  if (on_escape) options.on_escape = [on_escape] { (*on_escape)(); };
  options.on_change = [body](const std::string& text) { body.try_set(text); };
  auto* view = new MarkdownEditorView(body.get_untracked(), std::move(options));
  QPointer<MarkdownEditorView> guard(view);
  if (wrap_width) {
    // The effect is made in the view's own scope and so ends with the view.
    toolkit::scope_of(view).run([&] {
      reactive::create_effect([guard, width = *wrap_width] {
        const std::optional<double> w = width.get();
        if (guard) guard->set_wrap_width(w);
      });
    });
  }
  BodyEditor out;
  out.view = view;
  // Holds the guard, not the view, because a holder may keep this callback longer than the editor
  // exists.
  out.focus = std::make_shared<const std::function<void()>>([guard] {
    if (!guard || !guard->isVisible()) return;
    guard->activateWindow();
    guard->setFocus(Qt::OtherFocusReason);
  });
  return out;
}

}  // namespace vek::app::ui::notes
