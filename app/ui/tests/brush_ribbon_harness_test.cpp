// The range brush and the detailed event ribbon over the real window: Vek started on the
// seeded M portfolio feeds a brush with its whole value series and a ribbon with its events;
// dragging the brush's end handle delivers one Custom range, and the pointer over a dividend
// publishes the events there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <vector>

#include "app/logic/kit/charts/chart_dates.h"
#include "app/logic/window/charts/events_store.h"
#include "app/tests/vek_harness.h"
#include "app/ui/window/charts/brush_view.h"
#include "app/ui/window/charts/ribbon_view.h"

namespace vek::app::testing {
namespace {

namespace es = app::events_store;

TEST(BrushRibbonEndToEnd, TheValueSeriesBrushDeliversOneRangeAndTheRibbonItsDividends) {
  Harness harness(Seed::M);
  const Ended ended = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    const state::SeriesKey total{state::SeriesKind::Total, {}};
    ASSERT_TRUE(app.wait_until([&] {
      const state::SeriesCache cache = s.history.series.get_untracked();
      return cache && cache->contains(total) && cache->at(total)->points.size() > 100 &&
             !s.portfolio.transaction_rows.get_untracked().empty();
    }));
    const state::DatedSeries series = s.history.series.get_untracked()->at(total)->points.unpack();

    const std::vector<state::TransactionRow> rows = s.portfolio.transaction_rows.get_untracked();
    const std::vector<core::UserEvent> notes = s.subject.notes.get_untracked();
    const std::vector<core::Security> securities = s.portfolio.securities.get_untracked();
    es::StoreInputs in;
    in.transactions = &rows;
    in.notes = &notes;
    in.securities = &securities;
    const es::EventsStore store = es::build(in);
    std::vector<es::EventMarker> events = store.portfolio.markers();
    for (const auto& [id, list] : store.per_security) events.insert(events.end(), list.begin(), list.end());
    std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.ts < b.ts; });

    // The last year chosen on the whole history; the ribbon shows that year.
    brush::BrushData bd;
    for (const state::DatedPoint& p : series) bd.points.emplace_back(p.time, p.value);
    bd.events = events;
    const int64_t last = series.back().time;
    bd.selection = {last - 365 * 86400, last};
    ribbon::RibbonData rd;
    rd.detailed = true;
    rd.events = events;
    rd.start = static_cast<double>(bd.selection.first);
    rd.end = static_cast<double>(bd.selection.second);

    reactive::Scope scope = reactive::Scope::root().child();
    auto* host = new QWidget;
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    reactive::Signal<core::TimeRange> range;
    reactive::Signal<std::optional<ribbon::HoverGroup>> hovered;
    ui::chart::BrushStripView* strip = nullptr;
    ui::chart::RibbonView* band = nullptr;
    scope.run([&] {
      range = reactive::create_signal(core::TimeRange{});
      hovered = reactive::create_signal(std::optional<ribbon::HoverGroup>());
      strip = new ui::chart::BrushStripView(
          reactive::create_signal(std::make_shared<const brush::BrushData>(bd)), range);
      band =
          new ui::chart::RibbonView(reactive::create_signal(std::make_shared<const ribbon::RibbonData>(rd)),
                                    std::nullopt, nullptr, [last] { return double(last); });
    });
    band->ribbon().hovered_group = hovered;
    strip->setFixedSize(1000, 44);
    band->setFixedSize(1000, 18);
    layout->addWidget(band);
    layout->addWidget(strip);
    host->setAttribute(Qt::WA_DontShowOnScreen);
    host->show();
    QApplication::processEvents();

    int writes = -1;
    scope.run([&] {
      reactive::create_effect([&] {
        range.track();
        ++writes;
      });
    });
    const auto domain = brush::domain_of(bd);
    ASSERT_TRUE(domain);
    const double end_x = brush::x_of(*domain, 1000, static_cast<double>(bd.selection.second));
    const double to_x = brush::x_of(*domain, 1000, static_cast<double>(last - 200 * 86400));
    QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(int(std::round(end_x)) - 1, 20));
    // Steps of 20 px, the last one on the release's place: over a long history one step is weeks.
    for (double x = end_x;; x -= 20) {
      const double at = std::max(x, to_x);
      QMouseEvent move(QEvent::MouseMove, QPointF(at, 20), strip->mapToGlobal(QPointF(at, 20)), Qt::NoButton,
                       Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(strip, &move);
      if (at == to_x) break;
    }
    QTest::mouseRelease(strip, Qt::LeftButton, {}, QPoint(int(to_x), 20));
    EXPECT_EQ(writes, 1);
    const core::TimeRange r = range.get_untracked();
    EXPECT_EQ(r.kind, core::TimeRange::Kind::Custom);
    EXPECT_EQ(r.from, charts::utc_date_of(bd.selection.first));
    EXPECT_LT(r.to, charts::utc_date_of(last - 150 * 86400));

    // The pointer on the year's first dividend publishes it with its neighbours.
    auto dividend = std::find_if(events.begin(), events.end(), [&](const es::EventMarker& e) {
      return e.kind == es::EventMarkerKind::Dividend && e.ts >= bd.selection.first;
    });
    ASSERT_NE(dividend, events.end());
    const size_t index = static_cast<size_t>(dividend - events.begin());
    const auto split = ribbon::split_events(rd.events, rd.start, rd.end, double(last));
    double centre = -1;
    for (const ribbon::Group& g : ribbon::group_events(rd, split.in_window, 1000)) {
      if (std::find(g.members.begin(), g.members.end(), index) != g.members.end()) centre = g.centre;
    }
    ASSERT_GE(centre, 0);
    QMouseEvent over(QEvent::MouseMove, QPointF(centre, 9), band->mapToGlobal(QPointF(centre, 9)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(band, &over);
    const std::optional<ribbon::HoverGroup> group = hovered.get_untracked();
    ASSERT_TRUE(group);
    EXPECT_TRUE(std::any_of(group->events.begin(), group->events.end(),
                            [&](const es::EventMarker& e) { return e.id == dividend->id; }));
    delete host;
    scope.dispose();
  });
  EXPECT_TRUE(ended.clean());
}

}  // namespace
}  // namespace vek::app::testing
