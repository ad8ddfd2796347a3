// The About and Sync settings sections as a new user meets them in the real window: with a
// loopback update service offering 0.4.0, "Check for updates" on the About page finds it
// (announced once), and the automatic sync switch on the Sync page reaches the resync
// scheduler's flag before Save, with Discard turning it back on. A linked user against a
// loopback brokerage service: the scheduler's first tick, 30 s in on its own clock, resyncs
// the never-synced user without a toast, and "Resync SnapTrade Now" resyncs with one. The
// Usage page measures the real data folder when first opened ("Measuring…", then its sizes),
// and Compact runs the real job: "Working…" with every action greyed, then "Compacted
// database: …" over a new measurement. A new user on the M portfolio presses Connect under
// Accounts: the browser is handed a private page, the status bar waits on the portal, and
// once the person links two accounts there the attempt completes, "Account connected" shows
// and the accounts are on Holdings.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "app/logic/flows/brokerage/portal_handoff.h"
#include "app/logic/flows/update/check.h"
#include "app/logic/kit/toast/toast.h"
#include "app/logic/services/wiring/window_wiring.h"
#include "app/logic/services/workers/history_worker.h"
#include "app/logic/services/workers/usage.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/window/main_window.h"
#include "data/clock.h"
#include "data/net/environment.h"
#include "data/repo/snaptrade_rows.h"
#include "data/secrets.h"
#include "data/tests/fake_http_server.h"
#include "data/tests/snaptrade_service_rig.h"
#include "data/text.h"

