#pragma once
// The "Financial Performance" module: its body (metric chips, the statements table or the
// metric chart with its YoY strip, the growth table and the EPS chart) rebuilt from a new
// snapshot whenever an input changes, and its header (the Table / Chart switch and the CSV
// export button).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/components/mini_table.h"
#include "app/logic/kit/csv_export/csv_export.h"
#include "app/logic/kit/platform/clipboard.h"
#include "app/logic/kit/platform/file_chooser.h"
#include "app/logic/kit/platform/opener.h"
#include "app/logic/pages/security/research/financials.h"
#include "app/ui/kit/toolkit/view.h"
#include "core/config/config.h"
#include "reactive/reactive.h"

namespace vek::app::ui::security::financials {

struct FinancialsContext {
  std::function<app::security::financials::FinancialsSnapshot()>
      snapshot;                                        // read tracked: its inputs rebuild the body
  reactive::Signal<std::vector<std::string>> metrics;  // what the chips toggle
  reactive::Signal<bool> table;                        // the statements table, else the chart
  std::optional<app::components::ContextMenuHost> menu;
  std::shared_ptr<app::platform::Opener> opener;
  std::shared_ptr<app::platform::Clipboard> clipboard;  // none: the system clipboard
};

ui::toolkit::View* module_body(FinancialsContext ctx);
// The body of one snapshot; the metric view inside follows the Table / Chart flag alone.
ui::toolkit::View* financials_view(const app::security::financials::FinancialsSnapshot& snap,
                                   const FinancialsContext& ctx);
// The statements table or the chart with its strip.
QWidget* metric_view(const app::security::financials::FinancialsSnapshot& snap, bool table,
                     const FinancialsContext& ctx);

struct HeaderContext {
  reactive::Signal<bool> table;
  reactive::Signal<core::config::LayeredConfig> config;
  std::function<std::optional<csv_export::ExportFile>()> provider;
  std::shared_ptr<app::platform::FileChooser> chooser;  // none: the save dialog
};
ui::toolkit::View* module_header(HeaderContext ctx);

}  // namespace vek::app::ui::security::financials
