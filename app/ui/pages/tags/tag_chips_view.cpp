/*
 * Builds a row of clickable tag chips, with one shared click handler that is told the id and name
 * of the chip's tag.
 */
#include "app/ui/pages/tags/tag_chips_view.h"

#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"

namespace vek::app::tags {

ui::toolkit::View* tag_chips(std::vector<TagChip> chips, TagChipClick on_click) {
  namespace toolkit = ui::toolkit;
  auto* row = new toolkit::View(toolkit::Axis::Row);
  row->setObjectName(QStringLiteral("tag-chips"));
  // Without chips the caller still gets a valid, named row, just with no gaps set.
  if (chips.empty()) return row;
  theme::StyleRecord gaps;
  gaps.row_gap = 4;
  gaps.column_gap = 4;
  gaps.align_items = theme::AlignItems::Center;
  gaps.flex_wrap = theme::FlexWrap::NoWrap;
  row->set_layer(0, gaps);
  for (TagChip& chip : chips) {
    auto* label = new toolkit::TextLabel(QString::fromStdString(chip.name));
    label->setObjectName(QStringLiteral("tag-chip"));
    toolkit::bind(label, [color = chip.color] { return tag_chip_style(true, color); });
    label->set_on_click([on_click, id = chip.tag_id.str(), name = chip.name] {
      // Both the shared pointer and the function in it may be empty. The click is stopped even
      // then, so it does not go on to what lies under the chip.
      if (on_click && *on_click) (*on_click)(id, name);
      return components::EventFlow::Stop;
    });
    row->add(label);
  }
  return row;
}

}  // namespace vek::app::tags
