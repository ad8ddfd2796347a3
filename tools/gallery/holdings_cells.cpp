// The holdings cells over the seeded M portfolio's rows, from one start of the real window:
// every column (research figures made up per ticker, since the seed fetches none), rows
// without an exchange rate, a roll frozen half way, an up and a down flash at their start,
// prices being refetched, no research data, and amounts hidden. The cells run on a clock of
// the sheet's own, moved by hand, so the moving states are the same in every render.
#include <QApplication>
#include <QBoxLayout>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/logic/kit/animation/frame_clock.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/pages/holdings/holdings_cells.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/components/table/table_view.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/pages/holdings/holdings_cells_view.h"
#include "core/money_fmt.h"
#include "core/overview.h"
#include "core/unicode.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace holdings_cells_shots {

namespace table = ui::components::table;
namespace tlogic = app::components::table;
using Column = app::config::HoldingsColumn;
using app::state::HoldingRow;
using app::theme::StyleRecord;
using core::theme::ThemeToken;

// Frames advance only when the sheet says so.
class HandScheduler final : public app::animation::Scheduler {
 public:
  // The callback is dropped, so a request for a later frame has no effect here;
  // HandContext::advance ticks the frame clock itself.
  void schedule_once(std::chrono::milliseconds, std::function<void()>) override {}
};

// Plain values read out of the running window's state. take_shots makes its own signals from them,
// so the pictures don't write to the window's state.
struct Seeded {
  std::vector<HoldingRow> rows;
  app::state::SymbolTagMap symbol_tags;
  app::state::TagColorMap tag_colors;
  holdings::SparklineCache sparklines;
};

// Made-up research figures for every ticker, so the research and 52-week cells show.
app::state::OverviewCache made_up_overviews(const std::vector<HoldingRow>& rows) {
  // Keyed by upper-cased ticker: when two rows share a ticker, the later row's figures replace the
  // earlier ones.
  auto map = std::make_shared<std::map<std::string, core::CompanyOverview>>();
  int i = 0;
  for (const HoldingRow& r : rows) {
    const double price = r.figures.price ? r.figures.price->to_double() : 0;
    // The 52-week range is built from the price, so a row without a positive one gets no entry. It
    // doesn't use up an index either, which keeps the pattern of figures unbroken.
    if (price <= 0) continue;
    core::CompanyOverview o;
    // The fourth priced row (i = 3), and each seventh after it, gets a negative P/E. The others
    // climb: 12.5, 13.85, 15.2, then 17.9 at i = 4.
    o.pe_ratio = core::Decimal::from_double_shortest(i % 7 == 3 ? -4.0 : 12.5 + i * 1.35);
    o.forward_pe = core::Decimal::from_double_shortest(11.0 + i * 0.9);
    o.ev_to_ebitda = core::Decimal::from_double_shortest(8.25 + i * 0.5);
    // Yields run 0, 0.004, 0.008, 0.012, 0.016 and start again, so a zero yield is among the cases
    // shown.
    o.dividend_yield = core::Decimal::from_double_shortest(0.004 * (i % 5));
    // The low is 60 to 75 % of the price and the high 110 to 130 %, so the marker falls at varied
    // places. A price of 200 at i = 1 gives round(200 * 0.65) = 130 and round(200 * 1.2) = 240.
    o.week52_low = core::Decimal::from_double_shortest(std::round(price * (0.6 + 0.05 * (i % 4))));
    o.week52_high = core::Decimal::from_double_shortest(std::round(price * (1.1 + 0.1 * (i % 3))));
    (*map)[core::unicode::ascii_upper(r.ticker)] = o;
    ++i;
  }
  return map;
}

app::holdings::GrowthMap made_up_growth(const std::vector<HoldingRow>& rows) {
  app::holdings::GrowthMap g;
  int i = 0;
  for (const HoldingRow& r : rows) {
    // The index moves on for each row, priced or not. The six values are -0.05, -0.015, 0.02,
    // 0.055, 0.09 and 0.125, so both signs appear.
    g[core::unicode::ascii_upper(r.ticker)] = core::Decimal::from_double_shortest(-0.05 + 0.035 * (i++ % 6));
  }
  return g;
}

