// The overview's paged list in an offscreen window: the pager buttons turn pages (and stop
// at both ends), each turn builds the page once, and the pager row hides while one page
// holds every row. The activity, market and events rows: a click navigates once, and
// hidden amounts mask the amount column in place while a trade's quantity keeps the mask
// it was built with.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <string>
#include <vector>

#include "app/logic/kit/theme/store.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/overview_grid/paged_list_view.h"
#include "app/ui/pages/overview_grid/renderer_view.h"
#include "app/ui/tests/offscreen_app.h"
#include "core/theme/theme.h"

namespace vek::app::ui {
namespace {

// Shows one list at a time in a small window and checks it through its visible labels. A test
// fills the state, builds the view inside the fixture's scope, passes it to show(), and then
// clicks labels by their text and reads the signals untracked. The theme signal is made once for
// the suite in the root scope, so it outlives the scope of each single test. The fixture holds one
// window: a test that shows a second list first deletes the first window.
class OverviewLists : public app::testing::UiContextTest {
 protected:
  static void SetUpTestSuite() {
    // The application comes first, since Qt allows no widget without one.
    test_support::ensure_offscreen_application("vek-ui-overview-lists");
    reactive::Scope::root().run(
        [] { theme_signal() = reactive::create_signal(core::theme::built_in_default()); });
    // Installed only after the line above has put a real signal into the static, which starts out
    // default-made.
    app::theme::install_theme_signal(theme_signal());
  }
  void TearDown() override {
    // The widgets go while the base fixture is still up; deleting null is harmless for a test that
    // showed nothing.
    delete window_;
    UiContextTest::TearDown();
  }
  static reactive::Signal<core::theme::Theme>& theme_signal() {
    static reactive::Signal<core::theme::Theme> sig;
    return sig;
  }
  // The view in a shown window, `height` high and `width` wide.
  void show(QWidget* view, int height, int width = 300) {
    window_ = new QWidget;
    // Made inside the scope, like the lists, so that what the view binds belongs to the test's
    // scope.
    auto* page = scope.run([] { return new toolkit::View(toolkit::Axis::Column); });
    page->add(view);
    page->setParent(window_);
    // No layout manages the page in its plain parent, so its size is set by hand; the window is 20
    // pixels larger each way.
    page->resize(width, height);
    window_->resize(width + 20, height + 20);
    window_->show();
    // Runs the show and layout events now, so that labels count as visible when text() looks for
    // them.
    QApplication::processEvents();
  }
  toolkit::TextLabel* text(const QString& t) const {
    // Hidden labels are skipped, so a null result means "not on screen", even if the widget still
    // exists.
    for (auto* l : window_->findChildren<toolkit::TextLabel*>())
      if (l->text() == t && l->isVisible()) return l;
    return nullptr;
  }
  void click(const QString& t) {
    toolkit::TextLabel* l = text(t);
    // A failed ASSERT leaves only this helper, not the calling test.
    ASSERT_NE(l, nullptr) << t.toStdString();
    QTest::mouseClick(l, Qt::LeftButton, {}, l->rect().center());
    // Lets whatever the click posted run before the caller looks at the result.
    QApplication::processEvents();
  }

