// The demo portfolio as a new user meets it: the real window on an empty data folder, the
// welcome's demo link clicked, and what the window shows once the load is done; then a
// restart on the same folders. Offline, as the harness always is.
#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/logic/kit/animation/reduce_motion.h"
#include "app/logic/pages/overview_grid/derivation.h"
#include "app/logic/pages/performance/page_root.h"
#include "app/logic/window/state/network_state.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/charts/chart_widget.h"
#include "app/ui/kit/charts/donut_view.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/tests/real_pointer.h"
#include "app/ui/window/main_window.h"
#include "data/repo/settings.h"

namespace vek::app::testing {
namespace {

// Cards appear at once, so the picture shows the toast.
class ReducedMotion final : public animation::ReduceMotionProbe {
 public:
  bool reduce_motion() const override { return true; }
};

// Twenty-two securities, one of them in two accounts: the count the overview's tile shows.
const std::string kLoadedLine = "Demo portfolio loaded: 3 accounts, 22 holdings, ";

std::optional<std::string> loaded_line(const state::AppState& s) {
  for (const auto& e : s.status.activity.get_untracked())
    if (e.message.starts_with(kLoadedLine)) return e.message;
  return std::nullopt;
}

// An empty data folder, the welcome panel's own link without the onboarding over it.
HarnessOptions empty_folder() {
  HarnessOptions options;
  options.seed = Seed::Empty;
  options.user_toml = "[onboarding]\nauto_show_first_run = false\n";
  options.platform = [](startup::Platform& p) { p.reduce_motion = std::make_shared<ReducedMotion>(); };
  return options;
}

// A press on the welcome's demo link, then the wait for the demo to be loaded.
void load_demo(Running& app) {
  ASSERT_TRUE(app.wait_until([&] { return app.find_text("Or explore a demo portfolio") != nullptr; }));
  ASSERT_TRUE(app.click_text("Or explore a demo portfolio"));
  ASSERT_TRUE(app.wait_until([&] { return app.state().portfolio.demo.get_untracked(); }));
}

TEST(DemoLoad, TheWelcomesLinkLoadsTheDemoIntoAnEmptyFolder) {
  Harness harness(empty_folder());
  const Ended first = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    ASSERT_TRUE(app.wait_until([&] { return app.find_text("Or explore a demo portfolio") != nullptr; }));
    EXPECT_TRUE(app.save_png("demo-welcome.png"));
    // Without a brokerage to link, importing is the welcome's one next step, as a button.
    auto* import = app.window().findChild<QWidget*>(QStringLiteral("welcome-import"));
    EXPECT_TRUE(import && import->isVisible());
    ASSERT_TRUE(app.click_text("Or explore a demo portfolio"));
    EXPECT_TRUE(s.portfolio.demo_loading.get_untracked() || s.portfolio.demo.get_untracked());
    ASSERT_TRUE(app.wait_until([&] { return s.portfolio.demo.get_untracked(); }));
    EXPECT_FALSE(s.portfolio.demo_loading.get_untracked());

    // The activity line and the toast say what was loaded.
    const auto line = loaded_line(s);
    ASSERT_TRUE(line) << "no activity line";
    // No promise of prices, which an offline start would not keep.
    EXPECT_TRUE(line->ends_with(" transactions, 7 notes.")) << *line;
    EXPECT_TRUE(app.wait_until([&] { return app.find_text("Demo portfolio loaded") != nullptr; }));
    EXPECT_TRUE(app.save_png("demo-loaded-toast.png"));

    // The overview leaves the welcome; the snapshot it reads holds the three accounts.
    ASSERT_TRUE(app.wait_until([&] {
      return s.portfolio.portfolio_snapshot.get_untracked().accounts.size() == 3 &&
             app.find_text("Welcome to Vek") == nullptr;
    }));
    std::set<std::string> ids;
    for (const auto& a : s.portfolio.portfolio_snapshot.get_untracked().accounts) ids.insert(a.account_id);
    EXPECT_EQ(ids, (std::set<std::string>{"demo-fidelity-roth", "demo-schwab-individual",
                                          "demo-vanguard-tradira"}));
    EXPECT_EQ(state::held_security_count(s.portfolio.portfolio_snapshot.get_untracked().positions), 22u)
        << "the overview's count is the toast's";
    EXPECT_EQ(s.subject.notes.get_untracked().size(), 7u);
    EXPECT_NE(app.find_text("Demo data"), nullptr) << "the status bar's badge";
    app.open(state::View::Overview);
    EXPECT_TRUE(app.save_png("demo-loaded-overview.png"));
  });
  ASSERT_TRUE(first.clean()) << first.error << " status " << first.status;