// Every price and value up or down by a tenth, as a refresh would bring them.
std::vector<HoldingRow> moved(std::vector<HoldingRow> rows, double factor, size_t count) {
  // The rows came in by value, so the caller's list keeps the old figures; rows from `count` on
  // are returned unchanged.
  for (size_t i = 0; i < rows.size() && i < count; ++i) {
    HoldingRow& r = rows[i];
    // Changes a figure and its text together, so the two can't disagree. A missing or zero figure
    // is left alone, as is one whose product can't be made into a Decimal.
    auto scale = [&](std::string& text, std::optional<core::Decimal>& figure) {
      if (!figure || figure->is_zero()) return;
      const auto next = core::Decimal::from_double_shortest(figure->to_double() * factor);
      if (!next) return;
      // Two decimals: 12.34 times 1.1 is 13.574 and becomes 13.57. The text is then rebuilt from
      // the rounded figure, with the old text as its pattern.
      figure = next->round_dp(2);
      text = animation::format_like(text, *figure);
    };
    scale(r.price, r.figures.price);
    scale(r.market_value, r.figures.market_value);
    // A negative day change grows more negative under a factor above one (-20 becomes -22), so it
    // can go down while the price goes up. Cost basis, gain and weight keep their old figures.
    scale(r.day_change, r.figures.day_change);
  }
  return rows;
}

// Eleven columns here and thirteen in the second half. Ticker is in both so that rows can be
// matched between the two tables, which leaves 23 different columns.
const std::vector<Column> kFirstHalf = {
    Column::Ticker,    Column::Name,        Column::Account,           Column::Quantity,
    Column::Price,     Column::MarketValue, Column::MarketValueNative, Column::Currency,
    Column::CostBasis, Column::DayChange,   Column::DayChangePct};
const std::vector<Column> kSecondHalf = {
    Column::Ticker,   Column::Sparkline, Column::GainLoss, Column::GainLossPct, Column::Weight,
    Column::Source,   Column::Tags,      Column::Pe,       Column::FwdPe,       Column::EvEbitda,
    Column::DivYield, Column::Wk52Pos,   Column::RevCagr3y};
const std::vector<Column> kFigures = {
    Column::Ticker,    Column::Name,      Column::Quantity, Column::Price,       Column::MarketValue,
    Column::CostBasis, Column::DayChange, Column::GainLoss, Column::GainLossPct, Column::Weight};
// Ticker, Name and Price don't come from the research signals, so they stay filled beside the
// research cells that have no data.
const std::vector<Column> kResearch = {Column::Ticker,   Column::Name,    Column::Price,
                                       Column::Pe,       Column::FwdPe,   Column::EvEbitda,
                                       Column::DivYield, Column::Wk52Pos, Column::RevCagr3y};

// One picture: a caption over tables of the given columns, each over its own rows signal.
class Page {
 public:
  Page(QSize size, const QString& caption) : scope_(reactive::Scope::root().child()) {
    // Built inside the page's own scope, so the reactive work made here ends when the destructor
    // disposes of it.
    page_ = scope_.run([&] {
      auto* p = toolkit::box(toolkit::Axis::Column, [] {
        StyleRecord s;
        s.background = app::theme::color(ThemeToken::BgPrimary);
        s.set_padding(20, 16);
        s.row_gap = 14;
        return s;
      });
      p->add(toolkit::label(caption.toStdString(), [] {
        StyleRecord s;
        s.font_size = 13;
        s.color = app::theme::color(ThemeToken::TextSecondary);
        return s;
      }));
      return p;
    });
    // Qt treats the page as shown, with layout and show events, but puts no window on the screen.
    page_->setAttribute(Qt::WA_DontShowOnScreen);
    page_->setFixedSize(size);
  }
  ~Page() {
    // The widgets go first, while the scope their bindings belong to is still alive. The event
    // pass at the end handles what the teardown posted.
    delete page_;
    scope_.dispose();
    QApplication::processEvents();
  }

