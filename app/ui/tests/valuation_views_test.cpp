/*
 * Builds the bridge card, the valuation module and the peer comparison as real widgets and checks
 * them by object name. A test sets signals or sends clicks and keys, then reads back the widget
 * tree, the signals or a recording callback. The card and the module are built inside the
 * fixture's reactive scope and read unshown, while the peer views sit in a shown window because
 * they are driven by real mouse and key events. A rebuilt view leaves its old widgets to a
 * deferred delete, so deletes have to be flushed before widgets are counted or looked up.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTest>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/logic/pages/security/page_frame.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/toolkit/svg_icon.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/pages/security/research/valuation_history_view.h"
#include "app/ui/pages/security/valuation_module_view.h"
#include "app/ui/tests/widget_suite.h"
#include "app/ui/window/peers/peers_view.h"

namespace vek::app::ui::security::valuation {
namespace {

using core::dec;
using ui::toolkit::View;
using namespace std::chrono;

// Notes each target instead of opening it. The lock covers both sides of the list, so open may run
// on another thread while the test polls seen().
class RecordingOpener final : public app::platform::Opener {
 public:
  Result<Unit, app::platform::OpenError> open(const app::platform::OpenTarget& target) override {
    std::lock_guard lock(mu);
    opened.push_back(target.text);
    return Unit{};
  }
  Result<Unit, app::platform::OpenError> reveal(const std::filesystem::path&) override { return Unit{}; }
  // Returns a copy made under the lock, so the caller can compare it while further opens arrive.
  std::vector<std::string> seen() {
    std::lock_guard lock(mu);
    return opened;
  }
  std::mutex mu;
  std::vector<std::string> opened;
};

// Replaced children go with the next deferred delete.
int count_named(QWidget* root, const char* name) {
  // A null receiver flushes the pending deletes of all objects, not just those under root. Without
  // this, rows that were just collapsed would still be found and counted.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return static_cast<int>(root->findChildren<QWidget*>(QString::fromLatin1(name)).size());
}

// Only the frequency and the end date vary; the figures are fixed and small enough to check by
// hand. With a price of 10, the 10 diluted shares are worth 100, debt 20 less cash 5 adds 15, and
// 115 over EBITDA 25 is a multiple of 4.6.
core::FundamentalPeriod period(core::PeriodFreq freq, core::Date end) {
  core::FundamentalPeriod p;
  p.symbol = "ACME";
  p.freq = freq;
  p.period_end = end;
  p.revenue = dec("100");
  p.net_income = dec("10");
  p.ebitda = dec("25");
  p.total_equity = dec("50");
  p.shares_diluted = dec("10");
  p.total_debt = dec("20");
  p.cash_and_equivalents = dec("5");
  p.accession = "0000320193-24-000010";
  return p;
}

class ValuationViews : public ui::test_support::WidgetSuite {};

TEST_F(ValuationViews, TheBridgeExpandsCollapsesAndOpensItsSourceOncePerClick) {
  auto opener = std::make_shared<RecordingOpener>();
  app::security::valuation::BridgeView b;
  b.caption = "10-Q · Mar 31, 2024 · EDGAR";
  b.link = "https://www.sec.gov/Archives/edgar/data/320193/000032019324000010/0000320193-24-000010-index.htm";
  // Filled by position, so the order matters. The figures agree with each other: 187.3 times 10
  // shares is 1873, plus debt 20 less cash 5 is 1888.
  b.bridge = {dec("187.3"),
              dec("10"),
              dec("1873"),
              dec("20"),
              dec("5"),
              dec("1888"),
              core::Date(year(2024) / 3 / 31)};
  // Declared outside the lambda so the test can read the state after clicks, but created inside
  // the scope together with the card that uses it.
  reactive::Signal<bool> expanded;
  std::unique_ptr<View> card(scope.run([&] {
    expanded = reactive::create_signal(false);
    return research::ev_bridge_card(b, expanded, opener);
  }));
  EXPECT_EQ(count_named(card.get(), "ev-bridge-row"), 0);
  // The same header pointer is clicked again after the card has expanded, so a toggle must rebuild
  // the rows without replacing the header.
  auto* header = card->findChild<View*>(QStringLiteral("ev-bridge-header"));
  ASSERT_NE(header, nullptr);
  // Looks the icon up anew at each call, since a toggle may swap it. A missing icon gives an
  // invalid size, which fails the comparison instead of crashing.
  const auto chevron_side = [&] {
    auto* chevron = header->findChild<ui::toolkit::SvgIcon*>();
    return chevron ? chevron->sizeHint() : QSize();
  };
  EXPECT_EQ(chevron_side(), QSize(14, 14)) << "the bridge's own chevron, not the 10 px list one";
  header->dispatch_click();
  EXPECT_EQ(chevron_side(), QSize(14, 14));
  EXPECT_EQ(count_named(card.get(), "ev-bridge-row"), 6);
  const auto links = card->findChildren<ui::toolkit::TextLabel*>(QStringLiteral("ev-bridge-source-link"));
  ASSERT_EQ(links.size(), 3u);  // shares, debt and cash
  links.front()->dispatch_click();
  // The open may come from another thread, so this polls for up to 200 times 10 ms, two seconds,
  // and stops at the first target seen.
  for (int i = 0; i < 200 && opener->seen().empty(); ++i) std::this_thread::sleep_for(milliseconds(10));
  // Leaves time for a second open to arrive. Without the pause a click that opened twice could
  // still pass the comparison below.
  std::this_thread::sleep_for(milliseconds(50));
  EXPECT_EQ(opener->seen(), std::vector<std::string>{*b.link});
  // The second click has to undo the first in both places: the rows go and the signal reads false
  // again.
  header->dispatch_click();
  EXPECT_EQ(count_named(card.get(), "ev-bridge-row"), 0);
  EXPECT_FALSE(expanded.get_untracked());
  // No bridge: nothing to show.
  std::unique_ptr<View> none(
      scope.run([&] { return research::ev_bridge_card(std::nullopt, expanded, opener); }));
  EXPECT_EQ(count_named(none.get(), "ev-bridge-header"), 0);
}

TEST_F(ValuationViews, TheChartStaysWhenAnotherMultipleIsChosen) {
  std::unique_ptr<View> body;
  state::AppState s = scope.run([] { return state::AppState::create_empty(); });
  // A fixed date keeps the page state independent of the day the test runs.
  app::security::PageState page =
      scope.run([&] { return app::security::make_page_state(s, core::Date(year(2024) / 6 / 1)); });
  auto periods = std::make_shared<std::map<std::string, std::vector<core::FundamentalPeriod>>>();
  (*periods)["ACME"] = {period(core::PeriodFreq::Annual, core::Date(year(2018) / 12 / 31))};
  s.loaded.fundamentals_periods.set(periods);
  auto research = std::make_shared<state::SecurityResearch>();
  research->overview = core::CompanyOverview{};
  research->overview->symbol = "ACME";
  // One bar a month: i = 0 is 2 January 2019 at 21:00 with close 10, and i = 23 is 2 December 2020
  // with close 33. Adding months to a year and month carries into the next year, so i = 12 is
  // January 2020. The one annual period ends on 31 December 2018, before the first bar.
  for (int i = 0; i < 24; ++i) {
    core::PriceBar bar;
    bar.security_id = core::SecurityId("ACME");
    bar.ts = core::Instant(sys_days((year(2019) / January + months(i)) / day(2)) + hours(21));
    bar.close = core::Decimal(int64_t{10 + i});
    research->prices.push_back(bar);
  }
  s.loaded.security_research.set(research);
  state::RecentSecurity open;
  // Lower case here, while the periods, the overview and the bars are under ACME, so the two meet
  // only if the lookup ignores case.
  open.symbol = "acme";
  s.subject.open_security.set(open);
  body.reset(scope.run([&] { return module_body(s, page, nullptr); }));
  EXPECT_EQ(count_named(body.get(), "valuation-chart"), 0);  // the table first
  // The body is not built again by the test: the switch from table to chart has to come from the
  // view following this signal.
  page.valuation_table.set(false);
  EXPECT_EQ(count_named(body.get(), "valuation-chart"), 1);
  // Choosing a multiple must neither drop the chart, nor leave a second one beside it, nor turn
  // the page back to the table, hence the count of exactly one and the check of the flag.
  s.layout.valuation_multiple.set("tev_ebitda");
  EXPECT_EQ(count_named(body.get(), "valuation-chart"), 1);
  EXPECT_FALSE(page.valuation_table.get_untracked());
}

}  // namespace
}  // namespace vek::app::ui::security::valuation

// The peer comparison's views.
namespace vek::app::peers {
namespace {
using core::dec;
using Strings = std::vector<std::string>;

// The ticker serves as both the target's id and the shown ticker, so a picked hit can be
// recognised by either.
core::SearchHit hit(const char* ticker, const char* name) {
  core::SearchHit h;
  h.target = core::SecurityId(ticker);
  h.ticker = ticker;
  h.name = name;
  return h;
}

// The summary figures are written out, not computed: for 25 and 30 the median and the mean are
// both 27.5, so one assignment fills both. The AAPL row alone carries the true flag, matching the
// subject the fixture sets.
core::CompTable two_company_table() {
  core::CompTable t;
  t.columns = {"P/E"};
  t.rows.push_back({"AAPL", "Apple", {core::CompCell{dec("30"), 1, 2, std::nullopt}}, true});
  t.rows.push_back({"MSFT", "Microsoft", {core::CompCell{dec("25"), 2, 2, std::nullopt}}, false});
  t.min = {dec("25")};
  t.median = t.avg = {dec("27.5")};
  t.max = {dec("30")};
  return t;
}

class PeersViews : public ui::test_support::WidgetSuite {
 protected:
  void SetUp() override {
    WidgetSuite::SetUp();
    scope.run([&] {
      ctx.sets =
          reactive::create_signal(PeerSets{{"AAPL", {state::PeerSetChoice::Kind::AdHoc, "", {"GOOG"}}}});
      ctx.tmpl = reactive::create_signal(core::CompTemplate());
      ctx.x_key = reactive::create_signal(std::string("rev_cagr_3y"));
      ctx.y_key = reactive::create_signal(std::string("tev_ebitda"));
      ctx.query = reactive::create_signal(std::string());
      ctx.naming = reactive::create_signal(false);
      ctx.tag_name = reactive::create_signal(std::string());
      // One below the change of layout at 1000, so each test starts with the narrow comparison.
      ctx.width = reactive::create_signal(999.0);
    });
    // Joins ticker and name into one string, so a single comparison checks both. A ticker missing
    // from the names gives "MSFT=" with nothing after it.
    ctx.open = [this](const std::map<std::string, std::string>& names, const std::string& ticker) {
      opened.push_back(ticker + "=" + (names.contains(ticker) ? names.at(ticker) : ""));
    };
    // Ignores the query and the limit and gives the same two hits, one of them the subject. Hits
    // missing from the suggestions were therefore left out by the view, not by the search.
    ctx.search = [](std::string_view, size_t) {
      std::vector<core::SearchHit> hits;
      hits.push_back(hit("MSFT", "Microsoft"));
      hits.push_back(hit("AAPL", "Apple"));
      return hits;
    };
    state.subject = "AAPL";
    state.peer_set = ctx.sets.get_untracked().at("AAPL");
    state.table = two_company_table();
  }
  void TearDown() override {
    // The widgets go before the context their bindings belong to. Deleting null does nothing, so a
    // test that never showed a window ends cleanly too.
    delete window_;
    UiContextTest::TearDown();
  }
  // Parents the content to a new window, which then owns it. A test that shows twice must delete
  // the first window beforehand, since window_ is overwritten. The content is 1100 wide whatever
  // ctx.width says: the layout under test follows the signal, not the real size.
  void show(QWidget* content) {
    window_ = new QWidget;
    content->setParent(window_);
    content->setGeometry(0, 0, 1100, 700);
    window_->resize(1100, 700);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
    settle();
  }
  // One round can post work for the next, such as a rebuild that leaves deletions, so there are
  // three. Deferred deletes are sent by hand because processEvents alone does not run them here.
  static void settle() {
    for (int i = 0; i < 3; ++i) {
      QApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  // Null when no widget has the name, which is how the tests check that a part is absent.
  QWidget* named(const char* name) const { return window_->findChild<QWidget*>(QString::fromLatin1(name)); }
  ui::toolkit::TextLabel* label_in(QWidget* root, const QString& text) const {
    for (auto* l : root->findChildren<ui::toolkit::TextLabel*>())
      if (l->text() == text) return l;
    return nullptr;
  }
  PeersContext ctx;
  PeersState state;
  Strings opened;
  // Null until show(); owned by the fixture, and it owns the content.
  QWidget* window_ = nullptr;
};

TEST_F(PeersViews, CrossingAThousandPixelsRebuildsOnlyTheComparison) {
  show(peers_view(ctx, state));
  // A QPointer turns null when its widget is destroyed, so its truth later tells whether the same
  // instance survived. A lookup by name could not tell a kept editor from a rebuilt one.
  QPointer<QWidget> editor = named("peers-editor");
  QPointer<QWidget> narrow = named("peers-comparison-narrow");
  ASSERT_TRUE(editor && narrow);
  EXPECT_FALSE(named("peers-comparison-wide"));
  // The limit itself belongs to the wide side: 999 is narrow, 1000 is wide.
  ctx.width.set(1000);
  settle();
  QPointer<QWidget> wide = named("peers-comparison-wide");
  ASSERT_TRUE(wide);
  EXPECT_FALSE(narrow) << "the narrow layout went";
  EXPECT_TRUE(editor) << "the editor stays";
  ctx.width.set(1060);
  settle();
  EXPECT_TRUE(wide) << "a move within the wide side keeps the view";
  ctx.width.set(999);
  settle();
  EXPECT_FALSE(wide);
  // Looked up afresh, as the first narrow view is gone and its pointer stays null.
  EXPECT_TRUE(named("peers-comparison-narrow"));
  EXPECT_TRUE(editor);
}

TEST_F(PeersViews, APeerRowOpensThePeerAndTheOtherRowsAreInert) {
  show(peers_view(ctx, state));
  QWidget* table = named("peers-table");
  ASSERT_NE(table, nullptr);
  // AAPL is the subject's own row and the other two are summary rows. The clicks land on the
  // label, so a row that reacted would have to receive them through its child.
  for (const char* inert : {"AAPL", "Peer min", "Peer max"}) {
    ui::toolkit::TextLabel* l = label_in(table, QString::fromLatin1(inert));
    ASSERT_NE(l, nullptr) << inert;
    QTest::mouseClick(l, Qt::LeftButton);
  }
  EXPECT_TRUE(opened.empty());
  QTest::mouseClick(label_in(table, QStringLiteral("MSFT")), Qt::LeftButton);
  // Exactly one entry: the earlier clicks added nothing, and the name reached the callback along
  // with the ticker.
  EXPECT_EQ(opened, Strings{"MSFT=Microsoft"});
}

TEST_F(PeersViews, SuggestionsOpenForAQueryAndAddByClick) {
  show(peers_view(ctx, state));
  EXPECT_FALSE(named("peers-suggestions"));
  ctx.query.set("m");
  settle();
  QWidget* list = named("peers-suggestions");
  ASSERT_NE(list, nullptr);
  const auto rows = list->findChildren<QWidget*>(QStringLiteral("peers-suggestion"));
  // The search gave MSFT and AAPL; AAPL is the subject, so one row is left.
  ASSERT_EQ(rows.size(), 1) << "the subject is not offered";
  QTest::mouseClick(rows.front(), Qt::LeftButton);
  // The pick is appended after GOOG and clears the query, which in turn closes the list.
  EXPECT_EQ(ctx.sets.get_untracked().at("AAPL").tickers, (Strings{"GOOG", "MSFT"}));
  EXPECT_EQ(ctx.query.get_untracked(), "");
  settle();
  EXPECT_FALSE(named("peers-suggestions"));

  // With every hit the subject or listed, the box says so.
  state.peer_set.tickers = {"MSFT"};
  // The changed peers are in the plain snapshot, which notifies nobody, so a new view has to be
  // built from it.
  delete window_;
  window_ = nullptr;
  show(peers_view(ctx, state));
  // Spaces around the text do not make it blank, so the search still runs. AAPL is the subject and
  // MSFT is now listed, so neither hit is left to offer.
  ctx.query.set(" m ");
  settle();
  EXPECT_TRUE(named("peers-no-matches"));
  EXPECT_FALSE(named("peers-suggestions"));
}

// A full list takes no pick: typing a ticker into it says why where the suggestions would be,
// and keeps the typed text.
TEST_F(PeersViews, TypingIntoAFullListSaysItHoldsTwelveAndOffersNothing) {
  // P0 to P11 match none of the search's hits, so MSFT would be offered if the list had room.
  Strings twelve;
  for (int i = 0; i < 12; ++i) twelve.push_back("P" + std::to_string(i));
  ctx.sets.set(PeerSets{{"AAPL", {state::PeerSetChoice::Kind::AdHoc, "", twelve}}});
  state.peer_set = ctx.sets.get_untracked().at("AAPL");
  show(peers_view(ctx, state));
  auto* input = dynamic_cast<ui::components::TextInput*>(named("peers-ticker-input"));
  ASSERT_NE(input, nullptr);
  // The click gives the editor the focus, as a user would, before the keys are sent.
  QTest::mouseClick(input->editor(), Qt::LeftButton, {}, input->editor()->rect().center());
  QTest::keyClicks(input->editor(), QStringLiteral("ms"));
  settle();
  auto* full = qobject_cast<ui::toolkit::TextLabel*>(named("peers-list-full"));
  ASSERT_NE(full, nullptr);
  EXPECT_TRUE(full->isVisible());
  EXPECT_EQ(full->text().toStdString(), std::string(kPeerListFull));
  EXPECT_FALSE(named("peers-suggestions"));
  EXPECT_EQ(input->editor()->text(), QStringLiteral("ms")) << "the typed text stays";
  EXPECT_EQ(ctx.sets.get_untracked().at("AAPL").tickers, twelve);

  // One fewer, and the same text offers its hits again.
  state.peer_set.tickers.pop_back();
  // Only the snapshot was shortened; ctx.sets still holds twelve, so the room for a pick is judged
  // from the state the view is built with. The query signal outlives the window and still reads
  // "ms", so the new view offers its hits without more typing.
  delete window_;
  window_ = nullptr;
  show(peers_view(ctx, state));
  EXPECT_FALSE(named("peers-list-full"));
  EXPECT_TRUE(named("peers-suggestions"));
}

// Return in the ticker field takes what a click would: the row naming the typed ticker, else
// the first row; with no row, or a full list, it adds nothing and the text and the reason stay.
TEST_F(PeersViews, ReturnInTheTickerFieldAddsTheRowAClickWould) {
  // MSFTX comes before MSFT on purpose: if Return simply took the first row, typing "msft" would
  // add the wrong one.
  ctx.search = [](std::string_view, size_t) {
    std::vector<core::SearchHit> hits;
    hits.push_back(hit("MSFTX", "Microsoft Notes"));
    hits.push_back(hit("MSFT", "Microsoft"));
    hits.push_back(hit("AAPL", "Apple"));
    return hits;
  };
  Strings twelve;
  for (int i = 0; i < 12; ++i) twelve.push_back("P" + std::to_string(i));
  // The text in typed is entered and Return pressed; after is the list expected then,
  // left_in_field the query, and shown a widget that must be present, or null for no such check.
  // For example, "msft" adds MSFT although MSFTX is first, while "micro" names no ticker and so
  // adds MSFTX.
  const struct {
    const char* name;
    Strings listed;
    const char* typed;
    Strings after;
    const char* left_in_field;
    const char* shown;
  } cases[] = {
      {"the row naming the ticker", {"GOOG"}, "msft", {"GOOG", "MSFT"}, "", nullptr},
      {"else the first row", {"GOOG"}, "micro", {"GOOG", "MSFTX"}, "", nullptr},
      {"no row left", {"MSFTX", "MSFT"}, "ms", {"MSFTX", "MSFT"}, "ms", "peers-no-matches"},
      {"a full list", twelve, "msft", twelve, "msft", "peers-list-full"},
      {"a blank field", {"GOOG"}, "  ", {"GOOG"}, "  ", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ctx.sets.set(PeerSets{{"AAPL", {state::PeerSetChoice::Kind::AdHoc, "", c.listed}}});
    // A case that adds nothing leaves its text in the query, which would otherwise run into the
    // next case's typing.
    ctx.query.set(std::string());
    state.peer_set = ctx.sets.get_untracked().at("AAPL");
    delete window_;
    window_ = nullptr;
    show(peers_view(ctx, state));
    auto* input = dynamic_cast<ui::components::TextInput*>(named("peers-ticker-input"));
    ASSERT_NE(input, nullptr);
    QTest::mouseClick(input->editor(), Qt::LeftButton, {}, input->editor()->rect().center());
    // Sent to whatever has the focus, so the text arrives only if the click really focused the
    // editor.
    QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(c.typed));
    settle();
    // The pointer rests on the table; the key goes where the focus is.
    QWidget* table = named("peers-table");
    ASSERT_NE(table, nullptr);
    QTest::mouseMove(table, table->rect().center());
    ASSERT_EQ(QApplication::focusWidget(), input->editor());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    EXPECT_EQ(ctx.sets.get_untracked().at("AAPL").tickers, c.after);
    EXPECT_EQ(ctx.query.get_untracked(), c.left_in_field);
    if (c.shown) {
      EXPECT_TRUE(named(c.shown));
    }
  }
}
}  // namespace
}  // namespace vek::app::peers
