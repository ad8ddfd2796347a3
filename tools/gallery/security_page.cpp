// The security page in windows of 1280 × 820 (and one of 880) from window states set up for
// the picture: loading, loaded, scrolled under the compact header, narrow, amounts hidden,
// the "+ set" list open, and offline before anything came in.

#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/services/launchers/tag_edits.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/turns.h"
#include "app/ui/pages/security/page_view.h"
#include "core/decimal.h"
#include "core/money_fmt.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace security_page_parts {

using app::theme::Length;
using app::theme::StyleRecord;
using core::dec;
namespace edit = app::state::tag_edit;

app::state::RecentSecurity apple() { return {"AAPL", "Apple Inc.", std::nullopt}; }

// Two years of quarters and their fiscal years: margins easing, then recovering.
std::vector<core::FundamentalPeriod> periods() {
  std::vector<core::FundamentalPeriod> out;
  const unsigned months[] = {3, 6, 9, 12};
  const unsigned days[] = {31, 30, 30, 31};
  const char* gross[] = {"44", "43.6", "43.1", "42.8", "42.9", "43.4", "44.1", "44.6"};
  const char* net[] = {"24", "23", "22.5", "21", "22", "24", "25.5", "26"};
  for (int i = 0; i < 8; ++i) {
    core::FundamentalPeriod p;
    p.symbol = "AAPL";
    p.freq = core::PeriodFreq::Quarterly;
    p.period_end =
        std::chrono::year(2024 + i / 4) / std::chrono::month(months[i % 4]) / std::chrono::day(days[i % 4]);
    p.revenue = dec("90000");
    p.gross_profit = dec(gross[i]) * dec("900");
    p.operating_income = dec(std::to_string(26000 + i * 400));
    p.net_income = dec(net[i]) * dec("900");
    p.total_equity = dec("62000");
    p.fcf = dec(std::to_string(21000 + i * 300));
    out.push_back(p);
    if (i % 4 == 3) {
      core::FundamentalPeriod a = p;
      a.freq = core::PeriodFreq::Annual;
      a.revenue = dec("360000");
      a.gross_profit = *p.gross_profit * dec("4");
      a.operating_income = *p.operating_income * dec("4");
      a.net_income = *p.net_income * dec("4");
      a.fcf = *p.fcf * dec("4");
      out.push_back(a);
    }
  }
  return out;
}

core::CompanyOverview overview() {
  core::CompanyOverview o;
  o.symbol = "AAPL";
  o.name = "Apple Inc.";
  o.exchange = "NASDAQ";
  o.sector = "Technology";
  o.industry = "Consumer Electronics";
  o.description =
      "Designs, manufactures and markets smartphones, personal computers, tablets, wearables and "
      "accessories, and sells a range of related services.";
  o.employees = 164000;
  o.website = "https://www.example.com";
  o.market_cap = dec("3480000000000");
  o.pe_ratio = dec("33.41");
  o.forward_pe = dec("29.8");
  o.eps = dec("6.97");
  o.beta = dec("1.24");
  o.dividend_yield = dec("0.0044");
  o.profit_margin = dec("0.2397");
  o.return_on_equity = dec("1.5708");
  o.return_on_assets = dec("0.2146");
  o.week52_high = dec("260.10");
  o.week52_low = dec("164.08");
  o.open = dec("228.10");
  o.prev_close = dec("227.48");
  o.day_high = dec("231.02");
  o.day_low = dec("226.65");
  o.avg_volume = dec("52310000");
  o.shares_outstanding = 15115800000ULL;
  return o;
}

// 800 days of closes whose day before the last is the overview's previous close, so the
// header's price and change agree with the figures the overview states beside them.
std::vector<core::PriceBar> bars() {
  constexpr int kDays = 800;
  std::vector<int64_t> cents;
  double price = 185;
  for (int d = 0; d < kDays; ++d) {
    price += (d % 7 < 4 ? 0.21 : -0.24) + (d % 53 == 0 ? -3.0 : 0.0);
    cents.push_back(static_cast<int64_t>(price * 100));
  }
  const int64_t shift = 22748 - cents[kDays - 2];
  std::vector<core::PriceBar> out;
  const std::chrono::sys_days start = std::chrono::year(2024) / 1 / 2;
  for (int d = 0; d < kDays; ++d) {
    core::PriceBar b;
    b.security_id = core::SecurityId("AAPL");
    b.ts = std::chrono::time_point_cast<core::Instant::duration>(start + std::chrono::days(d));
    b.close = core::Decimal(cents[d] + shift) / dec("100");
    out.push_back(b);
  }
  return out;
}

// A holding of AAPL valued at the last close, as the snapshot values a priced position.
app::state::PositionRow held(const char* account, const char* qty, const char* cost, const char* weight) {
  app::state::PositionRow r;
  r.security_id = r.symbol = "AAPL";
  r.name = "Apple Inc.";
  r.account_name = account;
  r.quantity = dec(qty);
  r.quantity_text = qty;
  r.priced = true;
  r.value = r.quantity * bars().back().close;
  r.value_text = core::money_fmt::format_money(r.value, core::Currency::USD);
  r.cost = core::money_fmt::parse_number_text(cost);
  r.cost_text = cost;
  r.weight_text = weight;
  r.weight_pct = core::money_fmt::parse_number_text(weight);
  return r;
}

