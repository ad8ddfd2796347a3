/*
 * Builds small ready-styled views that callers add to their own layouts. Most bind a style
 * function, so the style is computed again when a signal it reads changes; a few set a fixed
 * record on layer 0. Where an effect or a style run touches a widget, it goes through a QPointer,
 * which turns null once the widget is deleted.
 */
#include "app/ui/kit/components/small_views.h"

#include <QPointer>

#include "app/logic/kit/components/icons.h"
#include "app/logic/kit/components/styles.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/ui/kit/components/pictures.h"
#include "app/ui/kit/toolkit/bindings.h"

namespace vek::app::ui::components {

namespace {

namespace logic = app::components;

// The box's size style, and a repaint of the box alone whenever the frame changes.
toolkit::View* frame_box(reactive::Signal<logic::BoxFrame> frame,
                         std::function<app::theme::StyleRecord(const logic::BoxFrame&)> style) {
  auto* box = new toolkit::View(toolkit::Axis::Row);
  toolkit::bind(box,
                [frame, style] { return frame.with([&](const logic::BoxFrame& f) { return style(f); }); });
  QPointer<toolkit::View> guard(box);
  box->scope().run([&] {
    // The style of sized_box reads only width and height, so a change in the frame's data may
    // leave it equal; this effect asks for a repaint regardless.
    reactive::create_effect([frame, guard] {
      // The empty reader is there to subscribe the effect to the frame; without it a later change
      // would not run the effect again.
      frame.with([](const logic::BoxFrame&) {});
      if (guard) guard->update();
    });
  });
  return box;
}

}  // namespace

toolkit::TextLabel* caption_label(const std::string& text) {
  auto* label = new toolkit::TextLabel(QString::fromStdString(text));
  toolkit::bind(label, [] { return logic::caption_label_style(); });
  return label;
}

toolkit::View* vertical_divider() {
  auto* rule = new toolkit::View(toolkit::Axis::Row);
  toolkit::bind(rule, [] { return logic::vertical_rule_style(); });
  return rule;
}

toolkit::TextLabel* muted_label(const std::string& text) {
  auto* label = new toolkit::TextLabel(QString::fromStdString(text));
  toolkit::bind(label, [] { return app::theme::caption_strong_secondary_style(); });
  return label;
}

toolkit::View* tight_row(std::vector<QWidget*> children) {
  auto* row = new toolkit::View(toolkit::Axis::Row);
  row->set_layer(0, logic::tight_row_style());
  for (QWidget* child : children) row->add(child);
  return row;
}

toolkit::View* sized_box(reactive::Signal<logic::BoxFrame> frame) {
  return frame_box(frame, [](const logic::BoxFrame& f) { return logic::sized_box_style(f.width, f.height); });
}

toolkit::ImageView* logo_mark(double side) {
  // The view starts with an empty image and the effect fills it in: `shown` holds nothing at
  // first, so the first run finds a difference and sets the picture.
  auto* view = new toolkit::ImageView(QImage());
  app::theme::StyleRecord box = logic::icon_svg_style(side);
  // Keeps the mark from being squeezed when a flex row runs short of room.
  box.flex_shrink = 0;
  view->set_layer(0, box);
  QPointer<toolkit::ImageView> guard(view);
  // Only the kind decides the picture: other theme changes leave the image alone.
  auto shown = std::make_shared<std::optional<logic::MarkVariant>>();
  view->scope().run([&] {
    reactive::create_effect([guard, shown] {
      const logic::MarkVariant variant = logic::mark_variant(app::theme::current().kind);
      if (!guard || *shown == variant) return;
      *shown = variant;
      guard->set_image(brand_mark_image(variant));
    });
  });
  return view;
}

// The label is fixed at creation; signals that `value` reads are tracked by the style binding, so
// a change in one runs it again.
toolkit::View* key_stat_cell(const std::string& label, std::function<std::string()> value) {
  auto* cell = new toolkit::View(toolkit::Axis::Column);
  app::theme::StyleRecord stack;
  stack.row_gap = 1;
  stack.column_gap = 1;
  cell->set_layer(0, stack);
  auto* name = new toolkit::TextLabel(QString::fromStdString(label));
  toolkit::bind(name, [] { return app::theme::caption_secondary_style(); });
  cell->add(name);
  auto* text = new toolkit::TextLabel;
  QPointer<toolkit::TextLabel> guard(text);
  // The text is made inside the style run, so label and colour never disagree.
  toolkit::bind(text, [guard, value] {
    const std::string shown = value();
    if (guard) guard->set_text(QString::fromStdString(shown));
    return app::theme::key_stat_value_style(shown);
  });
  cell->add(text);
  return cell;
}

}  // namespace vek::app::ui::components
