/*
 * Lays out samples of the theme's surface, row, button, chip and overlay styles on one page, in
 * four sections. A sample usually starts as a style function given to surface(), which binds it to
 * a box, adds a short text and may pin a pointer state; frame() then gives it a size where the
 * style needs one, and captioned() names it. The samples go into a flow, the flow into a section
 * and the section onto the page. Nothing here reacts to clicks: selected, active and open looks
 * come from arguments to the style functions, hover from pinned states.
 */
#include "app/logic/kit/components/chips.h"
#include "app/logic/kit/components/small_views.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/control_styles.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/chart/chart_calendar_overlay.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace surfaces_parts {

using app::theme::StyleRecord;
using core::theme::ThemeToken;
using toolkit::ViewStates;

// The label lets the pointer through, so hover reaches the box beneath it. The texts include
// glyphs such as ⌘ and ╱ as UTF-8 literals, hence fromUtf8.
toolkit::TextLabel* text(const char* t,
                         std::function<StyleRecord()> style = app::theme::caption_primary_style) {
  auto* label = new toolkit::TextLabel(QString::fromUtf8(t));
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  toolkit::bind(label, std::move(style));
  return label;
}

// A box in the style holding one caption-sized text (or nothing).
toolkit::View* surface(std::function<StyleRecord()> style, const char* content = nullptr,
                       std::optional<ViewStates> states = std::nullopt,
                       toolkit::Axis axis = toolkit::Axis::Row) {
  auto* box = new toolkit::View(axis);
  // Text the style leaves uncoloured is drawn as a page would: primary caption text.
  toolkit::bind(box, [style = std::move(style)] {
    // style() runs inside the binding, so the theme values it reads are fetched again whenever the
    // binding runs. Only an unset colour or font size is filled in; a style that sets its own
    // keeps it.
    StyleRecord s = style();
    if (!s.color) s.color = app::theme::color(ThemeToken::TextPrimary);
    if (!s.font_size) s.font_size = app::theme::caption_size();
    return s;
  });
  // The label's own record is empty so that the box's colour and size show through. With the
  // default style of text() the label would bring its own caption look and hide what the sampled
  // style sets.
  if (content) box->add(text(content, [] { return StyleRecord{}; }));
  // Pinning replaces a real pointer, so a hover look can be shown on several boxes at the same
  // time.
  if (states) box->pin_states(states);
  return box;
}

// A day of the chart's calendar, the segment's only user: its box and its number in the
// styles the month grid draws them with (the chosen day's number inverse on the accent).
toolkit::View* day_segment(bool selected, const char* day, std::optional<ViewStates> states = std::nullopt) {
  auto* box = new toolkit::View(toolkit::Axis::Row);
  // Box and number have to get the same selected value, or an inverse number would land on a plain
  // cell, or a plain one on the accent.
  toolkit::bind(box, [selected] { return app::chart_calendar_overlay::day_cell_style(true, selected); });
  box->add(text(day, [selected] { return app::theme::selected_caption_text_style(true, selected); }));
  if (states) box->pin_states(states);
  return box;
}

// A fixed-size frame for styles that fill their parent.
toolkit::View* frame(QWidget* child, int w, int h) {
  auto* f = new toolkit::View(toolkit::Axis::Column);
  StyleRecord s;
  s.width = app::theme::Length::px(w);
  // An h of 0 leaves the height unset and lets the child decide it, so a call with 200 and 0 gives
  // a row 200 px wide at its natural height.
  if (h > 0) s.height = app::theme::Length::px(h);
  // This record is finished here rather than bound, so the border colour is read once, when the
  // frame is built.
  s.set_border(1, app::theme::color(ThemeToken::BorderSubtle));
  s.position = app::theme::Position::Relative;
  f->set_layer(0, s);
  f->add(child);
  return f;
}

}  // namespace surfaces_parts
}  // namespace