  // Returns the table's state so that a caller can set new rows after the page is shown, which is
  // how the moving pictures get their change. Call it before show().
  tlogic::TableState<HoldingRow> add_table(const std::vector<Column>& ids, std::vector<HoldingRow> rows,
                                           const holdings::HoldingsCellInputs& in, double height) {
    tlogic::TableState<HoldingRow> state;
    scope_.run([&] {
      state = tlogic::make_table_state(std::move(rows));
      holdings::HoldingsCellInputs with_rows = in;
      // The cells must read the same rows signal as the table; otherwise a later state.rows.set
      // would not reach them.
      with_rows.rows = state.rows;
      table::TableViewConfig<HoldingRow> c;
      std::vector<tlogic::TableColumn<HoldingRow>> columns;
      // Grows by each column's width to become the content width: columns of 80 and 120 would give
      // 224.
      double width = 24;
      for (const auto& id : ids) {
        app::holdings::HoldingsColumnSpec spec = app::holdings::holdings_column_spec(id);
        // The sparkline column takes its width from the cell inputs. This has to come before the
        // width is copied into the column and added to the sum.
        if (id == Column::Sparkline) spec.width = in.sparkline.width;
        tlogic::TableColumn<HoldingRow> col;
        col.id = std::string(app::config::holdings_column_id(spec.column));
        col.title = spec.title;
        col.width = spec.width;
        col.flex = spec.flexible;
        col.align_right = spec.right_aligned;
        columns.push_back(col);
        // Pushed in the same pass as the column, so the cell at an index belongs to the column at
        // that index.
        c.live_cells.push_back(holdings::holdings_cell(spec, with_rows));
        width += spec.width;
      }
      c.table.columns = std::make_shared<const std::vector<tlogic::TableColumn<HoldingRow>>>(columns);
      // The account is part of the key because one security can be held in two accounts, and those
      // rows need different keys.
      c.table.row_key = [](const HoldingRow& r) { return r.security_id + "|" + r.account_id; };
      c.table.grouping_on = [] { return false; };
      c.table.content_width = width;
      c.table.current_view = reactive::create_signal(app::state::View::Holdings);
      c.table.active_nav = reactive::create_signal(std::optional<tlogic::NavHandle>{});
      auto* frame = toolkit::box(toolkit::Axis::Column, [height] {
        StyleRecord s;
        s.width = app::theme::Length::percent(100);
        s.height = app::theme::Length::px(height);
        s.background = app::theme::color(ThemeToken::BgSurface);
        s.radius = 6;
        return s;
      });
      frame->add(table::table_view(std::move(c), state));
      page_->add(frame);
    });
    return state;
  }
  void show() {
    // The stretch takes the spare height below the last table. It must follow the last add_table,
    // and a second show() would add another one.
    if (auto* box = qobject_cast<QBoxLayout*>(page_->layout())) box->addStretch(1);
    page_->show();
    settle();
  }
  static void settle() {
    // Handling one round of events can post more, hence several passes. Deferred deletes are sent
    // by hand because processEvents alone can leave deleteLater objects waiting.
    for (int i = 0; i < 3; ++i) {
      QApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  QImage grab() {
    settle();
    return page_->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  }

 private:
  reactive::Scope scope_;
  toolkit::View* page_ = nullptr;
};

// The sheet's own context for the pictures: motion on, a hand-moved clock, its own flag for
// hidden amounts; the window's context comes back afterwards.
class HandContext {
 public:
  // Copies the context rather than keeping the pointer, since the install below replaces what is
  // current.
  HandContext()
      : saved_(app::ui_context::current() ? std::optional(*app::ui_context::current()) : std::nullopt) {
    // Made in the root scope, so disposing of a page's scope doesn't take these signals with it.
    reactive::Scope::root().run([&] {
      hidden = reactive::create_signal(false);
      motion = reactive::create_signal(app::animation::MotionPrefs{});
    });
    app::ui_context::install({motion, hidden, std::make_shared<HandScheduler>(), clock});
  }
  ~HandContext() {
    // Without an earlier context there is nothing to put back, so the sheet's own is removed.
    // Pages must be gone by then; take_shots ensures it by declaring the HandContext before it
    // makes any.
    if (saved_)
      app::ui_context::install(*saved_);
    else
      app::ui_context::uninstall();
  }
  // Moves the clock on and shows the next frame.
  void advance(std::chrono::milliseconds by) {
    // Time moves before the tick, so the frame sees the new time. A step of zero still ticks,
    // which the flash pictures use to show the first frame of a change.
    clock->advance(by);
    if (auto frames = app::ui_context::frame_clock()) app::animation::frame_tick(frames);
  }
  // Lets every running roll and flash end.
  void run_out() {
    // 400 steps of 16 ms make 6.4 seconds of hand-moved time, far beyond the 200 ms roll, without
    // any real waiting.
    for (int i = 0; i < 400; ++i) advance(std::chrono::milliseconds(16));
  }

  std::shared_ptr<data::ManualClock> clock = std::make_shared<data::ManualClock>();
  reactive::Signal<bool> hidden;
  reactive::Signal<app::animation::MotionPrefs> motion;

 private:
  std::optional<app::ui_context::UiContext> saved_;
};

std::vector<Shot> take_shots(const Seeded& seed, QSize size) {
  std::vector<Shot> shots;
  HandContext hand;
  holdings::HoldingsCellInputs in;
  reactive::Signal<app::holdings::RefreshingQuotes> refreshing;
  reactive::Signal<uint64_t> tick;
  // These signals serve several pages in turn, so they belong to the root scope and not to a
  // page's. The rows signal is left out: add_table fills it in for each table.
  reactive::Scope::root().run([&] {
    in.overviews = reactive::create_signal(made_up_overviews(seed.rows));
    in.growth = reactive::create_signal(made_up_growth(seed.rows));
    in.symbol_tags = reactive::create_signal(seed.symbol_tags);
    in.tag_colors = reactive::create_signal(seed.tag_colors);
    in.search = reactive::create_signal(std::string());
    in.sparklines = reactive::create_signal(seed.sparklines);
    refreshing = reactive::create_signal(app::holdings::RefreshingQuotes{});
    tick = reactive::create_signal<uint64_t>(3);
    in.live = app::holdings::LiveQuote{tick, refreshing};
  });
  const std::vector<HoldingRow>& rows = seed.rows;
  // Takes one picture: builds a page, grabs it, then lets its animations finish while the page
  // still exists, so none runs on into the next picture. `build` has to call show() itself.
  auto shoot = [&](const char* caption, const std::function<void(Page&)>& build) {
    Page page(size, QString::fromUtf8(caption));
    build(page);
    shots.push_back({QString::fromUtf8(caption), page.grab()});
    hand.run_out();
  };

  shoot("every-column: the seeded M rows in all 23 columns, made-up research figures", [&](Page& p) {
    p.add_table(kFirstHalf, rows, in, 372);
    p.add_table(kSecondHalf, rows, in, 372);
    p.show();
  });
  shoot("fx-missing: three rows in euros without a rate; money columns show FX", [&](Page& p) {
    std::vector<HoldingRow> fx = rows;
    // Works on a copy, so the later pictures keep their rates. The figures stay in the rows; just
    // the flag and the currency change.
    for (size_t i = 0; i < fx.size() && i < 3; ++i) {
      fx[i].fx_missing = true;
      fx[i].currency = core::Currency::EUR;
    }
    p.add_table(kFigures, fx, in, 740);
    p.show();
  });
  // The order matters: the table is shown with the old rows first, so the cells have a value to
  // move from. Then the new rows arrive, and the clock moves on by `at` before the grab.
  auto moving = [&](const char* caption, double factor, std::chrono::milliseconds at) {
    shoot(caption, [&, factor, at](Page& p) {
      auto state = p.add_table(kFigures, rows, in, 740);
      p.show();
      state.rows.set(tlogic::share_list(moved(rows, factor, 6)));
      hand.advance(at);
    });
  };
  // A price of 50.00 heads for 55.00 and is caught at half the roll's time.
  moving("rolling-mid: the first six rows' prices up a tenth, 100 ms into their 200 ms roll", 1.1,
         std::chrono::milliseconds(100));
  moving("flash-up: the first six rows' prices up a tenth, at the flash's start", 1.1,
         std::chrono::milliseconds(0));
  // The factor 0.9 takes a price of 50.00 to 45.00, so the same steps give the downward flash.
  moving("flash-down: the first six rows' prices down a tenth, at the flash's start", 0.9,
         std::chrono::milliseconds(0));
  shoot("refreshing: the first four rows' quotes being refetched", [&](Page& p) {
    std::set<std::string> ids;
    // Quotes are marked by security id, not by row, so a security held in two accounts is in the
    // set once. The signal is set before the table is built, so its first frame has the state.
    for (size_t i = 0; i < rows.size() && i < 4; ++i) ids.insert(rows[i].security_id);
    refreshing.set(app::holdings::RefreshingQuotes{false, ids});
    p.add_table(kFigures, rows, in, 740);
    p.show();
  });
  // The signal is shared, so it is cleared here; otherwise the pictures below would show quotes
  // being refetched too.
  refreshing.set({});
  shoot("no-research-data: no company overview and no revenue history", [&](Page& p) {
    // A copy with two signals replaced by empty ones: the others are still shared, and `in` keeps
    // its research figures for the next picture.
    holdings::HoldingsCellInputs bare = in;
    reactive::Scope::root().run([&] {
      bare.overviews = reactive::create_signal(app::state::OverviewCache{});
      bare.growth = reactive::create_signal(app::holdings::GrowthMap{});
    });
    p.add_table(kResearch, rows, bare, 740);
    p.show();
  });
  shoot("amounts-hidden: every amount masked; prices, percentages and weights readable", [&](Page& p) {
    hand.hidden.set(true);
    p.add_table(kFigures, rows, in, 740);
    p.show();
  });
  // Reset after the grab, so the shared flag doesn't stay on for a picture added below.
  hand.hidden.set(false);
  return shots;
}

}  // namespace holdings_cells_shots
}  // namespace

QImage holdings_cells_shot(QSize size, const std::string& theme) {
  using namespace holdings_cells_shots;
  std::vector<Shot> shots;
  // The window is opened for its loaded state, which is why it can stand on another page. The
  // pictures are taken inside the callback, while the app is still running.
  const QImage last =
      real_window(testing::Seed::M, app::state::View::Overview, size, theme, [&](testing::Running& app) {
        const app::state::AppState& s = app.state();
        Seeded seed;
        // Untracked reads: the values are wanted once, with no subscription to later changes.
        seed.rows = s.portfolio.holding_rows.get_untracked();
        seed.symbol_tags = s.subject.symbol_tags.get_untracked();
        seed.tag_colors = s.subject.tag_colors.get_untracked();
        seed.sparklines = s.portfolio.portfolio_snapshot.get_untracked().sparklines;
        if (!seed.rows.empty()) shots = take_shots(seed, size);
      });
  // All or nothing: an empty portfolio or a failed window gives a null image. Adding or removing a
  // picture in take_shots means changing the 8 as well.
  if (last.isNull() || shots.size() != 8) return {};
  return shot_grid(shots, size, theme == "Light Vek");
}

}  // namespace vek::app::ui::gallery
