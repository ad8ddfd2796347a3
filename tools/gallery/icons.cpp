/*
 * Draws a sheet of the small pictures the app uses, the trend arrows, the disclosure chevrons and
 * the application mark, each with a caption. The pictures come from the app's own components, so a
 * change there shows here. Each section is a row of captioned items that is filled first and then
 * added to the page.
 */
#include "app/logic/kit/components/quote_card.h"
#include "app/logic/kit/components/styles.h"
#include "app/ui/kit/components/pictures.h"
#include "app/ui/kit/components/small_views.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {

// The quote card's arrow, as its row draws it.
toolkit::SvgIcon* quote_arrow(bool up) {
  auto* icon =
      new toolkit::SvgIcon(QByteArray::fromStdString(std::string(app::components::trend_arrow_svg(up))));
  // Layer 0 holds the style the quote card uses, so a later layer can change the size and leave
  // this one in place.
  icon->set_layer(0, app::components::quote_arrow_style(up));
  return icon;
}

// Shows one given variant whatever the theme is, unlike logo_mark. Width and height both take
// `side`, so the mark sits in a square.
toolkit::ImageView* mark(app::components::MarkVariant variant, double side) {
  auto* view = new toolkit::ImageView(components::brand_mark_image(variant));
  app::theme::StyleRecord s;
  s.width = app::theme::Length::px(side);
  s.height = app::theme::Length::px(side);
  view->set_layer(0, s);
  return view;
}

}  // namespace

void icons_sheet(toolkit::View& page) {
  auto* arrows = section(QStringLiteral("Trend arrows and disclosure chevrons"));
  auto* r = flow(28, 12, app::theme::AlignItems::End, false);
  r->add(captioned(QStringLiteral("up"), quote_arrow(true)));
  r->add(captioned(QStringLiteral("down"), quote_arrow(false)));
  r->add(captioned(QStringLiteral("collapsed"), components::disclosure_chevron(false)));
  r->add(captioned(QStringLiteral("expanded"), components::disclosure_chevron(true)));
  // The same pictures four times larger, so their shapes can be checked by eye.
  for (const bool up : {true, false}) {
    auto* big = quote_arrow(up);
    // Layer 1 lies over the card's own style. 48 px at four times the size means a 12 px arrow in
    // the row.
    big->set_layer(1, app::components::icon_svg_style(48));
    r->add(captioned(up ? QStringLiteral("up ×4") : QStringLiteral("down ×4"), big));
  }
  for (const bool open : {false, true}) {
    auto* big = components::disclosure_chevron(open);
    // By the same reckoning, 40 px stands for a 10 px chevron.
    big->set_layer(1, app::components::icon_svg_style(40));
    r->add(captioned(open ? QStringLiteral("expanded ×4") : QStringLiteral("collapsed ×4"), big));
  }
  arrows->add(r);
  page.add(arrows);

  auto* marks = section(QStringLiteral("Application mark"));
  auto* m = flow(28, 12, app::theme::AlignItems::End, false);
  // The theme's own mark comes first, then both fixed variants at the same two sizes, so the one
  // the theme picked can be compared with them.
  m->add(captioned(QStringLiteral("this theme, 64"), components::logo_mark(64)));
  m->add(captioned(QStringLiteral("this theme, 20"), components::logo_mark(20)));
  m->add(captioned(QStringLiteral("for light, 64"), mark(app::components::MarkVariant::ForLight, 64)));
  m->add(captioned(QStringLiteral("for dark, 64"), mark(app::components::MarkVariant::ForDark, 64)));
  m->add(captioned(QStringLiteral("for light, 20"), mark(app::components::MarkVariant::ForLight, 20)));
  m->add(captioned(QStringLiteral("for dark, 20"), mark(app::components::MarkVariant::ForDark, 20)));
  marks->add(m);
  page.add(marks);
}

}  // namespace vek::app::ui::gallery