void surfaces_sheet(toolkit::View& page) {
  using namespace surfaces_parts;
  namespace th = app::theme;
  const ViewStates hover{.hovered = true};

  auto* containers = section(QStringLiteral("Containers"));
  auto* cr = flow(18, 10);
  cr->add(captioned(QStringLiteral("full_width_surface"),
                    frame(surface(th::full_width_surface_style, "page body"), 150, 60)));
  cr->add(captioned(QStringLiteral("surface_left_rule"),
                    frame(surface(th::surface_left_rule_style, "side panel"), 150, 60)));
  cr->add(captioned(QStringLiteral("card_outline"),
                    frame(surface(th::card_outline_style, "inspector card"), 150, 0)));
  // Created as a column without text, because its content is three tool glyphs added one under the
  // other.
  auto* tools = surface(th::group_box_style, nullptr, std::nullopt, toolkit::Axis::Column);
  tools->add(text("╱"));
  tools->add(text("▭"));
  tools->add(text("T"));
  cr->add(captioned(QStringLiteral("group_box"), tools));
  cr->add(captioned(QStringLiteral("segmented_group"), surface(th::segmented_group_style, "Line  Area")));
  cr->add(captioned(QStringLiteral("card_style"), surface(
                                                      [] {
                                                        // card_style builds on a record from the caller,
                                                        // which here brings only the padding.
                                                        StyleRecord s;
                                                        s.set_padding(14, 10);
                                                        return app::components::card_style(s);
                                                      },
                                                      "status notice")));
  containers->add(cr);
  page.add(containers);

  auto* rows = section(QStringLiteral("Rows and dividers"));
  auto* rr = flow(18, 10);
  rr->add(captioned(QStringLiteral("header_row"),
                    frame(surface(th::header_row_style, "Search results"), 200, 0)));
  rr->add(captioned(QStringLiteral("footer_bar"),
                    frame(surface(th::footer_bar_style, "↵ open   Esc close"), 200, 0)));
  rr->add(captioned(QStringLiteral("divided_row"),
                    frame(surface(th::divided_row_style, "Settings row"), 200, 0)));
  rr->add(captioned(QStringLiteral("list_item / hover"),
                    frame(surface(th::list_item_style, "Peer: MSFT", hover), 200, 0)));
  rr->add(
      captioned(QStringLiteral("accent_banner_row"),
                frame(surface([] { return th::accent_banner_row_style(true, true); }, "Press ↵ to open AAPL"),
                      200, 0)));
  // Selection comes from the style's argument and hover from a pinned state, so this row and the
  // next show one look each without mixing them.
  rr->add(captioned(QStringLiteral("selectable_row selected"),
                    frame(surface([] { return th::selectable_row_style(true); }, "Workspace A"), 200, 0)));
  rr->add(captioned(
      QStringLiteral("selectable_row hover"),
      frame(surface([] { return th::selectable_row_style(false); }, "Workspace B", hover), 200, 0)));
  rr->add(captioned(
      QStringLiteral("pill_style"),
      frame(surface([] { return th::pill_style(1, th::color(ThemeToken::BgSelected), false); }, "62 %"), 200,
            0)));
  // A divider has no content to give it a size, so its frame sets a height as well as a width.
  rr->add(captioned(QStringLiteral("divider"), frame(surface(th::divider_style), 200, 20)));
  rr->add(captioned(QStringLiteral("vertical_divider"), frame(surface(th::vertical_divider_style), 40, 30)));
  rows->add(rr);
  page.add(rows);

  auto* buttons = section(QStringLiteral("Buttons, chips and fields"));
  auto* br = flow(14, 10);
  br->add(captioned(QStringLiteral("outline_button"),
                    surface([] { return th::outline_button_style(80); }, "Export")));
  br->add(captioned(QStringLiteral("outline hover"),
                    surface([] { return th::outline_button_style(80); }, "Export", hover)));
  br->add(captioned(QStringLiteral("ghost_pill"), surface(th::ghost_pill_button_style, "Columns")));
  br->add(
      captioned(QStringLiteral("ghost_pill hover"), surface(th::ghost_pill_button_style, "Columns", hover)));
  br->add(
      captioned(QStringLiteral("tile_button"), frame(surface(th::tile_button_style, "Holdings"), 120, 0)));
  br->add(captioned(QStringLiteral("icon_button hover"),
                    surface([] { return th::icon_button_style(true); }, "⚙", hover)));
  br->add(captioned(QStringLiteral("square_icon"), surface(th::square_icon_button_style, "✎", hover)));
  br->add(captioned(QStringLiteral("tool_toggle on"),
                    surface([] { return th::tool_toggle_button_style(true); }, "╱")));
  br->add(captioned(QStringLiteral("tool_toggle off"),
                    surface([] { return th::tool_toggle_button_style(false); }, "╱")));
  br->add(captioned(QStringLiteral("segment active"), day_segment(true, "2")));
  br->add(captioned(QStringLiteral("segment hover"), day_segment(false, "4", hover)));
  br->add(captioned(QStringLiteral("selected_chip"), surface(
                                                         [] {
                                                           // The plain, inactive chip is the first layer and
                                                           // the selected look goes over it, so both are needed
                                                           // for the finished chip.
                                                           return th::layered(
                                                               app::components::chip_style({}, false),
                                                               th::selected_chip_style(true, true));
                                                         },
                                                         "1D")));
  br->add(captioned(QStringLiteral("chip active"),
                    surface([] { return app::components::chip_style({}, true); }, "1Y")));
  br->add(captioned(QStringLiteral("chip hover"),
                    surface([] { return app::components::chip_style({}, false); }, "5Y", hover)));
  br->add(captioned(QStringLiteral("badge"), surface(th::badge_style, "⌘K")));
  // A pill is drawn as chosen when its two keys are equal: "a" with "a" here, against "b" with "a"
  // in the next sample.
  br->add(captioned(QStringLiteral("choice chosen"),
                    surface([] { return app::components::choice_pill_style("a", "a"); }, "Text keys")));
  br->add(captioned(QStringLiteral("choice"),
                    surface([] { return app::components::choice_pill_style("b", "a"); }, "Glyphs")));
  br->add(captioned(QStringLiteral("accent_text_button"), surface(th::accent_text_button_style, "New tag")));
  br->add(captioned(QStringLiteral("inline_input"),
                    frame(surface(th::inline_input_style, "Growth names"), 140, 0)));
  br->add(captioned(QStringLiteral("switch_track off / on"),
                    surface([] { return th::switch_track_style(false); })));
  // Second half of the "off / on" pair: the caption before it covers both tracks, so this one is a
  // blank.
  br->add(captioned(QStringLiteral(" "), surface([] { return th::switch_track_style(true); })));
  buttons->add(br);
  page.add(buttons);

  auto* overlays = section(QStringLiteral("Backdrop, popover card and select popup"));
  auto* orow = flow(24, 10);
  // Sized to its frame here: the window's overlay layer stretches the real one.
  auto* backdrop = surface([] {
    StyleRecord s = th::modal_backdrop_style(true);
    // The host frame is 160 by 100 with a 1 px border on each side, which leaves 160 - 2 = 158 by
    // 100 - 2 = 98 for the backdrop.
    s.width = app::theme::Length::px(158);
    s.height = app::theme::Length::px(98);
    return s;
  });
  backdrop->add(surface(
      [] {
        StyleRecord s;
        s.set_padding(12, 8);
        return app::components::card_style(s);
      },
      "dialog"));
  auto* backdrop_host = frame(backdrop, 160, 100);
  orow->add(captioned(QStringLiteral("modal_backdrop (open)"), backdrop_host));
  auto* card = surface(
      [] {
        // The first argument says how far the card is open, 1 here and 0.5 in the next sample. The
        // overrides have to follow the call, because it returns a whole record; clearing the top
        // margin lets the card start level with its neighbours in the row.
        StyleRecord s = th::popover_card_look(1, 0);
        s.width = app::theme::Length::px(260);
        s.margin.top = 0;
        s.set_padding(12, 10);
        return s;
      },
      nullptr, std::nullopt, toolkit::Axis::Column);
  card->add(text("Search symbols and pages", th::body_primary_style));
  card->add(text("AAPL · Apple Inc.", th::caption_secondary_style));
  orow->add(captioned(QStringLiteral("popover_card (open, 260 wide here)"), card));
  // The −4 px and 98.5 % in the label are typed in, not computed, so they need updating by hand
  // when the look at 0.5 changes.
  auto* opening = surface(
      [] {
        StyleRecord s = th::popover_card_look(0.5, 0);
        s.width = app::theme::Length::px(200);
        s.margin.top = 0;
        s.set_padding(12, 10);
        return s;
      },
      "half open: −4 px, 98.5 %", std::nullopt, toolkit::Axis::Column);
  orow->add(captioned(QStringLiteral("popover_card p = 0.5"), opening));
  // Shows just the popup's scrolling list, whose style sits two pointers deep in the dropdown
  // record, and both have to be set. The lambda returns by value, so that style is copied before
  // the temporary record goes away. The 120 passed is below the minimum of 160 named in the
  // caption.
  auto* list = surface([] { return *th::dropdown_popup_style(false, 120).dropdown_class->scroll_view_class; },
                       nullptr, std::nullopt, toolkit::Axis::Column);
  for (const char* option : {"One month", "One year", "All time"})
    list->add(text(option, th::body_primary_style));
  orow->add(captioned(QStringLiteral("select popup list (min 160)"), list));
  overlays->add(orow);
  page.add(overlays);
}

}  // namespace vek::app::ui::gallery