  QWidget* window_ = nullptr;
};

// Ten items in 143 pixels make three pages of four, four and two rows: 1–4, 5–8 and 9–10. The page
// number in `state` counts from 0.
TEST_F(OverviewLists, PagerButtonsTurnPagesAndStopAtBothEnds) {
  std::vector<std::string> items;
  for (int i = 1; i <= 10; ++i) items.push_back("item " + std::to_string(i));
  int builds = 0;
  app::overview_grid::PagedList state;
  QWidget* list = scope.run([&] {
    return overview_grid::paged_list<std::string, int>(
        items, 0, 143,
        [&builds](const std::vector<std::string>& all, const int& ctx, size_t, uint32_t page, uint32_t size,
                  uint32_t row_height) {
          // Counted inside the page builder, so the number is that of real builds, not of clicks.
          ++builds;
          return overview_grid::page_of_rows<std::string, int>(
              all, ctx, page, size, row_height, [](const int&, const std::string& item) {
                return toolkit::label(item, [] { return app::theme::StyleRecord{}; });
              });
        },
        &state);
  });
  show(list, 143);
  ASSERT_EQ(state.page_count.get_untracked(), 3u);
  EXPECT_NE(text("item 1"), nullptr);
  EXPECT_NE(text("1–4 of 10"), nullptr);
  // The builds of the first showing are the base, however many it took.
  const int first = builds;

  click("›");
  EXPECT_NE(text("5–8 of 10"), nullptr);
  EXPECT_NE(text("item 5"), nullptr);
  EXPECT_EQ(text("item 1"), nullptr);
  EXPECT_EQ(builds, first + 1) << "one build per turn";
  click("›");
  // The second press here reaches the last page and this one finds no further page, so three
  // presses make two builds.
  click("›");
  EXPECT_NE(text("9–10 of 10"), nullptr);
  EXPECT_EQ(builds, first + 2) << "› on the last page builds nothing";
  click("‹");
  click("‹");
  // Two presses lead back from the third page to the first; this one must stay at page 0 and not
  // wrap round.
  click("‹");
  EXPECT_NE(text("1–4 of 10"), nullptr);
  EXPECT_EQ(state.page.get_untracked(), 0u);
}

TEST_F(OverviewLists, OnePageHidesThePager) {
  QWidget* list = scope.run([&] {
    return overview_grid::paged_list<std::string, int>(
        {"a", "b", "c"}, 0, 143,
        [](const std::vector<std::string>& all, const int& ctx, size_t, uint32_t page, uint32_t size,
           uint32_t row_height) {
          return overview_grid::page_of_rows<std::string, int>(
              all, ctx, page, size, row_height, [](const int&, const std::string& item) {
                return toolkit::label(item, [] { return app::theme::StyleRecord{}; });
              });
        });
  });
  show(list, 143);
  EXPECT_NE(text("a"), nullptr);
  // text() sees visible labels only, so this holds whether the pager is hidden or was never made.
  EXPECT_EQ(text("›"), nullptr) << "no pager row with one page";
}

// Counts the changes of the current page after the first reading.
struct ListViewChanges {
  explicit ListViewChanges(const state::AppState& s) {
    // An effect runs once when it is created, which takes the count from -1 to 0; from then on
    // each change of the view adds one.
    auto n = reactive::create_signal(-1);
    count = n;
    reactive::create_effect([n, view = s.nav.current_view] {
      view.track();
      // The count is read untracked, otherwise the effect would depend on the signal it sets and
      // run itself again.
      n.set(n.get_untracked() + 1);
    });
  }
  reactive::Signal<int> count;
};

TEST_F(OverviewLists, ActivityRowsMaskInPlaceAndOpenTransactionsOnce) {
  const state::AppState s = scope.run([] { return state::AppState::create_empty(); });
  // The second row has no symbol, quantity or price, which leads to the dash in the ticker column
  // and to a description made from its kind alone.
  std::vector<state::TransactionRow> rows(2);
  rows[0].kind = core::TransactionKind::Buy;
  rows[0].kind_label = "Buy";
  rows[0].symbol = "ACME";
  rows[0].quantity_text = "10";
  rows[0].price_text = "$12.50";
  rows[0].amount_text = "-$125.00";
  rows[0].trade_date = core::Date{std::chrono::year(2026), std::chrono::March, std::chrono::day(5)};
  rows[1].kind = core::TransactionKind::Interest;
  rows[1].kind_label = "Int";
  rows[1].amount_text = "+$3.10";
  rows[1].direction = 1;
  // Set before the list is built, because the quantity takes its mask at build time and keeps it.
  hidden.set(true);
  // Created before any click, so that its first reading is the starting view.
  const ListViewChanges changes = scope.run([&] { return ListViewChanges(s); });
  s.portfolio.transaction_rows.set(rows);
  // The order names rows by their index in transaction_rows.
  auto order =
      std::make_shared<const app::overview_grid::ActivityOrder>(app::overview_grid::ActivityOrder{{0, 1}, 0});
  // Wide enough for the whole description, which a narrower card shortens.
  show(scope.run([&] { return overview_grid::activity_list(s, order, 143); }), 143, 420);
  // Only the quantity is masked here; the price per share stays readable.
  EXPECT_NE(text(QString::fromUtf8("••••• sh @ $12.50")), nullptr);
  EXPECT_NE(text(QString::fromUtf8("—")), nullptr) << "no ticker";
  // The comparison respects case: "int" is the description, "INT" below is the badge of the same
  // row.
  EXPECT_NE(text("int"), nullptr);
  EXPECT_NE(text("BUY"), nullptr);
  EXPECT_NE(text("INT"), nullptr);
  EXPECT_EQ(text("+$3.10"), nullptr);

  hidden.set(false);
  QApplication::processEvents();
  EXPECT_NE(text("+$3.10"), nullptr) << "the amount follows the flag";
  EXPECT_NE(text("-$125.00"), nullptr);
  EXPECT_NE(text(QString::fromUtf8("••••• sh @ $12.50")), nullptr)
      << "the quantity keeps the mask it was built with";

  // The click lands on a label inside the row and still has to open the page, once: a label and a
  // row that both acted would raise the count.
  click("int");
  EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Transactions);
  EXPECT_EQ(changes.count.get_untracked(), 1);
}

// A narrow card (the T size beside two others) cut a trade's price mid-number ("4 sh @
// $72…" for $725.13): the description now drops its words, then its quantity, then itself,
// and neither it nor the amount beside it is ever cut.
TEST_F(OverviewLists, ActivityDescriptionsShortenAndNeverCutAFigure) {
  const state::AppState s = scope.run([] { return state::AppState::create_empty(); });
  std::vector<state::TransactionRow> rows(1);
  rows[0].kind = core::TransactionKind::Buy;
  rows[0].kind_label = "Buy";
  rows[0].symbol = "XACS";
  rows[0].quantity_text = "4";
  rows[0].price_text = "$725.13";
  rows[0].amount_text = "-$2,905.47";
  rows[0].trade_date = core::Date{std::chrono::year(2026), std::chrono::June, std::chrono::day(30)};
  s.portfolio.transaction_rows.set(rows);
  auto order =
      std::make_shared<const app::overview_grid::ActivityOrder>(app::overview_grid::ActivityOrder{{0}, 0});
  show(scope.run([&] { return overview_grid::activity_list(s, order, 143); }), 143);
  // The page that show() put into the window; it must be resized along with the window, as nothing
  // else does it.
  auto* page = window_->findChild<toolkit::View*>();
  ASSERT_NE(page, nullptr);
  // The forms the description may take, longest first; the empty string is the last step, where it
  // gives way entirely.
  const QStringList whole = {QStringLiteral("4 sh @ $725.13"), QStringLiteral("4 @ $725.13"),
                             QStringLiteral("$725.13"), QString()};
  QStringList seen;
  // Down to where the badge, ticker, amount and date alone fill the row.
  for (int width : {420, 300, 270, 250, 235}) {
    window_->resize(width + 20, 163);
    page->resize(width, 143);
    QApplication::processEvents();
    // repaint() paints at once, so the labels are asked about cuts after they have been drawn at
    // this width.
    window_->repaint();
    QApplication::processEvents();
    auto* description =
        window_->findChild<toolkit::TextLabel*>(QStringLiteral("overview-activity-description"));
    ASSERT_NE(description, nullptr);
    EXPECT_TRUE(whole.contains(description->text())) << description->text().toStdString();
    EXPECT_FALSE(description->is_cut()) << width << ": " << description->shown_text().toStdString();
    toolkit::TextLabel* amount = text(QStringLiteral("-$2,905.47"));
    ASSERT_NE(amount, nullptr) << width;
    EXPECT_FALSE(amount->is_cut()) << width;
    // Keeps each form once, in the order in which the shrinking card reached it.
    if (!seen.contains(description->text())) seen.push_back(description->text());
  }
  EXPECT_EQ(seen.front(), whole.front()) << "a wide card shows the whole description";
  // At least three of the four forms must turn up over the five widths; which width brings which
  // form is left open, as it depends on the font.
  EXPECT_GE(seen.size(), 3) << "the widths run through the shorter forms";
}

TEST_F(OverviewLists, MarketRowsOpenTheirSecurityOnce) {
  const state::AppState s = scope.run([] { return state::AppState::create_empty(); });
  // Only SPY gets an entry, so ZZZZ takes the path of a symbol without data. SPY's entry has no
  // series, and the row shows its name instead.
  auto map = std::make_shared<std::map<std::string, state::MarketSnapshotEntry>>();
  (*map)["SPY"] = {1.25, "SPY", "S&P 500 ETF", "512.30", std::nullopt, nullptr};
  const ListViewChanges changes = scope.run([&] { return ListViewChanges(s); });
  show(scope.run([&] {
    return overview_grid::market_snapshot_body(s, {"SPY", "ZZZZ"}, map, true, 143);
  }),
       143);
  EXPECT_NE(text("S&P 500 ETF"), nullptr) << "no series: the name";
  EXPECT_NE(text("+1.25%"), nullptr);
  EXPECT_NE(text(QString::fromUtf8("—")), nullptr) << "the unknown symbol's dash";
  // A row without data can still be opened; the security then has its symbol and an empty name.
  click("ZZZZ");
  EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Security);
  ASSERT_TRUE(s.subject.open_security.get_untracked());
  EXPECT_EQ(s.subject.open_security.get_untracked()->symbol, "ZZZZ");
  EXPECT_EQ(s.subject.open_security.get_untracked()->name, "");
  // Set back by hand so that the next click is a change again. The count of 3 is Security,
  // Overview, Security.
  s.nav.current_view.set(state::View::Overview);
  click("SPY");
  EXPECT_EQ(s.subject.open_security.get_untracked()->name, "S&P 500 ETF");
  EXPECT_EQ(changes.count.get_untracked(), 3) << "each click one change";
}

