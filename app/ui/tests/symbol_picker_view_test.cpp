// The global search offscreen over a fresh window state, as a person types, moves with the
// arrows, presses Enter and right-clicks a row.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <string>
#include <vector>

#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/symbol_picker/symbol_picker_view.h"
#include "app/ui/tests/widget_suite.h"

namespace vek::app::ui::symbol_picker {
namespace {

// The ticker serves as the id too, so two securities made with the same ticker would share an id.
core::Security security(const std::string& ticker, const std::string& name) {
  core::Security s;
  s.id = core::SecurityId(ticker);
  s.ticker = ticker;
  s.name = name;
  return s;
}

class SymbolPickerView : public ui::test_support::WidgetSuite {
 protected:
  // Motion is off so that a fixed number of event rounds reaches the final look. The state is
  // created inside `scope`, as the overlay is later, so both live under the same owner.
  void SetUp() override {
    UiContextTest::SetUp();
    set_prefs([](app::animation::MotionPrefs& p) { p.enabled = false; });
    s = scope.run([] { return state::AppState::create_empty(); });
    // The order matters: the typing test expects AAP in the first row and AAPL in the second.
    s.portfolio.securities.set({security("AAP", "Advance Auto Parts"), security("AAPL", "Apple Inc."),
                                security("MSFT", "Microsoft")});
    window = new QWidget;
    window->resize(1280, 820);
  }
  // The window goes first, while the context its views were built in is still up.
  void TearDown() override {
    delete window;
    QApplication::processEvents();
    UiContextTest::TearDown();
  }
  // Outside an event loop processEvents leaves deferred deletions pending, so they are sent by
  // hand. Several rounds let the work of one round post more for the next.
  static void settle() {
    for (int i = 0; i < 6; ++i) {
      QApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  // isVisibleTo asks whether a row would show along with the window, so rows inside a closed
  // palette are left out.
  std::vector<QWidget*> rows() const {
    std::vector<QWidget*> out;
    for (auto* row : window->findChildren<QWidget*>("symbol-picker-row"))
      if (row->isVisibleTo(window)) out.push_back(row);
    return out;
  }

  state::AppState s;
  QWidget* window = nullptr;
};

TEST_F(SymbolPickerView, TypingArrowsEnterAndTheFavoriteMenu) {
  // The routes capture both vectors by reference, so these must outlive the overlay's use of them.
  // A plain Enter fills `added`, Ctrl+Enter fills `opened`.
  std::vector<std::string> added;
  std::vector<std::string> opened;
  app::symbol_picker::PickRoutes routes{
      [&](const app::symbol_picker::SymbolPick& p) { added.push_back(p.key); },
      [&](const app::symbol_picker::SymbolPick& p) { opened.push_back(p.key); }};
  scope.run([&] {
    overlay(window, s, app::symbol_picker::make_picker_state(s), window::SymbolSearchServices{}, routes);
  });
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  s.nav.symbol_palette_open.set(true);
  settle();
  auto* box = window->findChild<QWidget*>("symbol-picker-field");
  ASSERT_NE(box, nullptr);
  QLineEdit* field = box->findChild<QLineEdit*>();
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(field->hasFocus()) << "opening focuses the field";
  QWidget* clear = window->findChild<QWidget*>("symbol-picker-clear-box");
  ASSERT_NE(clear, nullptr);
  EXPECT_FALSE(clear->isVisibleTo(window)) << "no clear button for an empty query";

  QTest::keyClicks(field, "AAP");
  settle();
  EXPECT_TRUE(clear->isVisibleTo(window));
  // AAP and AAPL match (held, in list order); the portfolio does not.
  ASSERT_EQ(rows().size(), 2u);
  EXPECT_EQ(rows()[0]->property("ticker").toString(), QStringLiteral("AAP"));
  // The highlight starts on AAP, so one Down puts it on AAPL and Enter picks that one.
  QTest::keyClick(field, Qt::Key_Down);
  settle();
  QTest::keyClick(field, Qt::Key_Return);
  settle();
  EXPECT_EQ(added, std::vector<std::string>{"AAPL"});
  EXPECT_FALSE(s.nav.symbol_palette_open.get_untracked());
  // The pick must empty the field, or the "msft" typed after reopening would be added to "AAP" and
  // match nothing.
  EXPECT_EQ(field->text(), QString());

  // A right click on a row offers it as a favourite.
  s.nav.symbol_palette_open.set(true);
  settle();
  QTest::keyClicks(field, "msft");
  settle();
  ASSERT_EQ(rows().size(), 1u);
  QWidget* row = rows()[0];
  QTest::mousePress(row, Qt::RightButton, {}, row->rect().center());
  QTest::mouseRelease(row, Qt::RightButton, {}, row->rect().center());
  settle();
  // This is a copy of the list, so the action stays callable even if running it clears the menu's
  // signal.
  const std::vector<state::ContextMenuItem> items = s.overlays.context_menu_items.get_untracked();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].icon.value_or("") + " " + items[0].label, "\u2606 Add to favorites");
  EXPECT_TRUE(s.overlays.context_menu_position.get_untracked().has_value());
  (*items[0].action)();
  settle();
  EXPECT_EQ(s.prefs.search_favorites.get_untracked(), std::vector<std::string>{"MSFT"});

  // Ctrl+Enter opens the highlighted row in a workspace of its own.
  QTest::keyClick(field, Qt::Key_Return, Qt::ControlModifier);
  settle();
  EXPECT_EQ(opened, std::vector<std::string>{"MSFT"});
  // Still only the AAPL pick from before: Ctrl+Enter did not go through the first route as well.
  EXPECT_TRUE(added.size() == 1u);
}

}  // namespace
}  // namespace vek::app::ui::symbol_picker
