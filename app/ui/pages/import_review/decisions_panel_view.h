#pragma once
// The decisions panel: the segmented tab strip over one tab's body, rebuilt per (tab, width
// mode); the panel records its own width for the mode. The Raw file tab lists the staged
// file's lines in a virtual list, the focused line highlighted and scrolled to.

#include <QWidget>

#include "app/logic/pages/import_review/decisions_panel.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::import_review {

toolkit::View* decisions_panel(const app::import_review::ImportReviewState& s, bool with_decisions,
                               bool read_only);
QWidget* tab_body(const app::import_review::ImportReviewState& s, const app::import_review::BodyKey& key,
                  bool with_decisions, bool read_only);
QWidget* raw_file_view(const app::import_review::ImportReviewState& s, bool read_only);

}  // namespace vek::app::ui::import_review
