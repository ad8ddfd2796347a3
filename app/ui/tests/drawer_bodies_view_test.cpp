// The drawer's bodies offscreen: the lots list following the method switch and the hidden
// amounts, the dividends list, the notes block with its "Add note", and the bodies' blocks
// appearing, swapping and rebuilding only where they should.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/security/dividends_view.h"
#include "app/ui/pages/security/drawer_bodies_view.h"
#include "app/ui/pages/security/lots_view.h"
#include "app/ui/startup/frame_pages.h"
#include "app/ui/tests/widget_suite.h"

namespace vek::app::ui::security {
namespace {

using namespace std::chrono;
using core::TransactionKind;
using ui::test_support::click_centre;
using ui::test_support::label_reading;
using ui::test_support::settle_views;
using ui::toolkit::TextLabel;
using ui::toolkit::View;

// The checks depend on a match against a label's whole text: one test expects "received" to be
// absent while "No dividends received yet" is on screen.
bool reads(QWidget* root, const char* text) {
  return label_reading(root, QString::fromUtf8(text)) != nullptr;
}

core::Date ymd(int y, unsigned m, unsigned d) { return core::Date{year{y}, month{m}, day{d}}; }

// The amount is signed cash in whole dollars, negative for a buy and positive for a sale. The
// static counter gives every trade its own id, so two accounts built from the same recipe never
// share transactions.
core::Transaction trade(TransactionKind kind, core::Date date, int quantity, int amount) {
  static int next = 0;
  core::Transaction t;
  t.id = core::TransactionId("t" + std::to_string(++next));
  t.kind = kind;
  t.trade_date = date;
  t.quantity = core::Decimal(quantity);
  t.amount = core::Money{core::Decimal(amount), core::Currency::USD};
  return t;
}

state::PositionAccount account(std::string label, std::vector<core::Transaction> ts) {
  // The id is built from the label before the label is moved out; swapping those two steps would
  // read a moved-from string.
  state::PositionAccount a;
  a.account_id = "acct-" + label;
  a.label = std::move(label);
  a.transactions = std::move(ts);
  return a;
}

// 10 shares at $100 in 2024 and 10 at $150 in 2025, 5 sold; closes at $120.
state::PositionAccount two_buys(std::string label) {
  // Fifteen shares remain in two lots. First in, first out keeps 5 at $100 and 10 at $150; last
  // in, first out keeps 10 at $100 and 5 at $150. At $120 the percentages are +20% and -20% either
  // way, so only the dollar gains tell the methods apart.
  return account(std::move(label), {trade(TransactionKind::Buy, ymd(2024, 1, 2), 10, -1000),
                                    trade(TransactionKind::Buy, ymd(2025, 1, 2), 10, -1500),
                                    trade(TransactionKind::Sell, ymd(2026, 1, 2), 5, 700)});
}

app::security::SecurityDrawerData acme(std::vector<state::PositionAccount> accounts) {
  app::security::SecurityDrawerData d;
  d.security_id = "ACME";
  d.ticker = "ACME";
  d.name = "Acme Corp.";
  core::PriceBar bar;
  bar.ts = core::Instant(sys_days(ymd(2026, 12, 18)));
  bar.close = core::Decimal(120);
  d.bars.push_back(bar);
  d.accounts = std::move(accounts);
  return d;
}

// Shared setup for the drawer tests: a fixed date and an empty app state. Views and signals are
// created inside scope.run, and after a signal changes a test calls settle_views before it looks
// at the widgets.
class DrawerBodies : public ui::test_support::WidgetSuite {
 protected:
  void SetUp() override {
    WidgetSuite::SetUp();
    // The clock moves forward by the whole span from the epoch to Dec 21, 2026, so it lands on
    // that date only if it started at the epoch. Relative texts such as "1y ago" depend on it.
    clock->advance(duration_cast<nanoseconds>(sys_days(ymd(2026, 12, 21)).time_since_epoch()));
    s = scope.run([] { return state::AppState::create_empty(); });
  }
  // Takes ownership of the raw widget and settles it once, so the caller sees the view after its
  // first updates. The returned pointer is a local of the test body, so the widget is destroyed
  // before the fixture's state.
  std::unique_ptr<QWidget> show(QWidget* w) {
    w->resize(480, 1600);
    w->show();
    settle_views();
    return std::unique_ptr<QWidget>(w);
  }
  state::AppState s;
};

TEST_F(DrawerBodies, LotsFollowTheMethodAndHideAmountsKeepingPercentages) {
  auto holding = scope.run(
      [] { return reactive::create_signal<app::security::DrawerHolding>(acme({two_buys("Brokerage")})); });
  auto method = scope.run([] { return reactive::create_signal(core::LotMethod::Fifo); });
  auto root = show(scope.run([&] {
    auto* box = new View(ui::toolkit::Axis::Column);
    // The panel and the list share nothing here but the method signal, so a click on the panel can
    // reach the list only through it.
    box->add(lots_panel(method));
    box->add(lots_list(holding, method));
    return box;
  }));
  // First in, first out leaves 5 of the $100 lot: a gain of $100.00 (+20.00%).
  EXPECT_TRUE(reads(root.get(), "$100.00 (+20.00%)"));
  EXPECT_FALSE(reads(root.get(), "Brokerage")) << "one account: no title";
  click_centre(root->findChild<TextLabel*>(QStringLiteral("lot-method-LIFO")));
  settle_views();
  EXPECT_EQ(method.get_untracked(), core::LotMethod::Lifo);
  // Last in, first out leaves 5 of the $150 lot: a loss of $150.00 (-20.00%).
  EXPECT_TRUE(reads(root.get(), "-$150.00 (-20.00%)"));
  // The 2024 lot is still listed but now keeps all 10 shares, so its gain reads $200.00 at the
  // same +20.00%.
  EXPECT_FALSE(reads(root.get(), "$100.00 (+20.00%)"));

  hidden.set(true);
  settle_views();
  // The mask replaces the minus sign along with the amount; the direction of the loss survives
  // only in the percentage.
  EXPECT_TRUE(reads(root.get(), "\u2022\u2022\u2022\u2022\u2022 (-20.00%)"));
  // These are the market values of the two remaining lots: 10 × $120 and 5 × $120.
  EXPECT_FALSE(reads(root.get(), "$1,200.00"));
  EXPECT_FALSE(reads(root.get(), "$600.00"));
  // Almost two years have passed by Dec 21, 2026, but only completed years count, hence 1y.
  EXPECT_TRUE(reads(root.get(), "Jan 2, 2025 \u00b7 1y ago")) << "the acquisition text is never masked";
  hidden.set(false);
  settle_views();

  // The same widget tree is kept and only the signal changes, so the list has to rebuild itself.
  // With two accounts, each gets its title.
  holding.set(acme({two_buys("IRA"), two_buys("Taxable")}));
  settle_views();
  EXPECT_TRUE(reads(root.get(), "IRA"));
  EXPECT_TRUE(reads(root.get(), "Taxable"));
  holding.set(acme({account("Empty", {})}));
  settle_views();
  EXPECT_TRUE(reads(root.get(), "No lots available"));
  // No holding at all differs from a holding without lots: the first shows nothing, the second
  // shows the placeholder.
  holding.set(std::nullopt);
  settle_views();
  EXPECT_FALSE(reads(root.get(), "No lots available")) << "nothing before the data arrives";
}

TEST_F(DrawerBodies, DividendsListTheNewestUpToTheHistorySize) {
  // The entries are passed oldest first, so the view cannot simply take the first twelve. The
  // newest twelve run from Feb 2026 back to Mar 2025, which makes Feb 2025 the first one dropped.
  std::vector<app::security::DividendEntry> fourteen;
  for (unsigned m = 1; m <= 12; ++m)
    fourteen.push_back({ymd(2025, m, 15), core::Decimal(1), core::Decimal(10)});
  fourteen.push_back({ymd(2026, 1, 15), core::Decimal(1), core::Decimal(10)});
  fourteen.push_back({ymd(2026, 2, 15), core::Decimal(1), core::Decimal(10)});
  struct Case {
    uint32_t limit;
    core::Currency currency;
    size_t rows;
    const char* heading;
  };
  // A limit of zero still builds the rows container, the heading and the payment count, just
  // without rows. The pence currency puts no symbol before "/sh".
  for (const Case& c : {Case{12, core::Currency::USD, 12, "$/sh"}, Case{0, core::Currency::GBX, 0, "/sh"}}) {
    auto root = show(scope.run([&] {
      return dividends_body(app::security::DividendHistory{fourteen, c.limit, c.currency});
    }));
    const auto* rows = root->findChild<View*>(QStringLiteral("dividends-rows"));
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->findChildren<View*>(QStringLiteral("lot-row")).size(), c.rows) << c.limit;
    // The count covers the whole history, not the rows shown, so it stays at 14 under both limits.
    EXPECT_TRUE(reads(root.get(), "14 payments"));
    EXPECT_TRUE(reads(root.get(), c.heading));
    if (c.rows > 0) {
      EXPECT_TRUE(reads(root.get(), "Feb 15, 2026")) << "newest first";
      EXPECT_FALSE(reads(root.get(), "Feb 15, 2025")) << "the oldest two are left out";
    }
  }
  auto one = show(scope.run([&] {
    return dividends_body(app::security::DividendHistory{
        std::vector<app::security::DividendEntry>{fourteen.front()}, 12, core::Currency::USD});
  }));
  EXPECT_TRUE(reads(one.get(), "1 payment"));
  // €3.17 over a thousand shares: a figure, not €0.00.
  auto tiny = show(scope.run([&] {
    return dividends_body(app::security::DividendHistory{
        std::vector<app::security::DividendEntry>{{ymd(2026, 3, 2), core::dec("0.00317"), core::dec("3.17")}},
        12, core::Currency::EUR});
  }));
  // 0.00317 is cut to four decimals, not rounded, which would give 0.0032.
  EXPECT_TRUE(reads(tiny.get(), "\u20ac0.0031"));
  EXPECT_FALSE(reads(tiny.get(), "\u20ac0.00"));
  // Both views were built before this change, so the mask has to reach widgets already on screen.
  // The word beside the amount stays readable.
  hidden.set(true);
  settle_views();
  EXPECT_TRUE(reads(one.get(), "\u2022\u2022\u2022\u2022\u2022"));
  EXPECT_TRUE(reads(one.get(), "received"));
  hidden.set(false);
  auto none = show(scope.run([] {
    return dividends_body(
        app::security::DividendHistory{std::vector<app::security::DividendEntry>{}, 12, {}});
  }));
  EXPECT_TRUE(reads(none.get(), "No dividends received yet"));
  EXPECT_FALSE(reads(none.get(), "received"));
}

TEST_F(DrawerBodies, NotesSectionShowsOnlyLinkedNotesAndAddsOneLink) {
  // With nothing linked the function returns null instead of an empty widget, so a caller has to
  // check before using the result. The note must be in the state before the section is built
  // below.
  EXPECT_EQ(scope.run([&] { return notes_section(s, std::string("ACME")); }), nullptr)
      << "no linked note: no heading, no Add note";
  core::UserEvent note;
  note.id = core::UserEventId::mint();
  note.title = "Thesis";
  note.event_date = ymd(2026, 11, 2);
  note.links = {core::NoteLinkTarget::security(core::SecurityId("ACME"))};
  s.subject.notes.set({note});
  auto root = show(scope.run([&] { return notes_section(s, std::string("ACME")); }));
  EXPECT_TRUE(reads(root.get(), "Notes"));
  EXPECT_TRUE(reads(root.get(), "Thesis"));
  auto* add = root->findChild<View*>(QStringLiteral("drawer-add-note"));
  ASSERT_NE(add, nullptr);
  click_centre(add);
  // The second click must not append the same link again: the list compared next holds exactly one
  // target.
  click_centre(add);
  EXPECT_EQ(s.notes.new_note_links.get_untracked(),
            (std::vector<core::NoteLinkTarget>{core::NoteLinkTarget::security(core::SecurityId("ACME"))}));
  EXPECT_TRUE(s.notes.new_note.get_untracked());
  EXPECT_EQ(s.notes.selected_note.get_untracked(), std::nullopt);
  EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Notes);
}