namespace vek::app::testing {
namespace {
namespace settings_sync_about_harness {

using namespace std::chrono_literals;

template <class W = QWidget>
W* shown(QWidget& window, const char* name) {
  for (W* w : window.findChildren<W*>(QString::fromUtf8(name)))
    if (w->isVisible()) return w;
  return nullptr;
}

QString label_of(QWidget* w) {
  auto* l = w ? w->findChild<ui::toolkit::TextLabel*>() : nullptr;
  return l ? l->text() : QString();
}

bool click(QWidget* w) {
  if (!w) return false;
  for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
    if (auto* area = qobject_cast<QScrollArea*>(p)) {
      area->ensureWidgetVisible(w);
      QCoreApplication::processEvents();
      break;
    }
  }
  QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
  return true;
}

int shown_labels(QWidget& window, const QString& text) {
  int n = 0;
  for (auto* label : window.findChildren<ui::toolkit::TextLabel*>())
    if (label->isVisible() && label->text() == text) ++n;
  return n;
}

// The first resync entry after `after` that its completion rewrote ("Resyncing SnapTrade…"
// became the summary; the progress lines read "Synced <account>: …").
std::optional<activity::ActivityEntry> finished_resync(const state::AppState& s, uint64_t after) {
  for (const auto& e : s.status.activity.get_untracked())
    if (e.sequence > after && e.kind == activity::ActivityKind::Sync &&
        e.message.starts_with("Synced 1 account"))
      return e;
  return std::nullopt;
}

// The value beside `label` in the Usage page's shown value rows; empty when none reads it.
QString usage_value(QWidget& window, const QString& label) {
  for (QWidget* row : window.findChildren<QWidget*>(QStringLiteral("settings-usage-value"))) {
    if (!row->isVisible()) continue;
    const auto labels = row->findChildren<ui::toolkit::TextLabel*>();
    if (labels.size() == 2 && labels[0]->text() == label) return labels[1]->text();
  }
  return {};
}

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace settings_sync_about_harness
using namespace settings_sync_about_harness;

TEST(SettingsSyncAboutEndToEnd, CheckForUpdatesFindsTheNewVersionTheSyncSwitchPreviewsAndUsageCompacts) {
  // The service offers this build until the test publishes 0.4.0.
  auto published = std::make_shared<std::atomic<bool>>(false);
  data::testing::FakeHttpServer server;
  server.on("/api/release", [published](const data::testing::SeenRequest&) {
    return data::testing::answer_text(published->load() ? R"({"version":"0.4.0"})"
                                                        : R"({"version":"0.3.0"})");
  });
  HarnessOptions options;
  options.seed = Seed::S;
  options.env = {{"VEK_LOG", "warn"}};
  options.platform = [port = server.port()](startup::Platform& p) {
    p.net_environment = [port] { return loopback_services(port); };
    // No background cycle: its fundamentals refresh rewrites stored periods, and one landing
    // after the compaction leaves free pages the test would take for the compaction's.
    p.run_background = false;
    p.start_release_check = [](const services::ReleaseCheckInputs& in) {
      update_flow::UpdateCheckContext c{in.runtime, in.client, in.wake, in.mailbox,
                                        in.offline, in.repo,   "0.3.0", nullptr};
      c.first_delay = 0s;  // the first check at once, not a minute in
      return update_flow::check_loop(c);
    };
  };
  Harness harness(std::move(options));
  const Ended run = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    QWidget& window = app.window();
    window.resize(1280, 820);
    s.nav.settings_section.set(std::string("About"));
    app.open(state::View::Settings);
    ASSERT_TRUE(app.wait_until([&] { return shown(window, "settings-update-button") != nullptr; }));
    auto* status = shown<ui::toolkit::TextLabel>(window, "settings-update-status");
    ASSERT_NE(status, nullptr);
    ASSERT_TRUE(app.wait_until([&] { return status->text() == QStringLiteral("Vek is up to date."); }))
        << status->text().toStdString();
    EXPECT_EQ(label_of(shown(window, "settings-update-button")), QStringLiteral("Check for updates"));
    published->store(true);
    ASSERT_TRUE(click(shown(window, "settings-update-button")));
    ASSERT_TRUE(app.wait_until([&] { return status->text() == QStringLiteral("Vek 0.4.0 is available."); }))
        << status->text().toStdString();
    EXPECT_EQ(label_of(shown(window, "settings-update-button")), QStringLiteral("Update to 0.4.0"));
    const auto release = s.flows.release_details.get_untracked();
    ASSERT_TRUE(release);
    EXPECT_TRUE(release->notify) << "announced with one toast";
    EXPECT_FALSE(s.flows.update_checking.get_untracked());

    // The sandbox has no brokerage keys: the section says so once and offers no resync and
    // no automatic brokerage sync, which could not work; prices and imports stay.
    s.nav.settings_section.set(std::string("Sync"));
    ASSERT_TRUE(app.wait_until([&] { return shown(window, "settings-credentials-note") != nullptr; }));
    EXPECT_EQ(shown(window, "settings-resync"), nullptr);
    EXPECT_EQ(shown(window, "settings-switch-sync.snaptrade_auto_daily"), nullptr);
    EXPECT_NE(shown(window, "settings-refresh-prices"), nullptr);

    // Usage: nothing measured before the page first opens; then the real folder's figures.
    EXPECT_EQ(s.flows.usage_report.get_untracked(), nullptr);
    s.nav.settings_section.set(std::string("Usage"));
    ASSERT_TRUE(app.wait_until([&] { return shown(window, "settings-usage-size") != nullptr; }));
    auto* size = shown<ui::toolkit::TextLabel>(window, "settings-usage-size");
    ASSERT_NE(size, nullptr);
    if (!s.flows.usage_report.get_untracked()) {
      EXPECT_EQ(size->text(), QStringLiteral("Scanning…"));
      EXPECT_NE(app.find_text(QStringLiteral("Measuring the data directory and database…")), nullptr);
    }
    ASSERT_TRUE(app.wait_until([&] { return shown(window, "settings-usage-database") != nullptr; }));
    const auto first = s.flows.usage_report.get_untracked();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->data_dir.ok()) << first->data_dir.error().message;
    ASSERT_TRUE(first->storage.ok()) << first->storage.error().message;
    EXPECT_EQ(std::optional(first->data_dir->root), app.context().data_dir);
    const auto& entries = first->data_dir->entries;
    EXPECT_TRUE(std::ranges::any_of(entries, [](const app::settings::DataDirEntry& e) {
      return e.kind == app::settings::DataDirKind::Database && e.size_bytes > 0;
    })) << "the seeded vek.db";
    EXPECT_EQ(size->text(), qs(data::text::human_bytes(first->data_dir->total_bytes) + " on disk"));
    EXPECT_EQ(usage_value(window, QStringLiteral("Database size")),
              qs(data::text::human_bytes(first->storage->page_size * first->storage->page_count)));

