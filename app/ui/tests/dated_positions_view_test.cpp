// The dated positions editor as a person uses it: offscreen in the positions drawer over a
// fresh window state, motion off; and the real window on the seeded S portfolio through
// the end-to-end harness.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/startup/test_hooks.h"
#include "app/logic/tests/startup_fakes.h"
#include "app/logic/tests/toast_fixture.h"
#include "app/logic/window/accounts/account_list.h"
#include "app/logic/window/display/account_names.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/toolkit/event_router.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/accounts/dated_positions_view.h"
#include "app/ui/pages/accounts/positions_drawer_view.h"
#include "app/ui/tests/widget_suite.h"
#include "app/ui/window/main_window.h"
#include "core/datetime.h"
#include "data/repo/accounts.h"
#include "data/repo/holding_snapshots.h"
#include "data/repo/repository.h"
#include "data/sql.h"

namespace vek::app::ui::accounts {
namespace {

namespace toolkit = ui::toolkit;

// Holds the positions drawer in a bare window over an empty state with two snapshot accounts, and
// drives it with real clicks and key presses. The tests open the editor by setting
// `flows.editing_account`, act on widgets found by object name, then read the drawer's own state
// or the recorded job calls. The save and delete jobs are replaced by recorders that give no
// answer, so a save stays in progress until a test calls `told()` with the ticket it was given.
// Tests that need a real database use the harness at the end instead of this fixture.
class DatedPositionsView : public ui::test_support::WidgetSuite {
 protected:
  // The base set-up comes first because the steps after it use its prefs and scope. An `ASSERT`
  // that fails here is fatal, so gtest skips the test body.
  void SetUp() override {
    UiContextTest::SetUp();
    // With motion off, views appear and go without a transition, so a few event turns are enough
    // before a test looks at them.
    set_prefs([](app::animation::MotionPrefs& p) { p.enabled = false; });
    // Set before the state is created, so whatever reads the variable from here on is pointed into
    // the temporary home and not at the user's own configuration.
    home.env.set("VEK_CONFIG_DIR", (home.home() / "config").string());
    s = scope.run([] { return state::AppState::create_empty(); });
    core::Account named;
    named.id = core::AccountId("acct-1");
    named.display_name = std::string("Fidelity Brokerage");
    named.tracking = core::Tracking::Snapshot;
    core::Account nick;
    nick.id = core::AccountId("acct-2");
    nick.nickname = std::string("Harbor Trust Pension — ****4410");
    nick.tracking = core::Tracking::Snapshot;
    // One account has a display name and the other just a nickname, so the title test can go down
    // both paths. An id outside this list is the third case.
    s.portfolio.accounts.set({named, nick});
    // Stands in for the save job: it keeps the rows and the ticket and reports nothing back.
    // `saved` and `tickets` grow together, so `tickets[i]` belongs to `saved[i]`.
    s.shared->callbacks.jobs.accounts.save_positions_snapshot = std::make_shared<
        const std::function<void(const std::vector<data::repo::HoldingSnapshot>&, uint64_t)>>(
        [this](const std::vector<data::repo::HoldingSnapshot>& rows, uint64_t ticket) {
          saved.push_back(rows);
          tickets.push_back(ticket);
        });
    s.shared->callbacks.jobs.accounts.delete_dated_position = std::make_shared<
        const std::function<void(const core::AccountId&, const core::SecurityId&, core::Date, uint64_t)>>(
        [this](const core::AccountId&, const core::SecurityId& security, core::Date, uint64_t ticket) {
          removed.emplace_back(security.str(), ticket);
        });
    // Has no parent, so `TearDown` must delete it.
    window = new QWidget;
    window->resize(1280, 820);
    scope.run([&] { drawer = positions_drawer(window, s); });
    window->show();
    // Mouse and key events need a window that is really up, so set-up stops here if it is not
    // exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    settle();
  }
  void TearDown() override {
    // The window goes before the base tear-down, so its views are destroyed while the context they
    // were built in still stands. The event turn after it lets work posted by the destruction run
    // first.
    delete window;
    QApplication::processEvents();
    UiContextTest::TearDown();
  }
  static void settle() {
    // One turn can post work for the next, hence several. The count is fixed and does not wait for
    // idleness: work spread over more turns than this needs a loop of its own, as in the long
    // history test.
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
  }
  void open(const char* id) {
    // The editor has no open call; the drawer follows this value. An id makes it show that account
    // and `nullopt` closes it.
    s.flows.editing_account.set(std::string(id));
    settle();
  }
  // The shown view of that name: a dropped one waits hidden for its deletion.
  QWidget* shown(const char* name, QWidget* within = nullptr) const {
    // `isVisibleTo(window)` asks whether the widget would show if the window did, so a hidden
    // parent counts as hidden. With several matches the first one in child order is returned; pass
    // `within` to reach a given row's control.
    for (auto* w : (within ? within : window)->findChildren<QWidget*>(name))
      if (w->isVisibleTo(window)) return w;
    return nullptr;
  }
  std::vector<QWidget*> shown_all(const char* name) const {
    std::vector<QWidget*> out;
    for (auto* w : window->findChildren<QWidget*>(name))
      if (w->isVisibleTo(window)) out.push_back(w);
    return out;
  }
  // The object name sits on the styled field around the input, so the `QLineEdit` is looked up
  // inside it. A null field gives null, which lets calls be chained on `shown()`.
  QLineEdit* editor(QWidget* field) const { return field ? field->findChild<QLineEdit*>() : nullptr; }
  void click(QWidget* w) {
    // A fatal failure in a helper returns from the helper alone. The test goes on, so what follows
    // a click on a missing widget can fail as well.
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    settle();
  }
  void type(QWidget* field, const QString& text) {
    QLineEdit* e = editor(field);
    ASSERT_NE(e, nullptr);
    e->setFocus();
    // Keys go in at the cursor and existing text stays. To replace a text, call `selectAll()` on
    // the editor first.
    QTest::keyClicks(e, text);
    settle();
  }
  QString title() const {
    auto* t = qobject_cast<toolkit::TextLabel*>(shown("positions-editor-title"));
    return t ? t->text() : QString();
  }

