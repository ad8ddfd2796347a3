// The Holdings page tried as a new user would, in the real window on the seeded M
// portfolio: sort by value, search a tag, go flat, start a note from a row's menu, save a
// view of two accounts and make it the default; after a restart on the same folder the view
// is back with its pill active, and a double click opens a security's page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/logic/views/accounts/holdings_view.h"
#include "app/tests/vek_harness.h"
#include "app/ui/main_window.h"
#include "core/note.h"
#include "data/views/saved_views.h"

namespace vek::app::testing {
namespace {
namespace holdings_page_harness {

void settle() {
  for (int i = 0; i < 4; ++i) QApplication::processEvents();
}

std::vector<QWidget*> visible_rows(QWidget& window) {
  std::vector<QWidget*> out;
  for (QWidget* w : window.findChildren<QWidget*>(QStringLiteral("table-row")))
    if (w->isVisible()) out.push_back(w);
  return out;
}

QWidget* visible_named(QWidget& window, const QString& name) {
  for (QWidget* w : window.findChildren<QWidget*>(name))
    if (w->isVisible()) return w;
  return nullptr;
}

QLineEdit* search_field(QWidget& window) {
  for (QLineEdit* e : window.findChildren<QLineEdit*>())
    if (e->isVisible() && e->placeholderText() == QStringLiteral("Search ticker or name")) return e;
  return nullptr;
}

size_t column_of(const state::AppState& s, const std::string& id) {
  const auto order = accounts::holdings_column_order(accounts::holdings_config(s));
  for (size_t i = 0; i < order.size(); ++i)
    if (order[i] == id) return i;
  return order.size();
}

TEST(HoldingsPageEndToEnd, TriedAsANewUserWouldAndRecalledAfterARestart) {
  HarnessOptions options;
  options.seed = Seed::M;
  options.user_toml =
      "[holdings]\ndefault_sort = \"name\"\n\n[holdings.drawer]\ndouble_click_to_open = true\n";
  Harness harness(std::move(options));
  std::vector<std::string> two;
  std::string saved_id;

  const Ended first = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    app.open(state::View::Holdings);
    ASSERT_TRUE(app.wait_until(
        [&] { return s.holdings.sort_state.get_untracked() && !visible_rows(app.window()).empty(); }));
    const auto sort = *s.holdings.sort_state.get_untracked();

    // A click on "Mkt Value" sorts by it, largest first.
    ASSERT_TRUE(app.click_text(QStringLiteral("Mkt Value")));
    settle();
    EXPECT_EQ(sort.get_untracked(), (components::table::TableSort{column_of(s, "market_value"), true}));

    // A tag typed into the search keeps its members only.
    const auto tags = s.subject.tags.get_untracked();
    ASSERT_FALSE(tags.empty());
    QLineEdit* search = search_field(app.window());
    ASSERT_TRUE(search);
    const size_t all = s.portfolio.holding_rows.get_untracked().size();
    QTest::keyClicks(search, QString::fromStdString("#" + tags.front().name));
    settle();
    EXPECT_EQ(s.holdings.search_text.get_untracked(), "#" + tags.front().name);
    EXPECT_LT(visible_rows(app.window()).size(), all);

    ASSERT_TRUE(app.click_text(QStringLiteral("Flat")));
    settle();
    EXPECT_TRUE(s.holdings.flat_view.get_untracked());

    // "Add note" from a row's menu opens Notes on a new note on that security and account.
    const auto rows = visible_rows(app.window());
    ASSERT_FALSE(rows.empty());
    QTest::mousePress(rows.front(), Qt::RightButton, {}, QPoint(200, rows.front()->height() / 2));
    QTest::mouseRelease(rows.front(), Qt::RightButton, {}, QPoint(200, rows.front()->height() / 2));
    settle();
    ASSERT_TRUE(app.click_text(QStringLiteral("Add note")));
    settle();
    EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Notes);
    EXPECT_TRUE(s.notes.new_note.get_untracked());
    const auto links = s.notes.new_note_links.get_untracked();
    ASSERT_EQ(links.size(), 2u);
    EXPECT_TRUE(links[0].is<core::NoteLinkTarget::Security>());
    EXPECT_TRUE(links[1].is<core::NoteLinkTarget::Account>());

    // Back on Holdings: two accounts, "Save view", a name, Enter, "Set as default".
    app.open(state::View::Holdings);
    search = search_field(app.window());
    ASSERT_TRUE(search);
    search->clear();
    settle();
    for (const auto& a : s.portfolio.portfolio_snapshot.get_untracked().accounts) {
      if (two.size() == 2) break;
      two.push_back(a.account_id);
    }
    ASSERT_EQ(two.size(), 2u);
    s.holdings.account_filter.set(two);
    ASSERT_TRUE(
        app.wait_until([&] { return visible_named(app.window(), QStringLiteral("save-view-button")); }));
    QTest::mouseClick(visible_named(app.window(), QStringLiteral("save-view-button")), Qt::LeftButton);
    ASSERT_TRUE(app.wait_until([&] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }));
    QWidget* field = QApplication::focusWidget();
    QTest::keyClicks(field, QStringLiteral(" Two accounts "));
    QTest::keyClick(field, Qt::Key_Return);
    settle();
    ASSERT_TRUE(s.holdings.active_saved_view.get_untracked());
    saved_id = *s.holdings.active_saved_view.get_untracked();
    EXPECT_TRUE(saved_id.starts_with("holdings-"));
    QWidget* pill = nullptr;
    for (QWidget* w : app.window().findChildren<QWidget*>(QStringLiteral("saved-view-pill")))
      if (w->isVisible() && w->property("view_id").toString().toStdString() == saved_id) pill = w;
    ASSERT_TRUE(pill);
    QTest::mousePress(pill, Qt::RightButton, {}, QPoint(8, pill->height() / 2));
    QTest::mouseRelease(pill, Qt::RightButton, {}, QPoint(8, pill->height() / 2));
    settle();
    ASSERT_TRUE(app.click_text(QStringLiteral("Set as default")));
    // The writes run on the runtime: wait until the store has the starred view.
    ASSERT_TRUE(app.wait_until([&] {
      auto views = data::views::list_saved_views(app.repository());
      if (!views) return false;
      for (const auto& v : *views)
        if (v.id == saved_id) return v.starred && v.name == "Two accounts";
      return false;
    }));
  });
  ASSERT_TRUE(first.clean()) << first.error;

  const Ended second = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    ASSERT_TRUE(app.wait_until([&] { return s.holdings.active_saved_view.get_untracked() == saved_id; }));
    EXPECT_EQ(s.holdings.account_filter.get_untracked(), two);
    app.open(state::View::Holdings);
    ASSERT_TRUE(app.wait_until([&] { return !visible_rows(app.window()).empty(); }));
    EXPECT_EQ(s.holdings.active_saved_view.get_untracked(), saved_id) << "the table's arrival keeps the view";
    QWidget* row = visible_rows(app.window()).front();
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(200, row->height() / 2));
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(200, row->height() / 2));
    settle();
    EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Security);
  });
  EXPECT_TRUE(second.clean()) << second.error;
}

}  // namespace holdings_page_harness
}  // namespace
}  // namespace vek::app::testing
