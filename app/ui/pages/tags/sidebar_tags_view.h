#pragma once
// The body of the sidebar's Tags group: one entry per pinned tag (its colour dot, its page
// on a click, its menu on a secondary click, an inline editor while it is renamed), or one
// line when nothing is pinned. Rebuilt whole when the tags, their colours, the theme or the
// renamed entry change.

#include <QWidget>

#include "app/logic/pages/tags/sidebar_tags.h"

namespace vek::app::ui::tags {

QWidget* sidebar_tag_list(const app::tags::SidebarTagsContext& c);

}  // namespace vek::app::ui::tags
