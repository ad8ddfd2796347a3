#pragma once
// The compact read-only table of cards and modules, built once the first layout gives it a
// width, fitted to that width and rebuilt only when it crosses a step of 24 px; a right
// click on a row opens the page's copy menu. Beside it, the header button that exports a
// table as CSV.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/logic/kit/components/mini_table.h"
#include "app/logic/kit/csv_export/csv_export.h"
#include "app/logic/kit/platform/clipboard.h"
#include "app/logic/kit/platform/file_chooser.h"
#include "app/ui/kit/toolkit/view.h"
#include "core/config/config.h"
#include "reactive/reactive.h"

namespace vek::app::ui::components {

// Its "builds" property counts the builds of its rows, "fitted_width" is the width the last
// one was fitted to.
// `clipboard`: where the copy menu copies to; none is the system clipboard.
toolkit::View* mini_table(app::components::MiniTable table,
                          std::shared_ptr<app::platform::Clipboard> clipboard = nullptr);

// The 22 × 22 export button: a click asks `provider` for the file and text and runs the
// export with the configuration as it is then. `chooser`: none is the save dialog.
toolkit::View* table_menu(reactive::Signal<core::config::LayeredConfig> config, std::string short_name,
                          std::function<std::optional<app::csv_export::ExportFile>()> provider,
                          std::shared_ptr<app::platform::FileChooser> chooser = nullptr);

}  // namespace vek::app::ui::components
