// The review rail and its dialogs in the window frame, offscreen: the account picker's
// search, moving between a new and a stored account, the restored draft, and the two
// dialogs' focus, narrowing, picking and Escape order.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/ui/kit/components/text_input.h"
#include "app/ui/pages/import_review/review_rail_view.h"
#include "app/ui/tests/real_pointer.h"
#include "app/ui/tests/review_page_suite.h"

namespace vek::app::ui {
namespace {
namespace review_rail_page_tests {

using core::import::AccountChoice;
using core::import::ImportPlan;
using core::import::SecurityChoice;
using state::View;

// Two buys of one reference that matched nothing; the database holds two accounts.
state::StagedImport rail_fixture() {
  // The plan is put together by hand, so these tests need neither a file nor the reader. The parts
  // have to agree with each other: keys, symbols and counts in the plan repeat what the rows say.
  auto st = std::make_shared<core::ParsedStatement>();
  st->format = "csv";
  st->source_name = "export.csv";
  st->file_sha256 = std::string(64, 'd');
  for (const char* symbol : {"AAPL", "XYZ"}) {
    core::StatementRow row;
    // The size before the row is added serves as its reference, which gives "0" and "1".
    row.reference = std::to_string(st->rows.size());
    row.account = "Z-77";
    row.symbol = symbol;
    row.kind = core::TransactionKind::Buy;
    row.quantity = core::dec("1");
    row.price = core::dec("10");
    row.amount = core::dec("10");
    row.trade_date = std::chrono::year(2025) / 1 / 3;
    st->rows.push_back(row);
  }
  ImportPlan plan;
  plan.statement = st;
  // The labels are chosen for the picker test: "roth" fits the second account and not the first.
  plan.known_accounts = {
      {core::AccountId("acc-1"), "Joint brokerage", "Vek", "brokerage", "teal", 0, false},
      {core::AccountId("acc-2"), "Roth savings", "Vek", "roth_ira", std::nullopt, 1, false}};
  // No match reason is given and the choice is a new account, which is what makes the card open
  // its form. The 2 stands for the two rows above.
  plan.accounts = {{"Z-77", AccountChoice::create(core::Account::new_imported("Z-77", core::Currency::USD)),
                    std::nullopt, 2, 0}};
  plan.securities = {
      {"AAPL", std::nullopt, std::nullopt, SecurityChoice::existing(core::SecurityId("sec-aapl")), 1},
      {"XYZ", std::nullopt, std::nullopt, SecurityChoice::create({}), 1}};
  plan.decisions.lookup_online = false;
  // build() works out the plan that the page reads from these parts, so the decisions have to be
  // set before this call.
  return state::StagedImport{std::make_shared<const ImportPlan>(ImportPlan::build(plan, plan.decisions)),
                             {},
                             std::make_shared<const std::string>("Date,Symbol\n1,AAPL\n2,XYZ\n"),
                             64,
                             View::Performance};
}

// The id and the ticker are separate values, so a test can tell that a pick stores the id.
state::HoldingRow held(const char* id, const char* ticker, const char* name) {
  state::HoldingRow r;
  r.security_id = id;
  r.ticker = ticker;
  r.name = std::string(name);
  return r;
}

class ReviewRailPage : public test_support::ReviewPageSuite {
 protected:
  void SetUp() override {
    ReviewPageSuite::SetUp();
    // The dialog's search lists these securities, so they are set before the window is built.
    s.portfolio.holding_rows.set({held("sec-aapl", "AAPL", "Apple Inc."),
                                  held("sec-msft", "MSFT", "Microsoft"),
                                  held("sec-amzn", "AMZN", "Amazon.com")});
    // The dialogs are hosted by the frame and not by the page, so they have to be added to the
    // inputs before the frame is built. Otherwise setting a target would open nothing.
    show_window(QSize(1500, 900),
                [&](frame::FrameInputs& in) { in.modals.review_dialogs = views::review_dialogs(s); });
    open_review(rail_fixture());
  }
  // The keys go to whichever line edit has the focus, so the caller must have focused one, or
  // opened something that takes the focus itself.
  void type(const QString& t) {
    QLineEdit* e = focused_editor();
    ASSERT_NE(e, nullptr);
    QTest::keyClicks(e, t);
    settle();
  }
  // An empty result means that nothing was decided, which differs from a decision for a new
  // account. The choice is returned as a copy, so a pointer taken from it with as<>() is good only
  // within the same expression.
  std::optional<AccountChoice> override_of(const std::string& key) const {
    const auto& o = s.flows.decisions.get_untracked().account_overrides;
    const auto it = o.find(key);
    if (it == o.end()) return std::nullopt;
    return it->second;
  }
};

// One reference goes from a new account to a stored one and back. At each step the decision, the
// card and the table's rows have to agree.
TEST_F(ReviewRailPage, ThePickerNarrowsAndMovesBetweenANewAndAStoredAccount) {
  ASSERT_NE(shown(QStringLiteral("review-rail")), nullptr);
  EXPECT_TRUE(text("ACCOUNTS"));
  EXPECT_TRUE(text(QString::fromUtf8("New account · Z-77")));
  ASSERT_NE(shown(QStringLiteral("new-account-form")), nullptr) << "an unmatched reference opens the form";
  EXPECT_FALSE(override_of("Z-77")) << "building the card decides nothing";

  // Typed into the form: the new-account decision follows every edit.
  auto* name = static_cast<components::TextInput*>(shown(QStringLiteral("new-account-name")));
  ASSERT_NE(name, nullptr);
  // Selecting everything makes the typed name replace the one filled in from the reference.
  name->editor()->setFocus();
  name->editor()->selectAll();
  type(QStringLiteral("Joint"));
  ASSERT_TRUE(override_of("Z-77"));
  EXPECT_EQ(override_of("Z-77")->as<AccountChoice::New>()->account.name, "Joint");
  EXPECT_TRUE(text(QString::fromUtf8("New account · Joint")));

  click_widget(shown(QStringLiteral("account-picker")));
  ASSERT_TRUE(text("Joint brokerage"));
  ASSERT_TRUE(text("Roth savings"));
  // The name field had the focus until now. The text reaches the search only because opening the
  // picker moves the focus there.
  type(QStringLiteral("roth"));
  // text() compares whole labels, so the "Joint" typed earlier cannot be taken for "Joint
  // brokerage".
  EXPECT_FALSE(text("Joint brokerage")) << "\"Search accounts\" narrows the list";
  QWidget* table = shown(QStringLiteral("review-transactions-table"));
  ASSERT_NE(table, nullptr);
  // The table does not name this account yet, so the two cells counted below come from the pick.
  EXPECT_EQ(text("Roth savings", table), nullptr);
  ASSERT_TRUE(click("Roth savings"));
  EXPECT_EQ(override_of("Z-77"), AccountChoice::existing(core::AccountId("acc-2")));
  // The rows' Account column names the account they now go to.
  table = shown(QStringLiteral("review-transactions-table"));
  // The table is looked up again because the change may have replaced it, and the earlier pointer
  // could then be the hidden old one.
  ASSERT_NE(table, nullptr);
  int roth_cells = 0;
  for (auto* l : table->findChildren<toolkit::TextLabel*>())
    if (l->isVisible() && l->text() == QStringLiteral("Roth savings")) ++roth_cells;
  EXPECT_EQ(roth_cells, 2) << "both rows";
  EXPECT_EQ(text("Joint", table), nullptr);
  EXPECT_EQ(shown(QStringLiteral("new-account-form")), nullptr);
  EXPECT_TRUE(text(QString::fromUtf8(
      "Snapshot accounts don't take transactions. Pick a ledger account, or switch this one to Ledger in "
      "Accounts.")));

  click_widget(shown(QStringLiteral("account-picker")));
  ASSERT_TRUE(click(QString::fromUtf8("New account…")));
  ASSERT_NE(shown(QStringLiteral("new-account-form")), nullptr);
  auto* again = static_cast<components::TextInput*>(shown(QStringLiteral("new-account-name")));
  // Picking the stored account overwrote the override, so the name has to come from a draft that
  // was kept apart from it.
  EXPECT_EQ(again->editor()->text(), QStringLiteral("Joint")) << "the typed values come back";
  ASSERT_TRUE(override_of("Z-77"));
  EXPECT_EQ(override_of("Z-77")->as<AccountChoice::New>()->account.name, "Joint");
}

// A pane taller than the rail (a tall window, a closed new-account form): the sections stay
// together under each other at the top, each as tall as its content, the free height below.
TEST_F(ReviewRailPage, TheSectionsStayTogetherAtTheTopWhenTheRailIsShorterThanItsPane) {
  // The height matters: the sections could not be stretched if they already filled the pane.
  window->resize(1500, 1300);
  settle();
  // The same checks run with the form open and with it closed; the trace tells in a failure which
  // of the two it was.
  const auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    QWidget* rail = shown(QStringLiteral("review-rail"));
    ASSERT_NE(rail, nullptr);
    std::vector<QWidget*> sections;
    // Direct children alone are taken, and those without a name are left out, so that what remains
    // are the sections themselves. They are then sorted from top to bottom, as child order need
    // not be that.
    for (auto* w : rail->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      if (w->isVisible() && !w->objectName().isEmpty()) sections.push_back(w);
    std::sort(sections.begin(), sections.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    ASSERT_GE(sections.size(), 3U);
    EXPECT_EQ(sections.front()->y(), 0);
    for (size_t i = 0; i < sections.size(); ++i) {
      QWidget* w = sections[i];
      // Wrapped text needs more height the narrower it gets, which the size hint alone does not
      // tell, so the larger of the two heights is the natural one.
      const int natural =
          std::max(w->sizeHint().height(), w->hasHeightForWidth() ? w->heightForWidth(w->width()) : 0);
      EXPECT_EQ(w->height(), natural) << "section " << i << " is stretched";
      if (i > 0) {
        // QRect's bottom() is the last row inside the section, hence the extra 1: a section at 0
        // that is 100 high has its bottom at 99, and with the next at 124 the gap is 124 - 99 - 1
        // = 24.
        EXPECT_EQ(sections[i]->y() - sections[i - 1]->geometry().bottom() - 1, 24) << "gap above " << i;
      }
    }
    EXPECT_GT(rail->height() - sections.back()->geometry().bottom(), 100) << "the free height is below";
  };
  check("with the new-account form");
  click_widget(shown(QStringLiteral("account-picker")));
  ASSERT_TRUE(click("Joint brokerage"));
  settle();
  ASSERT_EQ(shown(QStringLiteral("new-account-form")), nullptr);
  check("after picking a stored account");
}

TEST_F(ReviewRailPage, TheStoredSecuritySearchFocusesNarrowsAndPicks) {
  // The dialog follows this state: it is open while a symbol is set here, whether a row's menu or
  // a test set it.
  s.flows.map_target.set(std::string("XYZ"));
  settle();
  ASSERT_NE(shown(QStringLiteral("stored-security-dialog")), nullptr);
  EXPECT_TRUE(text("Map XYZ to a stored security"));
  auto* search = static_cast<components::TextInput*>(shown(QStringLiteral("stored-security-search")));
  ASSERT_NE(search, nullptr);
  EXPECT_EQ(focused_editor(), search->editor()) << "the search field has the focus";
  EXPECT_TRUE(text("MSFT"));
  // "am" fits AMZN and Amazon.com but nothing in MSFT or Microsoft, and case does not matter.
  type(QStringLiteral("am"));
  EXPECT_FALSE(text("MSFT"));
  EXPECT_TRUE(text("AMZN"));
  QTest::keyClick(focused_editor(), Qt::Key_Return);
  settle();
  EXPECT_TRUE(s.flows.map_target.get_untracked()) << "Enter picks nothing";
  // This is added to what is there, so the search reads "amzzz".
  type(QStringLiteral("zzz"));
  EXPECT_TRUE(text("No stored security matches."));
  QLineEdit* e = focused_editor();
  ASSERT_NE(e, nullptr);
  // Without the selection "amz" would be appended and would still match nothing.
  e->selectAll();
  type(QStringLiteral("amz"));
  ASSERT_TRUE(click("AMZN"));
  EXPECT_FALSE(s.flows.map_target.get_untracked());
  EXPECT_EQ(s.flows.decisions.get_untracked().security_overrides.at("XYZ"),
            SecurityChoice::existing(core::SecurityId("sec-amzn")));
  EXPECT_EQ(shown(QStringLiteral("stored-security-dialog")), nullptr);
}

// A symbol mapped from a row's menu: the rail's choice and count say what the commit will do.
TEST_F(ReviewRailPage, AMappingFromARowShowsInTheRailsChoiceAndCount) {
  QWidget* rail_section = shown(QStringLiteral("securities-section"));
  ASSERT_NE(rail_section, nullptr);
  QWidget* choice = shown(QStringLiteral("security-choice"));
  ASSERT_NE(choice, nullptr);
  EXPECT_TRUE(text(QStringLiteral("Create as Stock"), choice));
  // Two symbols, of which XYZ would be created and AAPL is stored. After the mapping the same
  // heading has to read 0 new.
  EXPECT_TRUE(text(QString::fromUtf8("2 \u00b7 1 new"), rail_section));

  QWidget* table = shown(QStringLiteral("review-transactions-table"));
  ASSERT_NE(table, nullptr);
  QWidget* xyz = nullptr;
  for (auto* r : table->findChildren<QWidget*>(QStringLiteral("table-row")))
    if (r->isVisible() && text(QStringLiteral("XYZ"), r)) xyz = r;
  ASSERT_NE(xyz, nullptr);
  // The click is sent to the window and not to the row, so the point has to be in the window's
  // coordinates.
  const QPoint at = xyz->mapTo(window, QPoint(40, xyz->height() / 2));
  test_support::pointer_click(window, at, Qt::RightButton);
  settle();
  QWidget* map = test_support::shown_menu_row(window, QString::fromUtf8("Map XYZ\u2026"));
  ASSERT_NE(map, nullptr);
  test_support::pointer_click(window, test_support::centre_in_window(map));
  settle();
  ASSERT_NE(shown(QStringLiteral("stored-security-dialog")), nullptr);
  toolkit::TextLabel* amzn = text(QStringLiteral("AMZN"), shown(QStringLiteral("stored-security-dialog")));
  ASSERT_NE(amzn, nullptr);
  test_support::pointer_click(window, test_support::centre_in_window(amzn));
  settle();
  ASSERT_EQ(s.flows.decisions.get_untracked().security_overrides.at("XYZ"),
            SecurityChoice::existing(core::SecurityId("sec-amzn")));

  choice = shown(QStringLiteral("security-choice"));
  ASSERT_NE(choice, nullptr);
  EXPECT_TRUE(text(QString::fromUtf8("Map to existing\u2026"), choice)) << "the choice follows the mapping";
  EXPECT_FALSE(text(QStringLiteral("Create as Stock"), choice));
  EXPECT_TRUE(text(QStringLiteral("Mapped to sec-amzn")));
  EXPECT_TRUE(text(QString::fromUtf8("2 \u00b7 0 new"), shown(QStringLiteral("securities-section"))));
}

// Both dialogs are open at once. A single Escape must clear the symbol's target and leave the
// account's, which can then still be picked.
TEST_F(ReviewRailPage, EscapeClosesTheSearchBeforeTheAssignment) {
  s.flows.assign_target.set(std::string("Z-77"));
  s.flows.map_target.set(std::string("XYZ"));
  settle();
  ASSERT_NE(shown(QStringLiteral("account-assignment-dialog")), nullptr);
  ASSERT_NE(shown(QStringLiteral("stored-security-dialog")), nullptr);
  escape();
  EXPECT_FALSE(s.flows.map_target.get_untracked());
  EXPECT_TRUE(s.flows.assign_target.get_untracked());
  EXPECT_TRUE(text("Where does Z-77 belong?"));
  EXPECT_TRUE(text("Snapshot"));
  ASSERT_TRUE(click("Joint brokerage"));
  EXPECT_FALSE(s.flows.assign_target.get_untracked());
  EXPECT_EQ(override_of("Z-77"), AccountChoice::existing(core::AccountId("acc-1")));
  // The dialog has closed by now, so the label that is found belongs to the page.
  EXPECT_TRUE(text("Joint brokerage")) << "the card's target line follows the assignment";
  EXPECT_EQ(shown(QStringLiteral("new-account-form")), nullptr);
}

// Eleven references that matched nothing, one buy each.
state::StagedImport many_accounts_fixture(size_t n) {
  auto st = std::make_shared<core::ParsedStatement>();
  st->format = "csv";
  ImportPlan plan;
  for (size_t i = 0; i < n; ++i) {
    // Counting from 10 keeps every key at two digits: eleven accounts run from R-10 to R-20, in
    // the same order as text and as numbers.
    const std::string key = "R-" + std::to_string(10 + i);
    core::StatementRow row;
    row.reference = std::to_string(i);
    row.account = key;
    row.symbol = "AAPL";
    row.kind = core::TransactionKind::Buy;
    row.quantity = core::dec("1");
    row.price = core::dec("10");
    row.amount = core::dec("10");
    row.trade_date = std::chrono::year(2025) / 1 / 3;
    st->rows.push_back(row);
    plan.accounts.push_back({key,
                             AccountChoice::create(core::Account::new_imported(key, core::Currency::USD)),
                             std::nullopt, 1, 0});
  }
  plan.statement = st;
  // All rows buy the same stored security, so there is one entry, counted n times, and only the
  // account cards grow with n.
  plan.securities = {
      {"AAPL", std::nullopt, std::nullopt, SecurityChoice::existing(core::SecurityId("sec-aapl")), n}};
  plan.decisions.lookup_online = false;
  return state::StagedImport{std::make_shared<const ImportPlan>(ImportPlan::build(plan, plan.decisions)),
                             {},
                             std::make_shared<const std::string>("Date,Symbol\n"),
                             12,
                             View::Performance};
}

// Builds the 11-card fixture under a clock stepping `step` at each reading; the counts of
// cards shown after each frame until all are built.
class ReviewRailCards : public ReviewRailPage {
 protected:
  std::vector<size_t> card_counts_under(std::chrono::microseconds step, std::vector<std::string>* order) {
    import_review::CardClock::time_point now{};
    // The clock refers to the local `now`, so it must be taken out again before this function
    // returns. That is why nothing in between may leave early.
    import_review::set_account_card_clock([&now, step] { return now += step; });
    s.flows.staged_import.set(many_accounts_fixture(11));
    const auto references = [this] {
      std::vector<std::string> out;
      for (auto* card : window->findChildren<QWidget*>(QStringLiteral("account-card"))) {
        if (!card->isVisible()) continue;
        // The first label of a card is its reference. Asking for "R-" keeps out a card of the
        // earlier import, whose reference is Z-77.
        auto* reference = card->findChild<toolkit::TextLabel*>();
        if (reference && reference->text().startsWith(QStringLiteral("R-")))
          out.push_back(reference->text().toStdString());
      }
      return out;
    };
    std::vector<size_t> counts;
    // A count is noted when it differs from the one before, so passes that build nothing leave no
    // trace. The limit of 40 ends the loop if the cards never all appear.
    for (int turn = 0; turn < 40 && (counts.empty() || counts.back() < 11); ++turn) {
      const size_t n = references().size();
      if (n > 0 && (counts.empty() || counts.back() != n)) counts.push_back(n);
      QApplication::processEvents();
    }
    import_review::set_account_card_clock(nullptr);
    *order = references();
    return counts;
  }
};

// The counts grow by 4, 4 and 3: two full frames, then what is left of the eleven.
TEST_F(ReviewRailCards, ManyAccountsBuildTheirCardsOverLaterFramesInOrder) {
  std::vector<std::string> order;
  // Half a millisecond a card: four fit each frame's budget.
  EXPECT_EQ(card_counts_under(std::chrono::microseconds(500), &order), (std::vector<size_t>{4, 8, 11}))
      << "as many cards a frame as its budget holds";
  // Once every card is shown, no further building may be waiting.
  EXPECT_FALSE(import_review::account_cards_pending(window));
  ASSERT_EQ(order.size(), 11u);
  EXPECT_EQ(order.front(), "R-10");
  EXPECT_EQ(order.back(), "R-20") << "the cards keep the statement's order";
}

TEST_F(ReviewRailCards, ACardOverTheWholeBudgetStillBuildsOneAFrame) {
  std::vector<std::string> order;
  // Here a single card takes longer than a frame allows. One must be built all the same, or the
  // rail would never be finished, so the counts rise by one up to 11.
  const std::vector<size_t> counts = card_counts_under(std::chrono::milliseconds(50), &order);
  EXPECT_EQ(counts, (std::vector<size_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  EXPECT_FALSE(import_review::account_cards_pending(window));
  ASSERT_EQ(order.size(), 11u);
  EXPECT_EQ(order.front(), "R-10");
  EXPECT_EQ(order.back(), "R-20");
}

}  // namespace review_rail_page_tests
}  // namespace
}  // namespace vek::app::ui
