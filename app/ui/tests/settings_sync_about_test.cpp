// The Sync and About settings sections offscreen over fake window signals: a fresh install,
// missing credentials, a resync running, the relink warning with and without an action,
// the transaction history block, and the About page's values following their signals while
// it is open, with the updates card's click starting one check.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/pages/settings/draft.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/pages/settings/about_view.h"
#include "app/ui/pages/settings/sync_view.h"
#include "app/ui/tests/widget_suite.h"

namespace vek::app::ui::settings {
namespace {

namespace logic = app::settings;

// Builds the settings sections over signals the tests own, so a test plays the app by setting a
// signal, calling settle and reading the widgets back. SetUp fills ctx with empty values, a test
// adds the actions and flags it needs, and show puts the built section into the window. Because
// ctx is a member, its signals outlive the window that TearDown deletes.
class SettingsSyncAbout : public test_support::WidgetSuite {
 protected:
  void SetUp() override {
    UiContextTest::SetUp();
    // Signals and the counting effect are created inside the scope, and the tests build their
    // sections through the same scope, so both share one reactive owner.
    scope.run([&] {
      ctx.draft = logic::create_draft();
      ctx.config = reactive::create_signal(core::config::LayeredConfig{});
      // The disk layers come from this lambda as an empty config, so the sections see no stored
      // settings and no file is read.
      ctx.disk_layers = [] { return core::config::LayeredConfig{}; };
      logic::SyncInputs& s = ctx.sync;
      s.last_price_sync = reactive::create_signal(std::optional<std::string>());
      s.last_brokerage_sync = reactive::create_signal(std::optional<std::string>());
      s.attempt = reactive::create_signal(std::optional<logic::BrokerageSyncAttempt>());
      s.relink_notice = reactive::create_signal(std::optional<std::string>());
      s.brokerage_error = reactive::create_signal(std::optional<std::string>());
      s.resyncing = reactive::create_signal(false);
      s.prices_refreshing = reactive::create_signal(false);
      s.transaction_rows = reactive::create_signal(std::vector<logic::TransactionSyncRow>());
      logic::UpdateCardInputs& c = ctx.about.card;
      c.phase = reactive::create_signal(app::state::UpdateProgress{});
      c.release = reactive::create_signal(std::optional<app::state::ReleaseDetails>());
      c.checking = reactive::create_signal(false);
      c.message = reactive::create_signal(std::optional<std::string>());
      c.network_state = reactive::create_signal(uint8_t{0});
      c.check = reactive::create_trigger();
      c.install = reactive::create_trigger();
      ctx.about.last_startup = reactive::create_signal(std::optional<std::string>());
      ctx.about.brokerage_user = reactive::create_signal(std::optional<std::string>());
      // Stands in for whatever would perform an update check: it counts firings of the trigger and
      // does nothing else. In particular it leaves `checking` alone, so a check begun by a click
      // does not end by itself.
      reactive::create_effect([this] {
        ctx.about.card.check.track();
        ++checks;
      });
    });
    // An effect has to run once to subscribe to the trigger, and that run also increments the
    // counter. Zeroing it here leaves real firings to be counted.
    checks = 0;
    window = new QWidget;
    window->resize(900, 1400);
  }
  void TearDown() override {
    // The window owns the page through its layout, so this deletes the whole section. It goes
    // before the base teardown, while the reactive context the widgets were built in still exists.
    delete window;
    QApplication::processEvents();
    UiContextTest::TearDown();
  }
  // Adding the page to the layout reparents it to the window, which is what lets named and reading
  // find its widgets. The trailing stretch takes up the spare height of the 1400 pixel window.
  void show(QWidget* page) {
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    layout->addStretch(1);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    settle();
  }
  // Call this after setting a signal and before reading widgets. Handling one event can post
  // another, hence several rounds. Deferred deletes are sent explicitly because processEvents
  // alone does not deliver them outside a running event loop, and a removed block could otherwise
  // still be found.
  static void settle() {
    for (int i = 0; i < 3; ++i) {
      QApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  // Finds the first widget of that name and type that is not hidden within the window. A null
  // result therefore means either absent or hidden, and the tests treat both as not offered.
  template <class W = QWidget>
  W* named(const QString& name) const {
    for (auto* w : window->findChildren<W*>(name))
      if (w->isVisibleTo(window)) return w;
    return nullptr;
  }
  // The shown labels reading exactly `text`.
  int reading(const QString& text) const {
    // Counting instead of stopping at the first match lets a test catch a text shown twice as well
    // as one not shown.
    int n = 0;
    for (auto* l : window->findChildren<toolkit::TextLabel*>())
      if (l->isVisibleTo(window) && l->text() == text) ++n;
    return n;
  }
  // Reads the first label inside a button. A null widget gives an empty string, so a comparison
  // with the expected caption fails instead of crashing.
  static QString label_of(QWidget* w) {
    auto* l = w ? w->findChild<toolkit::TextLabel*>() : nullptr;
    return l ? l->text() : QString();
  }
  // Settles after the press, so callers can check its effects on the next line.
  static void click(QWidget* w) {
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    settle();
  }

  logic::SettingsContext ctx;
  QWidget* window = nullptr;
  int checks = 0;
};

TEST_F(SettingsSyncAbout, AFreshInstallWithoutCredentialsShowsNeverAndCannotResync) {
  int resyncs = 0;
  // The action is supplied on purpose: with it present, the absent resync button below must come
  // from the credentials and not from having nothing to call.
  ctx.sync.resync = std::make_shared<const std::function<void()>>([&] { ++resyncs; });
  show(scope.run([&] { return sync_section(ctx); }));
  EXPECT_EQ(reading(QStringLiteral("Never")), 1) << "the prices' row; no brokerage row";
  EXPECT_EQ(reading(QStringLiteral("No sync attempted yet this install.")), 0) << "no brokerage sync offered";
  EXPECT_EQ(named(QStringLiteral("settings-relink-warning")), nullptr);
  EXPECT_EQ(named(QStringLiteral("settings-brokerage-error")), nullptr);
  EXPECT_EQ(named(QStringLiteral("settings-transaction-history")), nullptr);
  EXPECT_EQ(reading(QStringLiteral("Transaction history")), 0);
  EXPECT_NE(named(QStringLiteral("settings-credentials-note")), nullptr);
  // Nothing that cannot work without the brokerage keys is offered.
  EXPECT_EQ(named(QStringLiteral("settings-resync")), nullptr);
  EXPECT_EQ(reading(QStringLiteral("Automatic sync")), 0);
  EXPECT_EQ(reading(QStringLiteral("How sync works")), 0);
  EXPECT_EQ(resyncs, 0);
  // refresh_prices was left unset, so the button is shown but disabled.
  EXPECT_TRUE(named<toolkit::View>(QStringLiteral("settings-refresh-prices"))->states().disabled)
      << "no price refresh action";
}

TEST_F(SettingsSyncAbout, AResyncRunningReadsResyncingAndTheBlocksFollowTheirSignals) {
  int resyncs = 0;
  // A plain field and not a signal, so it is set before the section is built.
  ctx.sync.configured = true;
  ctx.sync.resync = std::make_shared<const std::function<void()>>([&] { ++resyncs; });
  show(scope.run([&] { return sync_section(ctx); }));
  EXPECT_EQ(named(QStringLiteral("settings-credentials-note")), nullptr);
  // This pointer is used across the signal changes below, so the button has to change its caption
  // and disabled state in place and not be rebuilt.
  auto* resync = named<toolkit::View>(QStringLiteral("settings-resync"));
  ASSERT_NE(resync, nullptr);
  EXPECT_EQ(label_of(resync), QStringLiteral("Resync SnapTrade Now"));
  ctx.sync.resyncing.set(true);
  settle();
  EXPECT_EQ(label_of(resync), QStringLiteral("Resyncing..."));
  EXPECT_TRUE(resync->states().disabled);
  ctx.sync.resyncing.set(false);
  settle();
  click(resync);
  EXPECT_EQ(resyncs, 1);

  // The relink warning without any action: its button is disabled.
  ctx.sync.relink_notice.set(std::string("Your Fidelity connection is disabled."));
  settle();
  ASSERT_NE(named(QStringLiteral("settings-relink-warning")), nullptr);
  // Neither a reconnect nor a connect action is set here, and the resync action does not count as
  // a substitute.
  auto* reconnect = named<toolkit::View>(QStringLiteral("settings-reconnect"));
  ASSERT_NE(reconnect, nullptr);
  EXPECT_TRUE(reconnect->states().disabled);
  ctx.sync.relink_notice.set(std::nullopt);
  settle();
  EXPECT_EQ(named(QStringLiteral("settings-relink-warning")), nullptr);

  ctx.sync.brokerage_error.set(std::string("SnapTrade rejected the request."));
  // A row with no dates at all is what reads as pending its initial sync.
  ctx.sync.transaction_rows.set({{"Brokerage", {}, std::nullopt, std::nullopt}});
  // The trailing 2 is the number that reappears in the status sentence as "2 attempts in a row
  // have failed".
  ctx.sync.attempt.set(
      logic::BrokerageSyncAttempt{"2026-03-05T09:14:00Z", true, std::string("Timed out."), 2});
  settle();
  EXPECT_NE(named(QStringLiteral("settings-brokerage-error")), nullptr);
  EXPECT_EQ(reading(QStringLiteral("Transaction history")), 1);
  EXPECT_EQ(reading(QStringLiteral("Pending initial transaction sync")), 1);
  auto* sentence = named<toolkit::TextLabel>(QStringLiteral("settings-sync-status"));
  ASSERT_NE(sentence, nullptr);
  // Compares the ending alone, which leaves the wording before it free to change.
  EXPECT_TRUE(sentence->text().endsWith(
      QStringLiteral("2 attempts in a row have failed; retries continue with a longer wait each time.")));
}

// Refresh prices is greyed while a refresh runs, as the command bar's button is, and a press
// on it then asks for none; once the refresh has ended a press asks for one.
TEST_F(SettingsSyncAbout, RefreshPricesIsGreyedWhileARefreshRuns) {
  int refreshes = 0;
  // No brokerage is configured in this test, so it also shows that refreshing prices does not
  // depend on one.
  ctx.sync.refresh_prices = std::make_shared<const std::function<void()>>([&] { ++refreshes; });
  show(scope.run([&] { return sync_section(ctx); }));
  auto* refresh = named<toolkit::View>(QStringLiteral("settings-refresh-prices"));
  ASSERT_NE(refresh, nullptr);
  EXPECT_EQ(label_of(refresh), QStringLiteral("Refresh Prices Now"));
  ctx.sync.prices_refreshing.set(true);
  settle();
  EXPECT_TRUE(refresh->states().disabled);
  click(refresh);
  EXPECT_EQ(refreshes, 0);
  // The test ends the refresh itself; the action merely counts, and nothing else in the fixture
  // clears this signal.
  ctx.sync.prices_refreshing.set(false);
  settle();
  EXPECT_FALSE(refresh->states().disabled);
  click(refresh);
  EXPECT_EQ(refreshes, 1);
}

// The reconnect action is left unset and connect takes its place. The notice is set before the
// section is built, so this also covers a warning present from the start, where the resync test
// raises it later.
TEST_F(SettingsSyncAbout, WithoutAReconnectActionTheWarningsButtonConnects) {
  int connects = 0;
  ctx.sync.configured = true;
  ctx.sync.connect = std::make_shared<const std::function<void()>>([&] { ++connects; });
  ctx.sync.relink_notice.set(std::string("Your Fidelity connection is disabled."));
  show(scope.run([&] { return sync_section(ctx); }));
  click(named(QStringLiteral("settings-reconnect")));
  EXPECT_EQ(connects, 1);
}

TEST_F(SettingsSyncAbout, AboutValuesFollowTheirSignalsAndTheCardChecksOnce) {
  show(scope.run([&] { return about_section(ctx); }));
  // Held across the update below, so the label must take the new value in place.
  auto* last = named<toolkit::TextLabel>(QStringLiteral("settings-last-startup"));
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->text(), QStringLiteral("Never"));
  EXPECT_EQ(named<toolkit::TextLabel>(QStringLiteral("settings-customer-id"))->text(),
            QStringLiteral("Not connected"));
  // The signal carries UTF-8 bytes, so the expected text is decoded with fromUtf8 to make the dash
  // compare equal.
  ctx.about.last_startup.set(std::string("812 ms \u2014 2026-03-05 09:14"));
  ctx.about.brokerage_user.set(std::string("user-7f3a"));
  settle();
  EXPECT_EQ(last->text(), QString::fromUtf8("812 ms \u2014 2026-03-05 09:14"));
  EXPECT_EQ(named<toolkit::TextLabel>(QStringLiteral("settings-customer-id"))->text(),
            QStringLiteral("user-7f3a"));

  auto* button = named<toolkit::View>(QStringLiteral("settings-update-button"));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(label_of(button), QStringLiteral("Check for updates"));
  // Drops anything counted while the page was built, so the total covers the two clicks alone.
  checks = 0;
  click(button);
  // The first click starts a check that stays running, since the fixture does not finish it. The
  // second click lands on a disabled button, and the count stays at 1.
  click(button);
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(label_of(button), QString::fromUtf8("Checking\u2026"));
  EXPECT_TRUE(button->states().disabled);
  auto* status = named<toolkit::TextLabel>(QStringLiteral("settings-update-status"));
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->text(), QString::fromUtf8("Checking for updates\u2026"));
  // The switches start on with no startup table and write nothing until changed.
  for (const logic::StartupSwitch& s : logic::startup_switches())
    EXPECT_NE(named(QStringLiteral("settings-switch-") + QString::fromUtf8(s.key.data(), s.key.size())),
              nullptr);
  // Building the page and its switches must not mark the draft as edited.
  EXPECT_FALSE(logic::has_unsaved_changes(ctx.draft));
}

}  // namespace
}  // namespace vek::app::ui::settings