    // Compact: every action greys at once, then the outcome over a new measurement.
    ASSERT_TRUE(click(shown(window, "settings-usage-compact")));
    auto* compact = shown<ui::toolkit::View>(window, "settings-usage-compact");
    if (s.flows.maintenance_running.get_untracked()) {
      EXPECT_EQ(shown<ui::toolkit::TextLabel>(window, "settings-usage-status")->text(),
                QStringLiteral("Working…"));
      EXPECT_TRUE(compact == nullptr || compact->states().disabled);
      auto* rescan = shown<ui::toolkit::View>(window, "settings-usage-rescan");
      EXPECT_TRUE(rescan != nullptr && rescan->states().disabled);
    }
    ASSERT_TRUE(app.wait_until([&] {
      const auto report = s.flows.usage_report.get_untracked();
      auto* status = shown<ui::toolkit::TextLabel>(window, "settings-usage-status");
      return report != first && !s.flows.maintenance_running.get_untracked() && status &&
             status->text().startsWith(QStringLiteral("Compacted database: "));
    })) << label_of(shown(window, "settings-usage-status")).toStdString();
    const auto after = s.flows.usage_report.get_untracked();
    ASSERT_TRUE(after->storage.ok());
    EXPECT_EQ(after->storage->freelist_count, 0U) << "compaction leaves no free pages";
    EXPECT_EQ(usage_value(window, QStringLiteral("Database size")),
              qs(data::text::human_bytes(after->storage->page_size * after->storage->page_count)));
    EXPECT_EQ(usage_value(window, QStringLiteral("Reclaimable by compacting")),
              QStringLiteral("0 B (0% free pages)"));
    EXPECT_FALSE(shown<ui::toolkit::View>(window, "settings-usage-compact")->states().disabled);
  });
  ASSERT_TRUE(run.clean()) << run.error << " status " << run.status;
}

