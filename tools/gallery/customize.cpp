/*
 * Fills a gallery page with menus in their open state, followed by headings, loading bars and card
 * icons. A menu is built in three steps: menu_of ties fresh signals to a surface's options, one of
 * the show functions writes entries into those signals, and a still view is made from the same
 * overlays. The show call therefore comes before the still view is created. The menus share no
 * signals, so opening one leaves the others as they were.
 */
#include <QByteArray>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/components/styles.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/overview_grid/widgets.h"
#include "app/logic/window/catalog/catalog.h"
#include "app/logic/window/customize/helpers.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/svg_icon.h"
#include "app/ui/window/customize/helpers_view.h"
#include "app/ui/window/frame/context_menu_view.h"
#include "reactive/reactive.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace customize_parts {

namespace lc = app::customize;
using app::theme::Length;
using app::theme::StyleRecord;
using core::theme::ThemeToken;
using data::config::MetricPref;

// A menu of one surface with signals of its own, opened the way the page would.
struct Menu {
  // ctx is given the same two menu signals as this state, which is how entries written through ctx
  // reach a view built from overlays.
  state::OverlayState overlays;
  lc::ModuleGridContext ctx;
};

// The list comes from the caller while the defaults are looked up again by surface.key, so a
// changed list can be set against untouched defaults.
Menu menu_of(const catalog::CatalogSurface& surface, std::vector<MetricPref> list, bool is_list) {
  Menu m;
  m.overlays.context_menu_items = reactive::create_signal(std::vector<state::ContextMenuItem>{});
  m.overlays.context_menu_position = reactive::create_signal(std::optional<state::WindowPoint>{});
  m.ctx.options = std::make_shared<const std::vector<catalog::CatalogOption>>(surface.items);
  // The lookup is dereferenced unchecked: surface.key must be one the catalog has defaults for.
  m.ctx.defaults = std::make_shared<const std::vector<MetricPref>>(*catalog::default_items(surface.key));
  m.ctx.list = reactive::create_signal(std::move(list));
  m.ctx.menu_anchor = m.overlays.context_menu_position;
  m.ctx.menu_entries = m.overlays.context_menu_items;
  m.ctx.is_list = is_list;
  return m;
}

// A fixed layer is enough here because the style reads no theme colour; card_icon binds its style
// instead.
toolkit::View* column(double width) {
  auto* v = new toolkit::View(toolkit::Axis::Column);
  StyleRecord s;
  s.width = Length::px(width);
  s.row_gap = 10;
  v->set_layer(0, s);
  return v;
}

// The byte count is passed along with the pointer, so the view does not have to end in a null
// character.
toolkit::View* card_icon(std::string_view svg, double side) {
  auto* icon = new toolkit::SvgIcon(QByteArray(svg.data(), static_cast<int>(svg.size())));
  toolkit::bind(icon, [side] {
    StyleRecord s = app::components::icon_svg_style(side);
    s.color = app::theme::color(ThemeToken::TextPrimary);
    return s;
  });
  return icon;
}

}  // namespace customize_parts
}  // namespace

void customize_sheet(toolkit::View& page) {
  using namespace customize_parts;
  auto* menus = section(QStringLiteral("Module and metric menus"));
  auto* row = flow(32, 16, app::theme::AlignItems::Start);

  // A security module that is neither first nor last, folded.
  auto modules = *catalog::default_items("security.modules");
  // modules is a copy of the catalog's list, so folding an entry here leaves the defaults
  // unfolded. An id that matches nothing would leave the menu without its folded state.
  for (auto& m : modules)
    if (m.id == "valuation") m.collapsed = true;
  const Menu module = menu_of(catalog::security_module_options(), modules, true);
  lc::show_module_menu(module.ctx, std::string("valuation"), 0, 0);
  row->add(captioned(QStringLiteral("module-menu"), frame::still_context_menu(module.overlays)));

  // The first shown metric of the overview strip: it can only move right.
  const Menu metric =
      menu_of(catalog::holdings_metric_options(), *catalog::default_items("overview.metrics"), false);
  lc::show_module_menu(metric.ctx, std::string("cash"), 0, 0);
  row->add(captioned(QStringLiteral("metric-menu"), frame::still_context_menu(metric.overlays)));

  // The chooser of the security modules with two hidden.
  auto some_hidden = *catalog::default_items("security.modules");
  // Hidden entries stay in the list with visible off instead of being removed, so the chooser can
  // still offer them.
  for (auto& m : some_hidden)
    if (m.id == "peers" || m.id == "ownership") m.visible = false;
  const Menu chooser = menu_of(catalog::security_module_options(), some_hidden, true);
  lc::show_toggle_menu(chooser.ctx);
  row->add(captioned(QStringLiteral("toggle-menu"), frame::still_context_menu(chooser.overlays)));
  menus->add(row);
  page.add(menus);

  auto* pieces = section(QStringLiteral("Headings, loading bars and card pictures"));
  auto* pieces_row = flow(40, 16, app::theme::AlignItems::Start);
  auto* stack = column(360);
  stack->add(customize::section_heading(QStringLiteral("Key statistics"), ThemeToken::TextPrimary));
  stack->add(customize::skeleton_bar(18));
  stack->add(customize::skeleton_bar(18));
  stack->add(customize::section_heading(QStringLiteral("Valuation"), ThemeToken::TextSecondary));
  stack->add(customize::skeleton_bar(120));
  pieces_row->add(captioned(QStringLiteral("skeleton-and-heading"), stack));

  auto* icons = flow(18, 12, app::theme::AlignItems::End, false);
  for (const catalog::CardSpec& card : catalog::cards())
    icons->add(captioned(QString::fromUtf8(card.id.data(), static_cast<int>(card.id.size())),
                         card_icon(card.icon, 32)));
  // The gear is not one of the catalog's cards, so it is added after the loop, at the same side of
  // 32.
  icons->add(captioned(QStringLiteral("options gear"), card_icon(overview_grid::gear_icon_svg(), 32)));
  pieces_row->add(captioned(QStringLiteral("card-icons"), icons));
  pieces->add(pieces_row);
  page.add(pieces);
}

}  // namespace vek::app::ui::gallery
