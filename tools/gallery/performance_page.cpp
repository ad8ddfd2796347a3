// The Performance page built from its views on the seeded M portfolio (its series, its
// benchmark, its transactions and accounts), each state in a 1280 × 820 frame as the page
// area shows it: no history, value, return with the benchmark, compare, the widgets shown,
// the metrics minimised, the picker open, 880 wide, amounts hidden.
#include <QCoreApplication>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/pages/performance/chart_card.h"
#include "app/logic/pages/performance/controls.h"
#include "app/logic/pages/performance/page_root.h"
#include "app/logic/pages/performance/page_state.h"
#include "app/ui/kit/components/option_popovers.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/pages/performance/page_view.h"
#include "bench/app/logic/performance_bed.h"
#include "bench/app/logic/widget_rows.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace performance_page_parts {

namespace logic = app::performance;
using toolkit::Axis;
using toolkit::View;

struct Seeded {
  vek::bench::Portfolio portfolio;
  app::bench::WidgetRows rows;
};

const Seeded& seeded() {
  static const Seeded data = [] {
    Seeded out;
    out.portfolio = vek::bench::generate(vek::bench::Size::M);
    out.rows = app::bench::widget_rows(out.portfolio);
    return out;
  }();
  return data;
}

// The window's state as the page reads it: the bed's snapshot and series, the seeded rows
// and accounts, the security closes beside the portfolio's series.
state::AppState fixture_state(bool history) {
  state::AppState s = state::AppState::create_empty();
  if (!history) return s;
  const app::bench::Bed& bed = app::bench::bed(vek::bench::Size::M);
  const Seeded& data = seeded();
  // The window's snapshot names the accounts whose cash it does not track: their trades are
  // the money put in, as the window counts it.
  state::PortfolioSnapshot snapshot = bed.snapshot;
  snapshot.outside_money = std::make_shared<const core::ledger_cash::OutsideMoney>(bed.outside_money);
  s.portfolio.portfolio_snapshot.set(std::move(snapshot));
  s.portfolio.transaction_rows.set(data.rows.transactions);
  s.portfolio.holding_rows.set(data.rows.holdings);
  s.portfolio.accounts.set(data.portfolio.accounts);
  auto cache = std::make_shared<state::SeriesMap>(*data.rows.cache);
  for (const auto& [key, series] : *bed.history.cache) (*cache)[key] = series;
  s.history.series.set(state::SeriesCache(std::move(cache)));
  return s;
}

// The first two accounts of the snapshot.
std::vector<std::string> first_two() {
  const auto& accounts = app::bench::bed(vek::bench::Size::M).snapshot.series_accounts;
  std::vector<std::string> out;
  for (size_t i = 0; i < accounts.size() && i < 2; ++i) out.push_back(accounts[i].first);
  return out;
}

// The page in its frame, `width` × 820, after `tweak` set its switches.
View* page_frame(
    bool history, int width,
    const std::function<void(const logic::PerformancePageState&, const state::AppState&)>& tweak) {
  View* frame = toolkit::box(Axis::Column, [width] {
    app::theme::StyleRecord s = logic::page_frame_style();
    s.width = app::theme::Length::px(width);
    s.height = app::theme::Length::px(820);
    s.background = app::theme::color(core::theme::ThemeToken::BgPrimary);
    return s;
  });
  frame->scope().run([&] {
    const state::AppState s = fixture_state(history);
    s.nav.current_view.set(state::View::Performance);
    logic::PerformancePageState page = logic::make_page_state(s);
    logic::install_page_effects(page, s);
    if (tweak) tweak(page, s);
    frame->add(performance::page_root(page, s, history));
  });
  return frame;
}

}  // namespace performance_page_parts
}  // namespace

