#pragma once
// The note body editor as the note editor panel places it: a markdown editor over the
// note's body signal. The body is read once for the first text; after every change of the
// document the whole text is written back (one way: a body changed elsewhere does not
// change what is shown). The wrap-width signal, when given, re-wraps the text on a change.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/ui/pages/notes/markdown_editor_view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::notes {

using SharedCallback = std::shared_ptr<const std::function<void()>>;

struct BodyEditor {
  MarkdownEditorView* view = nullptr;
  // Gives the editor's text the keyboard focus; nothing while it is not shown yet or gone.
  SharedCallback focus;
};

BodyEditor body_editor(reactive::Signal<std::string> body, bool compact, SharedCallback on_escape,
                       std::optional<reactive::Signal<std::optional<double>>> wrap_width);

}  // namespace vek::app::ui::notes
