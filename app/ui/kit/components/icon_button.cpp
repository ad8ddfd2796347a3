/*
 * Builds two kinds of button from a row view, a picture or given content, a style binding, a click
 * handler and a tooltip. The style bindings read the optional signals, so a change of state
 * restyles the button without rebuilding it. The icon button acts on a click whatever its state,
 * while the toggle hands its enabled signal to the click logic.
 */
#include "app/ui/kit/components/icon_button.h"

#include "app/logic/kit/components/entry.h"
#include "app/logic/kit/components/styles.h"
#include "app/ui/kit/components/pictures.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/svg_icon.h"
#include "app/ui/kit/toolkit/tab_focus.h"
#include "app/ui/kit/toolkit/tooltip.h"

namespace vek::app::ui::components {

namespace {

namespace logic = app::components;

toolkit::View* icon_view(const IconSource& icon, double size) {
  if (const auto* svg = std::get_if<SvgSource>(&icon)) {
    auto* view = new toolkit::SvgIcon(QByteArray::fromStdString(svg->document));
    view->set_layer(0, logic::icon_svg_style(size));
    return view;
  }
  // Only two alternatives exist, so a source that is not an SVG must be a glyph and std::get
  // cannot throw here.
  auto* label = new toolkit::TextLabel(QString::fromStdString(std::get<GlyphSource>(icon).text));
  label->set_layer(0, logic::icon_glyph_style(size));
  label->set_alignment(Qt::AlignCenter);
  return label;
}

// A tooltip whose label follows `text` while the anchor lives.
void attach_tooltip(toolkit::View* anchor, std::function<std::string()> text) {
  // Captured by value for the callback, which runs later: the label's text binding has to be made
  // in the anchor's scope, not in whatever scope is current then.
  const reactive::Scope scope = anchor->scope();
  new toolkit::TooltipController(anchor, [scope, text] {
    toolkit::TextLabel* label = nullptr;
    scope.run([&] {
      label = tooltip_text({});
      toolkit::bind_text(label, text);
    });
    return label;
  });
}

}  // namespace

toolkit::View* icon_button(IconButtonSpec spec) {
  auto* box = new toolkit::View(toolkit::Axis::Row);
  toolkit::View* icon = icon_view(spec.icon, spec.icon_size);
  // The picture lets mouse events through, so a click on it lands on the box that holds the
  // handler.
  icon->setAttribute(Qt::WA_TransparentForMouseEvents);
  box->add(icon);
  toolkit::bind(box, [shown = spec.shown, active = spec.active, size = spec.button_size] {
    // A missing signal stays nullopt instead of turning into true, so the style can tell "no
    // visibility signal" from "shown right now".
    const std::optional<bool> s = shown ? std::optional<bool>(shown->get()) : std::nullopt;
    return logic::icon_button_style(size, s, active && active->get());
  });
  // Neither `shown` nor `active` gates the click.
  box->set_on_click([on_click = spec.on_click] {
    // The handler may be null; the click is still answered with Stop.
    if (on_click) (*on_click)();
    return logic::EventFlow::Stop;
  });
  toolkit::take_tab_focus(box);
  if (spec.tooltip_action || spec.tooltip) {
    attach_tooltip(box, [tip = spec.tooltip, action = spec.tooltip_action] {
      return logic::icon_button_tooltip_text(tip, action).value_or(std::string());
    });
  }
  return box;
}

toolkit::View* icon_toggle_button(IconToggleSpec spec) {
  auto* box = new toolkit::View(toolkit::Axis::Row);
  if (spec.content) {
    spec.content->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->add(spec.content);
  }
  QPointer<toolkit::View> guard(box);
  toolkit::bind(box, [guard, enabled = spec.enabled, active = spec.active] {
    const bool on = !enabled || enabled->get();
    // Set while the style is computed, so the disabled state and the look come from one read of
    // `enabled` and change together.
    if (guard) guard->set_disabled_state(!on);
    return logic::icon_toggle_style(on, active && active->get());
  });
  box->set_on_click([enabled = spec.enabled, on_click = spec.on_click] {
    // The signal itself is passed, so the state is the one at the time of the click, not at
    // construction.
    return logic::icon_toggle_click(enabled, on_click);
  });
  toolkit::take_tab_focus(box);
  // Attached even when no tooltip is given; the text is then empty.
  attach_tooltip(box, [tip = spec.tooltip] { return tip ? (*tip)() : std::string(); });
  return box;
}

}  // namespace vek::app::ui::components