void performance_page_sheet(toolkit::View& page) {
  using namespace performance_page_parts;
  auto* grid = flow(16, 16, app::theme::AlignItems::Start);
  const auto none = [](const logic::PerformancePageState&, const state::AppState&) {};
  grid->add(
      captioned(QStringLiteral("no-history: the title over the empty state"), page_frame(false, 1280, none)));
  grid->add(captioned(QStringLiteral("value: seeded M, all accounts over all history"),
                      page_frame(true, 1280, none)));
  grid->add(
      captioned(QStringLiteral("return-benchmark: Return with the dashed benchmark line, 1Y"),
                page_frame(true, 1280, [](const logic::PerformancePageState& p, const state::AppState&) {
                  p.benchmark_shown.set(true);
                  p.chart_mode.set(1);
                  p.range_preset.set(6);
                })));
  grid->add(
      captioned(QStringLiteral("compare: three accounts, one line each"),
                page_frame(true, 1280, [](const logic::PerformancePageState& p, const state::AppState& s) {
                  const auto accounts = s.portfolio.portfolio_snapshot.get_untracked().series_accounts;
                  std::vector<std::string> ids;
                  for (size_t i = 0; i < accounts.size() && i < 3; ++i) ids.push_back(accounts[i].first);
                  p.selected_accounts.set(ids);
                  p.compare.set(true);
                })));
  grid->add(
      captioned(QStringLiteral("widgets-shown: the chart 200 high above Contributions"),
                page_frame(true, 1280, [](const logic::PerformancePageState& p, const state::AppState&) {
                  p.widget_selected.set(1);
                  p.widgets_visible.set(true);
                })));
  grid->add(
      captioned(QStringLiteral("metrics-minimised: the one-line bar"),
                page_frame(true, 1280, [](const logic::PerformancePageState& p, const state::AppState&) {
                  p.metrics_minimized.set(true);
                })));
  View* picker = page_frame(true, 1280, [](const logic::PerformancePageState& p, const state::AppState&) {
    p.selected_accounts.set(first_two());
  });
  grid->add(
      captioned(QStringLiteral("picker-open: two accounts ticked in the list under its button"), picker));
  grid->add(captioned(QStringLiteral("narrow-880: the toolbar wraps"), page_frame(true, 880, none)));
  // The window's hide-amounts flag, on while the frame builds so its masks stay on.
  const app::ui_context::UiContext* installed = app::ui_context::current();
  const app::ui_context::UiContext saved = installed ? *installed : app::ui_context::UiContext{};
  app::ui_context::UiContext masked = saved;
  masked.hide_amounts = reactive::create_signal(true);
  app::ui_context::install(masked);
  View* hidden = page_frame(true, 1280, [](const logic::PerformancePageState&, const state::AppState& s) {
    s.prefs.hide_amounts.set(true);
  });
  // Laid out at its size while the flag is on, so the figures the chart's width asks for
  // are masked too.
  hidden->setAttribute(Qt::WA_DontShowOnScreen);
  hidden->show();
  for (int i = 0; i < 6; ++i) QCoreApplication::processEvents();
  app::ui_context::install(saved);
  grid->add(
      captioned(QStringLiteral("amounts-hidden: Return forced, Value refused, amounts masked"), hidden));
  hidden->setAttribute(Qt::WA_DontShowOnScreen, false);
  hidden->show();
  page.add(grid);
  // Opened once the sheet is laid out at its size, so the list sits under the button (the
  // page's own click would close it again when the gallery lays the sheet out once more).
  page.setAttribute(Qt::WA_DontShowOnScreen);
  page.setFixedSize(kPerformancePageSheetSize);
  page.show();
  // Each chart's height follows the heights measured around it, a pass or two behind; a
  // frame pictured before they settle hides its time axis under the brush.
  for (int i = 0; i < 30; ++i) QCoreApplication::processEvents();
  auto* button = picker->findChild<View*>(QStringLiteral("performance-account-button"));
  if (!button) return;
  components::MultiSelectSpec spec;
  const app::bench::Bed& bed = app::bench::bed(vek::bench::Size::M);
  logic::AccountLists lists;
  lists.accounts = bed.snapshot.series_accounts;
  lists.snapshot_accounts = logic::snapshot_accounts(seeded().portfolio.accounts);
  spec.options = logic::account_options(lists);
  spec.option_count = spec.options.size();
  spec.selection = reactive::create_signal(first_two());
  const auto open = reactive::create_signal<std::optional<uint64_t>>(std::nullopt);
  components::open_multi_select(button, open, std::move(spec), logic::kPickerMinWidth);
  QCoreApplication::processEvents();
}

}  // namespace vek::app::ui::gallery