TEST_F(OverviewLists, EventRowsOpenTheirSecurity) {
  const state::AppState s = scope.run([] { return state::AppState::create_empty(); });
  state::PortfolioSnapshot p;
  p.positions.resize(1);
  p.positions[0].symbol = "AAPL";
  s.portfolio.portfolio_snapshot.set(p);
  // The date is passed in as today, so the result does not depend on the clock.
  const core::Date today{std::chrono::year(2026), std::chrono::March, std::chrono::day(10)};
  state::ChartEvent e;
  e.date = today;
  e.upcoming = true;
  auto events = std::make_shared<std::map<std::string, state::MarketEventsEntry>>();
  (*events)["AAPL"] = {"AAPL", {e}};
  s.loaded.market_events.set(events);
  show(scope.run([&] { return overview_grid::events_list(s, {}, 97, today); }), 97);
  EXPECT_NE(text("Mar 10"), nullptr);
  click("Earnings");
  EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Security);
  ASSERT_TRUE(s.subject.open_security.get_untracked());
  EXPECT_EQ(s.subject.open_security.get_untracked()->symbol, "AAPL");

  delete window_;
  // Cleared before the next show(), so that TearDown cannot delete the old window a second time.
  window_ = nullptr;
  // The same event under these options leaves the list empty, and the card then says so in words.
  show(scope.run([&] { return overview_grid::events_list(s, {60, false, false}, 97, today); }), 97);
  EXPECT_NE(text("No events in this window."), nullptr);
}

}  // namespace
}  // namespace vek::app::ui
