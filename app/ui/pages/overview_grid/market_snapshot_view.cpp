// The market card: the chosen symbols page by page, each with a sparkline or its name, the
// last price and the change; a click opens the symbol's security page. Its header tells
// whether the regular session is open.
#include <QTimer>
#include <chrono>
#include <utility>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/pages/overview_grid/market_snapshot.h"
#include "app/logic/pages/overview_grid/renderer.h"
#include "app/ui/kit/components/sparkline_view.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/pages/overview_grid/paged_list_view.h"
#include "app/ui/pages/overview_grid/renderer_view.h"
#include "app/ui/pages/overview_grid/widgets_view.h"
#include "core/num_fmt.h"
#include "data/clock.h"

namespace vek::app::ui::overview_grid {

namespace {
using toolkit::box;
using toolkit::label;
using Token = core::theme::ThemeToken;

// The session line follows the clock at this pace: its boundaries fall on whole minutes.
constexpr std::chrono::seconds kSessionTick{15};

// The time the session dot and label are computed from. It comes from the current UI context's
// clock, and without a context wall_of is given a null clock. The cast fixes the result at
// nanoseconds, whatever unit the wall clock counts in.
core::Instant instant_now() {
  const ui_context::UiContext* ui = ui_context::current();
  const auto wall = data::wall_of(ui ? ui->clock.get() : nullptr);
  return std::chrono::time_point_cast<std::chrono::nanoseconds>(wall);
}

// What the row builder needs besides the symbol, held together so that the pages of one list read
// the same snapshot map and the same sparkline choice.
struct MarketPageEnv {
  state::AppState state;
  state::MarketSnapshotMap rows;
  bool sparklines = true;
};

// The series is taken from the map once and stays fixed for the life of this line; only the colour
// behind the tone is looked up again later.
QWidget* sparkline(const state::MarketSnapshotMap& rows, const std::string& ticker, Token tone) {
  auto series = logic::market_spark_series(rows, ticker);
  auto data = reactive::create_signal(app::components::SparklineData{series, app::theme::color(tone)});
  // The line's colour follows the theme.
  reactive::create_effect([data, series, tone] {
    app::components::SparklineData next{series, app::theme::color(tone)};
    // The untracked read keeps the effect from depending on the signal it writes. If the colour
    // still equals the stored one, as right after creation, nothing is set.
    if (!(data.get_untracked().color == next.color)) data.set(std::move(next));
  });
  auto* sized = box(toolkit::Axis::Row, logic::market_spark_box_style);
  auto* line = new components::SparklineView(data);
  line->setFixedSize(64, 18);
  sized->add(line);
  return sized;
}

// The figures are worked out once from the map, so the row is static: new prices reach it only
// when the whole list is built again.
QWidget* market_snapshot_row(const MarketPageEnv& env, const std::string& ticker) {
  const logic::MarketRowView v = logic::market_row_view(env.rows, ticker, env.sparklines);
  auto* r = box(toolkit::Axis::Row, logic::security_row_style);
  r->setObjectName(QStringLiteral("overview-market-row"));
  r->add(symbol_cell(ticker, 52));
  // A symbol without a snapshot keeps its row. The filler takes the middle, and the no-figure mark
  // stands in for both price and change.
  if (!v.found) {
    r->add(box(toolkit::Axis::Row, logic::filler_style));
    r->add(label(core::num_fmt::kNoFigure, logic::market_missing_style));
  } else {
    if (v.sparkline) {
      auto* middle = box(toolkit::Axis::Row, logic::market_middle_style);
      middle->add(sparkline(env.rows, ticker, v.spark_tone));
      r->add(middle);
    } else {
      r->add(widget_secondary_label(v.name));
    }
    r->add(label(v.price, logic::market_price_style));
    r->add(change_cell(v.change_pct, 52));
  }
  // The handler holds copies because env and ticker are references that it outlives. A row without
  // figures can be clicked too, with whatever name the row view gave it.
  r->set_on_click([s = env.state, ticker, name = v.name] {
    logic::open_security_from_widget(s, ticker, name);
    return toolkit::EventFlow::Stop;
  });
  return r;
}

// Hands the symbols of one page to market_snapshot_row. The unnamed size_t is not used here; it
// keeps the signature in the shape paged_list is given.
QWidget* market_snapshot_page(const std::vector<std::string>& symbols, const MarketPageEnv& env, size_t,
                              uint32_t page, uint32_t page_size, uint32_t row_height) {
  return page_of_rows<std::string, MarketPageEnv>(symbols, env, page, page_size, row_height,
                                                  market_snapshot_row);
}
}  // namespace

QWidget* market_snapshot_body(const state::AppState& s, std::vector<std::string> symbols,
                              state::MarketSnapshotMap rows, bool sparklines, double height) {
  if (symbols.empty()) {
    auto* empty = box(toolkit::Axis::Column, logic::full_width_box_style);
    empty->setObjectName(QStringLiteral("overview-market-empty"));
    empty->add(widget_empty_label(std::string(logic::kNoSymbolsChosen)));
    return empty;
  }
  return paged_list<std::string, MarketPageEnv>(std::move(symbols), {s, std::move(rows), sparklines}, height,
                                                market_snapshot_page);
}

WidgetBody market_widget(const app::overview_grid::OverviewCtx& ctx, const data::config::WidgetPref& pref) {
  const state::AppState s = ctx.state;
  const logic::MarketOptions options = logic::market_options(pref.options);
  const double height = logic::body_height(pref.size);
  auto* body = box(toolkit::Axis::Column, logic::keyed_body_style);
  body->setObjectName(QStringLiteral("overview-market-body"));
  // Built again whenever the snapshot map is replaced; each list keeps the map it shows.
  toolkit::dyn_child(body, [s, options, height]() -> QWidget* {
    // This tracked read is the one that rebuilds the list. The building itself runs untracked, so
    // signals read while making rows add no further causes for a rebuild.
    state::MarketSnapshotMap rows = s.loaded.market_snapshots.get();
    return reactive::untrack(
        [&] { return market_snapshot_body(s, options.symbols, std::move(rows), options.spark, height); });
  });

  auto* header = box(toolkit::Axis::Row, [] {
    app::theme::StyleRecord st;
    st.align_items = app::theme::AlignItems::Center;
    st.column_gap = 6;
    return st;
  });
  header->setObjectName(QStringLiteral("overview-market-session"));
  // The count itself means nothing; its change is what wakes the readers of now. The timer is a
  // child of the header and is destroyed with it.
  auto tick = reactive::create_signal<uint64_t>(0);
  auto* timer = new QTimer(header);
  timer->setInterval(std::chrono::duration_cast<std::chrono::milliseconds>(kSessionTick));
  // The card's scope may be gone before its views are: a late tick then does nothing.
  QObject::connect(timer, &QTimer::timeout, header, [tick] {
    if (tick.is_alive()) tick.set(tick.get_untracked() + 1);
  });
  timer->start();
  // Calling this inside a binding subscribes that binding to the tick, so the clock is read again
  // every 15 seconds. A session boundary on a whole minute therefore shows up to about 15 seconds
  // late.
  const auto now = [tick] {
    tick.track();
    return instant_now();
  };
  header->add(market_session_dot(now));
  header->add(market_session_label(now));
  return {std::nullopt, {}, header, body};
}

}  // namespace vek::app::ui::overview_grid
