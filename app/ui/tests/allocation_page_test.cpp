// The Allocation page through its page-host builder in an offscreen window: built on entry
// and started afresh after leaving, the accounts popup under its button ticking rows into
// the comparison, "Copy weight" on the clipboard with its toast, a scheme switch that builds
// no view, the donut counting securities and not cash, Tab walking the controls with the
// focus ring, and the empty state giving way to the content without a rebuild.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QTest>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/tests/toast_fixture.h"
#include "app/logic/window/state/app_state.h"
#include "app/logic/window/state/network_state.h"
#include "app/ui/kit/charts/donut_view.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/allocation/page_view.h"
#include "app/ui/tests/widget_suite.h"
#include "core/config/config.h"
#include "core/theme/theme.h"

namespace vek::app::ui {
namespace {
namespace allocation_page_test {

state::AllocationInput holding(std::string symbol, std::string value, uint8_t asset_class,
                               std::string account) {
  state::AllocationInput in;
  in.id = "sec-" + symbol;
  in.symbol = symbol;
  in.name = symbol + " Fund";
  in.account_id = std::move(account);
  in.account_type_key = "taxable";
  in.account_type_label = "Taxable";
  in.value = core::dec(value);
  in.asset_class_code = asset_class;
  return in;
}

state::AccountSummary account(std::string id, std::string name) {
  state::AccountSummary a;
  a.account_id = std::move(id);
  a.display_name = std::move(name);
  return a;
}

class AllocationPage : public test_support::WidgetSuite {
 protected:
  void SetUp() override {
    UiContextTest::SetUp();
    theme_signal().set(core::theme::built_in_default());
    s = scope.run([] { return state::AppState::create_empty(); });
    s.portfolio.total_value_text.set("$1,000.00");
    s.portfolio.portfolio_snapshot.update([](state::PortfolioSnapshot& snap) {
      snap.accounts = {account("a1", "Taxable"), account("a2", "Roth IRA"), account("a3", "HSA")};
    });
  }
  void TearDown() override {
    delete window;
    settle();
    UiContextTest::TearDown();
  }
  void set_holdings(std::vector<state::AllocationInput> rows) {
    s.portfolio.portfolio_snapshot.update(
        [&](state::PortfolioSnapshot& snap) { snap.allocation = std::move(rows); });
  }
  void seed() {
    set_holdings(
        {holding("AAPL", "123", 1, "a1"), holding("BND", "677", 3, "a2"), holding("VTI", "200", 2, "a3")});
  }
  void show(int height = 820) {
    window = new QWidget;
    window->resize(1280, height);
    route = scope.run([&] { return allocation::route_allocation_page(s); });
    route->setParent(window);
    route->setGeometry(0, 0, 1280, height);
    window->show();
    settle();
  }
  static void settle() {
    for (int i = 0; i < 4; ++i) {
      QApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  template <class T = QWidget>
  T* one(const QString& name) const {
    for (T* w : window->findChildren<T*>(name))
      if (w->isVisible()) return w;
    return nullptr;
  }
  template <class T = QWidget>
  std::set<T*> all(const QString& name) const {
    auto found = window->findChildren<T*>(name);
    return {found.begin(), found.end()};
  }
  std::string summary_text() const {
    auto* l = one<toolkit::TextLabel>(QStringLiteral("allocation-accounts-summary"));
    return l ? l->text().toStdString() : std::string("<none>");
  }
  // The visible texts under `w`, in order, each followed by "|".
  static std::string texts_in(QWidget* w) {
    std::string out;
    for (auto* l : w->findChildren<toolkit::TextLabel*>())
      if (l->isVisible()) out += l->text().toStdString() + "|";
    return out;
  }
  // The caption and the figure under the title.
  std::string summary_line() const {
    QWidget* host = one(QStringLiteral("allocation-summary"));
    if (!host) return "<none>";
    std::string out;
    for (auto* l : host->findChildren<toolkit::TextLabel*>())
      if (l->isVisible() && l->objectName() != QStringLiteral("allocation-rates-wait"))
        out += (out.empty() ? "" : " ") + l->text().toStdString();
    return out;
  }
  // Ticks or unticks one account in the accounts list, opening it first when it is shut.
  void tick(const QString& name) {
    if (!list_row(name)) click(one(QStringLiteral("allocation-accounts-button")));
    click(list_row(name));
  }
  void close_list() {
    if (list_row(QStringLiteral("Taxable"))) click(one(QStringLiteral("allocation-accounts-button")));
  }
  void click(QWidget* w) {
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
    settle();
  }
  // The visible label of the open accounts list whose text is `text` (a click on it reaches
  // its row).
  QWidget* list_row(const QString& text) const {
    QWidget* page = one(QStringLiteral("allocation-page"));
    for (auto* l : window->findChildren<toolkit::TextLabel*>())
      if (l->isVisible() && l->text() == text && !(page && page->isAncestorOf(l))) return l;
    return nullptr;
  }

  state::AppState s;
  QWidget* window = nullptr;
  QWidget* route = nullptr;
};

TEST_F(AllocationPage, TheAccountsListTicksIntoTheComparisonAndANewShowingStartsAgain) {
  seed();
  s.nav.current_view.set(state::View::Allocation);
  show();
  ASSERT_NE(one(QStringLiteral("allocation-page")), nullptr);
  EXPECT_EQ(summary_text(), "All accounts");

  QWidget* button = one(QStringLiteral("allocation-accounts-button"));
  click(button);
  QWidget* taxable = list_row(QStringLiteral("Taxable"));
  ASSERT_NE(taxable, nullptr) << "the list opened";
  // The card is the widest box under the layer that covers the window.
  QWidget* card = taxable;
  while (card->parentWidget() && card->parentWidget()->width() < window->width()) card = card->parentWidget();
  const QPoint under = button->mapTo(window, QPoint(0, button->height() + 4));
  EXPECT_EQ(card->mapTo(window, QPoint(0, 0)).x(), under.x());
  EXPECT_GE(card->width(), 200);

  click(taxable);
  click(list_row(QStringLiteral("Roth IRA")));
  EXPECT_EQ(summary_text(), "2 of 3 selected");
  QWidget* grid = one(QStringLiteral("allocation-comparison-grid"));
  ASSERT_NE(grid, nullptr) << "two of three accounts compare";
  EXPECT_EQ(grid->findChildren<QWidget*>(QStringLiteral("allocation-chart-card")).size(), 3);
  EXPECT_EQ(one(QStringLiteral("allocation-bucket-table")), nullptr);

  click(list_row(QStringLiteral("HSA")));
  EXPECT_EQ(one(QStringLiteral("allocation-comparison-grid")), nullptr) << "all three: no comparison";

  // Sector picked, then another page and back: the default scheme and every account again.
  auto* index_holder = window->findChild<QWidget*>(QStringLiteral("allocation-section-1"));
  ASSERT_NE(index_holder, nullptr);
  EXPECT_FALSE(index_holder->isVisible());
  s.nav.current_view.set(state::View::Holdings);
  settle();
  EXPECT_EQ(one(QStringLiteral("allocation-page")), nullptr) << "the page went with its scope";
  s.nav.current_view.set(state::View::Allocation);
  settle();
  EXPECT_EQ(summary_text(), "All accounts");
  EXPECT_EQ(one(QStringLiteral("allocation-comparison-grid")), nullptr);
  EXPECT_NE(one(QStringLiteral("allocation-section-0")), nullptr);
}

TEST_F(AllocationPage, CopyWeightPutsTheBucketsWeightOnTheClipboard) {
  seed();
  s.nav.current_view.set(state::View::Allocation);
  show();
  (void)app::testing::drain_toasts();
  auto* donut = one<charts::DonutChartView>(QStringLiteral("allocation-donut"));
  ASSERT_NE(donut, nullptr);
  const auto& slices = donut->state().slices;
  size_t equity = slices.size();
  for (size_t i = 0; i < slices.size(); ++i)
    if (slices[i].label == "Equity") equity = i;
  ASSERT_LT(equity, slices.size());
  donut->on_context_click(equity, false, 0, 40, 50);
  const auto items = s.overlays.context_menu_items.get_untracked();
  ASSERT_GE(items.size(), 2u);
  EXPECT_EQ(s.overlays.context_menu_position.get_untracked(), (state::WindowPoint{40, 50}));
  ASSERT_EQ(items[0].label, "Copy weight");
  (*items[0].action)();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("12.3%"));
  const auto toasts = app::testing::drain_toasts();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].title, "Copied to clipboard");
}

TEST_F(AllocationPage, ASchemeSwitchBuildsNoViewAndEqualDataKeepsTheCharts) {
  seed();
  s.nav.current_view.set(state::View::Allocation);
  show();
  const auto donuts = all<charts::DonutChartView>(QStringLiteral("allocation-donut"));
  const auto tables = all(QStringLiteral("allocation-bucket-table"));
  EXPECT_EQ(donuts.size(), 6u) << "asset class, sector and the four scheme panels";
  // Sector shown through the selector's index: the same views, another one displayed.
  auto* sector = window->findChild<QWidget*>(QStringLiteral("allocation-section-1"));
  ASSERT_NE(sector, nullptr);
  EXPECT_FALSE(sector->isVisible());
  for (auto* seg : window->findChildren<toolkit::TextLabel*>())
    if (seg->isVisible() && seg->text() == QStringLiteral("Sector")) {
      click(seg);
      break;
    }
  EXPECT_TRUE(sector->isVisible());
  EXPECT_EQ(all<charts::DonutChartView>(QStringLiteral("allocation-donut")), donuts);
  EXPECT_EQ(all(QStringLiteral("allocation-bucket-table")), tables);

  // A new snapshot with the same holdings rebuilds no chart.
  seed();
  settle();
  EXPECT_EQ(all<charts::DonutChartView>(QStringLiteral("allocation-donut")), donuts);
}

// Holdings that read Unclassified for want of a stored sector are named under the sector
// panel's title, saying offline that sectors come from market data; the note goes once every
// holding has a sector.
TEST_F(AllocationPage, TheSectorPanelSaysWhyHoldingsReadUnclassified) {
  seed();
  s.portfolio.portfolio_snapshot.update([](state::PortfolioSnapshot& snap) {
    snap.sector_profiles["sec-AAPL"] = {{{core::Sector::Technology, std::nullopt, core::dec("1")}},
                                        core::Coverage::Full};
  });
  s.status.network_state.set(static_cast<uint8_t>(state::NetworkState::Offline));
  s.nav.current_view.set(state::View::Allocation);
  show();
  for (auto* seg : window->findChildren<toolkit::TextLabel*>())
    if (seg->isVisible() && seg->text() == QStringLiteral("Sector")) {
      click(seg);
      break;
    }
  auto* note = one<toolkit::TextLabel>(QStringLiteral("allocation-sector-note"));
  ASSERT_NE(note, nullptr) << "shown under the sector panel's title";
  EXPECT_EQ(note->text().toStdString(),
            "No sector is stored for 2 securities, so they read Unclassified: sectors come from market data, "
            "which is offline.");

  s.status.network_state.set(static_cast<uint8_t>(state::NetworkState::Online));
  settle();
  EXPECT_EQ(
      note->text().toStdString(),
      "No sector is stored for 2 securities yet, so they read Unclassified until market data names one.");

  s.portfolio.portfolio_snapshot.update([](state::PortfolioSnapshot& snap) {
    for (const char* id : {"sec-BND", "sec-VTI"})
      snap.sector_profiles[id] = {{{core::Sector::Energy, std::nullopt, core::dec("1")}},
                                  core::Coverage::Full};
  });
  settle();
  EXPECT_EQ(one<toolkit::TextLabel>(QStringLiteral("allocation-sector-note")), nullptr);
}

TEST_F(AllocationPage, TheDonutCountsTheSecuritiesHeldAndNotTheCash) {
  // One security in two accounts, another, an account's cash and a cash-like holding: two
  // securities, however the cash rows and accounts fall into buckets.
  state::AllocationInput cash_like = holding("CASH", "50", 0, "a2");
  cash_like.id = "demo-cash-USD";
  state::AllocationInput account_cash = holding("CASH", "75", 0, "a1");
  account_cash.id = "__account_cash__a1";
  state::AllocationInput sweep = holding("SPAXX", "25", 0, "a3");
  set_holdings({holding("AAPL", "123", 1, "a1"), holding("AAPL", "77", 1, "a2"),
                holding("VTI", "200", 2, "a3"), cash_like, account_cash, sweep});
  s.nav.current_view.set(state::View::Allocation);
  show();
  auto* donut = one<charts::DonutChartView>(QStringLiteral("allocation-donut"));
  ASSERT_NE(donut, nullptr);
  EXPECT_EQ(donut->state().center_subtitle, "2 securities");
}

// One account ticked in the list: the asset-class ring's centre reads that account's value,
// what its one slice holds, as the other schemes' rings do; the whole portfolio stays above.
TEST_F(AllocationPage, OneAccountsRingReadsWhatItHolds) {
  seed();
  s.nav.current_view.set(state::View::Allocation);
  show();
  auto* donut = one<charts::DonutChartView>(QStringLiteral("allocation-donut"));
  ASSERT_NE(donut, nullptr);
  EXPECT_EQ(donut->state().center_title, "$1,000.00");
  click(one(QStringLiteral("allocation-accounts-button")));
  click(list_row(QStringLiteral("Taxable")));
  EXPECT_EQ(summary_text(), "Taxable");
  donut = one<charts::DonutChartView>(QStringLiteral("allocation-donut"));
  ASSERT_NE(donut, nullptr);
  EXPECT_EQ(donut->state().center_title, "$123.00");
  EXPECT_EQ(donut->state().center_subtitle, "1 security");
}

// The line under the title. Narrowed to one account it is that account's total, said so, as
// the ring below it reads; with cash left out, that account's cash alone is taken off.
TEST_F(AllocationPage, OneAccountsTotalIsTheFigureAboveItsRows) {
  set_holdings({holding("AAPL", "123", 1, "a1"), holding("CASH", "50", 0, "a1"),
                holding("BND", "677", 3, "a2"), holding("CASH", "150", 0, "a3")});
  s.portfolio.portfolio_snapshot.update([](state::PortfolioSnapshot& snap) {
    snap.totals.value = core::dec("1000");
    snap.texts.total_value = "$1,000.00";
  });
  s.nav.current_view.set(state::View::Allocation);
  show();
  EXPECT_EQ(summary_line(), "Total Portfolio Value $1,000.00");
  tick(QStringLiteral("Taxable"));
  EXPECT_EQ(summary_line(), "Total Value of Taxable $173.00");
  close_list();
  click(one(QStringLiteral("allocation-exclude-cash")));
  EXPECT_EQ(summary_line(), "Total Value of Taxable $123.00");
  auto* donut = one<charts::DonutChartView>(QStringLiteral("allocation-donut"));
  ASSERT_NE(donut, nullptr);
  EXPECT_EQ(donut->state().center_title, "$123.00");
  // Every account ticked is the whole portfolio again, under its own name.
  tick(QStringLiteral("Roth IRA"));
  tick(QStringLiteral("HSA"));
  EXPECT_EQ(summary_line(), "Total Portfolio Value $800.00");
}

// An account that holds nothing, ticked alone, says so where its rows would be: no empty
// table, no empty ring, and no other scheme's panel either.
TEST_F(AllocationPage, AnAccountWithNothingHeldSaysSo) {
  s.portfolio.portfolio_snapshot.update(
      [](state::PortfolioSnapshot& snap) { snap.accounts.push_back(account("a4", "Savings")); });
  set_holdings({holding("AAPL", "123", 1, "a1"), holding("CASH", "40", 0, "a3")});
  s.nav.current_view.set(state::View::Allocation);
  show();
  EXPECT_EQ(one(QStringLiteral("allocation-narrowed-empty")), nullptr);
  tick(QStringLiteral("Savings"));
  close_list();
  QWidget* empty = one(QStringLiteral("allocation-narrowed-empty"));
  ASSERT_NE(empty, nullptr) << "an empty box with no word";
  EXPECT_EQ(texts_in(empty), "No holdings in Savings|This account holds no positions and no cash.|");
  EXPECT_EQ(one(QStringLiteral("allocation-donut")), nullptr);
  EXPECT_EQ(one(QStringLiteral("allocation-section-0")), nullptr);
  EXPECT_EQ(summary_line(), "Total Value of Savings $0.00");
  // Cash alone, left out: why it is empty is the switch, not the account.
  tick(QStringLiteral("Savings"));
  tick(QStringLiteral("HSA"));
  close_list();
  click(one(QStringLiteral("allocation-exclude-cash")));
  empty = one(QStringLiteral("allocation-narrowed-empty"));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(texts_in(empty),
            "No holdings in HSA outside cash|Its cash is left out while Exclude cash is on.|");
  click(one(QStringLiteral("allocation-exclude-cash")));
  EXPECT_EQ(one(QStringLiteral("allocation-narrowed-empty")), nullptr);
  EXPECT_NE(one(QStringLiteral("allocation-donut")), nullptr);
}

// Tab walks the page's controls, each wearing the focus ring (the text fields' BorderFocus
// border) without moving; Space chooses a scheme and the focus stays on it.
// The total drift, known once targets are read after the page shows, moves none of the
// controls above the charts: the scheme tabs stay where the pointer aims (a click on Asset
// Class once opened Region, the drift having pushed the tabs left).
TEST_F(AllocationPage, TheTotalDriftShowingMovesNoControl) {
  seed();
  s.nav.current_view.set(state::View::Allocation);
  show();
  const auto places = [&] {
    std::map<QString, QRect> out;
    for (auto* l : window->findChildren<toolkit::TextLabel*>())
      if (l->isVisible() &&
          (l->text() == QStringLiteral("Asset Class") || l->text() == QStringLiteral("Region") ||
           l->text() == QStringLiteral("Exclude cash")))
        out[l->text()] = QRect(l->mapTo(window, QPoint(0, 0)), l->size());
    if (auto* toggle = one(QStringLiteral("allocation-exclude-cash")))
      out[QStringLiteral("switch")] = QRect(toggle->mapTo(window, QPoint(0, 0)), toggle->size());
    return out;
  };
  const auto before = places();
  ASSERT_EQ(before.size(), 4u);
  ASSERT_EQ(one(QStringLiteral("allocation-drift-line")), nullptr) << "no targets, no drift";

  core::config::LayeredConfig layers;
  layers.user = *core::config::parse_toml("[allocation.targets]\nequity = 0.55\nfixed_income = 0.45\n");
  s.prefs.config.set(layers);
  settle();
  ASSERT_NE(one(QStringLiteral("allocation-drift-line")), nullptr);
  EXPECT_EQ(places(), before);
}

// The total drift is the asset classes': beside another scheme's breakdown, which has no
// targets, no drift line reads as that breakdown's; back on Asset Class it returns.
TEST_F(AllocationPage, TheTotalDriftShowsOnlyBesideTheAssetClasses) {
  seed();
  core::config::LayeredConfig layers;
  layers.user = *core::config::parse_toml("[allocation.targets]\nequity = 0.55\nfixed_income = 0.45\n");
  s.prefs.config.set(layers);
  s.nav.current_view.set(state::View::Allocation);
  show();
  const auto drift_text = [&]() -> std::string {
    QWidget* line = one(QStringLiteral("allocation-drift-line"));
    if (!line) return "<none>";
    std::string out;
    for (auto* l : line->findChildren<toolkit::TextLabel*>()) out += l->text().toStdString();
    return out;
  };
  const auto choose = [&](const QString& scheme) {
    for (auto* seg : window->findChildren<toolkit::TextLabel*>())
      if (seg->isVisible() && seg->text() == scheme) return click(seg);
    ADD_FAILURE() << "no tab " << scheme.toStdString();
  };
  const std::string asset_classes = drift_text();
  ASSERT_NE(asset_classes, "<none>");
  for (const char* other : {"Sector", "Region", "Account Type", "Currency"}) {
    choose(QString::fromLatin1(other));
    EXPECT_EQ(drift_text(), "<none>") << other;
  }
  choose(QStringLiteral("Asset Class"));
  EXPECT_EQ(drift_text(), asset_classes);
}

TEST_F(AllocationPage, TabReachesTheControlsWithTheFocusRingAndSpaceChoosesOne) {
  seed();
  s.nav.current_view.set(state::View::Allocation);
  show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  const core::theme::Color ring = app::theme::color(core::theme::ThemeToken::BorderFocus);
  const auto tab = [&] {
    QWidget* at = QApplication::focusWidget();
    QTest::keyClick(at ? at : window, Qt::Key_Tab);
    settle();
    return qobject_cast<toolkit::View*>(QApplication::focusWidget());
  };
  const auto text_of = [](toolkit::View* v) {
    auto* label = qobject_cast<toolkit::TextLabel*>(v);
    return label ? label->text() : QString();
  };
  // Unfocused sizes, to hold the ring's box against.
  std::map<QWidget*, QRect> rest;
  for (auto* v : window->findChildren<toolkit::View*>())
    if (v->focusPolicy() & Qt::TabFocus) rest[v] = v->geometry();

  std::set<QString> reached;
  toolkit::View* sector = nullptr;
  bool toggle = false, accounts = false;
  for (int i = 0; i < 40 && !(sector && toggle && accounts); ++i) {
    toolkit::View* v = tab();
    if (!v) continue;
    SCOPED_TRACE(v->objectName().toStdString() + " " + text_of(v).toStdString());
    EXPECT_EQ(v->effective_style().border_top.color, ring);
    EXPECT_EQ(v->effective_style().border_left.color, ring);
    if (rest.contains(v)) {
      EXPECT_EQ(v->geometry(), rest[v]) << "the ring moves nothing";
    }
    reached.insert(text_of(v));
    if (text_of(v) == QStringLiteral("Sector")) sector = v;
    toggle |= v->objectName() == QStringLiteral("allocation-exclude-cash");
    accounts |= v->objectName() == QStringLiteral("allocation-accounts-button");
    if (sector) break;
  }
  for (const char* text : {"Asset Class", "Sector"})
    EXPECT_TRUE(reached.contains(QString::fromLatin1(text))) << text;
  ASSERT_NE(sector, nullptr);

  auto* section = window->findChild<QWidget*>(QStringLiteral("allocation-section-1"));
  ASSERT_NE(section, nullptr);
  EXPECT_FALSE(section->isVisible());
  QTest::keyClick(sector, Qt::Key_Space);
  settle();
  EXPECT_TRUE(section->isVisible()) << "Space chose Sector";
  QPointer<toolkit::View> focused = qobject_cast<toolkit::View*>(QApplication::focusWidget());
  ASSERT_NE(focused, nullptr);
  EXPECT_EQ(text_of(focused), QStringLiteral("Sector")) << "the chosen option keeps the focus";
  EXPECT_EQ(focused->effective_style().border_top.color, ring);

  // Leaving a control takes its ring off; on to the toggle and the accounts button.
  toolkit::View* next = tab();
  ASSERT_NE(focused, nullptr);
  EXPECT_NE(next, focused.data());
  EXPECT_NE(focused->effective_style().border_top.color, ring);
  for (int i = 0; i < 40 && !(toggle && accounts); ++i) {
    toolkit::View* v = tab();
    if (!v) continue;
    EXPECT_EQ(v->effective_style().border_top.color, ring) << v->objectName().toStdString();
    toggle |= v->objectName() == QStringLiteral("allocation-exclude-cash");
    accounts |= v->objectName() == QStringLiteral("allocation-accounts-button");
  }
  EXPECT_TRUE(toggle);
  EXPECT_TRUE(accounts);
}

TEST_F(AllocationPage, TheEmptyStateGivesWayToTheContentWithoutARebuild) {
  s.nav.current_view.set(state::View::Allocation);
  show();
  QWidget* page = one(QStringLiteral("allocation-page"));
  ASSERT_NE(page, nullptr);
  ASSERT_NE(one(QStringLiteral("allocation-empty")), nullptr);
  EXPECT_EQ(one(QStringLiteral("allocation-content")), nullptr);
  size_t buttons = 0;
  for (auto* w : one(QStringLiteral("allocation-empty"))->findChildren<QWidget*>())
    if (w->objectName().contains(QStringLiteral("button")) && w->isVisible()) ++buttons;
  EXPECT_EQ(buttons, 0u) << "no actions";

  seed();
  settle();
  EXPECT_EQ(one(QStringLiteral("allocation-page")), page);
  EXPECT_NE(one(QStringLiteral("allocation-content")), nullptr);
  EXPECT_EQ(one(QStringLiteral("allocation-empty")), nullptr);
}

TEST_F(AllocationPage, AWindowTallerThanThePageLeavesTheRoomBelowItsRows) {
  seed();
  s.nav.current_view.set(state::View::Allocation);
  show(1600);
  // The rows' own parts: their boxes would take a share of the spare room between them.
  QWidget* selector = one(QStringLiteral("allocation-option-selector"));
  QWidget* button = one(QStringLiteral("allocation-accounts-button"));
  QWidget* total = one(QStringLiteral("allocation-summary-value"));
  ASSERT_NE(selector, nullptr);
  ASSERT_NE(button, nullptr);
  ASSERT_NE(total, nullptr);
  const auto bottom = [&](QWidget* w) { return w->mapTo(window, QPoint(0, w->height())).y(); };
  const auto top = [&](QWidget* w) { return w->mapTo(window, QPoint(0, 0)).y(); };
  EXPECT_LE(top(button) - bottom(selector), 40);
  EXPECT_LE(top(total) - bottom(button), 40);
}

}  // namespace allocation_page_test
}  // namespace
}  // namespace vek::app::ui
