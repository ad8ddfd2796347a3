// The transactions table as a person sees it: cells offscreen over a fresh window state
// (currency pill, masking in place, the account dot following its account), and the real
// window through the end-to-end harness on the seeded M portfolio, searching by tag.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/accounts/account_accent.h"
#include "app/logic/kit/components/table/display_rows.h"
#include "app/logic/kit/platform/file_chooser.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/pages/transactions/columns.h"
#include "app/logic/pages/transactions/pagination.h"
#include "app/logic/tests/startup_fakes.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/logic/window/display/account_names.h"
#include "app/logic/window/display/transaction_row.h"
#include "app/logic/window/state/app_state.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/components/table/table_view.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/transactions/cells_view.h"
#include "app/ui/pages/transactions/transactions_page_view.h"
#include "app/ui/tests/widget_suite.h"
#include "app/ui/window/main_window.h"
#include "data/repo/tags.h"
#include "data/repo/transaction_listing.h"

namespace vek::app::ui::transactions {
namespace {

using core::TransactionKind;

std::vector<ui::toolkit::TextLabel*> labels_in(QWidget* root) {
  // findChildren returns descendants only, so a root that is itself a label is put in front.
  // Callers that take front() then get the main text whether or not the cell wraps it.
  auto found = root->findChildren<ui::toolkit::TextLabel*>();
  if (auto* self = qobject_cast<ui::toolkit::TextLabel*>(root)) found.prepend(self);
  return {found.begin(), found.end()};
}

// The texts of the labels shown in `root` (a hidden currency pill is not read).
std::vector<std::string> shown_texts(QWidget* root) {
  std::vector<std::string> out;
  // The cells are never put on screen, so isVisible would be false for all of them. isVisibleTo
  // asks whether a label would show along with root. The root itself is let through, since a
  // widget without a parent counts as hidden until it is shown.
  for (auto* l : labels_in(root))
    if (l == root || l->isVisibleTo(root)) out.push_back(l->text().toStdString());
  return out;
}

// Reads hidden labels as well, unlike shown_texts, so it fits cells where no label is expected to
// be hidden.
std::vector<std::string> texts_in(QWidget* root) {
  std::vector<std::string> out;
  for (auto* l : labels_in(root)) out.push_back(l->text().toStdString());
  return out;
}

app::transactions::TransactionRow sample(TransactionKind kind, const char* stored, core::Currency currency) {
  // The stored sign is the opposite of the one displayed: a sale stored as -250 reads +€250.00,
  // and a purchase stored as 1480 reads -$1,480.00. The lookups are empty, so tests that need an
  // account label or a security name set it on the row.
  core::Transaction t;
  t.id = core::TransactionId("t1");
  t.account_id = core::AccountId("acct-1");
  t.security_id = core::SecurityId("SAP");
  t.kind = kind;
  t.quantity = core::dec("12.5");
  t.price = core::Money{core::dec("118.40"), currency};
  t.amount = core::Money{core::dec(stored), currency};
  t.trade_date = core::Date{std::chrono::year(2024), std::chrono::March, std::chrono::day(7)};
  return window::build_transaction_row(t, {}, {}, core::FxRates{}, core::Currency::USD);
}

// Builds single cells, and one whole table, over a fresh state without a window frame. Widgets
// come from make() or are added to made by hand, and TearDown deletes them, so a test must not
// delete them or list a child of a listed widget.
class TransactionCells : public ui::test_support::WidgetSuite {
 protected:
  void SetUp() override {
    UiContextTest::SetUp();
    home.env.set("VEK_CONFIG_DIR", (home.home() / "config").string());
    // Colours are compared below, so the theme is set to the built-in one and does not depend on
    // what ran before.
    theme_signal().set(core::theme::built_in_default());
    s = scope.run([] { return state::AppState::create_empty(); });
  }
  void TearDown() override {
    // The widgets go before the base class tears down, while the scope and the signals they were
    // built on are still there.
    for (QWidget* w : made) delete w;
    QApplication::processEvents();
    UiContextTest::TearDown();
  }
  // Runs the builder inside the fixture's scope, so that the effects following a signal such as
  // the base currency belong to it, and takes over the widget it returns.
  template <class F>
  QWidget* make(F&& f) {
    QWidget* w = scope.run(std::forward<F>(f));
    made.push_back(w);
    return w;
  }
  // The index is a position in the list of columns: these tests use 1 for the account, 5 for the
  // quantity, 6 for the price and 7 for the amount. A change to the column order has to be
  // followed here.
  app::components::table::ColumnLook look(size_t column) const {
    return app::components::table::column_look(columns[column]);
  }

