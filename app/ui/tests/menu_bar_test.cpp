/*
 * Builds menus offscreen through build_menu and reads the resulting QMenu tree back through Qt:
 * titles, order, enabled state, shortcuts, separators, nesting and identifiers. The tests hand the
 * builder a callback from the fixture that appends the command's variant index to a shared vector,
 * so triggering an action shows which command it carries. A test takes the returned raw pointer
 * into a unique_ptr, and submenus are reached through the action that opens them.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <memory>
#include <set>
#include <vector>

#include "app/ui/tests/offscreen_app.h"
#include "app/ui/window/frame/menu_bar.h"

namespace vek::app::ui::menu_bar {
namespace {

using window::MenuEntry;
using window::MenuItem;

struct MenuBarBuilder : ::testing::Test {
  void SetUp() override { test_support::ensure_offscreen_application("vek-menu-bar"); }
  // The callback captures the fixture, so a menu built with it must not outlive the test. The
  // index tells one command type from another, not two commands of the same type.
  MenuContext recorder() {
    return std::make_shared<const std::function<void(const window::MenuCommand&)>>(
        [this](const window::MenuCommand& c) { ran.push_back(c.index()); });
  }
  std::vector<size_t> ran;
};

// The optional third field stays empty. A test that needs a key or a hint sets it afterwards with
// std::get<MenuItem>, which throws if the entry holds a separator or a submenu.
MenuEntry mb_item(std::string label, window::MenuCommand command, bool enabled = true) {
  return MenuEntry{MenuItem{std::move(command), std::move(label), std::nullopt, enabled}};
}

TEST_F(MenuBarBuilder, AnEmptyMenuHasItsTitleAndAFreshIdentifier) {
  std::unique_ptr<QMenu> a(build_menu(recorder(), "Empty", {}));
  std::unique_ptr<QMenu> b(build_menu(recorder(), "Empty", {}));
  EXPECT_EQ(a->title(), "Empty");
  EXPECT_TRUE(a->actions().isEmpty());
  EXPECT_NE(menu_id(a.get()), 0u);
  // Title and entries are the same in both builds, so the identifier cannot come from the content
  // alone.
  EXPECT_NE(menu_id(a.get()), menu_id(b.get())) << "two builds never share an identifier";
}

TEST_F(MenuBarBuilder, ItemsKeepTheirOrderStateKeyAndCallbackThroughNestedMenus) {
  window::MenuEntry disabled = mb_item("Off", ::vek::app::window::menu_command::ZoomWindow{}, false);
  // The first flag adds Shift, and Ctrl comes without any flag: 'n' with true, false, false reads
  // back as Ctrl+Shift+N below.
  std::get<MenuItem>(disabled.v).key = window::KeyEquivalent{U'n', true, false, false};
  // "Two" puts its submenu before its plain item, so the builder must come back from the deepest
  // level and go on with "b" in the right menu.
  const std::vector<MenuEntry> entries = {
      disabled,
      MenuEntry{window::MenuSeparator{}},
      MenuEntry{window::Submenu{
          "One",
          {mb_item("a", ::vek::app::window::menu_command::TogglePalette{}),
           MenuEntry{window::Submenu{
               "Two",
               {MenuEntry{window::Submenu{
                    "Three", {mb_item("deep", ::vek::app::window::menu_command::ToggleSidebar{})}}},
                mb_item("b", ::vek::app::window::menu_command::MinimizeWindow{})}}}}}},
  };
  std::unique_ptr<QMenu> menu(build_menu(recorder(), "Top", entries));
  const auto actions = menu->actions();
  ASSERT_EQ(actions.size(), 3);
  {
    // A sequence goes into the shortcut column as text, bound to nothing.
    window::MenuEntry go = mb_item("Holdings", ::vek::app::window::menu_command::ToggleSidebar{});
    std::get<MenuItem>(go.v).key_hint = "G H";
    std::unique_ptr<QMenu> hinted(build_menu(recorder(), "Go", std::vector<MenuEntry>{go}));
    EXPECT_EQ(hinted->actions()[0]->text(), "Holdings\tG H");
    EXPECT_TRUE(hinted->actions()[0]->shortcut().isEmpty());
  }
  EXPECT_EQ(actions[0]->text(), "Off");
  EXPECT_FALSE(actions[0]->isEnabled());
  EXPECT_EQ(actions[0]->shortcut().toString(), "Ctrl+Shift+N");
  // A widget shortcut does not fire across the whole window, unlike the context of Ctrl+M in the
  // last test.
  EXPECT_EQ(actions[0]->shortcutContext(), Qt::WidgetShortcut);
  actions[0]->trigger();  // disabled: the toolkit runs nothing
  EXPECT_TRUE(ran.empty());
  actions[0]->setEnabled(true);
  actions[0]->trigger();
  EXPECT_EQ(ran,
            std::vector<size_t>{window::MenuCommand(::vek::app::window::menu_command::ZoomWindow{}).index()})
      << "the disabled item kept its callback";
  EXPECT_TRUE(actions[1]->isSeparator());

  // menu() is null for an action without a submenu, hence the assertion before each step down.
  QMenu* one = actions[2]->menu();
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->title(), "One");
  ASSERT_EQ(one->actions().size(), 2);
  QMenu* two = one->actions()[1]->menu();
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->title(), "Two");
  ASSERT_EQ(two->actions().size(), 2);
  QMenu* three = two->actions()[0]->menu();
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(three->title(), "Three");
  EXPECT_EQ(two->actions()[1]->text(), "b");
  three->actions()[0]->trigger();
  // The last entry is compared because the ZoomWindow index is already in the list.
  EXPECT_EQ(ran.back(), window::MenuCommand(::vek::app::window::menu_command::ToggleSidebar{}).index());

  // A set drops duplicates, so a size of five proves that four menus and one item all differ:
  // items and menus draw on the same identifiers.
  std::set<uint64_t> ids{menu_id(menu.get()), menu_id(actions[0]), menu_id(one), menu_id(two),
                         menu_id(three)};
  EXPECT_EQ(ids.size(), 5u);
  EXPECT_EQ(ids.count(0), 0u);
}

// Both items sit in one menu, so the differing shortcut context comes from the item and not from
// the menu around it. The second flag adds Alt.
TEST_F(MenuBarBuilder, OnlyTheFixedKeysAreWindowWide) {
  window::MenuEntry minimize = mb_item("Minimize", ::vek::app::window::menu_command::MinimizeWindow{});
  std::get<MenuItem>(minimize.v).key = window::KeyEquivalent{U'm', false, false, false};
  window::MenuEntry palette = mb_item("Palette", ::vek::app::window::menu_command::TogglePalette{});
  std::get<MenuItem>(palette.v).key = window::KeyEquivalent{U',', false, true, false};
  std::unique_ptr<QMenu> menu(build_menu(recorder(), "Window", std::vector<MenuEntry>{minimize, palette}));
  EXPECT_EQ(menu->actions()[0]->shortcut().toString(), "Ctrl+M");
  EXPECT_EQ(menu->actions()[0]->shortcutContext(), Qt::WindowShortcut);
  EXPECT_EQ(menu->actions()[1]->shortcut().toString(), "Ctrl+Alt+,");
  EXPECT_EQ(menu->actions()[1]->shortcutContext(), Qt::WidgetShortcut);
}

}  // namespace
}  // namespace vek::app::ui::menu_bar
