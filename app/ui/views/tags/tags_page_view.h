#pragma once
// The tags page: the title with "+ New tag", the list of tag cards (pinned, then all)
// rebuilt whole whenever what it shows changes, and the modal layer of the tag dialog over
// the page. The page's own state (dialog, list width, expanded cards) lives with it.

#include <QWidget>

#include "app/logic/state/app_state.h"
#include "app/logic/views/tags/tag_state.h"
#include "app/ui/toolkit/view.h"

namespace vek::app::tags {

QWidget* tags_page(const state::AppState& s);

// The page with its state made by the caller (still pictures and tests set it).
QWidget* tags_page(const state::AppState& s, const TagsPageState& page);

// The list of one build: the empty state, or the pinned and all-tags sections of cards
// `card_width` wide.
ui::toolkit::View* tag_list(const state::AppState& s, const TagsPageState& page, double list_width);

// The dialog's layer over `host`, which it fills: dimmed and shown while the dialog is
// open; a click on the dim or Escape closes it.
ui::toolkit::View* tag_dialog_layer(QWidget* host, const TagsPageState& page, const state::AppState& s);

}  // namespace vek::app::tags