TEST(SettingsSyncAboutEndToEnd, ALinkedUserIsResyncedOnScheduleQuietlyAndByHandWithAToast) {
  namespace rig = data::snaptrade::service_rig;
  rig::Service service;
  service.authorizations = {{"auth-1", std::string("Example Brokerage"), false}};
  rig::ServiceAccount account;
  account.id = "acc-1";
  account.authorization = "auth-1";
  account.name = "Individual";
  account.number = "X-1001";
  account.institution = "Example Brokerage";
  account.raw_type = "Individual";
  account.cash = "125";
  account.positions = {{"VTI", "12", "200.5"}};
  account.activities = {{"a-1", "BUY", "2026-01-05", "VTI", "12", "200.5", "-2406"}};
  service.accounts = {account};
  // The scheduler waits on this clock alone; the rest of the run keeps the harness's time.
  auto clock =
      std::make_shared<data::ManualClock>(std::chrono::sys_days{seeded_today()} + std::chrono::hours{12});

  HarnessOptions options;
  options.seed = Seed::M;
  options.env = {
      {"VEK_LOG", "warn"}, {"SNAPTRADE_CLIENT_ID", "VEK-TEST"}, {"SNAPTRADE_CONSUMER_KEY", "consumer-key"}};
  options.platform = [port = service.server.port(), clock](startup::Platform& p) {
    p.run_background = false;  // no quote cycle through the proxy to call the machine offline
    p.start_brokerage = [start = p.start_brokerage, port, clock](const services::BrokerageInputs& in) {
      services::BrokerageInputs linked = in;
      linked.net_environment = [port] { return loopback_services(port); };
      linked.scheduler_clock = clock;
      return start(linked);
    };
  };
  Harness harness(std::move(options));
  const Ended run = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    QWidget& window = app.window();
    window.resize(1280, 820);
    const auto gate = app.context().window->write_gate;
    ASSERT_NE(gate, nullptr);

    // The user the connect flow would have registered: its row and its secret.
    auto store = data::secrets_store::get();
    ASSERT_TRUE(store.ok());
    auto ref = (*store)->store_snaptrade_secret("user-1", data::Secret("secret-1"));
    ASSERT_TRUE(ref.ok());
    ASSERT_TRUE(data::repo::upsert_snaptrade_user(app.repository(), {"user-1", *ref, core::now_utc()}).ok());

    // The start-up backfill's fetches each log a line; run together with the resync they
    // could push its entry out of the fifty kept before it completes.
    const auto queue = app.context().window->history_queue;
    ASSERT_NE(queue, nullptr);
    // Offline, the backfill waits for the network instead and writes no more lines.
    const auto worker = app.context().window->history_worker;
    ASSERT_TRUE(app.wait_until([&] {
      return (queue->waiting() == 0 && s.history.loading.get_untracked().empty()) ||
             (worker && worker->waiting_offline());
    }));

    // 30 s in, the first tick finds the user never synced and resyncs without a word.
    clock->advance(std::chrono::seconds(29));
    EXPECT_EQ(gate->flag.load(), 0) << "no tick before 30 s";
    clock->advance(std::chrono::seconds(1));
    ASSERT_TRUE(app.wait_until([&] {
      const auto attempt = s.flows.brokerage_attempt.get_untracked();
      return attempt && attempt->automatic && gate->flag.load() == 0;
    }));
    EXPECT_FALSE(s.flows.brokerage_attempt.get_untracked()->error);
    const auto scheduled = finished_resync(s, 0);
    ASSERT_TRUE(scheduled) << "the scheduled resync's entry";
    EXPECT_EQ(scheduled->message, "Synced 1 account · 1 holdings · 1 new transaction · 1 new holding");
    // A toast raised now shows before this one: none says the accounts synced.
    toast::push(toast::ToastKind::Info, "Probe");
    ASSERT_TRUE(app.wait_until([&] { return shown_labels(window, "Probe") == 1; }));
    EXPECT_EQ(shown_labels(window, "Accounts synced"), 0) << "a scheduled resync is quiet";

    // By hand from the Sync section: the entry completes and one toast says so.
    s.nav.settings_section.set(std::string("Sync"));
    app.open(state::View::Settings);
    ASSERT_TRUE(app.wait_until([&] { return shown(window, "settings-resync") != nullptr; }));
    EXPECT_EQ(label_of(shown(window, "settings-resync")), QStringLiteral("Resync SnapTrade Now"));
    ASSERT_TRUE(click(shown(window, "settings-resync")));
    ASSERT_TRUE(app.wait_until([&] { return shown_labels(window, "Accounts synced") == 1; }));
    ASSERT_TRUE(app.wait_until([&] { return gate->flag.load() == 0; }));
    const auto manual = finished_resync(s, scheduled->sequence);
    ASSERT_TRUE(manual) << "the manual resync's entry";
    EXPECT_EQ(manual->message, "Synced 1 account · 1 holdings · no new transactions");
    EXPECT_EQ(manual->state, activity::kFinished);
    const auto attempt = s.flows.brokerage_attempt.get_untracked();
    ASSERT_TRUE(attempt);
    EXPECT_FALSE(attempt->automatic);
    auto* status = shown<ui::toolkit::TextLabel>(window, "settings-sync-status");
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->text().endsWith(QStringLiteral("(manual), completed.")))
        << status->text().toStdString();
    EXPECT_NE(shown(window, "settings-transaction-sync-row"), nullptr) << "the linked account's history";

    // The automatic sync switch reaches the scheduler before Save; Discard puts it back.
    const auto flag = app.context().window->daily_sync;
    ASSERT_NE(flag, nullptr);
    const bool was = flag->load();
    ASSERT_TRUE(app.wait_until(
        [&] { return shown(window, "settings-switch-sync.snaptrade_auto_daily") != nullptr; }));
    ASSERT_TRUE(click(shown(window, "settings-switch-sync.snaptrade_auto_daily")));
    EXPECT_TRUE(app.wait_until([&] { return flag->load() != was; })) << "previewed before Save";
    EXPECT_TRUE(s.nav.settings_dirty.get_untracked());
    ASSERT_TRUE(click(shown(window, "settings-discard")));
    EXPECT_TRUE(app.wait_until([&] { return flag->load() == was; })) << "Discard turns it back";
    EXPECT_FALSE(s.nav.settings_dirty.get_untracked());
  });
  ASSERT_TRUE(run.clean()) << run.error << " status " << run.status;
}