  app::testing::TempHome home;
  state::AppState s;
  app::transactions::TransactionColumns columns = app::transactions::transaction_columns();
  std::vector<QWidget*> made;
};

// Both rows are the same sale and differ only in currency. With dollars as the base, only the euro
// row shows a pill, and shown_texts leaves out a pill that is present but hidden.
TEST_F(TransactionCells, ForeignAmountsCarryTheirCurrencyPill) {
  s.portfolio.base_currency.set(core::Currency::USD);
  QWidget* eur = make([&] {
    return amount_cell(sample(TransactionKind::Sell, "-250", core::Currency::EUR), look(7),
                       s.portfolio.base_currency);
  });
  QWidget* usd = make([&] {
    return amount_cell(sample(TransactionKind::Sell, "-250", core::Currency::USD), look(7),
                       s.portfolio.base_currency);
  });
  EXPECT_EQ(shown_texts(eur), (std::vector<std::string>{"+€250.00", "EUR"}));
  EXPECT_EQ(shown_texts(usd), (std::vector<std::string>{"+$250.00"}));
}

// Rows the table keeps through a switch of the base currency: the pill leaves the amount now
// in the base and comes to the one that left it, on the same cells.
TEST_F(TransactionCells, KeptAmountCellsFollowANewBaseCurrency) {
  // The builders are given the portfolio state and not one fixed currency, so the cells they make
  // can follow a later change. Entry 7 builds the amount cell.
  const auto cells = transaction_cells(columns, s.portfolio, s.portfolio.accounts);
  s.portfolio.base_currency.set(core::Currency::USD);
  QWidget* eur = make([&] { return cells[7](sample(TransactionKind::Sell, "-250", core::Currency::EUR)); });
  QWidget* usd = make([&] { return cells[7](sample(TransactionKind::Sell, "-250", core::Currency::USD)); });
  const auto shown = shown_texts;
  EXPECT_EQ(shown(eur), (std::vector<std::string>{"+€250.00", "EUR"}));
  EXPECT_EQ(shown(usd), (std::vector<std::string>{"+$250.00"}));

  // Neither cell is built again after this, so the pill has to move by itself: the euro row loses
  // it and the dollar row gains one.
  s.portfolio.base_currency.set(core::Currency::EUR);
  EXPECT_EQ(shown(eur), (std::vector<std::string>{"+€250.00"}));
  EXPECT_EQ(shown(usd), (std::vector<std::string>{"+$250.00", "USD"}));
}

// Quantity and amount tell what a person holds and are masked, while the price of a security stays
// readable. The check covers hiding and showing again on the same widgets.
TEST_F(TransactionCells, QuantityAndAmountMaskInPlaceAndPriceNever) {
  const app::transactions::TransactionRow row = sample(TransactionKind::Buy, "1480", core::Currency::USD);
  QWidget* qty = make([&] { return quantity_cell(row, look(5)); });
  QWidget* price = make([&] { return price_cell(row, look(6)); });
  QWidget* amount = make([&] { return amount_cell(row, look(7), s.portfolio.base_currency); });
  // The label pointers are kept so that the test can tell a change of text inside the cell from a
  // cell that was rebuilt.
  auto* qty_label = labels_in(qty).front();
  auto* amount_label = labels_in(amount).front();
  EXPECT_EQ(qty_label->text().toStdString(), "12.5");
  EXPECT_EQ(amount_label->text().toStdString(), "-$1,480.00");

  // No events are run between this and the checks, so the labels must have changed by the time set
  // returns.
  hidden.set(true);
  const std::string mask(visibility::kMask);
  EXPECT_EQ(labels_in(qty).front(), qty_label) << "the same label, not a rebuilt one";
  EXPECT_EQ(qty_label->text().toStdString(), mask);
  EXPECT_EQ(amount_label->text().toStdString(), mask);
  EXPECT_EQ(texts_in(price), (std::vector<std::string>{"$118.40"}));

  // Showing again must bring back the formatted figure, so masking may not lose it.
  hidden.set(false);
  EXPECT_EQ(amount_label->text().toStdString(), "-$1,480.00");
}

TEST_F(TransactionCells, AccountDotFollowsTheAccountsColour) {
  core::Account account;
  account.id = core::AccountId("acct-1");
  // The account has no colour of its own yet, so the dot falls back to the one derived from the
  // account's id.
  s.portfolio.accounts.set({account});
  app::transactions::TransactionRow row = sample(TransactionKind::Buy, "10", core::Currency::USD);
  // The label holds more than the cell shows: the leading institution and the dash are dropped,
  // which leaves "Roth IRA ****5678".
  row.account_label = "Alpha Securities Roth IRA - ****5678";
  QWidget* cell = make([&] { return account_cell(row, look(1), s.portfolio.accounts); });
  auto* dot = cell->findChild<ui::toolkit::View*>(QStringLiteral("transaction-account-dot"));
  ASSERT_NE(dot, nullptr);
  EXPECT_EQ(dot->effective_style().background,
            app::theme::color(app::accounts::account_hash_token("acct-1")));
  EXPECT_EQ(texts_in(cell), (std::vector<std::string>{"Roth IRA ****5678"}));

  account.color = "teal";
  // The whole list is set again with the coloured account in it. The dot pointer is the one found
  // earlier, so the existing cell has to repaint without being remade.
  s.portfolio.accounts.set({account});
  EXPECT_EQ(dot->effective_style().background, app::theme::tag_color(*core::TagColor::parse("teal")));
}

// A window narrower than the table's least row: the table scrolls sideways, and a
// seven-figure amount with its currency pill takes the Amount column's measured width in the
// header and every row, so the whole of it and its pill are reached at the scroll's end.
TEST_F(TransactionCells, ASevenFigureAmountAndItsPillShowWholeWhereTheTableScrollsSideways) {
  std::vector<app::transactions::TransactionRow> rows;
  for (int i = 0; i < 4; ++i) {
    // Only the first row has the long amount. The column must be measured over the rows and not
    // taken from a typical one, as the other three need far less room.
    rows.push_back(sample(TransactionKind::Sell, i == 0 ? "-1234567.89" : "-250", core::Currency::EUR));
    // sample() gives every row the id t1, while the table uses the id as its row key, so each row
    // gets its own.
    rows.back().id = "t" + std::to_string(i);
    // Long names compete with the amount for the width, which is when a column would be squeezed.
    rows.back().account_label = "Individual Brokerage Account";
    rows.back().security_name = "Vanguard Total World Stock ETF Admiral Shares";
  }
  ASSERT_EQ(rows[0].amount_text, "+€1,234,567.89");
  // Shared between the cell builders and the table's configuration, so the index 7 used below
  // means the same column in the header and in the rows.
  auto columns =
      std::make_shared<const app::transactions::TransactionColumns>(app::transactions::transaction_columns());
  ui::components::table::TableViewConfig<app::transactions::TransactionRow> config;
  config.cells = transaction_cells(*columns, s.portfolio, s.portfolio.accounts);
  config.table.columns = columns;
  config.table.row_key = [](const app::transactions::TransactionRow& r) { return r.id; };
  config.table.grouping_on = [] { return false; };
  config.table.row_height = 36;
  // Below this width the table is meant to scroll and not to shrink its columns. At 700 the test
  // demands that there is something to scroll.
  config.table.content_width = app::transactions::least_row_width(*columns);
  // Only the window is put in made. The table becomes its child and is deleted with it, so listing
  // both would delete the table twice.
  auto* window = new QWidget;
  made.push_back(window);
  QWidget* table = scope.run([&] {
    return ui::components::table::table_view(std::move(config),
                                             app::components::table::make_table_state(rows));
  });
  table->setParent(window);
  for (const int width : {700, 1000}) {
    SCOPED_TRACE(width);
    window->resize(width, 400);
    table->setGeometry(0, 0, width, 400);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ui::test_support::settle_views();
    auto* body = table->findChild<ui::components::table::VirtualRows*>();
    ASSERT_NE(body, nullptr);
    // The views are settled first so that the bar's maximum reflects the new width, and again
    // afterwards so that the cells have moved before their edges are measured. If nothing needs
    // scrolling the maximum is 0 and this changes nothing.
    body->horizontalScrollBar()->setValue(body->horizontalScrollBar()->maximum());
    ui::test_support::settle_views();
    if (width == 700) {
      EXPECT_GT(body->horizontalScrollBar()->maximum(), 0) << "the table scrolls sideways";
    }

    // value(7) gives null when there are too few header cells, and the assertion below then
    // reports it where an index would run past the end.
    QWidget* header = table->findChildren<QWidget*>(QStringLiteral("table-header-cell")).value(7);
    ui::toolkit::TextLabel* amount = nullptr;
    for (auto* l : table->findChildren<ui::toolkit::TextLabel*>(QStringLiteral("transaction-amount")))
      if (l->text() == QString::fromStdString(rows[0].amount_text)) amount = l;
    ASSERT_TRUE(header && amount);
    QWidget* cell = amount->parentWidget();
    ASSERT_EQ(cell->objectName(), QStringLiteral("transaction-amount-cell"));
    // The widgets have different parents, so their right edges are compared in the table's
    // coordinates.
    const auto right = [&](QWidget* w) { return w->mapTo(table, QPoint(w->width(), 0)).x(); };
    EXPECT_GE(amount->width(), amount->sizeHint().width()) << "the amount is not cut";
    EXPECT_EQ(cell->width(), header->width()) << "the cell is as wide as its column";
    EXPECT_EQ(right(cell), right(header)) << "and stands under its header";
    EXPECT_LE(right(cell), right(body->viewport())) << "the scroll reaches the column's end";
    // The amount is the first direct child of the cell and the pill the second. Searching direct
    // children only keeps widgets nested inside them from shifting the index.
    QWidget* pill = cell->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).value(1);
    ASSERT_NE(pill, nullptr);
    EXPECT_LE(right(pill), right(cell));
  }
}

// A new user on the seeded M portfolio opens Transactions and types a tag into the search:
// one load after the debounce, and the rows are those a direct query for the tag's members
// gives, each of a tagged security. The search is emptied again at the end.
void searching_by_tag_shows_only_the_tagged_securities_rows(testing::Running& app) {
  app.open(state::View::Transactions);  // the sidebar's "Activity" button
  auto* root = dynamic_cast<TransactionsPageView*>(
      app.window().findChild<QWidget*>(QStringLiteral("transactions-page")));
  ASSERT_NE(root, nullptr);
  const app::transactions::TransactionsPageState page = root->page_state();
  // Waits for the opening load to finish, so that the generation read later does not belong to a
  // load still under way.
  ASSERT_TRUE(app.wait_until([&] {
    const auto r = app.state().loaded.transactions_page.get_untracked();
    return r && !r->rows.empty() && !app.state().loaded.transactions_loading.get_untracked();
  }));
  // The search goes by tag, so nothing is typed until the map of tags by symbol has arrived.
  ASSERT_TRUE(app.wait_until([&] { return app.state().subject.symbol_tags.get_untracked() != nullptr; }));

  auto members = data::repo::list_security_tag_memberships(app.repository());
  ASSERT_TRUE(members.ok()) << members.error().fmt();
  std::set<std::string> tagged;
  // The members come straight from the repository, which gives a measure independent of the page's
  // own search. The set keeps each security once.
  for (const auto& m : *members)
    if (m.tag_id.str() == "tag-bench-3") tagged.insert(m.security_id.str());
  ASSERT_FALSE(tagged.empty());

  // Stored transactions replaced meanwhile (a background refresh) reload too; only the
  // keystrokes are counted.
  auto replaced = std::make_shared<uint64_t>(0);
  // The counter lives in a scope of its own, so it can be dropped without touching the effects of
  // the running app.
  const reactive::Scope watch = reactive::Scope::root().child();
  watch.run([&] {
    auto first = std::make_shared<bool>(true);
    reactive::create_effect([rows = app.state().portfolio.transaction_rows, replaced, first] {
      rows.track();
      // An effect runs once when it is created. The exchange returns true on that run, so it is
      // not counted, and false from then on, so each later replacement adds one.
      if (!std::exchange(*first, false)) ++*replaced;
    });
  });
  const uint64_t before = page.generation.get_untracked();
  // The five values are set without running events in between, so the debounce should fold them
  // into one load for the last.
  for (const char* typed : {"#", "#t", "#th", "#theme", "#theme3"}) page.search_text.set(typed);
  ASSERT_TRUE(app.wait_until([&] {
    const auto r = app.state().loaded.transactions_page.get_untracked();
    return r && r->sequence > before && !app.state().loaded.transactions_loading.get_untracked();
  }));
  // The generation grows by one for the search and one for each replacement counted. Starting at 4
  // with one refresh meanwhile, it must be 6.
  EXPECT_EQ(page.generation.get_untracked(), before + 1 + *replaced) << "five keystrokes, one load";
  watch.dispose();
  const auto shown = app.state().loaded.transactions_page.get_untracked();
  ASSERT_FALSE(shown->rows.empty());
  for (const auto& r : shown->rows) EXPECT_TRUE(tagged.count(r.security_id)) << r.security_id;

  data::repo::TransactionQuery direct;
  // Sweeps are left out and the limit is the default page size, so that the direct query matches
  // what the page asks for and the totals can be equal.
  direct.filter.hide_sweeps = true;
  // The optional has to hold a list before ids can be appended to it.
  direct.filter.security_ids.emplace();
  for (const auto& id : tagged) direct.filter.security_ids->emplace_back(id);
  direct.limit = app::transactions::kDefaultPageSize;
  auto expected = data::repo::list_transactions_page(app.repository(), direct);
  ASSERT_TRUE(expected.ok()) << expected.error().fmt();
  EXPECT_EQ(shown->total, expected->total_count);
  // The sizes are asserted before the loop, which indexes both lists. Comparing position by
  // position also checks that the page keeps the query's order.
  ASSERT_EQ(shown->rows.size(), expected->rows.size());
  for (size_t i = 0; i < shown->rows.size(); ++i)
    EXPECT_EQ(shown->rows[i].id, expected->rows[i].id.str()) << i;

  // The table shows them: the first row's symbol is on screen.
  QApplication::processEvents();
  EXPECT_TRUE(app.wait_until(
      [&] { return app.find_text(QString::fromStdString(shown->rows.front().symbol)) != nullptr; }));

  const uint64_t searched = page.generation.get_untracked();
  page.search_text.set("");
  // The cleared search has landed only when the generation has moved on and the result shown
  // carries that same number. The caller relies on this, since it goes on to take the unfiltered
  // total as its reference.
  EXPECT_TRUE(app.wait_until([&] {
    const auto r = app.state().loaded.transactions_page.get_untracked();
    return page.generation.get_untracked() > searched && r &&
           r->sequence == page.generation.get_untracked() &&
           !app.state().loaded.transactions_loading.get_untracked();
  }));
}

// Answers every save dialog with one path, as a person picking a file would.
class ChosenPath final : public app::platform::FileChooser {
 public:
  explicit ChosenPath(std::filesystem::path path) : path_(std::move(path)) {}
  // Keeps the proposed file name for the test to check and returns the fixed path without showing
  // a dialog.
  std::optional<std::filesystem::path> save_file(const std::string& name) override {
    proposed = name;
    return path_;
  }
  std::string proposed;

