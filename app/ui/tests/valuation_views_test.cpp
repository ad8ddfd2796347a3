#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/logic/state/app_state.h"
#include "app/logic/views/security/page_frame.h"
#include "app/ui/tests/widget_suite.h"
#include "app/ui/toolkit/text_label.h"
#include "app/ui/toolkit/view.h"
#include "app/ui/views/security/research/valuation_history_view.h"
#include "app/ui/views/security/valuation_module_view.h"

namespace vek::app::security::valuation {
namespace {

using core::dec;
using ui::toolkit::View;
using namespace std::chrono;

class RecordingOpener final : public platform::Opener {
 public:
  Result<Unit, platform::OpenError> open(const platform::OpenTarget& target) override {
    std::lock_guard lock(mu);
    opened.push_back(target.text);
    return Unit{};
  }
  Result<Unit, platform::OpenError> reveal(const std::filesystem::path&) override { return Unit{}; }
  std::vector<std::string> seen() {
    std::lock_guard lock(mu);
    return opened;
  }
  std::mutex mu;
  std::vector<std::string> opened;
};

// Replaced children go with the next deferred delete.
int count_named(QWidget* root, const char* name) {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return static_cast<int>(root->findChildren<QWidget*>(QString::fromLatin1(name)).size());
}

core::FundamentalPeriod period(core::PeriodFreq freq, core::Date end) {
  core::FundamentalPeriod p;
  p.symbol = "ACME";
  p.freq = freq;
  p.period_end = end;
  p.revenue = dec("100");
  p.net_income = dec("10");
  p.ebitda = dec("25");
  p.total_equity = dec("50");
  p.shares_diluted = dec("10");
  p.total_debt = dec("20");
  p.cash_and_equivalents = dec("5");
  p.accession = "0000320193-24-000010";
  return p;
}

class ValuationViews : public ui::test_support::WidgetSuite {};

TEST_F(ValuationViews, TheBridgeExpandsCollapsesAndOpensItsSourceOncePerClick) {
  auto opener = std::make_shared<RecordingOpener>();
  BridgeView b;
  b.caption = "10-Q · Mar 31, 2024 · EDGAR";
  b.link = "https://www.sec.gov/Archives/edgar/data/320193/000032019324000010/0000320193-24-000010-index.htm";
  b.bridge = {dec("187.3"),
              dec("10"),
              dec("1873"),
              dec("20"),
              dec("5"),
              dec("1888"),
              core::Date(year(2024) / 3 / 31)};
  reactive::Signal<bool> expanded;
  std::unique_ptr<View> card(scope.run([&] {
    expanded = reactive::create_signal(false);
    return research::ev_bridge_card(b, expanded, opener);
  }));
  EXPECT_EQ(count_named(card.get(), "ev-bridge-row"), 0);
  auto* header = card->findChild<View*>(QStringLiteral("ev-bridge-header"));
  ASSERT_NE(header, nullptr);
  header->dispatch_click();
  EXPECT_EQ(count_named(card.get(), "ev-bridge-row"), 6);
  const auto links = card->findChildren<ui::toolkit::TextLabel*>(QStringLiteral("ev-bridge-source-link"));
  ASSERT_EQ(links.size(), 3u);  // shares, debt and cash
  links.front()->dispatch_click();
  for (int i = 0; i < 200 && opener->seen().empty(); ++i) std::this_thread::sleep_for(milliseconds(10));
  std::this_thread::sleep_for(milliseconds(50));
  EXPECT_EQ(opener->seen(), std::vector<std::string>{*b.link});
  header->dispatch_click();
  EXPECT_EQ(count_named(card.get(), "ev-bridge-row"), 0);
  EXPECT_FALSE(expanded.get_untracked());
  // No bridge: nothing to show.
  std::unique_ptr<View> none(
      scope.run([&] { return research::ev_bridge_card(std::nullopt, expanded, opener); }));
  EXPECT_EQ(count_named(none.get(), "ev-bridge-header"), 0);
}

TEST_F(ValuationViews, TheChartStaysWhenAnotherMultipleIsChosen) {
  std::unique_ptr<View> body;
  state::AppState s = scope.run([] { return state::AppState::create_empty(); });
  PageState page = scope.run([&] { return make_page_state(s, core::Date(year(2024) / 6 / 1)); });
  auto periods = std::make_shared<std::map<std::string, std::vector<core::FundamentalPeriod>>>();
  (*periods)["ACME"] = {period(core::PeriodFreq::Annual, core::Date(year(2018) / 12 / 31))};
  s.loaded.fundamentals_periods.set(periods);
  auto research = std::make_shared<state::SecurityResearch>();
  research->overview = core::CompanyOverview{};
  research->overview->symbol = "ACME";
  for (int i = 0; i < 24; ++i) {
    core::PriceBar bar;
    bar.security_id = core::SecurityId("ACME");
    bar.ts = core::Instant(sys_days((year(2019) / January + months(i)) / day(2)) + hours(21));
    bar.close = core::Decimal(int64_t{10 + i});
    research->prices.push_back(bar);
  }
  s.loaded.security_research.set(research);
  state::RecentSecurity open;
  open.symbol = "acme";
  s.subject.open_security.set(open);
  body.reset(scope.run([&] { return module_body(s, page, nullptr); }));
  EXPECT_EQ(count_named(body.get(), "valuation-chart"), 0);  // the table first
  page.valuation_table.set(false);
  EXPECT_EQ(count_named(body.get(), "valuation-chart"), 1);
  s.layout.valuation_multiple.set("tev_ebitda");
  EXPECT_EQ(count_named(body.get(), "valuation-chart"), 1);
  EXPECT_FALSE(page.valuation_table.get_untracked());
}

}  // namespace
}  // namespace vek::app::security::valuation