  // A restart finds the demo marked and the research layer stored.
  const Ended second = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    EXPECT_TRUE(s.portfolio.demo.get_untracked()) << "the demo badge shows from the start";
    EXPECT_EQ(s.portfolio.portfolio_snapshot.get_untracked().accounts.size(), 3u);
    EXPECT_EQ(s.holdings.saved_views.get_untracked().size(), 4u);
  });
  EXPECT_TRUE(second.clean()) << second.error << " status " << second.status;
  EXPECT_TRUE(harness.with_repository([](data::SqliteRepository& repo) {
    auto seeded = data::repo::get_setting(repo, "demo_seeded");
    ASSERT_TRUE(seeded.ok());
    EXPECT_EQ(*seeded, std::optional<std::string>("true"));
  }));
}

// Whole cents of a written amount ("$28,350.00", "-$5.10"); none for a dash or a mask.
std::optional<int64_t> cents_of(const QString& text) {
  QString digits;
  for (const QChar c : text)
    if (c.isDigit() || c == QLatin1Char('-')) digits += c;
  bool ok = false;
  const qlonglong v = digits.toLongLong(&ok);
  return ok && text.contains(QLatin1Char('.')) ? std::optional<int64_t>(v) : std::nullopt;
}

// Offline the demo has quotes and no price history: a drawer's lots are worth what the
// holdings row beside them says, not nothing.
TEST(DemoLoad, AHoldingsLotsAddUpToItsRowOfflineWithoutPriceHistory) {
  Harness harness(empty_folder());
  const Ended ended = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    QWidget& window = app.window();
    ASSERT_NO_FATAL_FAILURE(load_demo(app));
    app.open(state::View::Holdings);
    QWidget* name = nullptr;
    ASSERT_TRUE(app.wait_until([&] {
      name = app.find_text("Apple Inc.");
      if (!name || !name->visibleRegion().contains(name->rect().center())) return false;
      // Topmost there: the welcome's card leaves once the demo's snapshot is in.
      QWidget* top = window.window()->childAt(ui::test_support::centre_in_window(name));
      return top && (top == name || top->isAncestorOf(name));
    }));
    ui::test_support::pointer_click(window.window(), ui::test_support::centre_in_window(name));
    ASSERT_TRUE(
        app.wait_until([&] { return s.overlays.holdings_drawer_target.get_untracked().has_value(); }));
    const auto [account, security] = *s.overlays.holdings_drawer_target.get_untracked();
    std::optional<state::HoldingRow> row;
    for (const state::HoldingRow& h : s.portfolio.holding_rows.get_untracked())
      if (h.account_id == account && h.security_id == security) row = h;
    ASSERT_TRUE(row) << security;
    EXPECT_TRUE(s.loaded.position_detail.get_untracked() == std::nullopt ||
                s.loaded.position_detail.get_untracked()->bars.empty())
        << "the demo stores no price history";

    // The lots' cells: quantity, cost a share and value, three to a lot.
    std::vector<ui::toolkit::TextLabel*> amounts;
    std::vector<ui::toolkit::TextLabel*> gains;
    ASSERT_TRUE(app.wait_until([&] {
      QWidget* drawer = ui::test_support::visible_named(window, QStringLiteral("holdings-drawer"));
      QWidget* tables =
          drawer ? ui::test_support::visible_named(*drawer, QStringLiteral("lots-tables")) : nullptr;
      if (!tables) return false;
      const auto detail = s.loaded.position_detail.get_untracked();
      if (!detail || detail->security_id != security) return false;
      amounts.clear();
      gains.clear();
      for (auto* l : tables->findChildren<ui::toolkit::TextLabel*>(QStringLiteral("lot-amount")))
        amounts.push_back(l);
      for (QWidget* g : tables->findChildren<QWidget*>(QStringLiteral("lot-gain")))
        if (auto* l = g->findChild<ui::toolkit::TextLabel*>()) gains.push_back(l);
      return !gains.empty() && amounts.size() == 3 * gains.size();
    }));
    int64_t sum = 0;
    for (size_t i = 2; i < amounts.size(); i += 3) {
      const std::optional<int64_t> value = cents_of(amounts[i]->text());
      ASSERT_TRUE(value) << amounts[i]->text().toStdString();
      EXPECT_GT(*value, 0) << "lot " << i / 3 << " reads " << amounts[i]->text().toStdString();
      sum += *value;
    }
    EXPECT_EQ(std::optional<int64_t>(sum), cents_of(QString::fromStdString(row->market_value)))
        << "the lots against the row's " << row->market_value;
    for (auto* g : gains)
      EXPECT_FALSE(g->text().contains(QStringLiteral("-100.00%"))) << g->text().toStdString();
    // The drawer's price is the row's.
    QWidget* drawer = ui::test_support::visible_named(window, QStringLiteral("holdings-drawer"));
    ASSERT_NE(drawer, nullptr);
    EXPECT_TRUE(app.wait_until([&] {
      auto* price = drawer->findChild<ui::toolkit::TextLabel*>(QStringLiteral("drawer-price"));
      return price && price->isVisible() && price->text().toStdString() == row->price;
    })) << "the row's price "
        << row->price;
  });
  EXPECT_TRUE(ended.clean()) << ended.error << " status " << ended.status;
}

