// The accounts page as a person uses it: offscreen with a fresh window state, and the real
// window through the end-to-end harness on the seeded S portfolio.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/accounts/account_accent.h"
#include "app/logic/kit/components/table/nav.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/pages/accounts/accounts_page.h"
#include "app/logic/tests/startup_fakes.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/logic/window/state/app_state.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/accounts/accounts_page_view.h"
#include "app/ui/tests/widget_suite.h"
#include "app/ui/window/main_window.h"
#include "core/theme/theme.h"
#include "data/themes/load.h"

namespace vek::app::ui::accounts {
namespace {

using state::AccountListRow;

// Every shown label reading `text` under `root`.
std::vector<ui::toolkit::TextLabel*> shown_labels(QWidget* root, const QString& text) {
  std::vector<ui::toolkit::TextLabel*> out;
  for (auto* l : root->findChildren<ui::toolkit::TextLabel*>()) {
    if (l->text() == text && l->isVisibleTo(root)) out.push_back(l);
  }
  return out;
}

AccountListRow account(std::string id, std::string type, bool snapshot) {
  AccountListRow r;
  r.id = std::move(id);
  r.type_label = std::move(type);
  r.institution = "Broker 1";
  r.last_synced = "Never";
  r.tracking = snapshot;
  return r;
}

// The page alone in a shown window over a fresh window state, motion off.
class AccountsPageView : public ui::test_support::WidgetSuite {
 protected:
  void SetUp() override {
    UiContextTest::SetUp();
    set_prefs([](app::animation::MotionPrefs& p) { p.enabled = false; });
    home.env.set("VEK_CONFIG_DIR", (home.home() / "config").string());
    s = scope.run([] { return state::AppState::create_empty(); });
    window = new QWidget;
    window->resize(1280, 820);
  }
  void TearDown() override {
    delete window;
    QApplication::processEvents();
    UiContextTest::TearDown();
  }
  void build() {
    QWidget* page = scope.run([&] { return accounts_page(s.nav, s.flows, *s.shared); });
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    settle();
  }
  static void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  void click(const QString& text) {
    const auto found = shown_labels(window, text);
    ASSERT_EQ(found.size(), 1u) << text.toStdString();
    QTest::mouseClick(found[0], Qt::LeftButton, {}, found[0]->rect().center());
    settle();
  }

