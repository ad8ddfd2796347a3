/*
 * Draws the kit's basic controls side by side in the states a user can bring them into: buttons,
 * icon buttons, toggles, text inputs, switches, legends, segmented controls and a menu. Small
 * helpers fill a spec and build the control, then states such as hover or focus are pinned on the
 * finished view, so no real pointer or keyboard is needed. Values that a control follows, such as
 * on or off, come in through signals instead. Each section is filled from flows of captioned
 * controls and then added to the page.
 */
#include "app/logic/kit/components/styles.h"
#include "app/logic/kit/theme/colors.h"
#include "app/ui/kit/components/button.h"
#include "app/ui/kit/components/icon_button.h"
#include "app/ui/kit/components/menu_item.h"
#include "app/ui/kit/components/pictures.h"
#include "app/ui/kit/components/segmented_control.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/components/toggle_switch.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {

namespace c = ui::components;
using app::components::ButtonSize;
using app::components::ButtonVariant;
using core::theme::ThemeToken;
using toolkit::ViewStates;

// The stroke uses currentColor, so the drawing sets no colour of its own. At an icon size of 16
// the 24-unit view box shrinks to two thirds, and the stroke of 2 becomes about 1.3 pixels.
constexpr const char* kGear =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><circle cx="12" cy="12" r="3"/><path d="M12 2v3M12 19v3M2 12h3M19 12h3M4.9 4.9l2.1 2.1M17 17l2.1 2.1M4.9 19.1L7 17M17 7l2.1-2.1"/></svg>)";
// Four squares of 7 units start at 4 and 13, which leaves a gap of 2 between them (11 to 13) and a
// margin of 4 on each side.
constexpr const char* kGrid =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><rect x="4" y="4" width="7" height="7" rx="1"/><rect x="13" y="4" width="7" height="7" rx="1"/><rect x="4" y="13" width="7" height="7" rx="1"/><rect x="13" y="13" width="7" height="7" rx="1"/></svg>)";

// Hands the same view back so that pinning can sit inside a captioned() call. The result is a
// plain View, so anything that needs the concrete type has to be done before this.
toolkit::View* pinned(toolkit::View* v, ViewStates st) {
  v->pin_states(st);
  return v;
}

// With no default case, a compiler that checks enum switches can warn when a new variant lacks a
// name. The names are read as Latin-1 by the caller, so they have to stay within that set.
const char* variant_name(ButtonVariant v) {
  switch (v) {
    case ButtonVariant::Primary: return "Primary";
    case ButtonVariant::Secondary: return "Secondary";
    case ButtonVariant::Ghost: return "Ghost";
    case ButtonVariant::Danger: return "Danger";
  }
  // Reached only by a value outside the four cases; its captions would then start with a blank
  // name.
  return "";
}

// Fields not set here keep the defaults of ButtonSpec.
c::ButtonSpec spec(std::string label, ButtonVariant v, ButtonSize size = ButtonSize::Medium,
                   bool disabled = false) {
  c::ButtonSpec s;
  s.label = std::move(label);
  s.variant = v;
  s.size = size;
  s.disabled = disabled;
  return s;
}

}  // namespace

