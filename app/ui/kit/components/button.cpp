/*
 * Builds the button as a row box around a text label; the box's look, its disabled state and its
 * click all go through the same disabled test.
 */
#include "app/ui/kit/components/button.h"

#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/overlay_focus.h"
#include "app/ui/kit/toolkit/tab_focus.h"
#include "app/ui/kit/toolkit/text_label.h"

namespace vek::app::ui::components {

toolkit::View* button(ButtonSpec spec) {
  auto* box = new toolkit::View(toolkit::Axis::Row);
  auto* label = new toolkit::TextLabel;
  // The label lets the mouse through, so a press on the text reaches the box, which holds the
  // click handler.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  box->scope().run([&] {
    if (const auto* text = std::get_if<std::string>(&spec.label)) {
      label->set_text(QString::fromStdString(*text));
    } else if (const auto& fn = std::get<1>(spec.label)) {
      // The shared function is captured by value, as the binding outlives the spec. A null one
      // binds nothing.
      toolkit::bind_text(label, [fn] { return (*fn)(); });
    }
  });
  box->add(label);
  const auto disabled = spec.disabled;
  const auto variant = spec.variant;
  const auto size = spec.size;
  const bool full = spec.full_width;
  QPointer<toolkit::View> guard(box);
  // One binding does both jobs: each run sets the box's disabled state, then returns the style for
  // that same answer.
  toolkit::bind(box, [=] {
    const bool off = app::components::is_disabled(disabled);
    if (guard) guard->set_disabled_state(off);
    return app::components::button_style(variant, size, off, full);
  });
  box->set_on_click(
      [disabled, on_click = spec.on_click] { return app::components::button_click(disabled, on_click); });
  toolkit::take_tab_focus(box);
  // A dialog's primary button has the focus as the dialog opens, when it holds no text field.
  if (variant == ButtonVariant::Primary) toolkit::mark_default_control(box);
  return box;
}

}  // namespace vek::app::ui::components
