#pragma once
// The tags page: the title with "+ New tag", the list of tag cards (pinned, then all), and
// the modal layer of the tag dialog over the page. The list is keyed by what each card
// shows: an edit rebuilds only the cards it changes, and a new width, theme or hidden
// amounts restyle the cards in place. The page's own state (dialog, list width, expanded
// cards) lives with it.

#include <QWidget>

#include "app/logic/window/state/app_state.h"
#include "app/logic/window/tags/tag_state.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::tags {

QWidget* tags_page(const state::AppState& s);

// The page with its state made by the caller (still pictures and tests set it).
QWidget* tags_page(const state::AppState& s, const app::tags::TagsPageState& page);

// The list: the empty state while there are no tags, else the pinned (while any) and
// all-tags sections of cards.
ui::toolkit::View* tag_list(const state::AppState& s, const app::tags::TagsPageState& page);

// The dialog's layer over `host`, which it fills: dimmed and shown while the dialog is
// open; a click on the dim or Escape closes it.
ui::toolkit::View* tag_dialog_layer(QWidget* host, const app::tags::TagsPageState& page,
                                    const state::AppState& s);

}  // namespace vek::app::ui::tags