  // Declared first and therefore destroyed last, so the temporary folder outlives the state and
  // the drawer.
  app::testing::TempHome home;
  state::AppState s;
  QWidget* window = nullptr;
  PositionsDrawer drawer;
  // The job's word on a ticket, as the mailbox's drain hands it on.
  void told(uint64_t ticket, state::WriteNotice::Stage stage, std::string text = {}) {
    // The notice is matched by ticket, so pass one from `tickets`. It replaces the whole list of
    // notices with this single one.
    s.flows.account_write_notices.set({state::WriteNotice{ticket, stage, std::move(text)}});
    settle();
  }
  QString line_text(const char* name) const {
    auto* l = qobject_cast<toolkit::TextLabel*>(shown(name));
    return l ? l->text() : QString();
  }

  std::vector<std::vector<data::repo::HoldingSnapshot>> saved;
  std::vector<uint64_t> tickets;
  std::vector<std::pair<std::string, uint64_t>> removed;
};

// In the drawer, each column's name starts where its cells start and the last column ends
// inside the drawer: the header and the rows are one layout.
TEST_F(DatedPositionsView, TheHeaderLinesUpWithItsColumnsAndNothingIsCut) {
  // One row is there on opening and one is added, so the comparison below covers more than a
  // single row.
  open("acct-1");
  click(shown("positions-add-row"));
  QWidget* columns = shown("positions-columns");
  QWidget* header = shown("positions-header");
  ASSERT_NE(columns, nullptr);
  ASSERT_NE(header, nullptr);
  // Takes the left and right edge of the direct children that show, in the coordinates of
  // `positions-columns`. The header and the rows have different parents, so their own x values
  // could not be compared.
  const auto edges = [&](QWidget* line) {
    std::vector<std::pair<int, int>> out;
    for (QWidget* c : line->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      if (c->isVisibleTo(window)) {
        const int left = c->mapTo(columns, QPoint(0, 0)).x();
        out.emplace_back(left, left + c->width());
      }
    return out;
  };
  const auto head = edges(header);
  // Fatal, because the loop below indexes `head` by cell number.
  ASSERT_EQ(head.size(), 5u) << "Ticker, Quantity, Cost basis, Value and the remove column";
  for (const app::accounts::PositionRow& r : drawer.state.rows.get_untracked()) {
    // A row's view is named after its id and not its place, so it can be found from the state.
    QWidget* row = shown(("positions-row-" + std::to_string(r.id)).c_str());
    ASSERT_NE(row, nullptr);
    const auto cells = edges(row);
    ASSERT_EQ(cells.size(), head.size());
    for (size_t i = 0; i < cells.size(); ++i) {
      // Both edges are compared: equal left edges alone would let a cell be wider than its
      // heading.
      EXPECT_EQ(cells[i].first, head[i].first) << "column " << i;
      EXPECT_EQ(cells[i].second, head[i].second) << "column " << i;
    }
    EXPECT_LE(cells.back().second, columns->width()) << "the remove control is inside the drawer";
  }
  // The cost column names the currency its figures are in: the base currency for a new form,
  // the stored rows' once the form is filled from them.
  auto* cost = qobject_cast<toolkit::TextLabel*>(shown("positions-cost-header"));
  ASSERT_NE(cost, nullptr);
  EXPECT_EQ(cost->text(), QStringLiteral("Cost (USD)"));
  // Finds the field anew on each call, so it reads the one on show at that moment even if the
  // currency change put another in its place. With no field it returns a text that matches neither
  // expectation.
  const auto empty_cost = [&] {
    QLineEdit* e = editor(shown("positions-cost"));
    return e ? e->placeholderText() : QStringLiteral("no field");
  };
  EXPECT_EQ(empty_cost(), QStringLiteral("0.00"));
  // Sets the currency directly, in place of filling the form from stored rows. The dollar has two
  // decimal places and the yen none, so the placeholder goes from 0.00 to 0.
  drawer.state.loaded_currency.set(core::Currency::JPY);
  settle();
  EXPECT_EQ(cost->text(), QStringLiteral("Cost (JPY)"));
  EXPECT_FALSE(cost->is_cut()) << "the header shows whole";
  EXPECT_EQ(empty_cost(), QStringLiteral("0")) << "an empty yen field shows no places";
}

TEST_F(DatedPositionsView, RowsAreKeyedByIdAndSurviveTheTotalSwitch) {
  open("acct-1");
  ASSERT_EQ(shown_all("positions-ticker").size(), 1u) << "a new form has one empty row";
  click(shown("positions-add-row"));
  click(shown("positions-add-row"));
  // A copy, so the ids stay at hand after a row is removed: `rows[1].id` still names the middle
  // row when the state no longer holds it.
  std::vector<app::accounts::PositionRow> rows = drawer.state.rows.get_untracked();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_NE(rows[1].id, rows[2].id);
  const std::vector<QWidget*> tickers = shown_all("positions-ticker");
  ASSERT_EQ(tickers.size(), 3u);
  type(tickers[0], "vti");
  type(tickers[1], "bnd");
  type(tickers[2], "aapl");
  // The widget pointers are taken before the removal. Comparing them afterwards shows that the
  // other rows kept their views and were not rebuilt, which would lose focus and cursor in a field
  // being typed in.
  auto* middle = shown(("positions-row-" + std::to_string(rows[1].id)).c_str());
  auto* first = shown(("positions-row-" + std::to_string(rows[0].id)).c_str());
  auto* last = shown(("positions-row-" + std::to_string(rows[2].id)).c_str());
  ASSERT_NE(middle, nullptr);
  // Looked up inside the middle row. Without that limit the first row's button would be found and
  // the wrong row removed.
  click(shown("positions-remove", middle));
  EXPECT_EQ(shown_all("positions-ticker").size(), 2u);
  EXPECT_EQ(shown(("positions-row-" + std::to_string(rows[0].id)).c_str()), first) << "the other views stay";
  EXPECT_EQ(shown(("positions-row-" + std::to_string(rows[2].id)).c_str()), last);
  EXPECT_EQ(editor(shown("positions-ticker", first))->text(), QStringLiteral("vti"));
  EXPECT_EQ(editor(shown("positions-ticker", last))->text(), QStringLiteral("aapl"));

  // A reorder moves the views it has.
  drawer.state.rows.update(
      [](std::vector<app::accounts::PositionRow>& list) { std::swap(list[0], list[1]); });
  // After the removal the list is row 0, row 2; the swap makes it row 2, row 0. The same widgets
  // must now stand in that order, so `last` is above `first`.
  settle();
  EXPECT_EQ(shown(("positions-row-" + std::to_string(rows[0].id)).c_str()), first);
  EXPECT_LT(last->y(), first->y());

  click(shown("positions-total-on"));
  ASSERT_NE(shown("positions-single-balance"), nullptr);
  // The switch takes the rows off the screen, but their text must survive until it is switched
  // back.
  EXPECT_EQ(shown("positions-ticker"), nullptr);
  type(shown("positions-total-value"), "1,234.50");
  // The state holds the text itself, with its comma and last zero, and not a number formatted
  // again. Rewriting it would change the field under the person's hands.
  EXPECT_EQ(drawer.state.total_value.get_untracked(), "1,234.50") << "kept as typed";
  click(shown("positions-total-off"));
  // Compared as a set because the rows were swapped above: this is about which texts came back,
  // not their order.
  std::set<QString> texts;
  for (QWidget* t : shown_all("positions-ticker")) texts.insert(editor(t)->text());
  EXPECT_EQ(texts, (std::set<QString>{QStringLiteral("aapl"), QStringLiteral("vti")}));
  // The other direction: the total typed earlier must also outlive a visit to the rows.
  click(shown("positions-total-on"));
  EXPECT_EQ(editor(shown("positions-total-value"))->text(), QStringLiteral("1,234.50"));
}

TEST_F(DatedPositionsView, ClosingSavingTheErrorLineAndTheTitle) {
  open("acct-1");
  EXPECT_EQ(title(), QStringLiteral("Fidelity Brokerage"));
  // Uses `findChild`, since `shown()` leaves out hidden widgets and could not tell a hidden line
  // from one that does not exist.
  QWidget* error = window->findChild<QWidget*>("positions-error");
  ASSERT_NE(error, nullptr) << "the line is there";
  EXPECT_FALSE(error->isVisibleTo(window)) << "without a message it takes no space";
  click(shown("positions-save"));
  EXPECT_TRUE(shown("positions-error")) << "the refusal shows";
  // A form whose single row is blank has nothing to store, so the save ends at the message and
  // `saving` is not set.
  EXPECT_EQ(drawer.state.error.get_untracked(), "Add at least one position before saving.");

  type(shown("positions-ticker"), "VTI");
  type(shown("positions-quantity"), "10");
  type(shown("positions-cost"), "1000");
  // No date was typed, and the save still goes through: a new form comes with a usable date.
  click(shown("positions-save"));
  ASSERT_EQ(saved.size(), 1u);
  // The recorder does not answer, so the form stays in this state for the checks that follow.
  EXPECT_TRUE(drawer.state.saving.get_untracked());
  EXPECT_FALSE(shown("positions-error")) << "a start clears the message";
  auto* button = qobject_cast<toolkit::View*>(shown("positions-save"));
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->states().disabled) << "disabled while saving";
  bool says_saving = false;
  for (auto* l : button->findChildren<toolkit::TextLabel*>())
    says_saving |= l->text() == QStringLiteral("Saving\u2026");
  EXPECT_TRUE(says_saving);
  click(button);
  // The count must stay at one. A second job for the same form would have a ticket of its own, and
  // two answers would then arrive for one save.
  EXPECT_EQ(saved.size(), 1u) << "a second click while saving does nothing";

  // The ticket ties this refusal to the save above. It ends `saving` and shows the message, while
  // the editor stays open for another try.
  told(tickets[0], state::WriteNotice::Stage::Refused, "database is locked");
  EXPECT_FALSE(drawer.state.saving.get_untracked());
  EXPECT_TRUE(shown("positions-error")) << "the failure keeps the editor open with its message";

  click(shown("positions-editor-close"));
  // The close button clears the shared value, the same one `open()` sets, so the rest of the
  // window learns of the closing too.
  EXPECT_EQ(s.flows.editing_account.get_untracked(), std::nullopt);
  // A view dropped with `deleteLater` is not destroyed by a plain `processEvents` here. Sending
  // the deferred deletions by hand does it, and the next line can then use `findChild`, which
  // would also find a view that is merely hidden.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(drawer.frame->findChild<QWidget*>("positions-editor"), nullptr) << "the editor goes at once";

  open("acct-2");
  // This account has no display name, so the title is its nickname as `short_account_name`
  // shortens it. Calling that function here keeps the test free of the shortening rule itself.
  EXPECT_EQ(title(),
            QString::fromStdString(app::accounts::short_account_name("Harbor Trust Pension — ****4410")));
  click(shown("positions-cancel"));
  EXPECT_EQ(s.flows.editing_account.get_untracked(), std::nullopt);
  // The id is in no account of the list: the title falls back to the id and the editor still
  // opens.
  open("unknown-9");
  EXPECT_EQ(title(), QStringLiteral("unknown-9"));
  EXPECT_NE(shown("positions-history"), nullptr) << "motion off: the history shows at once";
}

// Positions typed and not saved when Vek quits are stored as Save would store them.
TEST_F(DatedPositionsView, AQuitWithTheEditorOpenStoresWhatWasTyped) {
  open("acct-1");
  type(shown("positions-ticker"), "VTI");
  type(shown("positions-quantity"), "7");
  type(shown("positions-cost"), "500");
  ASSERT_TRUE(saved.empty());
  // Save is not clicked. The editor's hook must start the save by itself, which is why `saved` is
  // empty before this line and holds one entry after it.
  toolkit::run_before_quit();  // what the quit runs before the window goes
  ASSERT_EQ(saved.size(), 1u);
  ASSERT_EQ(saved[0].size(), 1u);
  // The stored row carries the account that was open, so the typing cannot land under another one.
  EXPECT_EQ(saved[0][0].account_id, core::AccountId("acct-1"));
  EXPECT_EQ(saved[0][0].security_id, core::SecurityId("VTI"));
  EXPECT_EQ(saved[0][0].quantity, core::Decimal(7));
}

// A quit the person asks for while a typed entry is refused is held, and the editor says so
// on its own reason line, in its flow: no notice lies over its title or its fields, and the
// typed text stays.
TEST_F(DatedPositionsView, AHeldQuitIsToldOnTheEditorsReasonLineAndKeepsTheTyping) {
  open("acct-1");
  type(shown("positions-ticker"), "VTI");
  // Not a number, so the save that a quit would start is refused and the quit has to wait.
  type(shown("positions-quantity"), "1x");
  type(shown("positions-cost"), "500");
  // Empties the queue first, so the check further down sees just the toasts raised by the held
  // quit.
  app::testing::drain_toasts();
  // Returns true when something holds the quit. The same call puts the reason on the editor's
  // line, which `settle()` then lets appear.
  EXPECT_TRUE(toolkit::quit_held());
  EXPECT_TRUE(saved.empty());
  settle();
  auto* line = qobject_cast<toolkit::TextLabel*>(shown("positions-error"));
  ASSERT_NE(line, nullptr);
  // The line has two parts: first the refusal, naming the row's ticker and quoting the typed text,
  // then the sentence about the held quit. The test checks the start and the end and leaves the
  // middle open.
  EXPECT_TRUE(line->text().startsWith(QStringLiteral("The quantity for VTI \u201c1x\u201d")))
      << line->text().toStdString();
  EXPECT_TRUE(line->text().endsWith(QString::fromUtf8(
      app::accounts::kQuitHeldLine.data(), static_cast<int>(app::accounts::kQuitHeldLine.size()))));
  EXPECT_TRUE(app::testing::drain_toasts().empty()) << "nothing laid over the editor";
  EXPECT_EQ(editor(shown("positions-quantity"))->text(), QStringLiteral("1x"));
  EXPECT_EQ(title(), QStringLiteral("Fidelity Brokerage")) << "the title is the editor's own";
}

// Typed and saved by a person: the refused field is drawn refused in its row with the reason
// on the line above Save, nothing is written, and the typing that mends it takes both away.
TEST_F(DatedPositionsView, ARefusedFieldIsDrawnRefusedUntilItsTextIsEdited) {
  open("acct-1");
  // Gives an empty optional when the widget is no `View`. Such a widget fails the `EXPECT_EQ`
  // checks but passes the `EXPECT_NE` ones, so a not-refused check proves little without an equal
  // check on the same field.
  const auto border = [&](QWidget* w) {
    auto* v = qobject_cast<toolkit::View*>(w);
    return v ? v->effective_style().border_top.color : std::nullopt;
  };
  // Wrapped in an optional to compare directly with what `border` returns.
  const auto negative = std::optional(app::theme::color(core::theme::ThemeToken::TextNegative));
  click(shown("positions-add-row"));
  // These pointers are used until the end of the test, across several saves and edits, so it
  // relies on the rows keeping their views throughout.
  const std::vector<QWidget*> tickers = shown_all("positions-ticker");
  const std::vector<QWidget*> quantities = shown_all("positions-quantity");
  const std::vector<QWidget*> costs = shown_all("positions-cost");
  ASSERT_EQ(quantities.size(), 2u);
  type(tickers[0], "VTI");
  type(quantities[0], "10");
  type(costs[0], "1000");
  type(tickers[1], "BND");
  // A comma that does not mark thousands. It must be refused and not read as 1.5 or 15, whereas
  // 1,500 is accepted as a cost in the end-to-end test below.
  type(quantities[1], "1,5");
  type(costs[1], "20");
  EXPECT_NE(border(quantities[1]), negative) << "nothing is drawn refused before a save";
  click(shown("positions-save"));
  EXPECT_TRUE(saved.empty());
  ASSERT_TRUE(shown("positions-error"));
  EXPECT_EQ(border(quantities[1]), negative) << "the field the reason names";
  // The mark belongs to one field of one row: neither the quantity of the VTI row nor the cost
  // beside the bad quantity may take it.
  EXPECT_NE(border(quantities[0]), negative) << "the same field of another row";
  EXPECT_NE(border(costs[1]), negative);
  EXPECT_EQ(editor(quantities[1])->text(), QStringLiteral("1,5")) << "the typed text stays";

  // Selected so that the typing replaces the text; otherwise 1.5 would be added to 1,5.
  editor(quantities[1])->selectAll();
  type(quantities[1], "1.5");
  // No second save is needed: editing the refused field clears both the message and the mark.
  EXPECT_FALSE(shown("positions-error")) << "the edit takes the reason away";
  EXPECT_NE(border(quantities[1]), negative);

  // A date in the right shape that is no day is said so at the date.
  QWidget* as_of = shown("positions-as-of");
  // The field is already filled, so its text is selected and typed over.
  editor(as_of)->selectAll();
  type(as_of, "2026-02-30");
  click(shown("positions-save"));
  EXPECT_TRUE(saved.empty());
  // February has no 30th day in any year. The text has the right form, so the message speaks of
  // the calendar and not of the format.
  EXPECT_EQ(drawer.state.error.get_untracked(),
            "There is no date 2026-02-30 on the calendar; enter the date as YYYY-MM-DD.");
  EXPECT_EQ(border(as_of), negative);

  // One after today is refused there too, though it reads as a date.
  const std::string tomorrow =
      core::format_date(core::Date(std::chrono::sys_days(ui_context::today()) + std::chrono::days(1)));
  // Tomorrow is counted in `sys_days`, so the step also holds at the end of a month or a year, and
  // it starts from `ui_context::today()`, the day the expected message names.
  editor(as_of)->selectAll();
  type(as_of, QString::fromStdString(tomorrow));
  EXPECT_FALSE(shown("positions-error"));
  // This refusal waits for Save. Before that the text reads as a date, so the earlier mark is gone
  // and no new one appears.
  EXPECT_NE(border(as_of), negative) << "a date that reads is not drawn refused while typed";
  click(shown("positions-save"));
  EXPECT_TRUE(saved.empty());
  EXPECT_EQ(border(as_of), negative);
  EXPECT_EQ(drawer.state.error.get_untracked(), tomorrow +
                                                    " has not come yet; enter a date no later than today, " +
                                                    core::format_date(ui_context::today()) + ".");

  editor(as_of)->selectAll();
  // Today itself is the last date accepted, so this is the edge case next to the refused one.
  type(as_of, QString::fromStdString(core::format_date(ui_context::today())));
  click(shown("positions-save"));
  ASSERT_EQ(saved.size(), 1u) << "mended, the form saves";
  // Both rows are stored by the one save: the VTI row, which was right from the start, and the
  // mended BND row.
  EXPECT_EQ(saved[0].size(), 2u);
}

// A long history builds over frames: the drawer's first frame holds a part of it, the later
// turns add the rest in order, newest first, and rows of other accounts never show.
TEST_F(DatedPositionsView, ALongHistoryShowsItsFirstRowsAtOnceAndTheRestOverLaterTurns) {
  // Must exceed `kHistoryRowsPerFrame`, or the first frame would hold the whole list and the later
  // index by that constant would be out of range.
  constexpr size_t kRows = 400;
  s.portfolio.portfolio_snapshot.update([](state::PortfolioSnapshot& p) {
    const core::Date start = core::parse_date("2020-01-01").value();
    for (size_t i = 0; i < kRows + 4; ++i) {
      data::repo::HoldingSnapshot h;
      // The last four rows belong to the other account and fall on day 100, later than the rest.
      // If they slipped in, they would stand at the top and also break the count.
      h.account_id = core::AccountId(i < kRows ? "acct-1" : "acct-2");
      h.security_id = core::SecurityId("SEC" + std::to_string(i % 4));
      // Four rows share a day and `i % 4` gives them different securities, so no account has the
      // same security twice on one date. Rows 0 to 3 fall on day 0 and rows 396 to 399 on day 99.
      h.as_of = core::Date(std::chrono::sys_days(start) + std::chrono::days(i / 4));
      h.quantity = core::Decimal(static_cast<int64_t>(1 + i % 7));
      h.cost_basis = core::Decimal(static_cast<int64_t>(100 + i));
      h.source = "manual";
      p.holding_snapshots.push_back(std::move(h));
    }
  });
  // Set directly and not through `open()`, whose four event turns would already have run past the
  // first part.
  s.flows.editing_account.set(std::string("acct-1"));
  size_t first = 0;
  // Stops at the first turn that shows a row, so `first` is the size of the first part. The limit
  // of 20 turns makes a history that does not appear fail at the assertion and not hang.
  for (int turn = 0; turn < 20 && first == 0; ++turn) {
    QApplication::processEvents();
    first = shown_all("positions-history-row").size();
  }
  ASSERT_GT(first, 0u) << "the history shows";
  EXPECT_LT(first, kRows) << "not every row in the first frame";
  // Bounded again: a build that stalls leaves the loop after 200 turns and fails on the count
  // below.
  for (int turn = 0; turn < 200 && shown_all("positions-history-row").size() < kRows; ++turn)
    QApplication::processEvents();
  const std::vector<QWidget*> rows = shown_all("positions-history-row");
  ASSERT_EQ(rows.size(), kRows) << "the later turns add the rest, and no other account's";
  // Takes the first label in the row as its date, so the date must stay the first label in child
  // order.
  const auto date_of = [](QWidget* row) {
    const auto labels = row->findChildren<toolkit::TextLabel*>();
    return labels.empty() ? QString() : labels.front()->text();
  };
  // Day 99 counted from Jan 1, 2020: January, February and March have 31 + 29 + 31 = 91 days in
  // that leap year, so day 91 is Apr 1 and day 99 is Apr 9.
  EXPECT_EQ(date_of(rows.front()), QStringLiteral("Apr 9, 2020")) << "newest first";
  EXPECT_EQ(date_of(rows.back()), QStringLiteral("Jan 1, 2020"));
  const auto top = [&](QWidget* row) { return row->mapTo(window, QPoint()).y(); };
  // Positions on screen are compared, since child order alone would not show that later parts were
  // placed below earlier ones. It is fatal, so one misplaced row does not print hundreds of
  // failures.
  for (size_t i = 1; i < rows.size(); ++i) ASSERT_LT(top(rows[i - 1]), top(rows[i])) << "in order at " << i;
  // Within a pixel: the list is squeezed below its size hint, and rounding spreads that.
  EXPECT_NEAR(top(rows[kHistoryRowsPerFrame]) - top(rows[kHistoryRowsPerFrame - 1]),
              top(rows[1]) - top(rows[0]), 1)
      << "the same gap across a frame's block";

  // Closing while it builds leaves nothing running behind the drawer.
  s.flows.editing_account.set(std::nullopt);
  s.flows.editing_account.set(std::string("acct-1"));
  // A single turn, so the build has begun but a list of this length is not finished when the next
  // line closes the editor.
  QApplication::processEvents();
  s.flows.editing_account.set(std::nullopt);
  settle();
  // Destroys the dropped views before the last turns run. A building step still queued after the
  // close would then run in `settle()` with its views gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  settle();
  EXPECT_EQ(shown("positions-editor"), nullptr);
}

// Hiding amounts masks what the editor holds as the rest of the window masks it, and showing
// them again gives back the fields with what was typed.
TEST_F(DatedPositionsView, HiddenAmountsMaskTheQuantityCostAndTotalFields) {
  open("acct-1");
  type(shown("positions-ticker"), "VTI");
  type(shown("positions-quantity"), "10");
  type(shown("positions-cost"), "1000");
  // The switch for hidden amounts, which the base fixture provides. It is turned on with the typed
  // figures still unsaved, the case where they could get lost.
  hidden.set(true);
  settle();
  const QString mask =
      QString::fromUtf8(visibility::kMask.data(), static_cast<int>(visibility::kMask.size()));
  for (const char* name : {"positions-quantity", "positions-cost"}) {
    // The field must be gone from view and a label with the same name plus `-masked` shown in its
    // place. Checking just the label would miss a figure still on show beside it.
    EXPECT_EQ(shown(name), nullptr) << name << ": no field shows the figure";
    auto* masked = qobject_cast<toolkit::TextLabel*>(shown((std::string(name) + "-masked").c_str()));
    ASSERT_NE(masked, nullptr) << name;
    EXPECT_EQ(masked->text(), mask) << name;
    EXPECT_EQ(masked->effective_style().color, app::theme::color(core::theme::ThemeToken::TextSecondary))
        << name;
  }
  EXPECT_EQ(shown("positions-ticker") != nullptr, true) << "the ticker is no amount";
  auto* hint = qobject_cast<toolkit::TextLabel*>(shown("positions-amounts-hidden"));
  ASSERT_NE(hint, nullptr) << "the form says why the figures are read-only";
  EXPECT_EQ(hint->text().toStdString(), app::accounts::kAmountsHiddenNotice);
  auto* save = qobject_cast<toolkit::View*>(shown("positions-save"));
  ASSERT_NE(save, nullptr);
  EXPECT_TRUE(save->states().disabled);
  // Clicked although disabled, to show that the click does not reach the save job.
  click(save);
  EXPECT_TRUE(saved.empty()) << "no save of figures the person cannot see";
  // The total switch still works while amounts are hidden, so the total's field needs a mask of
  // its own.
  click(shown("positions-total-on"));
  EXPECT_EQ(shown("positions-total-value"), nullptr);
  EXPECT_NE(shown("positions-total-value-masked"), nullptr);
  click(shown("positions-total-off"));

  hidden.set(false);
  settle();
  // The fields are looked up again, as the ones from before the hiding need not be the same
  // widgets.
  ASSERT_NE(editor(shown("positions-cost")), nullptr);
  EXPECT_EQ(editor(shown("positions-cost"))->text(), QStringLiteral("1000"));
  EXPECT_EQ(editor(shown("positions-quantity"))->text(), QStringLiteral("10"));
  EXPECT_EQ(shown("positions-amounts-hidden"), nullptr);
  click(shown("positions-save"));
  EXPECT_EQ(saved.size(), 1u) << "shown again, the typed figures save";
}

// A new user on the seeded S portfolio keeps its account by dated positions: positions on
// a typed date, then the account's total, then removing that total from the history.
TEST(DatedPositionsEndToEnd, ANewUserSavesPositionsThenATotalAndRemovesIt) {
  testing::HarnessOptions options;
  options.seed = testing::Seed::S;
  options.env = {{"SNAPTRADE_CLIENT_ID", std::nullopt}, {"SNAPTRADE_CONSUMER_KEY", std::nullopt}};
  testing::Harness harness(options);
  // Done before the app starts, so it loads the account as one kept by dated positions.
  ASSERT_TRUE(harness.with_repository([](data::SqliteRepository& repo) {
    ASSERT_TRUE(
        data::repo::set_account_tracking(repo, core::AccountId("acct1"), "ledger", core::Tracking::Snapshot));
  }));
  // An `ASSERT` inside this function leaves the function and not the test, so the check on how the
  // app ended still runs.
  const testing::Ended end = harness.run([](testing::Running& app) {
    app.window().resize(1280, 820);
    ASSERT_TRUE(app.wait_for_startup());
    const auto& s = app.state();
    // Returns a copy of the rows, so a loop over them does not depend on the state staying as it
    // is.
    const auto stored = [&] {
      return s.portfolio.portfolio_snapshot.with_untracked([](const auto& p) { return p.holding_snapshots; });
    };
    // Counts just the fields on show, so index 1 is the second visible row. An index past the end
    // gives null, which `type_into` reports as a failure.
    const auto field = [&](const char* name, size_t index = 0) -> QLineEdit* {
      std::vector<QLineEdit*> found;
      for (auto* w : app.window().findChildren<QWidget*>(name))
        if (w->isVisibleTo(&app.window())) found.push_back(w->findChild<QLineEdit*>());
      return index < found.size() ? found[index] : nullptr;
    };
    const auto type_into = [&](QLineEdit* e, const QString& text) {
      ASSERT_NE(e, nullptr);
      e->setFocus();
      // Unlike the fixture's `type()`, this replaces what the field holds. The form may come
      // filled from stored rows.
      e->selectAll();
      QTest::keyClicks(e, text);
    };
    const auto named = [&](const char* name) -> QWidget* {
      for (auto* w : app.window().findChildren<QWidget*>(name))
        if (w->isVisibleTo(&app.window())) return w;
      return nullptr;
    };
    const auto press = [&](QWidget* w) {
      ASSERT_NE(w, nullptr);
      QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
      QCoreApplication::processEvents();
    };
    std::string other;
    // Takes the second ticker from the seed, so the test does not depend on which securities it
    // has. AAPL is skipped because the first row uses it, and value-only entries because they
    // stand for an account's total and not for a holding.
    s.portfolio.securities.with_untracked([&](const std::vector<core::Security>& list) {
      for (const auto& sec : list)
        if (!data::repo::is_value_only_security(sec.id.str()) && sec.id.str() != "AAPL") {
          other = sec.id.str();
          break;
        }
    });
    ASSERT_FALSE(other.empty());

    ASSERT_TRUE(app.click_text("Accounts"));
    // The page is built after the click, so the test waits for its label before pressing it.
    ASSERT_TRUE(app.wait_until(
        [&] { return app.find_text(QString::fromUtf8(app::accounts::kUpdatePositionsLabel.data())); }));
    ASSERT_TRUE(app.click_text(QString::fromUtf8(app::accounts::kUpdatePositionsLabel.data())));
    ASSERT_TRUE(app.wait_until([&] { return named("positions-as-of") != nullptr; }));
    // The spaces are on purpose: the stored date checked below is 2026-01-02 without them.
    type_into(field("positions-as-of"), QStringLiteral(" 2026-01-02 "));
    // With two rows added, the indexes 0 and 1 used below exist.
    press(named("positions-add-row"));
    press(named("positions-add-row"));
    // Typed in lower case and expected in the store as AAPL, so the row joins the security that
    // goes by that id.
    type_into(field("positions-ticker", 0), QStringLiteral("aapl"));
    type_into(field("positions-quantity", 0), QStringLiteral("10"));
    type_into(field("positions-cost", 0), QStringLiteral("1,500"));
    type_into(field("positions-ticker", 1), QString::fromStdString(other));
    type_into(field("positions-quantity", 1), QStringLiteral("3"));
    type_into(field("positions-cost", 1), QStringLiteral("300"));
    ASSERT_TRUE(app.click_text(QStringLiteral("Save positions")));
    // Here the real job answers, and the drawer closes by itself once the positions are stored.
    ASSERT_TRUE(app.wait_until([&] { return !s.flows.editing_account.get_untracked(); }))
        << "closed after the check";
    // Looks for both rows under the right account, date and id. Rows the seed already had do not
    // count, and a row stored as `aapl` would leave the count at one.
    ASSERT_TRUE(app.wait_until([&] {
      int found = 0;
      for (const auto& r : stored())
        if (r.account_id.str() == "acct1" && core::format_date(r.as_of) == "2026-01-02" &&
            (r.security_id.str() == "AAPL" || r.security_id.str() == other))
          ++found;
      return found == 2;
    })) << "two rows under AAPL and the other id";

    // Opened a second time, the form is filled from the rows just stored.
    ASSERT_TRUE(app.click_text(QString::fromUtf8(app::accounts::kUpdatePositionsLabel.data())));
    ASSERT_TRUE(app.wait_until([&] { return named("positions-total-on") != nullptr; }));
    ASSERT_NE(field("positions-ticker", 1), nullptr);
    // Either field may hold AAPL, as the order in which stored rows come back is not part of this
    // test.
    EXPECT_TRUE(field("positions-ticker", 0)->text() == QStringLiteral("AAPL") ||
                field("positions-ticker", 1)->text() == QStringLiteral("AAPL"))
        << "the stored ids come back";
    press(named("positions-total-on"));
    // A later date than the positions, so the total becomes the account's newest entry and the
    // holdings must follow it.
    type_into(field("positions-as-of"), QStringLiteral("2026-02-01"));
    type_into(field("positions-total-value"), QStringLiteral("12,500"));
    ASSERT_TRUE(app.click_text(QStringLiteral("Save positions")));
    ASSERT_TRUE(app.wait_until([&] { return !s.flows.editing_account.get_untracked(); }));
    // A total is kept as a row of its own under the account's id plus `:VALUE`. Typing 12,500 must
    // reach the holdings table as $12,500.00 under that id.
    ASSERT_TRUE(app.wait_until([&] {
      return s.portfolio.holding_rows.with_untracked([](const std::vector<state::HoldingRow>& rows) {
        for (const auto& r : rows)
          if (r.security_id == "acct1:VALUE" && r.market_value == "$12,500.00") return true;
        return false;
      });
    })) << "the holdings carry the total";

    ASSERT_TRUE(app.click_text(QString::fromUtf8(app::accounts::kUpdatePositionsLabel.data())));
    ASSERT_TRUE(app.wait_until([&] {
      return app.find_text(QStringLiteral("Account value")) && app.find_text(QStringLiteral("$12,500.00"));
    })) << "the history shows the total";
    EXPECT_TRUE(app.save_png("dated-positions-seeded-s.png"));
    QWidget* remove = nullptr;
    // Finds the history row by its label, as the rows of the earlier save are in the same list.
    // The `Account value` text alone is not enough: the row must also be on show.
    for (auto* row : app.window().findChildren<QWidget*>("positions-history-row")) {
      bool total = false;
      for (auto* l : row->findChildren<toolkit::TextLabel*>())
        total |= l->text() == QStringLiteral("Account value");
      if (total && row->isVisibleTo(&app.window()))
        remove = row->findChild<QWidget*>("positions-history-remove");
    }
    // Still null if no such row was found, in which case `press` fails and the wait below runs
    // out.
    press(remove);
    // The row must leave the loaded state and not just the screen, so the snapshot is read again
    // on each try.
    ASSERT_TRUE(app.wait_until([&] {
      for (const auto& r : stored())
        if (r.security_id.str() == "acct1:VALUE") return false;
      return true;
    })) << "Remove deletes the row";
  });
  // The app must also shut down in order; the message carries what it reported otherwise.
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

// Another program holds the database (a script's BEGIN IMMEDIATE) past Vek's wait while a new
// user saves dated positions: the drawer closed on a timer before the job was refused and the
// typed rows were gone. It stays open on them, says that it waits and then why nothing was
// saved, with Save offered again; once the hold ends, that Save stores them and closes it.
TEST(DatedPositionsEndToEnd, ASaveHeldPastTheWaitKeepsTheTypedRowsForTheNextTry) {
  testing::HarnessOptions options;
  options.seed = testing::Seed::S;
  // The two test hooks are passed as environment entries, so they are part of the options before
  // the harness is built.
  options.env = {{"SNAPTRADE_CLIENT_ID", std::nullopt},
                 {"SNAPTRADE_CONSUMER_KEY", std::nullopt},
                 {startup::test_hooks::kShortSaveWaits, "200"},
                 {startup::test_hooks::kHeldRetry, "1500"}};
  testing::Harness harness(options);
  ASSERT_TRUE(harness.with_repository([](data::SqliteRepository& repo) {
    ASSERT_TRUE(
        data::repo::set_account_tracking(repo, core::AccountId("acct1"), "ledger", core::Tracking::Snapshot));
  }));
  // Captures by reference because the body asks the harness for the path of its database.
  const testing::Ended end = harness.run([&](testing::Running& app) {
    app.window().resize(1280, 820);
    ASSERT_TRUE(app.wait_for_startup());
    const auto& s = app.state();
    const auto named = [&](const char* name) -> QWidget* {
      for (auto* w : app.window().findChildren<QWidget*>(name))
        if (w->isVisibleTo(&app.window())) return w;
      return nullptr;
    };
    const auto field = [&](const char* name) -> QLineEdit* {
      QWidget* w = named(name);
      return w ? w->findChild<QLineEdit*>() : nullptr;
    };
    const auto type_into = [&](QLineEdit* e, const QString& text) {
      ASSERT_NE(e, nullptr);
      e->setFocus();
      e->selectAll();
      QTest::keyClicks(e, text);
    };
    // A label that is not on show gives an empty string, so comparing with an empty text below
    // means that the line is gone.
    const auto line = [&](const char* name) {
      auto* l = qobject_cast<toolkit::TextLabel*>(named(name));
      return l ? l->text().toStdString() : std::string();
    };
    ASSERT_TRUE(app.click_text("Accounts"));
    ASSERT_TRUE(app.wait_until(
        [&] { return app.find_text(QString::fromUtf8(app::accounts::kUpdatePositionsLabel.data())); }));
    ASSERT_TRUE(app.click_text(QString::fromUtf8(app::accounts::kUpdatePositionsLabel.data())));
    ASSERT_TRUE(app.wait_until([&] { return named("positions-as-of") != nullptr; }));
    type_into(field("positions-as-of"), QStringLiteral("2026-01-02"));
    type_into(field("positions-ticker"), QStringLiteral("AAPL"));
    type_into(field("positions-quantity"), QStringLiteral("10"));
    type_into(field("positions-cost"), QStringLiteral("1500"));

    // A second connection to the same file, which plays the other program.
    auto other = data::sql::Connection::open(harness.database().string(), data::sql::OpenMode::ReadWrite);
    ASSERT_TRUE(other.ok()) << other.error().message;
    // `BEGIN IMMEDIATE` takes SQLite's write lock at once and not at the first write. It fails
    // while the app itself is writing, so it is tried until it succeeds; from then on the app's
    // save cannot get in.
    ASSERT_TRUE(app.wait_until([&] { return other->execute_batch("BEGIN IMMEDIATE").ok(); }));
    ASSERT_TRUE(app.click_text(QStringLiteral("Save positions")));
    // The first of two stages: the save is waiting and not yet refused, and the drawer must still
    // be open with the account in it.
    ASSERT_TRUE(app.wait_until([&] { return line("positions-held") == app::accounts::kHeldLine; }))
        << "the drawer says it waits";
    EXPECT_EQ(s.flows.editing_account.get_untracked(), "acct1");
    // The second stage: the wait is over and the save refused. Only the start of the message is
    // compared, so what stands in the parentheses is left open.
    ASSERT_TRUE(app.wait_until([&] {
      return line("positions-error").starts_with("Another program held the database (");
    })) << line("positions-error");
    EXPECT_EQ(s.flows.editing_account.get_untracked(), "acct1") << "refused: still open";
    // The waiting line and the reason must not stand together, since the wait has ended.
    EXPECT_EQ(line("positions-held"), "");
    // Checked first because the next lines use the fields without a null check.
    ASSERT_NE(field("positions-quantity"), nullptr);
    EXPECT_EQ(field("positions-ticker")->text(), QStringLiteral("AAPL"));
    EXPECT_EQ(field("positions-quantity")->text(), QStringLiteral("10"));
    EXPECT_EQ(field("positions-cost")->text(), QStringLiteral("1500"));
    EXPECT_EQ(field("positions-as-of")->text(), QStringLiteral("2026-01-02"));
    EXPECT_TRUE(app.save_png("dated-positions-held-refused.png"));

    // Ends the hold. Nothing was written on this connection, so the commit just gives the lock
    // back.
    ASSERT_TRUE(other->execute_batch("COMMIT").ok());
    // Nothing is typed again: the second save has to work from the text that the refused one left
    // in the form.
    ASSERT_TRUE(app.click_text(QStringLiteral("Save positions")));
    ASSERT_TRUE(app.wait_until([&] { return !s.flows.editing_account.get_untracked(); }))
        << "stored: the drawer closes";
    const auto rows =
        s.portfolio.portfolio_snapshot.with_untracked([](const auto& p) { return p.holding_snapshots; });
    // Looks for the row by account, security, date and quantity, which shows that the kept text
    // was stored and not an empty or altered form.
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const data::repo::HoldingSnapshot& r) {
      return r.account_id.str() == "acct1" && r.security_id.str() == "AAPL" &&
             core::format_date(r.as_of) == "2026-01-02" && r.quantity == core::Decimal(10);
    }));
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

}  // namespace
}  // namespace vek::app::ui::accounts
