#include "app/ui/kit/components/table/special_rows.h"

#include <optional>
#include <string>
#include <utility>

#include "app/logic/kit/animation/frame_clock.h"
#include "app/logic/kit/components/table/styles.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"

namespace vek::app::ui::components::table {

namespace {
using app::theme::StyleRecord;

toolkit::View* filler() {
  auto* v = new toolkit::View;
  StyleRecord s;
  s.flex_grow = 1;
  v->set_layer(0, s);
  return v;
}

toolkit::TextLabel* label(const std::string& text, std::function<StyleRecord()> style) {
  auto* l = new toolkit::TextLabel(QString::fromStdString(text));
  l->set_max_lines(1);
  toolkit::bind(l, std::move(style));
  return l;
}

// A label whose text is masked while amounts are hidden when `amount` is set.
toolkit::TextLabel* masked_label(std::string text, bool amount, std::function<StyleRecord()> style) {
  auto* l = label({}, std::move(style));
  toolkit::bind_text(l, [text = std::move(text), amount] { return logic::masked_text(text, amount); });
  return l;
}

toolkit::View* line(std::function<StyleRecord()> style) {
  auto* row = new toolkit::View(toolkit::Axis::Row);
  toolkit::bind(row, std::move(style));
  return row;
}

// The value area: the group's values, its value text, and its count as a caption.
toolkit::View* group_values(const logic::Group& group) {
  auto* area = new toolkit::View(toolkit::Axis::Row);
  StyleRecord s;
  s.align_items = app::theme::AlignItems::Center;
  s.column_gap = 12;
  area->set_layer(0, s);
  for (const auto& v : group.info.values) {
    area->add(masked_label(v.text, v.amount && group.flag, [] { return logic::group_value_style(false); }));
  }
  const bool leading = group.info.value_text.has_value();
  if (leading) {
    area->add(
        masked_label(*group.info.value_text, group.flag, [] { return logic::group_value_style(false); }));
  }
  area->add(label(group.count_text, [leading] { return logic::group_value_caption_style(leading); }));
  return area;
}

// A line dropped while its amount moves or flashes gives back its frame requests; the
// amount keeps the number on screen, so a line built for the next amount starts from it.
void settle(const SumMotion& motion) {
  auto& amount = *motion.amount;
  if (amount.running) {
    reactive::untrack([&] { app::animation::amount_value(amount); });
    if (amount.running && !amount.running->released) app::animation::release_frame();
    amount.running.reset();
  }
  auto& flash = *motion.flash;
  if (flash.running && !flash.running->released) app::animation::release_frame();
  flash.running.reset();
}
}  // namespace

toolkit::View* group_header_row(const logic::Group& group, reactive::Signal<double> row_width,
                                double row_height) {
  auto* row = line([row_width, row_height] { return logic::group_row_style(row_width.get(), row_height); });
  row->setObjectName(QStringLiteral("table-group"));
  if (group.info.dot.kind != logic::GroupDot::Kind::None) {
    auto* dot = new toolkit::View;
    dot->setObjectName(QStringLiteral("table-group-dot"));
    toolkit::bind(dot, [key = group.key, d = group.info.dot] {
      app::theme::StyleRecord s = logic::group_dot_style(key, d);
      // The toolkit's fixed width holds the margin too.
      if (s.width && s.margin.right) s.width->value += *s.margin.right;
      return s;
    });
    row->add(dot);
  }
  row->add(label(group.info.label, [] { return logic::group_label_style(); }));
  if (group.info.badge) {
    row->add(label(*group.info.badge, [] { return logic::group_badge_style(); }));
  } else {
    row->add(new toolkit::View);
  }
  row->add(filler());
  row->add(group_values(group));
  return row;
}

toolkit::View* cash_row(const logic::Cash& cash, reactive::Signal<double> row_width, double row_height,
                        std::optional<CashColumn> under) {
  auto* row = line([row_width, row_height] { return logic::cash_row_style(row_width.get(), row_height); });
  row->setObjectName(QStringLiteral("table-cash"));
  row->add(label("Cash", [] { return app::theme::small_secondary_text_style(); }));
  row->add(filler());
  if (under && under->column >= under->columns.size()) under.reset();
  if (!under) {
    row->add(masked_label(cash.value_text, cash.amount, [] { return app::components::body_text_style(); }));
    return row;
  }
  // Under its column, right-aligned as the column's own figures, so it shows wherever the
  // column does: a table wider than its view would push a right-end amount out of sight.
  auto* amount =
      masked_label(cash.value_text, cash.amount, [row_width, row_height, place = std::move(*under)] {
        return logic::column_amount_style(
            *logic::column_amount_box(place.columns, place.column, row_width.get()), row_height);
      });
  amount->setObjectName(QStringLiteral("table-cash-amount"));
  amount->set_alignment(Qt::AlignRight | Qt::AlignVCenter);
  row->add(amount);
  return row;
}

toolkit::View* sum_row(const logic::Sum& sum, reactive::Signal<double> row_width, double row_height,
                       SumMotion motion) {
  auto* row = line([row_width, row_height] { return logic::sum_row_style(row_width.get(), row_height); });
  row->setObjectName(QStringLiteral("table-sum"));
  row->add(label(sum.label, [] { return logic::sum_label_style(); }));
  row->add(filler());
  auto* amount = new toolkit::TextLabel;
  amount->setObjectName(QStringLiteral("table-sum-amount"));
  amount->set_max_lines(1);
  const core::Decimal value = sum.amount;
  // The effects come first: a sampler made after them sees the tween a change starts.
  row->scope().run([&] {
    app::animation::animate_amount([value] { return value; }, app::animation::MotionKind::Quad400,
                                   motion.amount);
    app::animation::flash_on_change([value] { return value; }, motion.flash);
    reactive::on_cleanup([motion] { settle(motion); });
  });
  toolkit::bind_text(amount, [cells = motion.amount, format = sum.format] {
    const core::Decimal shown = app::animation::amount_value(*cells);
    return app::visibility::mask_amount(format ? (*format)(shown) : shown.to_string());
  });
  toolkit::bind(amount, [cells = motion.flash] {
    return logic::amount_flash_style(app::animation::flash_tint(*cells));
  });
  row->add(amount);
  return row;
}

}  // namespace vek::app::ui::components::table
