/*
 * Turns a list of tags into a row of clickable labels, either in full or cut to a limit with a
 * trailing chip for the rest. The limited form splits the list first, builds its row through the
 * full form, then appends the extra chip.
 */
#include "app/ui/kit/tags/tag_chips_view.h"

#include "app/ui/kit/components/tooltips.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"

namespace vek::app::ui::tags {

ui::toolkit::View* tag_chips(std::vector<app::tags::TagChip> chips, TagChipClick on_click,
                             TagChipsLine line) {
  namespace toolkit = ui::toolkit;
  auto* row = new toolkit::View(line == TagChipsLine::Wrap ? toolkit::Axis::Flow : toolkit::Axis::Row);
  row->setObjectName(QStringLiteral("tag-chips"));
  // Leaves before any style or click closure is made, so the bare row holds no copy of the
  // handler.
  if (chips.empty()) return row;
  app::theme::StyleRecord gaps;
  gaps.row_gap = 4;
  gaps.column_gap = 4;
  gaps.align_items = app::theme::AlignItems::Center;
  gaps.flex_wrap = app::theme::FlexWrap::NoWrap;
  row->set_layer(0, gaps);
  for (app::tags::TagChip& chip : chips) {
    auto* label = new toolkit::TextLabel(QString::fromStdString(chip.name));
    label->setObjectName(QStringLiteral("tag-chip"));
    // Wrapping, a name longer than the whole line ends in an ellipsis, its tooltip whole.
    toolkit::bind(label, [color = chip.color, wrap = line == TagChipsLine::Wrap] {
      app::theme::StyleRecord s = app::tags::tag_chip_style(true, color);
      if (wrap) s.text_overflow = app::theme::TextOverflow::Ellipsis;
      return s;
    });
    label->set_max_lines(1);
    // The id and name are copied into the closure because the chip list is gone once this function
    // returns.
    label->set_on_click([on_click, id = chip.tag_id.str(), name = chip.name] {
      // Both a null pointer and an empty function are accepted; the click is stopped either way.
      if (on_click && *on_click) (*on_click)(id, name);
      return app::components::EventFlow::Stop;
    });
    row->add(label);
  }
  return row;
}

ui::toolkit::View* tag_chip_line(std::vector<app::tags::TagChip> chips, TagChipClick on_click, size_t limit) {
  app::tags::ChipLine line = app::tags::chip_line(std::move(chips), limit);
  // Only the shown chips are moved out; the extra chip's text and the hidden names are still read
  // from the same struct below.
  ui::toolkit::View* row = tag_chips(std::move(line.shown), on_click, TagChipsLine::One);
  if (!line.more) return row;
  auto* more = ui::toolkit::label(*line.more, app::tags::more_chip_style);
  more->setObjectName(QStringLiteral("tag-chips-more"));
  more->set_max_lines(1);
  row->add(ui::components::hint_tooltip(more, line.hidden_names));
  return row;
}

}  // namespace vek::app::ui::tags
