#pragma once
// A dialog on the window's modal layer, built afresh each time its flag turns on: the
// backdrop over the whole window (z 1000) and the content in the middle in a modal card of
// the given width. The content's scope ends when the flag turns off, or with the anchor.
// A click on the card stays there; the backdrop and Escape do what the caller says.

#include <QWidget>
#include <functional>

#include "app/logic/kit/components/handlers.h"
#include "app/ui/kit/toolkit/view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::components {

struct DialogSpec {
  reactive::Signal<bool> open;
  double width = 420;
  std::function<QWidget*()> content;
  // Escape and a click on the backdrop; none: they are swallowed.
  std::function<void()> on_dismiss;
  QString object_name;
};

// Installs the dialog over the window `anchor` sits in, in the anchor's scope.
void dialog_host(toolkit::View* anchor, DialogSpec spec);

}  // namespace vek::app::ui::components
