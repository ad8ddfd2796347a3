#pragma once
// The card every modal dialog is drawn on: the content in the modal card's look at a fixed
// width, restyled on a theme switch, and a click inside it stops there, so it never
// reaches the backdrop that closes the dialog.

#include <QWidget>

#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::tags {

ui::toolkit::View* modal_card(QWidget* content, double width);

}  // namespace vek::app::ui::tags