// A narrow drawer: a long title and a long first line end in an ellipsis inside the card,
// each keeping its whole text for the tooltip; nothing runs past the section's edge.
TEST_F(DrawerBodies, ALongNoteEndsInAnEllipsisInsideANarrowDrawer) {
  core::UserEvent note;
  note.id = core::UserEventId::mint();
  note.title = "A thesis on margins, " + std::string(60, 'x');
  note.body = "Margins widen as the new plant comes on line; " + std::string(200, 'y');
  note.event_date = ymd(2026, 11, 2);
  note.links = {core::NoteLinkTarget::security(core::SecurityId("ACME"))};
  s.subject.notes.set({note});
  // The section is shown by hand because show() would widen it to 480 pixels, and the texts have
  // to overflow at 260.
  QWidget* section = scope.run([&] { return notes_section(s, std::string("ACME")); });
  section->resize(260, 800);
  section->show();
  settle_views();
  std::unique_ptr<QWidget> root(section);
  std::vector<std::string> cut;
  for (QWidget* w : root->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(root.get())) continue;
    // QRect::right() is the last pixel inside, so a child filling a 260-pixel parent ends at 259.
    // Each widget is measured in its own parent's coordinates, and checking every level keeps the
    // whole chain inside the section.
    EXPECT_LE(w->geometry().right(), w->parentWidget()->width() - 1) << w->objectName().toStdString();
    auto* l = qobject_cast<TextLabel*>(w);
    if (!l) continue;
    // repaint() paints at once instead of queuing, so is_cut() and shown_text() are asked of a
    // label that has just been drawn at its final width.
    l->repaint();
    if (!l->is_cut()) continue;
    EXPECT_TRUE(l->shown_text().endsWith(QChar(0x2026))) << l->shown_text().toStdString();
    cut.push_back(l->text().toStdString());
  }
  // Exactly two labels may be cut, title before body; a shortened heading or date would add an
  // entry and fail here.
  EXPECT_EQ(cut, (std::vector<std::string>{note.title, *note.body}));
}