// The browser a new user finishes the portal in: it keeps what it was handed, and the test
// says when the person is done.
class PortalBrowser final : public snaptrade_flow::PortalLauncher {
 public:
  snaptrade_flow::BrokerageResult<vek::Unit> open_file(const std::filesystem::path& file) override {
    std::lock_guard lock(mu);
    opened.push_back(file);
    return vek::Unit{};
  }
  std::vector<std::filesystem::path> pages() {
    std::lock_guard lock(mu);
    return opened;
  }

 private:
  std::mutex mu;
  std::vector<std::filesystem::path> opened;
};

TEST(SettingsSyncAboutEndToEnd, ANewUserConnectsABrokerageThroughTheBrowserAndSeesItsAccounts) {
  namespace rig = data::snaptrade::service_rig;
  rig::Service service;
  std::mutex service_mu;  // the portal's change lands while the server answers
  service.server.otherwise([&](const data::testing::SeenRequest& r) {
    std::lock_guard lock(service_mu);
    if (r.path == "/api/v1/snapTrade/listUsers") return data::testing::answer_text("[]");
    if (r.path == "/api/v1/snapTrade/registerUser")
      return data::testing::answer_text(R"({"userId":"user-new","userSecret":"secret-new"})");
    if (r.path == "/api/v1/snapTrade/login")
      return data::testing::answer_text(R"({"redirectURI":"https://portal.example/c?token=PORTAL-TOKEN"})");
    return service.answer(r);
  });
  auto browser = std::make_shared<PortalBrowser>();

  HarnessOptions options;
  options.seed = Seed::M;
  options.env = {
      {"VEK_LOG", "warn"}, {"SNAPTRADE_CLIENT_ID", "VEK-TEST"}, {"SNAPTRADE_CONSUMER_KEY", "consumer-key"}};
  options.platform = [port = service.server.port(), browser](startup::Platform& p) {
    p.run_background = false;
    p.start_brokerage = [start = p.start_brokerage, port, browser](const services::BrokerageInputs& in) {
      services::BrokerageInputs linked = in;
      linked.net_environment = [port] { return loopback_services(port); };
      linked.portal_launcher = browser;
      return start(linked);
    };
  };
  Harness harness(std::move(options));
  const Ended run = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    QWidget& window = app.window();
    window.resize(1280, 820);
    // The backfill's lines could push the attempt's entry out of the fifty kept.
    const auto queue = app.context().window->history_queue;
    ASSERT_NE(queue, nullptr);
    // Offline, the backfill waits for the network instead and writes no more lines.
    const auto worker = app.context().window->history_worker;
    ASSERT_TRUE(app.wait_until([&] {
      return (queue->waiting() == 0 && s.history.loading.get_untracked().empty()) ||
             (worker && worker->waiting_offline());
    }));

    s.nav.settings_section.set(std::string("Accounts"));
    app.open(state::View::Settings);
    ASSERT_TRUE(app.wait_until([&] { return shown(window, "settings-accounts-connect") != nullptr; }));
    ASSERT_TRUE(click(shown(window, "settings-accounts-connect")));

    // The browser got a private page, not the link, and the status bar says what to do.
    ASSERT_TRUE(app.wait_until([&] {
      auto* line = shown<ui::toolkit::TextLabel>(window, "status-connect-label");
      return line && line->text() == QStringLiteral("Waiting for you to finish in the browser…");
    }));
    const auto pages = browser->pages();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages.front().string().find("PORTAL-TOKEN"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(pages.front())) << "kept while the person is in the portal";

    // In the portal the person links a brokerage with two accounts.
    {
      std::lock_guard lock(service_mu);
      service.authorizations = {{"auth-1", std::string("Example Brokerage"), false}};
      rig::ServiceAccount individual;
      individual.id = "acc-1";
      individual.authorization = "auth-1";
      individual.name = "Linked Individual";
      individual.number = "X-2001";
      individual.institution = "Example Brokerage";
      individual.raw_type = "Individual";
      individual.cash = "300";
      individual.positions = {{"VTI", "10", "210"}};
      individual.activities = {{"a-1", "BUY", "2026-01-05", "VTI", "10", "210", "-2100"}};
      rig::ServiceAccount roth = individual;
      roth.id = "acc-2";
      roth.name = "Linked Roth";
      roth.number = "X-2002";
      roth.raw_type = "Roth IRA";
      roth.positions = {{"VXUS", "20", "60"}};
      roth.activities = {{"a-2", "BUY", "2026-01-06", "VXUS", "20", "60", "-1200"}};
      service.accounts = {individual, roth};
    }

    std::optional<activity::ActivityEntry> connected;
    ASSERT_TRUE(app.wait_until([&] {
      for (const auto& e : s.status.activity.get_untracked())
        if (e.kind == activity::ActivityKind::Sync && e.message.starts_with("Connected · ")) connected = e;
      return connected.has_value();
    }));
    EXPECT_EQ(connected->message, "Connected · 2 accounts · 2 holdings · 2 transactions");
    EXPECT_EQ(connected->state, activity::kFinished);
    ASSERT_TRUE(app.wait_until([&] { return shown_labels(window, "Account connected") == 1; }));
    ASSERT_TRUE(app.wait_until([&] { return !std::filesystem::exists(pages.front()); }))
        << "the page goes with the attempt";
    for (const auto& e : s.status.activity.get_untracked())
      EXPECT_EQ(e.message.find("PORTAL-TOKEN"), std::string::npos) << e.message;

    app.open(state::View::Holdings);
    // Both new accounts hold their positions in the rebuilt portfolio.
    std::set<std::string> held;
    const bool both = app.wait_until([&] {
      std::set<std::string> linked;
      for (const core::Account& a : s.portfolio.accounts.get_untracked())
        if (a.institution == "Example Brokerage") linked.insert(a.id.str());
      held.clear();
      for (const auto& row : s.portfolio.holding_rows.get_untracked())
        if (linked.contains(row.account_id)) held.insert(row.ticker);
      return linked.size() == 2 && held.contains("VTI") && held.contains("VXUS");
    });
    std::string accounts;
    for (const core::Account& a : s.portfolio.accounts.get_untracked())
      accounts += a.institution + "/" + a.display_name.value_or("") + "; ";
    ASSERT_TRUE(both) << accounts << " held: " << held.size();
    // Found on the Holdings page by its ticker.
    QLineEdit* search = nullptr;
    ASSERT_TRUE(app.wait_until([&] {
      for (QLineEdit* e : window.findChildren<QLineEdit*>())
        if (e->isVisible() && e->placeholderText() == QStringLiteral("Search ticker or name")) search = e;
      return search != nullptr;
    }));
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("VXUS"));
    ASSERT_TRUE(app.wait_until([&] { return shown_labels(window, "VXUS") >= 1; })) << "on the Holdings page";
    EXPECT_EQ(shown(window, "status-connect-label"), nullptr) << "the line is gone after the link";
  });
  ASSERT_TRUE(run.clean()) << run.error << " status " << run.status;
}

}  // namespace
}  // namespace vek::app::testing
