// The module stack with the security page's twelve modules and stand-in bodies at the three
// width classes, the default layout's folded cards among them and one card highlighted; the
// module menu of a card; a stack whose layout shows nothing.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/animation/scheduler.h"
#include "app/logic/window/catalog/catalog.h"
#include "app/logic/window/customize/helpers.h"
#include "app/ui/pages/security/security_stack_page.h"
#include "app/ui/window/frame/context_menu_view.h"
#include "app/ui/window/modules/module_stack_view.h"
#include "reactive/reactive.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace module_stack_parts {

using app::theme::Length;
using app::theme::StyleRecord;
using data::config::MetricPref;

// Holds what it is given and never runs it: the highlight stays on the picture.
class StillScheduler final : public app::animation::Scheduler {
 public:
  void schedule_once(std::chrono::milliseconds, std::function<void()>) override {}
};

struct Surface {
  state::OverlayState overlays;
  std::shared_ptr<const app::customize::ModuleGridContext> menu;
};

Surface surface(std::vector<MetricPref> layout) {
  static const auto scheduler = std::make_shared<StillScheduler>();
  static const auto page = std::make_shared<int>(0);
  Surface out;
  out.overlays.context_menu_items = reactive::create_signal(std::vector<state::ContextMenuItem>{});
  out.overlays.context_menu_position = reactive::create_signal(std::optional<state::WindowPoint>{});
  app::customize::ModuleGridContext m;
  const catalog::CatalogSurface modules = catalog::security_module_options();
  m.options = std::make_shared<const std::vector<catalog::CatalogOption>>(modules.items);
  m.defaults = std::make_shared<const std::vector<MetricPref>>(*catalog::default_items(modules.key));
  m.list = reactive::create_signal(std::move(layout));
  m.menu_anchor = out.overlays.context_menu_position;
  m.menu_entries = out.overlays.context_menu_items;
  m.is_list = true;
  m.later = {scheduler, page};
  out.menu = std::make_shared<const app::customize::ModuleGridContext>(std::move(m));
  return out;
}

toolkit::View* fixed_width(double width, QWidget* content) {
  auto* box = new toolkit::View(toolkit::Axis::Column);
  StyleRecord s;
  s.width = Length::px(width);
  s.min_width = Length::px(width);
  box->set_layer(0, s);
  box->add(content);
  return box;
}

// The stack `width` wide; a focus request for `highlight` is waiting when it is built.
QWidget* stack_at(double width, std::optional<std::string> highlight) {
  const Surface s = surface(*catalog::default_items("security.modules"));
  modules::ModuleStackContext ctx{s.menu, std::nullopt, nullptr};
  if (highlight) ctx.reveal = reactive::create_signal(std::optional<std::string>(std::move(highlight)));
  // Laid out for its width from the start: the picture is taken before a second layout pass.
  return fixed_width(width,
                     modules::module_stack("security.modules", ctx, modules::security_stub_modules(), width));
}

}  // namespace module_stack_parts
}  // namespace

void module_stack_sheet(toolkit::View& page) {
  using namespace module_stack_parts;
  auto* stacks = section(QStringLiteral("Twelve modules at 1280, 1000 and 800 px (five folded by default)"));
  // Side by side, each as tall as its own cards.
  auto* row = new toolkit::View(toolkit::Axis::Row);
  StyleRecord row_style;
  row_style.column_gap = 40;
  row_style.align_items = app::theme::AlignItems::Start;
  row->set_layer(0, row_style);
  row->add(captioned(QStringLiteral("1280 px: free, valuation highlighted"), stack_at(1280, "valuation")));
  row->add(captioned(QStringLiteral("1000 px: halves"), stack_at(1000, std::nullopt)));
  row->add(captioned(QStringLiteral("800 px: single"), stack_at(800, std::nullopt)));
  stacks->add(row);
  page.add(stacks);

  auto* others = section(QStringLiteral("The module menu and an empty layout"));
  auto* others_row = flow(40, 16, app::theme::AlignItems::Start);
  const Surface menu = surface(*catalog::default_items("security.modules"));
  app::customize::show_module_menu(*menu.menu, std::string("financials"), 0, 0);
  others_row->add(captioned(QStringLiteral("menu of financials"), frame::still_context_menu(menu.overlays)));
  const Surface empty = surface({});
  others_row->add(captioned(
      QStringLiteral("empty layout: no card"),
      fixed_width(600, modules::module_stack("security.modules", {empty.menu, std::nullopt, nullptr},
                                             modules::security_stub_modules()))));
  others->add(others_row);
  page.add(others);
}

}  // namespace vek::app::ui::gallery