// Many linked notes: the first cards come with the section, the rest over later turns,
// each note once and in the section's order.
TEST_F(DrawerBodies, NotesSectionBuildsItsFirstCardsAtOnceAndTheRestOverLaterTurns) {
  std::vector<core::UserEvent> notes;
  for (unsigned i = 0; i < 30; ++i) {
    core::UserEvent note;
    // Starting at 100 keeps every id three digits long, and the dates run from Jan 1 to Jan 30, so
    // a higher id always means a newer note.
    note.id = core::UserEventId("n" + std::to_string(100 + i));
    note.title = "Note " + std::to_string(i);
    note.event_date = ymd(2026, 1, 1 + i);
    note.links = {core::NoteLinkTarget::security(core::SecurityId("ACME"))};
    notes.push_back(std::move(note));
  }
  s.subject.notes.set(notes);
  const auto cards = [](QWidget* root) {
    std::vector<std::string> ids;
    for (QWidget* card : root->findChildren<QWidget*>(QStringLiteral("note-card")))
      ids.push_back(card->property("note_id").toString().toStdString());
    return ids;
  };
  QWidget* built = scope.run([&] { return notes_section(s, std::string("ACME")); });
  // Counted before the widget is shown or the event loop runs, so these cards were made by the
  // call itself.
  const size_t first = cards(built).size();
  EXPECT_GT(first, 0u);
  EXPECT_LT(first, 30u) << "not every card before the first frame";
  auto root = show(built);
  for (int turn = 0; turn < 10; ++turn) settle_views();
  std::vector<std::string> expected;
  // The test comes before the decrement, so the body sees 29 down to 0 and the unsigned counter
  // never wraps inside it. The list runs from n129 to n100, and comparing it whole catches
  // duplicates, gaps and wrong order alike.
  for (unsigned i = 30; i-- > 0;) expected.push_back("n" + std::to_string(100 + i));
  EXPECT_EQ(cards(root.get()), expected) << "every note once, the newest first";
}

