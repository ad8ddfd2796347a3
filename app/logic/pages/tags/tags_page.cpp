#include "app/logic/pages/tags/tags_page.h"

#include "app/logic/kit/components/mini_table.h"

namespace vek::app::tags {

theme::StyleRecord tags_page_column_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.max_width = theme::Length::px(1480);
  s.padding = theme::Edges{28, 28, 28, 28};
  s.row_gap = 20;
  s.column_gap = 20;
  return s;
}

theme::StyleRecord tags_page_centre_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.justify_content = theme::JustifyContent::Center;
  s.align_items = theme::AlignItems::Start;
  return s;
}

theme::StyleRecord tags_header_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 12;
  s.column_gap = 12;
  return s;
}

theme::StyleRecord tags_list_area_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  return s;
}

bool record_list_width(const TagsPageState& page, double width) {
  if (!components::width_moved(page.tag_list_width.get_untracked(), width)) return false;
  page.tag_list_width.set(width);
  return true;
}

}  // namespace vek::app::tags
