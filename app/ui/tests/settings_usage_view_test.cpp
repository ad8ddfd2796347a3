// The Usage settings section offscreen over a fixed measurement: the placeholder until the
// first report, the busy flag greying every action at once with "Working…", and the outcome
// line afterwards; Show data folder hands the shown path to the opener.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/logic/kit/platform/opener.h"
#include "app/logic/pages/settings/usage.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/pages/settings/usage_view.h"
#include "app/ui/tests/widget_suite.h"

namespace vek::app::ui::settings {
namespace {

namespace logic = app::settings;

// Keeps the text of each target passed to open. The mutex lets open run on another thread while
// the test polls seen().
class RecordingOpener final : public app::platform::Opener {
 public:
  Result<Unit, app::platform::OpenError> open(const app::platform::OpenTarget& target) override {
    std::lock_guard lock(mu);
    opened.push_back(target.text);
    return Unit{};
  }
  // Succeeds without recording, so a folder button that called reveal instead of open would leave
  // seen() empty and fail the test.
  Result<Unit, app::platform::OpenError> reveal(const std::filesystem::path&) override { return Unit{}; }
  // Returns a copy made under the lock, so the caller can compare it after the lock is released.
  std::vector<std::string> seen() {
    std::lock_guard lock(mu);
    return opened;
  }
  std::mutex mu;
  std::vector<std::string> opened;
};

class SettingsUsageSection : public test_support::WidgetSuite {
 protected:
  void SetUp() override {
    UiContextTest::SetUp();
    scope.run([&] {
      // A null snapshot stands for "nothing measured yet" and brings up the placeholder; a test
      // sets measured() to move past it.
      in.report = reactive::create_signal(std::shared_ptr<const services::UsageSnapshot>());
      in.busy = reactive::create_signal(false);
      in.outcome = reactive::create_signal(std::optional<app::state::MaintenanceResult>());
      in.last_startup = reactive::create_signal(std::optional<std::string>());
    });
    // Rescan and compact get counting callbacks, while prune is left unset. That leaves its button
    // greyed unless a test supplies one before build().
    in.actions.rescan = std::make_shared<const std::function<void()>>([this] { ++rescans; });
    in.actions.compact = std::make_shared<const std::function<void()>>([this] { ++compacts; });
    window = new QWidget;
    window->resize(900, 800);
  }
  void TearDown() override {
    delete window;
    QApplication::processEvents();
    UiContextTest::TearDown();
  }
  // Hands `in` to the page, so the opener and the callbacks must be in place before this call. The
  // signals can still be set afterwards, and the page follows them.
  void build() {
    toolkit::View* page = scope.run([&] { return usage_page(in); });
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(page);
    window->show();
    QApplication::processEvents();
  }
  template <class W = QWidget>
  W* one(const QString& name) const {
    // Hidden widgets count here as well. A null result therefore means that the widget is gone
    // from the tree, which needs pending deletions to have been delivered.
    auto found = window->findChildren<W*>(name);
    return found.empty() ? nullptr : found.front();
  }
  QString text(const QString& name) const {
    auto* l = one<toolkit::TextLabel>(name);
    // A missing label gives a null string, so comparing it with the expected text fails the test
    // instead of crashing it.
    return l ? l->text() : QString();
  }
  bool disabled(const QString& name) const {
    auto* v = one<toolkit::View>(name);
    // A missing view counts as disabled, so a false result also proves that the view exists.
    return v == nullptr || v->states().disabled;
  }
  static void click(QWidget* w) {
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    QApplication::processEvents();
  }
  // The figures agree with each other: 2 pages of 1024 bytes are 2048 bytes, the size of the one
  // file and the total of the scan. The section shows that as "2.0 KB on disk".
  static std::shared_ptr<const services::UsageSnapshot> measured() {
    auto r = std::make_shared<services::UsageSnapshot>();
    logic::DataDirScan scan;
    scan.root = "/data";
    logic::DataDirEntry db;
    db.name = "vek.db";
    db.size_bytes = 2048;
    db.kind = logic::DataDirKind::Database;
    scan.entries = {db};
    scan.total_bytes = 2048;
    r->data_dir = scan;
    data::repo::StorageStats stats;
    stats.page_size = 1024;
    stats.page_count = 2;
    r->storage = stats;
    return r;
  }