 private:
  std::filesystem::path path_;
};

// Counts lines and not records, so it equals the number of rows plus the header only as long as no
// field contains a line break.
size_t csv_lines(const std::filesystem::path& file) {
  std::ifstream in(file);
  size_t n = 0;
  for (std::string line; std::getline(in, line);) ++n;
  return n;
}

// The Account column of the file's first `n` lines after its header (no field of the seeded
// portfolio before it needs quotes).
std::vector<std::string> exported_accounts(const std::filesystem::path& file, size_t n) {
  std::ifstream in(file);
  std::vector<std::string> out;
  std::string line;
  std::getline(in, line);
  while (out.size() < n && std::getline(in, line)) {
    // The account stands between the first and second commas. In "2024-03-07,Roth IRA,Buy" the
    // first comma is at 10, so from is 11, the next is at 19, and the eight characters between are
    // taken.
    const size_t from = line.find(',') + 1;
    out.push_back(line.substr(from, line.find(',', from) - from));
  }
  return out;
}

// The visible rows of the table, top first.
std::vector<QWidget*> shown_rows(QWidget& window) {
  std::vector<QWidget*> rows;
  for (auto* r : window.findChildren<QWidget*>(QStringLiteral("table-row")))
    if (r->isVisible()) rows.push_back(r);
  // The children come in tree order, so the rows are sorted by their height in the window. The
  // result is empty when no row is visible.
  std::sort(rows.begin(), rows.end(), [](QWidget* a, QWidget* b) {
    return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
  });
  return rows;
}

// A new user on the seeded M portfolio: first a tag typed into the search (above), then
// dividends of the last year exported (as many rows as the strip counts), the last page, one
// account's rows from a row's menu, a row copied, and every row back through "Clear filters".
TEST(TransactionsPageEndToEnd, SearchesByTagThenFiltersExportsPagesNarrowsCopiesAndClears) {
  // The process id keeps runs side by side from sharing a file. Removing a leftover first matters
  // too, because the export is later recognised by the file's existence.
  const std::filesystem::path out =
      std::filesystem::temp_directory_path() / ("vek-tx-export-" + std::to_string(::getpid()) + ".csv");
  std::filesystem::remove(out);
  // Held by the test as well as by the platform, so the proposed name can be read after the
  // export.
  auto chooser = std::make_shared<ChosenPath>(out);
  testing::HarnessOptions options;
  options.seed = testing::Seed::M;
  options.platform = [chooser](app::startup::Platform& p) { p.file_chooser = chooser; };
  testing::Harness harness(options);
  // A fatal assertion inside this function leaves only the function, so the check of how the app
  // ended and the removal of the file still run.
  const testing::Ended end = harness.run([&](testing::Running& app) {
    app.window().resize(1280, 820);
    ASSERT_TRUE(app.wait_for_startup());
    {
      SCOPED_TRACE("searching by tag shows only the tagged securities' rows");
      searching_by_tag_shows_only_the_tagged_securities_rows(app);
    }
    app.open(state::View::Transactions);
    auto* root = dynamic_cast<TransactionsPageView*>(
        app.window().findChild<QWidget*>(QStringLiteral("transactions-page")));
    ASSERT_NE(root, nullptr);
    const app::transactions::TransactionsPageState page = root->page_state();
    const state::AppState& s = app.state();
    // Until the newest load sent is the one shown.
    auto landed = [&] {
      // The number of the result is compared with the page's generation, because an answer to an
      // older load may still be on show after a newer one was sent.
      return app.wait_until([&] {
        const auto r = s.loaded.transactions_page.get_untracked();
        return r && r->sequence == page.generation.get_untracked() &&
               !s.loaded.transactions_loading.get_untracked();
      });
    };
    auto changed_and_landed = [&](uint64_t before) {
      // The generation must first pass the value read before the click. Right after a click the
      // debounce may not have fired, and landed() alone would accept the old result as the new
      // one.
      return app.wait_until([&] { return page.generation.get_untracked() > before; }) && landed();
    };
    ASSERT_TRUE(landed());
    // Taken after the search was emptied and before any filter is set. The last step compares with
    // it.
    const uint64_t everything = s.loaded.transactions_page.get_untracked()->total;

    uint64_t before = page.generation.get_untracked();
    ASSERT_TRUE(app.click_text("Kind"));
    ASSERT_TRUE(app.wait_until([&] { return app.find_text("Dividend") != nullptr; }));
    ASSERT_TRUE(app.click_text("Dividend"));
    // The choice must have reached the page's state before the list is closed and the next chip is
    // opened.
    ASSERT_TRUE(
        app.wait_until([&] { return page.kind_codes.get_untracked() == std::vector<std::string>{"div"}; }));
    // A click beside the list closes it.
    ASSERT_TRUE(app.click_text("Transactions"));
    ASSERT_TRUE(app.click_text("Range"));
    ASSERT_TRUE(app.wait_until([&] { return app.find_text("1Y") != nullptr; }));
    ASSERT_TRUE(app.click_text("1Y"));
    ASSERT_TRUE(changed_and_landed(before));
    EXPECT_EQ(page.kinds.get_untracked(), (std::set<TransactionKind>{TransactionKind::Dividend}));
    EXPECT_EQ(page.range.get_untracked().kind, core::TimeRange::Kind::Year1);
    // The number of matches over all pages. The export, the paging and the narrowing below are all
    // measured against it.
    const uint64_t dividends = s.loaded.transactions_page.get_untracked()->totals.count;
    ASSERT_GT(dividends, 0u);
    EXPECT_TRUE(app.find_text(QString::fromStdString(app::transactions::format_count(dividends))) != nullptr)
        << "the strip's count";

    ASSERT_TRUE(app.click_text("Export"));
    EXPECT_EQ(chooser->proposed.rfind("transactions-", 0), 0u) << chooser->proposed;
    ASSERT_TRUE(app.wait_until([&] { return std::filesystem::exists(out); }));
    {
      std::ifstream in(out);
      std::string header;
      std::getline(in, header);
      EXPECT_EQ(header, "Date,Account,Type,Symbol,Name,Quantity,Price,Amount,Currency,Source");
    }
    // The export takes every match and not only the page on show, so the file has one line more
    // than the count on the strip.
    EXPECT_EQ(csv_lines(out), dividends + 1) << "a header and a line per match";
    {
      SCOPED_TRACE("the file names each row's account as the table's column does");
      const auto shown = s.loaded.transactions_page.get_untracked();
      ASSERT_FALSE(shown->rows.empty());
      const std::vector<std::string> in_file = exported_accounts(out, shown->rows.size());
      ASSERT_EQ(in_file.size(), shown->rows.size());
      std::set<std::string> names;
      for (size_t i = 0; i < in_file.size(); ++i) {
        EXPECT_EQ(in_file[i], shown->rows[i].account_label) << "line " << i + 2;
        names.insert(in_file[i]);
      }
      EXPECT_GT(names.size(), 2u) << "the seeded accounts share two kinds' names";
    }

    // A smaller page, so the dividends take several, then the last of them.
    before = page.generation.get_untracked();
    ASSERT_TRUE(app.click_text("100"));
    ASSERT_TRUE(changed_and_landed(before));
    // More than one page of 100 is needed, or the button to the last page would have nowhere to go
    // and no new load would come.
    ASSERT_GT(dividends, 100u);
    before = page.generation.get_untracked();
    ASSERT_TRUE(app.click_text(QString::fromUtf8("\u00bb")));
    ASSERT_TRUE(changed_and_landed(before));
    // Subtracting one first keeps a full last page from counting as an extra one: 300 dividends
    // give 299 / 100 = 2 and a start at 200, while 301 give a start at 300.
    const uint64_t last_start = 100 * ((dividends - 1) / 100);
    EXPECT_EQ(s.loaded.transactions_page.get_untracked()->offset, last_start);
    {
      SCOPED_TRACE("each account's header counts all its matches, not the rows of this page");
      const auto shown = s.loaded.transactions_page.get_untracked();
      std::map<std::string, uint64_t> on_page;
      for (const auto& r : shown->rows) ++on_page[r.account_id];
      bool part_on_page = false;
      for (const auto& [account, n] : on_page) {
        data::repo::TransactionQuery one;
        // The filter is taken from the page's current query, so the kind and the date range apply
        // here too. Only the account is then set.
        one.filter = app::transactions::listing_query(
                         app::transactions::TransactionsPageRequest{
                             page.query.get_untracked(), {}, 0, app::transactions::kDefaultPageSize})
                         .filter;
        one.filter.account_ids = {core::AccountId(account)};
        // One row is enough, since the total counts all matches whatever the limit.
        one.limit = 1;
        auto counted = data::repo::list_transactions_page(app.repository(), one);
        ASSERT_TRUE(counted.ok()) << counted.error().fmt();
        // Remembers whether some account has more matches than rows on this page. If none had, a
        // header that counted only the page's rows would pass as well.
        part_on_page = part_on_page || n < counted->total_count;
        // at() throws for an account that has no count, so a missing entry fails the test and is
        // not read as zero.
        EXPECT_EQ(shown->account_counts.at(account), counted->total_count) << account;
        // The table builds only the lines in view: the first group's header is at the top.
        if (account != shown->rows.front().account_id) continue;
        const QString header =
            QString::fromStdString(app::components::table::rows_count_text(counted->total_count));
        EXPECT_TRUE(app.wait_until([&] { return app.find_text(header) != nullptr; }))
            << account << " " << header.toStdString() << " (" << n << " on the page)";
      }
      EXPECT_TRUE(part_on_page) << "the last page holds only some of an account's dividends";
    }

    // Only the first row's account.
    auto menu_on_first_row = [&] {
      // The rows are fetched on each call, because every load may replace them. It returns false
      // when there are none, and otherwise waits until the menu has a position.
      const std::vector<QWidget*> rows = shown_rows(app.window());
      if (rows.empty()) return false;
      const QPoint at(300, rows.front()->height() / 2);
      QTest::mousePress(rows.front(), Qt::RightButton, {}, at);
      QTest::mouseRelease(rows.front(), Qt::RightButton, {}, at);
      return app.wait_until([&] { return s.overlays.context_menu_position.get_untracked().has_value(); });
    };
    ASSERT_TRUE(menu_on_first_row());
    const auto items = s.overlays.context_menu_items.get_untracked();
    ASSERT_FALSE(items.empty());
    // The account's entry is the first of the menu, unless the menu begins with an "Open " entry,
    // in which case it is the fifth. The next line makes sure that the label picked is an "Only "
    // entry.
    const std::string account_entry = items[items[0].label.rfind("Open ", 0) == 0 ? 4 : 0].label;
    ASSERT_EQ(account_entry.rfind("Only ", 0), 0u) << account_entry;
    // Read after the menu has opened and just before the click, so that only a load caused by the
    // click can satisfy the wait.
    before = page.generation.get_untracked();
    ASSERT_TRUE(app.click_text(QString::fromStdString(account_entry)));
    ASSERT_TRUE(changed_and_landed(before));
    ASSERT_EQ(page.account_ids.get_untracked().size(), 1u);
    const std::string account = page.account_ids.get_untracked().front();
    const auto narrowed = s.loaded.transactions_page.get_untracked();
    ASSERT_FALSE(narrowed->rows.empty());
    for (const auto& r : narrowed->rows) EXPECT_EQ(r.account_id, account);
    // The first account must hold some but not all of the dividends, so a count that stayed the
    // same would mean the strip did not follow the filter.
    EXPECT_NE(narrowed->totals.count, dividends) << "the strip's count changes";

    ASSERT_TRUE(menu_on_first_row());
    ASSERT_TRUE(app.click_text("Copy row"));
    const QString copied = QGuiApplication::clipboard()->text();
    // Seven fields are joined by six tabs. Empty ones count too, since split keeps them.
    EXPECT_EQ(copied.split('\t').size(), 7) << copied.toStdString();
    // Both notices show, one at a time: the newest first, then the copy's own.
    EXPECT_TRUE(app.wait_until([&] { return app.find_text("Copied") != nullptr; }));
    EXPECT_TRUE(app.wait_until([&] { return app.find_text("Copied to clipboard") != nullptr; }));

    ASSERT_TRUE(menu_on_first_row());
    before = page.generation.get_untracked();
    ASSERT_TRUE(app.click_text("Clear filters"));
    ASSERT_TRUE(changed_and_landed(before));
    // Clearing has to drop the kind, the range and the account together: with any of them left the
    // total would fall short of the one taken at the start.
    EXPECT_EQ(s.loaded.transactions_page.get_untracked()->total, everything) << "every row is back";
  });
  // Checked after the app has ended, so a failure on the way out is reported along with its error
  // and status.
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
  std::filesystem::remove(out);
}

}  // namespace
}  // namespace vek::app::ui::transactions
