// The widget options popover in an offscreen window: it opens beside the pointer, presses
// inside it keep it and one outside closes it; the metric chooser's list takes its first row
// on Enter and closes on Escape; the symbols option adds typed text or a hit; the accounts
// option keeps the rows it was built with; a switch stores its flag.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/pages/overview_grid/ops.h"
#include "app/logic/tests/overview_fixture.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/overview_grid/layout_view.h"
#include "app/ui/tests/widget_suite.h"

namespace vek::app::ui {
namespace {

using data::config::WidgetPref;
using data::config::WidgetSize;
namespace ops = app::overview_grid::ops;

// Opens the options popover by setting its target in the state, works its controls with mouse and
// key events, and checks mostly what ends up in the stored layout. SetUp lays out four widgets
// whose order matters, since option() reads them by index. A test calls show() first, then open()
// with a widget's id, and then looks controls up by object name. Each of these steps settles the
// event queue, so the next lookup sees the rebuilt widgets.
WidgetPref options_view_widget(std::string id, std::string kind,
                               std::map<std::string, core::json::Value> options = {}) {
  WidgetPref w;
  w.id = std::move(id);
  w.kind = std::move(kind);
  w.size = WidgetSize::S;
  w.options = std::move(options);
  return w;
}

core::Security options_view_security(const std::string& ticker, const std::string& name) {
  // The ticker doubles as the id, so distinct tickers are enough to keep securities apart.
  core::Security sec;
  sec.id = core::SecurityId(ticker);
  sec.ticker = ticker;
  sec.name = name;
  return sec;
}

class OverviewOptionsView : public test_support::WidgetSuite {
 protected:
  void SetUp() override {
    UiContextTest::SetUp();
    // Without animations a panel is fully open or gone after settle(), with no frames to wait for.
    set_prefs([](app::animation::MotionPrefs& m) { m.enabled = false; });
    s = scope.run([] { return state::AppState::create_empty(); });
    s.nav.current_view.set(state::View::Overview);
    // Stands in for the saving of preferences and counts the layout writes; other keys are
    // ignored.
    s.shared->callbacks.jobs.preferences.save_overview_ui_pref =
        std::make_shared<const std::function<void(const std::string&, const std::string&)>>(
            [this](const std::string& key, const std::string&) {
              if (key == "overview.layout") ++layout_saves;
            });
    // The indexes for option(): r is 0, m is 1, k is 2 and a is 3. The market widget starts with
    // an empty symbol list, so nothing is chosen yet.
    s.layout.overview_layout.set({options_view_widget("r", "risk"), options_view_widget("m", "metric"),
                                  options_view_widget("k", "market", {{"symbols", ops::list_value({})}}),
                                  options_view_widget("a", "allocation")});
    s.portfolio.snapshot_row_count.set(5);
  }
  void TearDown() override {
    delete window_;
    // Clears deletions still pending from the window before the base fixture goes down.
    settle();
    UiContextTest::TearDown();
  }
  void show() {
    window_ = new QWidget;
    QWidget* page = scope.run([&] { return overview_grid::overview_page(s, {}, &parts); });
    page->setParent(window_);
    // The page fills the window from its corner, so positions in the two are the same.
    page->setGeometry(0, 0, 1300, 900);
    window_->resize(1300, 900);
    window_->show();
    settle();
  }
  void open(const std::string& id, double x = 900, double y = 120) {
    // Takes the place of a click on the gear; x and y are the pointer's position, from which the
    // panel is placed.
    s.layout.widget_options_target.set(state::WidgetOptionsTarget{id, {x, y}});
    settle();
  }
  static void settle() {
    for (int i = 0; i < 4; ++i) {
      QApplication::processEvents();
      // processEvents() alone does not carry out deleteLater() here, so those deletions are sent
      // by hand. Several rounds are run because handling one event may post others.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  template <class W = QWidget>
  W* find(const char* name) const {
    // Finds hidden widgets too, so a null result means the widget is gone; all() below returns
    // just the visible ones.
    return window_->findChild<W*>(QString::fromLatin1(name));
  }
  template <class W = QWidget>
  std::vector<W*> all(const char* name) const {
    std::vector<W*> out;
    // Qt lists children in the order they were added, and the tests rely on that when they pick a
    // button by index.
    for (W* w : window_->findChildren<W*>(QString::fromLatin1(name)))
      if (w->isVisible()) out.push_back(w);
    return out;
  }
  static void press(QWidget* w, QPoint at) {
    QTest::mousePress(w, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
    settle();
  }
  static void click(QWidget* w) { press(w, QPoint(w->width() / 2, w->height() / 2)); }
  bool is_open() const { return s.layout.widget_options_target.get_untracked().has_value(); }
  std::string option(size_t index, const std::string& key) const {
    const auto options = s.layout.overview_layout.get_untracked().at(index).options;
    auto found = options.find(key);
    // The value comes as JSON text, so a stored string keeps its quotes, while a key that is
    // absent reads (none).
    return found == options.end() ? "(none)" : app::testing::json_text(found->second);
  }
  // The visible line edit of the metric list, in the window's overlay.
  QLineEdit* search_field() const {
    for (auto* e : window_->findChildren<QLineEdit*>())
      if (e->isVisible() && e->placeholderText() == QStringLiteral("Search metrics...")) return e;
    return nullptr;
  }

  state::AppState s;
  overview_grid::LayoutParts parts;
  int layout_saves = 0;
  QWidget* window_ = nullptr;
};

TEST_F(OverviewOptionsView, TheRiskPanelOpensBesideThePointerAndOnlyAnOutsidePressClosesIt) {
  show();
  EXPECT_EQ(find("overview-options-panel"), nullptr);
  open("r");
  auto* panel = find<toolkit::View>("overview-options-panel");
  ASSERT_NE(panel, nullptr);
  // The panel is 300 wide and its right edge is at x = 900, so it starts at 600; its top is at the
  // pointer's y, 120.
  EXPECT_EQ(panel->mapTo(window_, QPoint(0, 0)), QPoint(600, 120)) << "its right edge at the pointer";
  EXPECT_EQ(panel->width(), 300);
  auto* title = find<toolkit::TextLabel>("overview-options-title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text().toStdString(), "Risk & ratios options");
  auto* controls = find("overview-options-controls");
  ASSERT_NE(controls, nullptr);
  // Direct children only, so the parts inside a control do not count as controls.
  EXPECT_EQ(controls->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 6);
  auto* heading = find<toolkit::TextLabel>("overview-option-heading");
  ASSERT_NE(heading, nullptr);
  EXPECT_EQ(heading->text().toStdString(), "Constants (shared with Settings > Performance)");

  click(title);
  EXPECT_TRUE(is_open()) << "a press on the panel keeps it";
  auto* number = find("overview-option-number");
  ASSERT_NE(number, nullptr);
  click(number);
  EXPECT_TRUE(is_open()) << "a press inside a control keeps it";
  auto* backdrop = find("overview-options-backdrop");
  ASSERT_NE(backdrop, nullptr);
  // x = 100 is well to the left of the panel, which begins at 600.
  press(backdrop, QPoint(100, 100));
  EXPECT_FALSE(is_open()) << "a press outside closes it";
  EXPECT_EQ(find("overview-options-panel"), nullptr);
}

TEST_F(OverviewOptionsView, ATargetThatShowsNothingLetsPressesThrough) {
  show();
  // No widget has this id. The target is set all the same, and the layer must not swallow presses
  // meant for the page below it.
  open("gone");
  EXPECT_EQ(find("overview-options-panel"), nullptr);
  EXPECT_TRUE(parts.options_layer->testAttribute(Qt::WA_TransparentForMouseEvents));
  open("r");
  EXPECT_FALSE(parts.options_layer->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(OverviewOptionsView, TheMetricListTakesItsFirstRowOnEnterAndClosesOnEscape) {
  show();
  open("m");
  auto* trigger = find("overview-metric-chooser");
  ASSERT_NE(trigger, nullptr);
  auto* text = find<toolkit::TextLabel>("overview-metric-chooser-text");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text().toStdString(), "") << "no metric stored";

  click(trigger);
  QLineEdit* field = search_field();
  ASSERT_NE(field, nullptr);
  // Both positions are brought into window coordinates; the list has to open below the trigger,
  // not over it.
  EXPECT_GE(field->window()->mapFromGlobal(field->mapToGlobal(QPoint(0, 0))).y(),
            trigger->mapTo(window_, QPoint(0, trigger->height())).y());
  QTest::keyClicks(field, "qqqq");
  QTest::keyClick(field, Qt::Key_Return);
  settle();
  EXPECT_NE(search_field(), nullptr) << "Enter with no match leaves the list open";
  EXPECT_EQ(option(1, "metric"), "(none)");
  // Looked up again rather than reusing the pointer, and cleared because keyClicks() adds to the
  // text already there.
  field = search_field();
  field->clear();
  QTest::keyClicks(field, "sh");
  QTest::keyClick(field, Qt::Key_Return);
  settle();
  EXPECT_EQ(search_field(), nullptr);
  // The layout stores the metric's key, while the trigger shows its display name.
  EXPECT_EQ(option(1, "metric"), "\"sharpe\"");
  EXPECT_EQ(text->text().toStdString(), "Sharpe Ratio");
  EXPECT_TRUE(is_open()) << "the panel stays";

  click(trigger);
  field = search_field();
  ASSERT_NE(field, nullptr);
  QTest::keyClicks(field, "cash");
  QTest::keyClick(field, Qt::Key_Escape);
  settle();
  EXPECT_EQ(search_field(), nullptr);
  EXPECT_EQ(option(1, "metric"), "\"sharpe\"") << "Escape changes nothing";

  click(trigger);
  ASSERT_NE(search_field(), nullptr);
  // Closes the panel while the list is still open. The list sits in the window's overlay, so it
  // has to be taken down along with the trigger.
  s.layout.widget_options_target.set(std::nullopt);
  settle();
  EXPECT_EQ(search_field(), nullptr) << "the list goes with its trigger";
}

TEST_F(OverviewOptionsView, SymbolsAddTypedTextWithoutHitsAndTheFirstHitWithThem) {
  show();
  open("k");
  auto* input = find<QWidget>("overview-symbol-input");
  ASSERT_NE(input, nullptr);
  auto* editor = input->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(all("overview-symbol-suggestion").size(), 8u);
  // No securities are known yet, so this has no hits; Enter then stores the typed text itself, in
  // capitals.
  QTest::keyClicks(editor, "brk.b");
  settle();
  EXPECT_EQ(all("overview-symbol-no-matches").size(), 1u);
  EXPECT_TRUE(all("overview-symbol-suggestion").empty()) << "no suggestions while typing";
  QTest::keyClick(editor, Qt::Key_Return);
  settle();
  EXPECT_EQ(option(2, "symbols"), R"(["BRK.B"])");
  EXPECT_EQ(editor->text().toStdString(), "");
  ASSERT_EQ(all("overview-chosen-symbol").size(), 1u);

  std::vector<core::Security> known;
  for (int i = 0; i < 8; ++i) known.push_back(options_view_security("A" + std::to_string(i), "Fund"));
  // Set while the panel is open: the search must see the new securities without being reopened.
  // All eight, A0 to A7, match "a".
  s.portfolio.securities.set(known);
  QTest::keyClicks(editor, "a");
  settle();
  EXPECT_EQ(all("overview-symbol-hit").size(), 6u) << "eight hits show six";
  // With hits present, Enter stores the first of them, A0, and not the typed letter.
  QTest::keyClick(editor, Qt::Key_Return);
  settle();
  EXPECT_EQ(option(2, "symbols"), R"(["BRK.B","A0"])") << "Enter right after typing takes the first hit";
  EXPECT_EQ(all("overview-chosen-symbol").size(), 2u);

  // The buttons in the order their rows were made: BRK.B's, then A0's.
  click(all("overview-symbol-up").at(1));
  EXPECT_EQ(option(2, "symbols"), R"(["A0","BRK.B"])");
  // Moving A0 up changed the stored order but not the order of the buttons. Index 1 is still A0's,
  // so BRK.B is what remains.
  click(all("overview-symbol-remove").at(1));
  EXPECT_EQ(option(2, "symbols"), R"(["BRK.B"])");
  EXPECT_EQ(all("overview-chosen-symbol").size(), 1u);
}

TEST_F(OverviewOptionsView, SuggestionsAddTheirSymbolAndLeaveWithTheirHeadingOnceAllAreChosen) {
  show();
  open("k");
  // Looks for a visible label, so a heading that is merely hidden counts as gone.
  const auto caption_shown = [&] {
    for (auto* l : window_->findChildren<toolkit::TextLabel*>())
      if (l->isVisible() && l->text() == QStringLiteral("Suggestions")) return true;
    return false;
  };
  EXPECT_TRUE(caption_shown());
  click(all("overview-symbol-suggestion").at(0));
  settle();
  EXPECT_EQ(option(2, "symbols"), R"(["SPY"])");
  EXPECT_EQ(all("overview-symbol-suggestion").size(), 7u) << "a chosen symbol is offered no more";
  for (int i = 0; i < 7; ++i) {
    // Index 0 every time, because the chosen suggestion leaves and the next moves up; the symbols
    // end up stored in the order they were offered.
    click(all("overview-symbol-suggestion").at(0));
    settle();
  }
  EXPECT_EQ(option(2, "symbols"), R"(["SPY","QQQ","IWM","DIA","^VIX","^TNX","BTC-USD","GLD"])");
  EXPECT_TRUE(all("overview-symbol-suggestion").empty());
  EXPECT_FALSE(caption_shown()) << "no heading without suggestions";
}

TEST_F(OverviewOptionsView, AccountsKeepTheRowsTheyWereBuiltWithAndSwitchesStoreFlags) {
  std::vector<core::Account> accounts(2);
  accounts[0].id = core::AccountId("B");
  accounts[0].institution = "Broker";
  accounts[1].id = core::AccountId("A");
  accounts[1].institution = "Bank";
  s.portfolio.accounts.set(accounts);
  show();
  open("a");
  ASSERT_EQ(all("overview-account-row").size(), 2u);
  // The state gets a third account while the panel is open; the panel must go on showing the two
  // it was built with.
  accounts.resize(3);
  accounts[2].id = core::AccountId("C");
  accounts[2].institution = "Credit union";
  s.portfolio.accounts.set(accounts);
  settle();
  EXPECT_EQ(all("overview-account-row").size(), 2u) << "an account added while open has no row";
  // The rows follow the order of the accounts, B before A, and are not sorted.
  click(all("overview-account-row").at(0));
  click(all("overview-account-row").at(1));
  EXPECT_EQ(option(3, "accounts"), R"(["B","A"])");
  click(find("overview-accounts-all"));
  // Choosing all accounts leaves an empty list under the key; the key itself is not removed.
  EXPECT_EQ(option(3, "accounts"), "[]");

  auto switches = all("overview-option-switch");
  ASSERT_EQ(switches.size(), 1u) << "Exclude cash";
  // Taken just before the click, so earlier saves do not matter: one press of the switch must save
  // exactly once.
  const int saves = layout_saves;
  click(switches[0]);
  EXPECT_EQ(option(3, "excash"), "true");
  EXPECT_EQ(layout_saves, saves + 1);
  EXPECT_TRUE(is_open());
}

}  // namespace
}  // namespace vek::app::ui
