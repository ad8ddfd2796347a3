#pragma once
// The rail's FILE section: the layout select (or its name read-only), the rows and
// currency lines, the online look-up switch, and the column mapping panel, which follows
// the layout choice without rebuilding the rest.

#include <QWidget>

#include "app/logic/pages/import_review/file_section.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::import_review {

QWidget* file_section(const app::import_review::ImportReviewState& s,
                      const app::import_review::SharedPlan& plan, bool read_only);
QWidget* import_options(const app::import_review::ReviewOptionsContext& ctx);
QWidget* column_mapping_panel(const app::import_review::ColumnMappingState& state);

}  // namespace vek::app::ui::import_review