  logic::UsageInputs in;
  int rescans = 0;
  int compacts = 0;
  QWidget* window = nullptr;
};

TEST_F(SettingsUsageSection, ThePlaceholderWaitsForTheFirstReportAndTheFolderOpens) {
  auto opener = std::make_shared<RecordingOpener>();
  in.opener = opener;
  build();
  EXPECT_EQ(text(QStringLiteral("settings-usage-size")), QStringLiteral("Scanning…"));
  EXPECT_EQ(text(QStringLiteral("settings-usage-measuring")), QString::fromUtf8(logic::kUsageMeasuring));
  in.report.set(measured());
  QApplication::processEvents();
  // The placeholder is dropped through a deferred deletion, which processEvents does not deliver
  // here. Without this line the lookup for it below could still find the old widget.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(text(QStringLiteral("settings-usage-size")), QStringLiteral("2.0 KB on disk"));
  EXPECT_EQ(one(QStringLiteral("settings-usage-measuring")), nullptr);
  EXPECT_NE(one(QStringLiteral("settings-usage-database")), nullptr);
  EXPECT_TRUE(disabled(QStringLiteral("settings-usage-prune"))) << "no prune callback, greyed for good";
  EXPECT_FALSE(disabled(QStringLiteral("settings-usage-compact")));
  click(one(QStringLiteral("settings-usage-show-folder")));
  // The open call may arrive after the click returns, so the test waits for it, up to 2 seconds,
  // while events keep running.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !opener->seen().empty(); }, 2000));
  EXPECT_EQ(opener->seen(), std::vector<std::string>{"/data"}) << "the folder as shown, through the opener";
  EXPECT_EQ(text(QStringLiteral("settings-usage-startup")), QStringLiteral("Last startup: Never"));
  // The signal carries the time and date, and the view adds "Last startup: " in front. An empty
  // optional reads "Never", as checked above.
  in.last_startup.set(std::string("640 ms — 2026-03-05 09:14"));
  QApplication::processEvents();
  EXPECT_EQ(text(QStringLiteral("settings-usage-startup")),
            QStringLiteral("Last startup: 640 ms — 2026-03-05 09:14"))
      << "the start-up line follows its signal without a rebuild";
}

TEST_F(SettingsUsageSection, CompactGreysEveryActionAndShowsWorkingUntilTheOutcome) {
  in.report.set(measured());
  // Prune is set before build() so that all three buttons start enabled and the greying below can
  // be seen on each.
  in.actions.prune = std::make_shared<const std::function<void()>>([] {});
  build();
  EXPECT_FALSE(disabled(QStringLiteral("settings-usage-compact")));
  EXPECT_FALSE(disabled(QStringLiteral("settings-usage-prune")));
  EXPECT_FALSE(disabled(QStringLiteral("settings-usage-rescan")));

  click(one(QStringLiteral("settings-usage-compact")));
  EXPECT_EQ(compacts, 1);
  // The compact callback only counts, so it is the section that raised the busy flag during the
  // click.
  EXPECT_TRUE(in.busy.get_untracked());
  EXPECT_TRUE(disabled(QStringLiteral("settings-usage-compact")));
  EXPECT_TRUE(disabled(QStringLiteral("settings-usage-prune"))) << "either action greys both";
  EXPECT_TRUE(disabled(QStringLiteral("settings-usage-rescan")));
  EXPECT_EQ(text(QStringLiteral("settings-usage-status")), QStringLiteral("Working…"));
  click(one(QStringLiteral("settings-usage-compact")));
  EXPECT_EQ(compacts, 1) << "a busy section starts nothing";

  // The outcome is set before the busy flag drops, so a result is ready when "Working…" gives way.
  // The test lowers the flag itself, as its callback does not.
  in.outcome.set(app::state::MaintenanceResult(app::state::MaintenanceFailed{"database is locked"}));
  in.busy.set(false);
  QApplication::processEvents();
  EXPECT_EQ(text(QStringLiteral("settings-usage-status")),
            QStringLiteral("Action failed: database is locked"));
  EXPECT_FALSE(disabled(QStringLiteral("settings-usage-compact")));
  click(one(QStringLiteral("settings-usage-rescan")));
  EXPECT_EQ(rescans, 1);
}

}  // namespace
}  // namespace vek::app::ui::settings
