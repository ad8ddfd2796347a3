#pragma once
// Pieces of the import review's new-account form that follow its type choice.

#include <QWidget>
#include <string>

#include "reactive/reactive.h"

namespace vek::app::ui::import_review {

// While `custom` holds, a full-width input of the custom type name ("Account type"); an
// empty view otherwise.
QWidget* custom_type_input(reactive::Signal<std::string> name, bool custom);

}  // namespace vek::app::ui::import_review