void controls_sheet(toolkit::View& page) {
  auto* buttons = section(QStringLiteral("Buttons"));
  for (const auto v :
       {ButtonVariant::Primary, ButtonVariant::Secondary, ButtonVariant::Ghost, ButtonVariant::Danger}) {
    auto* r = flow(18, 10);
    const QString name = QString::fromLatin1(variant_name(v));
    r->add(captioned(name + QStringLiteral(" normal"), c::button(spec("Save", v))));
    // States left out of the braces keep their defaults, so this pins hover alone.
    r->add(captioned(name + QStringLiteral(" hover"), pinned(c::button(spec("Save", v)), {.hovered = true})));
    // Hover is pinned along with pressed, since a button pressed with the mouse is also under the
    // pointer.
    r->add(captioned(name + QStringLiteral(" pressed"),
                     pinned(c::button(spec("Save", v)), {.hovered = true, .pressed = true})));
    // Disabled is set in the spec and not pinned, while hover is pinned on top, so the picture
    // shows how a disabled button looks under the pointer.
    r->add(captioned(name + QStringLiteral(" disabled"),
                     pinned(c::button(spec("Save", v, ButtonSize::Medium, true)), {.hovered = true})));
    r->add(captioned(QStringLiteral("Small"), c::button(spec("Import", v, ButtonSize::Small))));
    r->add(captioned(QStringLiteral("Medium"), c::button(spec("Import", v, ButtonSize::Medium))));
    r->add(captioned(QStringLiteral("Large"), c::button(spec("Import", v, ButtonSize::Large))));
    buttons->add(r);
  }
  page.add(buttons);

  auto* icons = section(QStringLiteral("Icon buttons and toggles"));
  auto* ir = flow(18, 10);
  // These two signals are shared by the icon buttons and toggles below. Inputs and switches
  // further down get signals of their own.
  const auto yes = reactive::create_signal(true);
  const auto no = reactive::create_signal(false);
  // nullopt for shown or active means the button gets no signal at all, which differs from a
  // signal that is false: the hidden picture passes no for shown. The gear is the default picture,
  // and the glyph case replaces it with text.
  auto icon = [&](std::optional<reactive::Signal<bool>> shown, std::optional<reactive::Signal<bool>> active,
                  c::IconSource src = c::SvgSource{kGear}) {
    c::IconButtonSpec s;
    s.shown = shown;
    s.active = active;
    s.icon = std::move(src);
    s.icon_size = 16;
    s.button_size = 26;
    s.tooltip = "Settings";
    return c::icon_button(std::move(s));
  };
  ir->add(captioned(QStringLiteral("icon normal"), icon(std::nullopt, std::nullopt)));
  ir->add(
      captioned(QStringLiteral("icon hover"), pinned(icon(std::nullopt, std::nullopt), {.hovered = true})));
  ir->add(captioned(QStringLiteral("icon active"), icon(std::nullopt, yes)));
  ir->add(captioned(QStringLiteral("active hover"), pinned(icon(std::nullopt, yes), {.hovered = true})));
  ir->add(captioned(QStringLiteral("hidden"), icon(no, std::nullopt)));
  // Same spec as the hidden button, now with hover pinned, to show what the pointer changes on a
  // button whose shown signal is false.
  ir->add(captioned(QStringLiteral("hidden hover"), pinned(icon(no, std::nullopt), {.hovered = true})));
  ir->add(captioned(QStringLiteral("glyph ×"), icon(std::nullopt, std::nullopt, c::GlyphSource{"×"})));
  auto toggle = [&](std::optional<reactive::Signal<bool>> enabled,
                    std::optional<reactive::Signal<bool>> active) {
    c::IconToggleSpec s;
    s.enabled = enabled;
    s.active = active;
    // A new icon is made on each call because a widget can have only one parent, so toggles cannot
    // share one.
    auto* svg = new toolkit::SvgIcon(QByteArray(kGrid));
    svg->set_layer(0, app::components::icon_svg_style(16));
    s.content = svg;
    // Here the tooltip is a function behind a shared pointer, where the icon button takes a plain
    // string.
    s.tooltip = std::make_shared<const std::function<std::string()>>([] { return std::string("Sidebar"); });
    return c::icon_toggle_button(std::move(s));
  };
  ir->add(captioned(QStringLiteral("toggle off"), toggle(std::nullopt, no)));
  ir->add(captioned(QStringLiteral("toggle off hover"), pinned(toggle(std::nullopt, no), {.hovered = true})));
  ir->add(captioned(QStringLiteral("toggle on"), toggle(std::nullopt, yes)));
  ir->add(captioned(QStringLiteral("toggle on hover"), pinned(toggle(std::nullopt, yes), {.hovered = true})));
  // The toggle is off limits through its enabled signal but still active, and disabled is pinned
  // together with hover.
  ir->add(captioned(QStringLiteral("toggle disabled"),
                    pinned(toggle(no, yes), {.hovered = true, .disabled = true})));
  icons->add(ir);
  page.add(icons);

  auto* inputs = section(QStringLiteral("Text inputs and switches"));
  auto* tr = flow(18, 10);
  // Each field gets its own text signal and a width of 180, so the pictures line up whatever the
  // text. Returning the TextInput pointer still lets pinned() take it as a View.
  auto field = [](std::string text, QString placeholder) {
    c::TextInput* in = c::text_input(reactive::create_signal(std::move(text)));
    in->set_placeholder(placeholder);
    in->setFixedWidth(180);
    return in;
  };
  // The {} is an empty placeholder, so this field shows neither text nor hint.
  tr->add(captioned(QStringLiteral("empty"), field("", {})));
  tr->add(captioned(QStringLiteral("placeholder"), field("", QStringLiteral("Search symbols"))));
  tr->add(captioned(QStringLiteral("filled"), field("AAPL", QStringLiteral("Search symbols"))));
  tr->add(captioned(QStringLiteral("focused"),
                    pinned(field("AAPL", QStringLiteral("Search symbols")), {.focused = true})));
  tr->add(captioned(QStringLiteral("hover"),
                    pinned(field("", QStringLiteral("Search symbols")), {.hovered = true})));
  tr->add(captioned(QStringLiteral("form entry"),
                    c::form_field(reactive::create_signal(std::string()), QStringLiteral("Account name"),
                                  {nullptr, reactive::create_signal<int64_t>(0)})));
  inputs->add(tr);
  auto* sr = flow(24, 10);
  sr->add(captioned(QStringLiteral("switch off"), c::toggle_switch(reactive::create_signal(false))));
  sr->add(captioned(QStringLiteral("switch on"), c::toggle_switch(reactive::create_signal(true))));
  sr->add(captioned(QStringLiteral("off hover"),
                    pinned(c::toggle_switch(reactive::create_signal(false)), {.hovered = true})));
  sr->add(captioned(QStringLiteral("on hover"),
                    pinned(c::toggle_switch(reactive::create_signal(true)), {.hovered = true})));
  inputs->add(sr);
  page.add(inputs);

  auto* rest = section(QStringLiteral("Legend items, segmented controls, tooltip text and menu rows"));
  auto* lr = flow(24, 10);
  lr->add(captioned(QStringLiteral("legend"),
                    c::legend_item(QStringLiteral("Portfolio"), app::theme::series_color(0))));
  lr->add(captioned(QStringLiteral("legend"),
                    c::legend_item(QStringLiteral("MSCI World (benchmark)"), app::theme::series_color(1))));
  lr->add(captioned(QStringLiteral("legend, empty label"), c::legend_item({}, app::theme::series_color(2))));
  // The selected index counts from 0, so 1 marks Area.
  lr->add(captioned(QStringLiteral("segmented, 2nd selected"),
                    c::segmented_control({"Line", "Area", "Bars"}, reactive::create_signal<size_t>(1))));
  // Only indexes 0 and 1 exist here, so 7 matches no segment and none is marked.
  lr->add(captioned(QStringLiteral("segmented, none selected"),
                    c::segmented_control({"Ledger", "Snapshot"}, reactive::create_signal<size_t>(7))));
  // With no segments at all, index 0 is out of range too.
  lr->add(captioned(QStringLiteral("segmented, empty"),
                    c::segmented_control({}, reactive::create_signal<size_t>(0))));
  lr->add(
      captioned(QStringLiteral("tooltip text"), c::tooltip_text(QStringLiteral("Refresh prices   Ctrl+R"))));
  // Each entry is a key and a label, and the signal names the key: 1y marks One year. The hover
  // pin below takes the last direct View child as the last row, so it needs at least one such
  // child, and a view added after the rows would be pinned instead.
  auto* menu = c::menu_item({{"1m", "One month"}, {"1y", "One year"}, {"max", "All time"}},
                            reactive::create_signal(std::string("1y")), nullptr, nullptr);
  menu->setFixedWidth(160);
  // The last row shown under the pointer.
  menu->findChildren<toolkit::View*>(Qt::FindDirectChildrenOnly)
      .back()
      ->pin_states(ViewStates{.hovered = true});
  lr->add(captioned(QStringLiteral("menu, 2nd selected, 3rd hover"), menu));
  rest->add(lr);
  page.add(rest);
}

}  // namespace vek::app::ui::gallery
