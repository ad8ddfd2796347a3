// The Charts and Network settings as a new user meets them in the real window on the seeded S
// portfolio, its market data on a scripted loopback server: "zzz" is refused under the field
// and kept as typed; "qqq" and Enter in Benchmark
// Symbol is checked against the server and kept as "QQQ" (the field, one toast, user.toml,
// the background services' benchmark, whose bars the next cycle stores); "1 minute" in Sync
// Interval reaches the sync loop only once Save is pressed. Leaving Charts takes the focus
// from the benchmark field after its page has gone, which ends the edit with nothing to do.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/logic/services/wiring/window_wiring.h"
#include "app/logic/window/effects/config_followers.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/settings/settings_page_view.h"
#include "app/ui/window/main_window.h"
#include "data/net/environment.h"
#include "data/repo/prices.h"
#include "data/repo/securities.h"
#include "data/tests/fake_http_server.h"

namespace vek::app::testing {
namespace {
namespace settings_charts_network {

using data::testing::FakeAnswer;
using data::testing::FakeHttpServer;
using data::testing::SeenRequest;

// One daily bar of QQQ at the time of the request: inside any window that ends now.
FakeAnswer one_bar() {
  const auto now =
      std::chrono::duration_cast<std::chrono::seconds>(core::now_utc().time_since_epoch()).count();
  const std::string body =
      R"({"chart":{"result":[{"meta":{"currency":"USD","exchangeName":"NMS"},"timestamp":[)" +
      std::to_string(now) +
      R"(],"indicators":{"quote":[{"open":[400.5],"high":[401.0],"low":[399.0],"close":[400.25],)"
      R"("volume":[1000]}],"adjclose":[{"adjclose":[400.25]}]}}],"error":null}})";
  FakeAnswer a = data::testing::answer_text(body);
  a.content_type = "application/json";
  return a;
}

FakeAnswer not_found() {
  FakeAnswer a = data::testing::answer_text("{}");
  a.status = 404;
  return a;
}

template <class W = QWidget>
W* shown(QWidget& window, const QString& name) {
  for (W* w : window.findChildren<W*>(name))
    if (w->isVisible()) return w;
  return nullptr;
}

QWidget* shown_label(QWidget& window, const QString& text) {
  for (auto* label : window.findChildren<ui::toolkit::TextLabel*>())
    if (label->isVisible() && label->text() == text) return label;
  return nullptr;
}

int shown_labels(QWidget& window, const QString& text) {
  int n = 0;
  for (auto* label : window.findChildren<ui::toolkit::TextLabel*>())
    if (label->isVisible() && label->text() == text) ++n;
  return n;
}

bool click(QWidget* w) {
  if (!w) return false;
  // A click lands where the window shows the widget: scroll it into view first.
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

std::string file_text(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream body;
  body << in.rdbuf();
  return body.str();
}

TEST(SettingsChartsNetworkEndToEnd, ABenchmarkTypedAndAnIntervalSavedReachTheServices) {
  FakeHttpServer server;
  std::atomic<int> qqq_requests{0};
  server.otherwise([&](const SeenRequest& r) {
    if (!r.path.starts_with("/v8/finance/chart/QQQ")) return not_found();
    ++qqq_requests;
    return one_bar();
  });

  HarnessOptions options;
  options.seed = Seed::S;
  options.env = {{"VEK_LOG", "warn"}};
  // Round the clock, so the background cycle that fetches the new benchmark runs on any day.
  options.user_toml = "[network]\nmarket_hours = \"24/7\"\n";
  options.platform = [port = server.port()](startup::Platform& p) {
    p.net_environment = [port] { return loopback_services(port); };
  };
  Harness harness(std::move(options));
  const std::filesystem::path user_toml = harness.sandbox().config_dir() / "user.toml";
  const Ended ended = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    QWidget& window = app.window();
    window.resize(1280, 820);

    app.open(state::View::Settings);
    auto* root = dynamic_cast<ui::settings::SettingsPageView*>(window.findChild<QWidget*>("settings-page"));
    ASSERT_NE(root, nullptr);
    const settings::SettingsFrameSignals frame = root->inputs().frame;
    settings::select_section(frame, settings::SettingsSection::Charts);
    ASSERT_TRUE(app.wait_until(
        [&] { return shown<ui::components::TextInput>(window, "settings-benchmark-symbol") != nullptr; }));
    QLineEdit* field = shown<ui::components::TextInput>(window, "settings-benchmark-symbol")->editor();
    ASSERT_NE(field, nullptr);
    field->setFocus();
    field->selectAll();
    // A symbol the service does not know stays as typed, its reason under the field.
    QTest::keyClicks(field, QStringLiteral("zzz"));
    QTest::keyClick(field, Qt::Key_Return);
    auto* refusal = window.findChild<ui::toolkit::TextLabel*>(QStringLiteral("settings-benchmark-refusal"));
    ASSERT_NE(refusal, nullptr);
    ASSERT_TRUE(app.wait_until([&] { return !refusal->text().isEmpty(); }));
    EXPECT_EQ(refusal->text().toStdString(), "No recent prices for ZZZ; SPY stays");
    EXPECT_EQ(field->text(), QStringLiteral("zzz"));
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("qqq"));
    EXPECT_TRUE(refusal->text().isEmpty()) << "an edit of the field clears it";
    QTest::keyClick(field, Qt::Key_Return);

    ASSERT_TRUE(app.wait_until([&] {
      return file_text(user_toml).find("benchmark_symbol = \"QQQ\"") != std::string::npos;
    })) << "user.toml: "
        << file_text(user_toml);
    EXPECT_GE(qqq_requests.load(), 1) << "the symbol was checked against the market-data service";
    EXPECT_EQ(field->text(), QStringLiteral("QQQ"));
    EXPECT_TRUE(app.wait_until([&] { return app.find_text("Benchmark updated") != nullptr; }));
    EXPECT_EQ(shown_labels(window, "Benchmark updated"), 1) << "one toast";
    const std::shared_ptr<state::SharedHandles> shared = app.state().shared;
    ASSERT_TRUE(shared && shared->benchmark_cell);
    {
      std::lock_guard lock(shared->benchmark_cell->mu);
      EXPECT_EQ(shared->benchmark_cell->value, "QQQ");
    }
    // The background services were told: their next cycle stores the new benchmark's bars.
    const core::SecurityId series = data::repo::benchmark_series_id("QQQ");
    EXPECT_TRUE(app.wait_until([&] {
      auto bars = data::repo::load_recent_prices(app.repository(), series, 5);
      return bars && !bars->empty();
    })) << "no QQQ benchmark bars were stored";

    settings::select_section(frame, settings::SettingsSection::Network);
    ASSERT_TRUE(app.wait_until([&] { return shown(window, "settings-sync-interval") != nullptr; }));
    ASSERT_TRUE(click(shown(window, "settings-sync-interval")));
    QWidget* one_minute = nullptr;
    ASSERT_TRUE(app.wait_until([&] { return (one_minute = shown_label(window, "1 minute")) != nullptr; }));
    ASSERT_TRUE(click(one_minute));
    const std::shared_ptr<services::WindowWiring> wiring = app.context().window;
    ASSERT_TRUE(wiring && wiring->sync_cells);
    EXPECT_EQ(wiring->sync_cells->interval_secs.load(), 300u) << "nothing applies before Save";
    ASSERT_TRUE(click(shown(window, "settings-save")));
    EXPECT_TRUE(app.wait_until([&] { return wiring->sync_cells->interval_secs.load() == 60; }));
    EXPECT_NE(file_text(user_toml).find("sync_interval_secs = 60"), std::string::npos)
        << file_text(user_toml);
  });
  EXPECT_TRUE(ended.clean()) << ended.error;
}

}  // namespace settings_charts_network
}  // namespace
}  // namespace vek::app::testing