TEST_F(DrawerBodies, BodiesShowTheirBlocksAndRebuildOnlyThem) {
  auto holding =
      scope.run([] { return reactive::create_signal<app::security::DrawerHolding>(std::nullopt); });
  auto snapshot = scope.run([] { return reactive::create_signal(false); });
  DrawerInputs in;
  in.holding = holding;
  in.range = s.holdings.holdings_drawer_range;
  // get() is the tracked read, so whatever evaluates this reactively runs again when the snapshot
  // signal changes; get_untracked() would leave the blocks as they were.
  in.snapshot_mode = [snapshot] { return snapshot.get(); };
  in.history = ui::startup::frame_pages().holding_history;  // the window's, as start-up hands it over

  auto waiting = show(scope.run([&] { return drawer_body_with_snapshots(s, in, false); }));
  EXPECT_EQ(waiting->findChildren<View*>(QStringLiteral("drawer-skeleton")).size(), 1U);
  EXPECT_EQ(waiting->findChild<View*>(QStringLiteral("drawer-notes")), nullptr) << "the bar and nothing else";

  holding.set(acme({two_buys("Brokerage")}));
  auto body = show(scope.run([&] { return drawer_body_with_snapshots(s, in, true); }));
  // The pointer is kept to compare identity after the swap: an equal address shows the company
  // section was not rebuilt.
  QWidget* company = body->findChild<View*>(QStringLiteral("drawer-company"));
  ASSERT_NE(company, nullptr);
  EXPECT_NE(body->findChild<View*>(QStringLiteral("drawer-dividends")), nullptr);
  EXPECT_NE(body->findChild<View*>(QStringLiteral("lots-panel")), nullptr);
  EXPECT_EQ(body->findChild<View*>(QStringLiteral("holding-snapshot-history")), nullptr);
  snapshot.set(true);
  settle_views();
  EXPECT_EQ(body->findChild<View*>(QStringLiteral("drawer-dividends")), nullptr);
  EXPECT_NE(body->findChild<View*>(QStringLiteral("holding-snapshot-history")), nullptr);
  EXPECT_EQ(body->findChild<View*>(QStringLiteral("drawer-company")), company)
      << "the sections stay while the blocks swap";

  // The security drawer's body: the lots block comes with the first holding.
  holding.set(acme({}));
  // The holding has arrived but has no accounts, so neither block exists yet. The snapshot signal
  // is still true from the steps above, yet this body shows its dividends once a position comes.
  auto lots = show(scope.run([&] { return drawer_body_with_lots(s, in, true); }));
  EXPECT_EQ(lots->findChild<View*>(QStringLiteral("drawer-lots")), nullptr);
  EXPECT_EQ(lots->findChild<View*>(QStringLiteral("drawer-dividends")), nullptr);
  holding.set(acme({two_buys("Brokerage")}));
  settle_views();
  EXPECT_NE(lots->findChild<View*>(QStringLiteral("drawer-lots")), nullptr);
  EXPECT_NE(lots->findChild<View*>(QStringLiteral("lots-tables")), nullptr);
  EXPECT_NE(lots->findChild<View*>(QStringLiteral("drawer-dividends")), nullptr);
}

}  // namespace
}  // namespace vek::app::ui::security
