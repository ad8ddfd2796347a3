#pragma once
// The actions at the end of the transactions toolbar without a display (the layout chips are
// the kit's): the sort direction's label and flip, and the export of every matching transaction
// (the save dialog's proposed name, then the window's export service with the page's query
// and sort). The toolbar row's look is shared with the holdings toolbar.

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/logic/kit/components/table/columns.h"
#include "app/logic/kit/platform/file_chooser.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/pages/transactions/page_state.h"
#include "app/logic/window/state/shared_handles.h"
#include "core/datetime.h"
#include "data/clock.h"
#include "reactive/reactive.h"

namespace vek::app::transactions {

// "▼ Newest first", "▲ Oldest first", "▲ Smallest first", "▼ Descending" …; an unset sort
// reads as Date descending.
std::string sort_label(const std::optional<components::table::TableSort>& sort);
// The same column the other way; an unset sort first becomes Date descending.
void flip_sort(reactive::Signal<std::optional<components::table::TableSort>> sort);

// "transactions-2024-03-05.csv".
std::string export_file_name(core::Date today);
// The save dialog proposing that name; none when it is cancelled.
std::optional<std::filesystem::path> ask_export_path(platform::FileChooser& chooser, core::Date today);
// Today's date on the local clock.

// Where the export action finds its service and dialog when it runs: neither is kept, so
// the action lives as long as it likes without holding the window's handles alive.
struct ExportEnv {
  std::weak_ptr<state::SharedHandles> shared;
  std::function<core::Date()> today = data::local_today;
};

// Nothing without the window's export service or its file dialog, on a cancelled dialog, or
// once the page's signals are gone; otherwise the service gets the page's whole query (not
// the page on screen), its sort and the chosen path.
void export_matching(const ExportEnv& env, reactive::Signal<TransactionQuery> query,
                     reactive::Signal<PageSort> sort);

// The export button's tooltip and the sort button's.
inline constexpr std::string_view kExportTooltip = "Save every matching transaction as CSV";
inline constexpr std::string_view kSortTooltip = "Flip the sort direction";
// A download arrow over a base line, stroked in the current colour on the 24 view box.
std::string_view download_icon_svg();

// The export and sort buttons: the ghost pill, caption text; the export icon 12 square.
theme::StyleRecord toolbar_button_style();
theme::StyleRecord toolbar_button_text_style();
theme::StyleRecord export_icon_style();

}  // namespace vek::app::transactions