  app::testing::TempHome home;
  state::AppState s;
  QWidget* window = nullptr;
};

TEST_F(AccountsPageView, AddManuallyOpensTheFormFromThePageAndFromTheEmptyState) {
  build();
  EXPECT_TRUE(shown_labels(window, "Connect brokerage").empty()) << "linking is not configured";
  EXPECT_EQ(shown_labels(window, QString::fromUtf8(app::accounts::kLinkingNotice.data())).size(), 1u);
  EXPECT_EQ(shown_labels(window, "No accounts yet").size(), 1u);
  ASSERT_EQ(shown_labels(window, "Add manually").size(), 2u)
      << "the page's button and the empty state's link";

  for (auto* target : shown_labels(window, "Add manually")) {
    s.flows.account_form_request.set(std::nullopt);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    settle();
    EXPECT_EQ(s.flows.account_form_request.get_untracked(), state::AccountFormRequest::NewFromAccounts);
  }
}

// Each account's dot is asked for its colour on every style run: after a switch to a light
// theme it shows that theme's colour (hashed and tag-coloured alike), the same dot, not one rebuilt.
TEST_F(AccountsPageView, AccountDotsTakeTheNewThemesColoursInPlace) {
  AccountListRow tagged = account("b", "Brokerage", true);
  tagged.color = "red";
  s.flows.account_list_rows.set({account("a", "Roth IRA", false), tagged});
  build();
  std::vector<ui::toolkit::View*> dots;
  for (auto* line : window->findChildren<QWidget*>(QStringLiteral("account-row"))) {
    auto* cell = line->findChild<ui::toolkit::View*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(cell, nullptr);
    auto* dot = cell->findChild<ui::toolkit::View*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(dot, nullptr);
    dots.push_back(dot);
  }
  ASSERT_EQ(dots.size(), 2u);
  const std::vector<std::optional<std::string>> keys{std::nullopt, std::string("red")};
  const std::vector<std::string> ids{"a", "b"};
  std::vector<core::theme::Color> dark;
  for (size_t i = 0; i < dots.size(); ++i) {
    dark.push_back(app::accounts::account_accent_color(ids[i], keys[i]));
    EXPECT_EQ(dots[i]->base_style().background, dark[i]);
  }
  core::theme::Theme light = core::theme::built_in_default();
  for (core::theme::Theme& t : data::themes::load_all(std::nullopt))
    if (t.kind == core::theme::ThemeKind::Light) light = t;
  ASSERT_EQ(light.kind, core::theme::ThemeKind::Light);
  theme_signal().set(light);
  settle();
  for (size_t i = 0; i < dots.size(); ++i) {
    SCOPED_TRACE(ids[i]);
    const core::theme::Color now = app::accounts::account_accent_color(ids[i], keys[i]);
    EXPECT_NE(now, dark[i]) << "the light theme colours this account otherwise";
    EXPECT_EQ(dots[i]->base_style().background, now);
  }
  theme_signal().set(core::theme::built_in_default());
}

// Where the wide rows no longer fit their card the account type leaves the headings and its
// column for a caption under the name; in an 800 px window and the narrowest the window
// allows (650 px) every row's actions end inside the card and the card inside the page.
TEST_F(AccountsPageView, ANarrowCardHidesTheAccountTypeAndKeepsEveryRowInside) {
  s.flows.account_list_rows.set({account("a", "Roth IRA", false), account("b", "Brokerage", true)});
  build();
  EXPECT_EQ(shown_labels(window, "ACCOUNT TYPE").size(), 1u);
  EXPECT_EQ(shown_labels(window, "Roth IRA").size(), 1u);
  QWidget* row = shown_labels(window, "Roth IRA")[0]->parentWidget();
  const auto right = [&](QWidget* w) { return w->mapTo(window, QPoint(w->width(), 0)).x(); };

  for (const int width : {760, 800, 650}) {
    SCOPED_TRACE(width);
    window->resize(width, 820);
    settle();
    settle();
    EXPECT_TRUE(shown_labels(window, "ACCOUNT TYPE").empty());
    EXPECT_EQ(shown_labels(window, "NAME").size(), 1u);
    const auto type = shown_labels(window, "Roth IRA");
    ASSERT_EQ(type.size(), 1u) << "the type under the name only";
    EXPECT_NE(type[0]->parentWidget(), row);
    const auto names = shown_labels(window, "Broker 1");
    ASSERT_FALSE(names.empty());
    EXPECT_GT(type[0]->mapTo(window, QPoint()).y(), names[0]->mapTo(window, QPoint()).y());
    QWidget* card = window->findChild<QWidget*>(QStringLiteral("accounts-card"));
    ASSERT_NE(card, nullptr);
    EXPECT_LE(right(card), width);
    for (auto* line : card->findChildren<QWidget*>(QStringLiteral("account-row"))) {
      const QList<QWidget*> cells = line->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
      ASSERT_FALSE(cells.isEmpty());
      EXPECT_LE(right(cells.back()), right(card)) << "the row's actions end inside the card";
    }
    const auto change = shown_labels(
        window, QString::fromUtf8(app::accounts::kChangeTrackingLabel.data(),
                                  static_cast<qsizetype>(app::accounts::kChangeTrackingLabel.size())));
    ASSERT_EQ(change.size(), 2u);
    for (auto* button : change) EXPECT_GE(button->width(), button->sizeHint().width()) << "whole";
  }

  window->resize(1000, 820);
  settle();
  EXPECT_EQ(shown_labels(window, "ACCOUNT TYPE").size(), 1u);
  ASSERT_EQ(shown_labels(window, "Roth IRA").size(), 1u);
  EXPECT_EQ(shown_labels(window, "Roth IRA")[0]->parentWidget(), row) << "restyled, not rebuilt";
}

// A row with one button leaves its last sync the rest of the row: at the window sizes where
// the row has room, neither the heading nor a ledger row's "Never" is cut.
TEST_F(AccountsPageView, TheLastSyncIsCutOnlyWithoutRoom) {
  std::vector<AccountListRow> rows = {account("a", "Roth IRA", false), account("b", "Brokerage", false)};
  for (AccountListRow& r : rows) r.transaction_count = 12;  // a ledger fed by statements
  s.flows.account_list_rows.set(rows);
  build();
  for (const int width : {860, 760, 1280}) {
    SCOPED_TRACE(width);
    window->resize(width, 600);
    settle();
    settle();
    for (const QString& text : {QStringLiteral("LAST SYNCED"), QStringLiteral("Never")}) {
      const auto shown = shown_labels(window, text);
      ASSERT_FALSE(shown.empty()) << text.toStdString();
      for (auto* l : shown) EXPECT_GE(l->width(), l->sizeHint().width()) << text.toStdString() << " cut";
    }
  }
}

TEST_F(AccountsPageView, ConnectShowsTheLinkWhileItRunsAndLeavesItsFailure) {
  int connects = 0;
  s.shared->brokerage_linking_configured = true;
  s.shared->callbacks.brokerage.connect_account =
      std::make_shared<const std::function<void()>>([&] { ++connects; });
  s.flows.account_list_rows.set({account("a", "Brokerage", false)});
  build();
  EXPECT_TRUE(shown_labels(window, QString::fromUtf8(app::accounts::kLinkingNotice.data())).empty());
  auto* connect = window->findChild<ui::toolkit::TextLabel*>("accounts-connect");
  ASSERT_NE(connect, nullptr);
  EXPECT_EQ(connect->text(), "Connect brokerage");
  QTest::mouseClick(connect, Qt::LeftButton, {}, connect->rect().center());
  EXPECT_EQ(connects, 1);

  s.flows.link_status.set(std::string("Waiting for the brokerage"));
  s.flows.linking.set(true);
  settle();
  EXPECT_EQ(connect->text(), "Linking...");
  EXPECT_EQ(shown_labels(window, "Waiting for the brokerage").size(), 1u);
  QTest::mouseClick(connect, Qt::LeftButton, {}, connect->rect().center());
  EXPECT_EQ(connects, 1) << "ignored while the link runs";

  s.flows.linking.set(false);
  s.flows.link_error.set(std::string("The brokerage refused the link."));
  settle();
  EXPECT_EQ(connect->text(), "Connect brokerage");
  EXPECT_TRUE(shown_labels(window, "Waiting for the brokerage").empty()) << "the text remains, the line goes";
  EXPECT_EQ(shown_labels(window, "The brokerage refused the link.").size(), 1u);
}

TEST_F(AccountsPageView, TheEmptyStateConnectsOnlyWithLinkingAndNeverDuringALink) {
  int connects = 0;
  s.shared->brokerage_linking_configured = true;
  s.shared->callbacks.brokerage.connect_account =
      std::make_shared<const std::function<void()>>([&] { ++connects; });
  build();
  const auto connect = shown_labels(window, "Connect brokerage");
  ASSERT_EQ(connect.size(), 2u) << "the page's button and the empty state's";
  // The empty state's button is the box around its label.
  QWidget* in_empty_state =
      (connect[0]->objectName() == "accounts-connect" ? connect[1] : connect[0])->parentWidget();
  s.flows.linking.set(true);
  settle();
  QTest::mouseClick(in_empty_state, Qt::LeftButton, {}, in_empty_state->rect().center());
  EXPECT_EQ(connects, 0) << "ignored while the link runs";
  s.flows.linking.set(false);
  settle();
  QTest::mouseClick(in_empty_state, Qt::LeftButton, {}, in_empty_state->rect().center());
  EXPECT_EQ(connects, 1);
}

// A new user on the seeded S portfolio, linking variables unset: the sidebar shows the
// page with the notice and no Connect button, the one account with its type, tracking and
// "Never", the keymap's Down selects it and "Add manually" asks for the form.
TEST(AccountsPageEndToEnd, ANewUserFindsTheSeededAccountAndAsksToAddOneByHand) {
  testing::HarnessOptions options;
  options.seed = testing::Seed::S;
  options.env = {{"SNAPTRADE_CLIENT_ID", std::nullopt}, {"SNAPTRADE_CONSUMER_KEY", std::nullopt}};
  testing::Harness harness(options);
  const testing::Ended end = harness.run([](testing::Running& app) {
    // A laptop's window whatever screen an earlier suite gave the process.
    app.window().resize(1280, 820);
    ASSERT_TRUE(app.wait_for_startup());
    ASSERT_TRUE(app.click_text("Accounts")) << "the sidebar's entry";
    ASSERT_TRUE(app.wait_until([&] { return app.find_text("Broker 1") != nullptr; }));
    EXPECT_EQ(app.state().nav.current_view.get_untracked(), state::View::Accounts);
    EXPECT_NE(app.find_text(QString::fromUtf8(app::accounts::kLinkingNotice.data())), nullptr);
    EXPECT_EQ(app.find_text("Connect brokerage"), nullptr);
    for (const char* shown : {"Brokerage", "Ledger", "Manual", "Never", "Change\u2026"})
      EXPECT_NE(app.find_text(QString::fromUtf8(shown)), nullptr) << shown;

    // The keymap's Down acts through the window's list slot, which the page filled.
    QWidget* line = app.find_text("Broker 1");
    while (line && line->objectName() != QStringLiteral("account-row")) line = line->parentWidget();
    auto* row = qobject_cast<ui::toolkit::View*>(line);
    ASSERT_NE(row, nullptr);
    const auto selected = app::theme::color(core::theme::ThemeToken::BgSelected);
    EXPECT_NE(row->effective_style().background, selected);
    EXPECT_TRUE(app::components::table::dispatch_list_action(app.state().nav.list_navigator,
                                                             core::keymap::KeymapAction::Kind::ListRowDown));
    QCoreApplication::processEvents();
    EXPECT_EQ(row->effective_style().background, selected);

    ASSERT_TRUE(app.click_text("Add manually"));
    EXPECT_EQ(app.state().flows.account_form_request.get_untracked(),
              state::AccountFormRequest::NewFromAccounts);
    EXPECT_TRUE(app.save_png("accounts-seeded-s.png"));
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

}  // namespace
}  // namespace vek::app::ui::accounts
