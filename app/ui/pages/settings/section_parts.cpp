/*
 * Small builders shared by the settings sections and the page around them. Each returns a new
 * widget that the caller still has to add to a layout, except action and section_column_style,
 * which give a click handle and a style. Click functions pass through action, which wraps them in
 * the shared form that buttons and navigation rows take.
 */
#include "app/ui/pages/settings/section_parts.h"

#include <memory>
#include <utility>

#include "app/logic/kit/theme/colors.h"
#include "app/ui/kit/components/select.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/window/customize/helpers_view.h"

namespace vek::app::ui::settings {

// The handle is non-null even for an empty function, so it can't stand for "no action".
components::Action action(std::function<void()> run) {
  return std::make_shared<const std::function<void()>>(std::move(run));
}

toolkit::View* labelled_button(std::string_view text, components::ButtonVariant variant,
                               components::Action run, components::DisabledTest disabled) {
  components::ButtonSpec spec;
  spec.label = std::string(text);
  spec.variant = variant;
  spec.size = components::ButtonSize::Medium;
  // disabled may be a fixed bool, as for the rebuild button, or a shared function, as in the
  // page's footer.
  spec.on_click = std::move(run);
  spec.disabled = std::move(disabled);
  return components::button(std::move(spec));
}

frame::WrappedLabel* wrapped(std::string_view text, std::function<app::theme::StyleRecord()> style) {
  auto* l = new frame::WrappedLabel(toolkit::text_of(text));
  toolkit::bind(l, [style = std::move(style)] {
    app::theme::StyleRecord st = style();
    // Set after the caller's style is read, so wrapping wins over whatever overflow that style
    // asks for.
    st.text_overflow = app::theme::TextOverflow::Wrap;
    return st;
  });
  l->set_alignment(Qt::AlignLeft | Qt::AlignTop);
  return l;
}

toolkit::View* choice_select(std::vector<app::components::SelectOption> options,
                             reactive::Signal<std::string> value,
                             std::function<void(const std::string&)> on_change,
                             std::function<std::string()> shown) {
  constexpr double kWidth = 240;
  components::SelectSpec spec;
  // An empty shown falls back to the label of the current choice. That function copies options, so
  // it must be made before options is moved into the spec below.
  if (shown)
    spec.trigger_text = std::move(shown);
  else
    spec.trigger_text = [options, value] {
      return app::components::current_label(options, value.get()).label;
    };
  spec.options = std::move(options);
  spec.value = value;
  spec.on_change = std::move(on_change);
  spec.min_width = kWidth;
  toolkit::View* select = components::select(std::move(spec));
  // Uses the same constant as the spec's minimum width, so the two stay equal.
  app::theme::StyleRecord width;
  width.width = app::theme::Length::px(kWidth);
  select->set_layer(1, width);
  return select;
}

app::theme::StyleRecord section_column_style() {
  app::theme::StyleRecord s;
  s.width = app::theme::Length::percent(100);
  return s;
}

toolkit::View* leading(QWidget* child) {
  auto* row = new toolkit::View(toolkit::Axis::Row);
  row->add(child);
  row->add(toolkit::grow_spacer());
  return row;
}

toolkit::View* group_heading(std::string_view text) {
  auto* box = new toolkit::View(toolkit::Axis::Column);
  box->add(customize::section_heading(toolkit::text_of(text), core::theme::ThemeToken::TextPrimary));
  return box;
}

}  // namespace vek::app::ui::settings
