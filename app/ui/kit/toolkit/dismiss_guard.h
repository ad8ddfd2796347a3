#pragma once
// A dialog's content that may hold typed work answers before the dialog closes beside it
// (Escape, a click on the backdrop): the dialog closes only when every guard under it answers
// true. A guard that answers false has kept the dialog open, asking the person or keeping
// them editing.

#include <QWidget>
#include <functional>

namespace vek::app::ui::toolkit {

// Lives as long as `content`.
void guard_dismissal(QWidget* content, std::function<bool()> may_close);

// True when no guard under `dialog` keeps it open.
bool may_dismiss(const QWidget* dialog);

}  // namespace vek::app::ui::toolkit
