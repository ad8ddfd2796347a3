/*
 * Draws the window's menus and the command bar's history buttons for the gallery. The menu sheet
 * takes the window's own menu model with the default key bindings, builds real Qt menus with a
 * command handler that does nothing, and adds grabbed pictures of them to the page, so those
 * widgets can go once they are grabbed. The history sheet instead adds command bars built over two
 * separate states.
 */
#include <QMenu>
#include <QMenuBar>
#include <memory>

#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/frame/app_menu.h"
#include "app/ui/kit/theme/native_look.h"
#include "app/ui/kit/toolkit/svg_icon.h"
#include "app/ui/window/frame/command_bar_view.h"
#include "app/ui/window/frame/menu_bar.h"
#include "core/keymap/builtin.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace menu_bar_sheet_parts {

using state::View;

std::vector<core::keymap::KeyBinding> default_bindings() {
  // A missing text is parsed as an empty one, and a failed parse gives no bindings, so the menus
  // are built either way.
  auto parsed = core::keymap::parse_toml(core::keymap::builtin_text("default").value_or(""));
  return parsed.ok() ? parsed->bindings : std::vector<core::keymap::KeyBinding>{};
}

const menu_bar::MenuContext& inert() {
  // One shared handler that can be called but does nothing, so a menu entry built with it has no
  // effect.
  static const menu_bar::MenuContext none =
      std::make_shared<const std::function<void(const window::MenuCommand&)>>(
          [](const window::MenuCommand&) {});
  return none;
}

// A grabbed widget as a picture of its own size.
toolkit::ImageView* picture(QWidget& widget) {
  const QImage image = widget.grab().toImage();
  auto* view = new toolkit::ImageView(image);
  app::theme::StyleRecord s;
  s.width = app::theme::Length::px(image.width());
  s.height = app::theme::Length::px(image.height());
  // Without this a crowded row could squeeze the picture below the size of its image.
  s.flex_shrink = 0;
  view->set_layer(0, s);
  return view;
}

// One menu of the bar for that page, opened, as its own picture.
toolkit::ImageView* open_menu(View view, std::string_view title) {
  const window::AppMenu model = window::app_menu(view, default_bindings());
  for (const window::Menu& m : model) {
    // The title must match exactly; a page whose menu bar has no such menu gives null.
    if (m.title != title) continue;
    // The menu has no parent, so it is freed here on return; the picture holds only the image.
    std::unique_ptr<QMenu> menu(menu_bar::build_menu(inert(), m.title, m.entries));
    menu->setStyleSheet(theme::menu_style_sheet(theme::native_theme()));
    // Polishing applies the style sheet, whose fonts and padding count in the size hint read next.
    menu->ensurePolished();
    menu->resize(menu->sizeHint());
    return picture(*menu);
  }
  return nullptr;
}

}  // namespace menu_bar_sheet_parts
}  // namespace

void menu_bar_sheet(toolkit::View& page) {
  using namespace menu_bar_sheet_parts;
  auto* bar_section = section(QStringLiteral("The menu bar"));
  QMenuBar bar;
  bar.setStyleSheet(theme::menu_style_sheet(theme::native_theme()));
  for (const window::Menu& m : window::app_menu(View::Overview, default_bindings())) {
    QMenu* built = menu_bar::build_menu(inert(), m.title, m.entries);
    // addMenu does not take ownership, so the bar is made the parent and frees the menus with
    // itself. The flags are passed again because setParent without them would turn a popup into a
    // plain child widget.
    built->setParent(&bar, built->windowFlags());
    bar.addMenu(built);
  }
  bar.resize(640, bar.sizeHint().height());
  bar_section->add(captioned(QStringLiteral("bar"), picture(bar)));
  page.add(bar_section);

  auto* menus = section(QStringLiteral("Open menus"));
  auto* row = flow(24, 16, app::theme::AlignItems::Start);
  row->add(captioned(QStringLiteral("file-on-overview"), open_menu(View::Overview, "File")));
  row->add(captioned(QStringLiteral("file-on-chart"), open_menu(View::Chart, "File")));
  row->add(captioned(QStringLiteral("view"), open_menu(View::Overview, "View")));
  row->add(captioned(QStringLiteral("go"), open_menu(View::Overview, "Go")));
  row->add(captioned(QStringLiteral("chart"), open_menu(View::Chart, "Chart")));
  menus->add(row);
  page.add(menus);
}

void nav_buttons_sheet(toolkit::View& page) {
  auto* s = section(QStringLiteral("Back and forward in the command bar"));
  auto* column = flow(0, 16, app::theme::AlignItems::Start);
  const state::AppState fresh = state::AppState::create_empty();
  column->add(captioned(QStringLiteral("inactive"), frame::command_bar(fresh, {})));
  const state::AppState visited = state::AppState::create_empty();
  // One entry in each history is what sets this bar apart from the inactive one.
  visited.nav.back_history.set({state::View::Overview});
  visited.nav.forward_history.set({state::View::Chart});
  column->add(captioned(QStringLiteral("active"), frame::command_bar(visited, {})));
  s->add(column);
  page.add(s);
}

}  // namespace vek::app::ui::gallery