// The texts a chart's next paint draws.
std::vector<std::string> drawn_texts(ui::charts::ChartWidget& chart) {
  std::vector<std::string> out;
  for (const charts::PaintOp& op : chart.current_scene())
    if (const auto* text = std::get_if<charts::DrawText>(&op)) out.push_back(text->text);
  return out;
}

// Offline the demo's price history cannot be fetched: the overview's performance card and
// the Performance page say that it is missing because Vek is offline and comes in once it is
// back, in every range, never only that there is none; the allocation donut counts the 22
// securities held (NVDA in two accounts once, cash none). Before the demo, with nothing held,
// the Performance page says so rather than that a history is waiting to be fetched.
TEST(DemoLoad, OfflineTheCardsSayWhatTheyWaitForAndTheDonutCountsTheSecuritiesHeld) {
  Harness harness(empty_folder());
  const Ended ended = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    QWidget& window = app.window();
    const auto shown = [&](std::string_view text) {
      return app.find_text(QString::fromUtf8(text.data(), int(text.size()))) != nullptr;
    };
    ASSERT_TRUE(app.wait_until(
        [&] { return s.status.network_state.get_untracked() == uint8_t(state::NetworkState::Offline); }));
    app.open(state::View::Performance);
    EXPECT_TRUE(app.wait_until([&] { return shown(performance::kNoHistoryNothingHeldMessage); }));
    EXPECT_FALSE(shown(performance::kNoHistoryOfflineMessage));
    app.open(state::View::Overview);
    ASSERT_NO_FATAL_FAILURE(load_demo(app));

    app.open(state::View::Overview);
    ui::charts::ChartWidget* chart = nullptr;
    // Every line of the text is drawn.
    const auto says = [&](const std::string& text) {
      chart = window.findChild<ui::charts::ChartWidget*>(QStringLiteral("overview-performance-chart"));
      if (!chart || !chart->isVisible()) return false;
      const std::vector<std::string> texts = drawn_texts(*chart);
      for (size_t at = 0; at <= text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        if (std::find(texts.begin(), texts.end(), text.substr(at, end - at)) == texts.end()) return false;
        at = end + 1;
      }
      return true;
    };
    const std::string waits(overview_grid::kPerformanceHistoryOffline);
    for (const char* range : {"1M", "6M", "1Y", "MAX"}) {
      SCOPED_TRACE(range);
      ASSERT_TRUE(app.click_text(QString::fromLatin1(range)));
      EXPECT_TRUE(app.wait_until([&] { return says(waits); }));
      EXPECT_FALSE(says(std::string(overview_grid::kNoPerformanceHistory)));
    }

    app.open(state::View::Performance);
    EXPECT_TRUE(app.wait_until([&] { return shown(performance::kNoHistoryOfflineMessage); }));
    EXPECT_FALSE(shown(performance::kNoHistoryMessage));
    EXPECT_FALSE(shown(performance::kNoHistoryNothingHeldMessage));

    app.open(state::View::Allocation);
    ui::charts::DonutChartView* donut = nullptr;
    EXPECT_TRUE(app.wait_until([&] {
      donut = nullptr;
      for (auto* d : window.findChildren<ui::charts::DonutChartView*>(QStringLiteral("allocation-donut")))
        if (d->isVisible()) donut = d;
      return donut && !donut->state().center_subtitle.empty();
    }));
    ASSERT_NE(donut, nullptr);
    EXPECT_EQ(donut->state().center_subtitle, "22 securities");
  });
  EXPECT_TRUE(ended.clean()) << ended.error << " status " << ended.status;
}

}  // namespace
}  // namespace vek::app::testing