void add_tag(const app::state::AppState& s, const char* id, const char* name, core::TagColor color,
             const std::vector<std::string>& members) {
  const core::Instant now{};
  services::apply_tag_edit_to_window(s.subject, edit::Create{name, color, core::TagId(id)}, now);
  for (const std::string& m : members)
    services::apply_tag_edit_to_window(s.subject, edit::ToggleMember{core::TagId(id), m, m}, now);
}

// The page's subject: AAPL held in two accounts, opened from the holdings page after MSFT.
app::state::AppState base_state() {
  app::state::AppState s = app::state::AppState::create_empty();
  s.portfolio.portfolio_not_ready.set(false);
  s.nav.current_view.set(app::state::View::Security);
  s.nav.security_return_view.set(app::state::View::Holdings);
  s.nav.security_history.set({{"MSFT", "Microsoft Corporation", std::nullopt}});
  s.subject.open_security.set(apple());
  add_tag(s, "mega", "Mega caps", core::TagColor::Blue, {"AAPL", "MSFT"});
  add_tag(s, "hardware", "Hardware", core::TagColor::Teal, {"AAPL"});
  add_tag(s, "semis", "Semiconductors", core::TagColor::Orange, {"NVDA"});
  app::state::PortfolioSnapshot snap;
  snap.positions = {held("Brokerage", "120", "$19,840.00", "12.4%"),
                    held("Roth IRA", "35", "$5,110.00", "3.6%")};
  s.portfolio.portfolio_snapshot.set(std::move(snap));
  return s;
}

app::state::AppState loaded_state() {
  app::state::AppState s = base_state();
  auto research = std::make_shared<app::state::SecurityResearch>();
  research->overview = overview();
  research->prices = bars();
  s.loaded.security_research.set(research);
  auto map = std::make_shared<std::map<std::string, std::vector<core::FundamentalPeriod>>>();
  (*map)["AAPL"] = periods();
  s.loaded.fundamentals_periods.set(map);
  // Key Statistics and About unfolded, so the loaded page shows its modules' bodies.
  s.layout.security_modules.update([](auto& list) {
    for (auto& p : list)
      if (p.id == "key_stats" || p.id == "about") p.collapsed = false;
  });
  return s;
}

// The page in a window of the given size, shown and laid out.
QWidget* window_frame(const app::state::AppState& s, int width) {
  auto* frame = toolkit::box(toolkit::Axis::Column, [width] {
    StyleRecord st;
    st.width = Length::px(width);
    st.height = Length::px(820);
    return st;
  });
  frame->setFixedSize(width, 820);
  frame->add(security::security_page(s, nullptr));
  return frame;
}

// Until every page's cards have come, however many pages take turns with each other, the
// cards out of reach after the rests they open at.
void settle() {
  for (int i = 0; i < 8; ++i) QCoreApplication::processEvents();
  settle_later_turns();
}

}  // namespace security_page_parts
}  // namespace

void security_page_sheet(toolkit::View& page) {
  using namespace security_page_parts;
  auto* grid = flow(24, 24, app::theme::AlignItems::Start);
  grid->add(captioned(QStringLiteral("loading"), window_frame(base_state(), 1280)));
  grid->add(captioned(QStringLiteral("loaded"), window_frame(loaded_state(), 1280)));
  QWidget* scrolled = window_frame(loaded_state(), 1280);
  grid->add(captioned(QStringLiteral("scrolled: the compact header"), scrolled));
  grid->add(captioned(QStringLiteral("narrow 880 px"), window_frame(loaded_state(), 880)));
  // Amounts hidden: the page's texts mask what they read while the flag is set.
  const app::ui_context::UiContext* installed = app::ui_context::current();
  const app::ui_context::UiContext saved = installed ? *installed : app::ui_context::UiContext{};
  app::ui_context::UiContext masked = saved;
  masked.hide_amounts = reactive::create_signal(true);
  app::ui_context::install(masked);
  grid->add(captioned(QStringLiteral("amounts hidden"), window_frame(loaded_state(), 1280)));
  app::ui_context::install(saved);
  QWidget* picking = window_frame(loaded_state(), 1280);
  grid->add(captioned(QStringLiteral("\"+ set\" open"), picking));
  app::state::AppState offline = base_state();
  offline.status.network_state.set(2);
  grid->add(captioned(QStringLiteral("offline: nothing loaded"), window_frame(offline, 1280)));
  page.add(grid);

  // At its final size before the clicks, so the select's list opens where it will be drawn.
  page.setAttribute(Qt::WA_DontShowOnScreen);
  page.setFixedSize(2660, 3600);
  page.show();
  settle();
  if (auto* area = scrolled->findChild<QScrollArea*>(QStringLiteral("security-scroll"))) {
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    settle();
  }
  if (auto* select = picking->findChild<QWidget*>(QStringLiteral("peer-set-select"))) {
    QTest::mouseClick(select, Qt::LeftButton, {}, select->rect().center());
    settle();
  }
}

}  // namespace vek::app::ui::gallery
