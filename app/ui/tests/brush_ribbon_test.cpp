// The range brush, the event ribbon, the quote card and the event hover row off screen: a
// drag that publishes a range, the colours painted, a filing opened through the opener, and
// the card's and the row's layout.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "app/logic/kit/charts/chart_dates.h"
#include "app/logic/kit/charts/hover_row.h"
#include "app/logic/kit/platform/opener.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/ui/kit/charts/hover_row.h"
#include "app/ui/kit/components/quote_card.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/tests/widget_suite.h"
#include "app/ui/window/charts/brush_view.h"
#include "app/ui/window/charts/ribbon_view.h"

namespace vek::app::ui {
namespace {
namespace brush_ribbon_test {

using app::brush::BrushData;
using app::events_store::EventMarker;
using app::events_store::EventMarkerKind;
using core::theme::ThemeToken;

constexpr int64_t kDay = 86400;
constexpr int64_t kT0 = 1'704'067'200;  // 2024-01-01 00:00 UTC

core::Date day(int y, unsigned m, unsigned d) {
  return core::Date{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)};
}

class RecordingOpener final : public platform::Opener {
 public:
  Result<Unit, platform::OpenError> open(const platform::OpenTarget& target) override {
    std::lock_guard lock(mu_);
    opened_.push_back(target.text);
    return Unit{};
  }
  Result<Unit, platform::OpenError> reveal(const std::filesystem::path&) override { return Unit{}; }
  std::vector<std::string> opened() {
    std::lock_guard lock(mu_);
    return opened_;
  }

 private:
  std::mutex mu_;
  std::vector<std::string> opened_;
};

class BrushRibbonViews : public test_support::WidgetSuite {
 protected:
  void TearDown() override {
    widgets_.clear();
    UiContextTest::TearDown();
  }
  template <class W>
  W* show(W* w, int width, int height) {
    widgets_.emplace_back(w);
    w->setAttribute(Qt::WA_DontShowOnScreen);
    w->setFixedSize(width, height);
    w->show();
    QApplication::processEvents();
    return w;
  }
  static void move_with_button(QWidget* w, QPointF at) {
    QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
  }
  static QColor probe(QWidget* w, int x, int y) { return w->grab().toImage().pixelColor(x, y); }
  static QColor token(ThemeToken t) { return toolkit::to_qcolor(app::theme::color(t)); }

  std::vector<std::unique_ptr<QWidget>> widgets_;
};

BrushData hundred_days() {
  BrushData d;
  d.domain = std::pair<int64_t, int64_t>{kT0, kT0 + 100 * kDay};
  for (int i = 0; i <= 100; ++i) d.points.emplace_back(kT0 + i * kDay, 100 + (i % 7));
  d.selection = {kT0 + 20 * kDay, kT0 + 40 * kDay};
  return d;
}

TEST_F(BrushRibbonViews, DraggingTheEndHandleOutsideTheStripPublishesOneCustomRange) {
  auto data = reactive::create_signal(std::make_shared<const BrushData>(hundred_days()));
  auto range = reactive::create_signal(core::TimeRange{});
  int writes = -1;
  reactive::create_effect([&] {
    range.track();
    ++writes;
  });
  auto* view = show(new chart::BrushStripView(data, range), 1000, 40);
  QTest::mousePress(view, Qt::LeftButton, {}, QPoint(400, 20));
  move_with_button(view, QPointF(550, 20));
  move_with_button(view, QPointF(700, 60));  // below the strip: the drag goes on
  QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(700, 60));
  EXPECT_EQ(writes, 1);
  const core::TimeRange r = range.get_untracked();
  EXPECT_EQ(r.kind, core::TimeRange::Kind::Custom);
  EXPECT_EQ(r.from, day(2024, 1, 21));
  EXPECT_EQ(r.to, day(2024, 3, 11));
}

TEST_F(BrushRibbonViews, TheBandAndABuysTickPaintInTheirThemeColours) {
  BrushData d = hundred_days();
  d.points = {{kT0, 5}, {kT0 + 100 * kDay, 5}};  // a flat series: only the centre line
  EventMarker buy;
  buy.kind = EventMarkerKind::Buy;
  buy.ts = kT0 + 80 * kDay;
  d.events = {buy};
  auto* view = show(new chart::BrushStripView(reactive::create_signal(std::make_shared<const BrushData>(d)),
                                              reactive::create_signal(core::TimeRange{})),
                    1000, 40);
  const QImage img = view->grab().toImage();
  const QColor surface = token(ThemeToken::BgSurface);
  const QColor band = token(ThemeToken::BrushWindow);
  // The band is laid over the surface: its colour composed over it.
  const double a = band.alphaF();
  const QColor expected = QColor::fromRgbF(band.redF() * a + surface.redF() * (1 - a),
                                           band.greenF() * a + surface.greenF() * (1 - a),
                                           band.blueF() * a + surface.blueF() * (1 - a));
  const QColor at_band = img.pixelColor(300, 10);
  EXPECT_NEAR(at_band.red(), expected.red(), 2);
  EXPECT_NEAR(at_band.green(), expected.green(), 2);
  EXPECT_NEAR(at_band.blue(), expected.blue(), 2);
  EXPECT_EQ(img.pixelColor(800, 38).rgb(), token(ThemeToken::TextPositive).rgb());
}

TEST_F(BrushRibbonViews, AReleaseOverFilingsOpensTheLatestThroughTheOpener) {
  auto opener = std::make_shared<RecordingOpener>();
  auto filing = [](int64_t ts, std::string link) {
    EventMarker e;
    e.kind = EventMarkerKind::Filing;
    e.ts = ts;
    e.filing = app::events_store::MarkerFiling{"8-K", "acc", std::move(link)};
    return e;
  };
  app::ribbon::RibbonData d;
  d.detailed = true;
  d.start = static_cast<double>(kT0);
  d.end = static_cast<double>(kT0 + 100 * kDay);
  d.events = {filing(kT0 + 50 * kDay, "https://example.org/a"),
              filing(kT0 + 51 * kDay, "https://example.org/b")};
  auto* view =
      show(new chart::RibbonView(reactive::create_signal(std::make_shared<const app::ribbon::RibbonData>(d)),
                                 std::nullopt, opener, [] { return double(kT0 + 100 * kDay); }),
           1000, 18);
  QTest::mouseClick(view, Qt::RightButton, {}, QPoint(505, 9));
  QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(505, 9));
  for (int i = 0; i < 200 && opener->opened().empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(opener->opened(), std::vector<std::string>{"https://example.org/b"});
}

TEST_F(BrushRibbonViews, HoverRowsGiveTheTitleTheFreeWidthAndTheDetailTwelvePixels) {
  auto* host = new toolkit::View(toolkit::Axis::Column);
  app::charts::event_pins::EventHoverRow summary{
      "+3 more", std::nullopt, {120, 120, 120, 255}, false, std::nullopt};
  app::charts::event_pins::EventHoverRow detailed{
      "Dividend · MSFT", "$41.50", {120, 120, 120, 255}, false, core::theme::Color{200, 40, 40, 255}};
  toolkit::View* plain = charts::event_pins::hover_row(summary);
  toolkit::View* full = charts::event_pins::hover_row(detailed);
  host->add(plain);
  host->add(full);
  show(host, 300, 60);
  auto labels_of = [](QWidget* row) {
    return row->findChildren<toolkit::TextLabel*>(Qt::FindDirectChildrenOnly);
  };
  const auto plain_labels = labels_of(plain);
  ASSERT_EQ(plain_labels.size(), 1);
  EXPECT_EQ(plain_labels[0]->geometry().left(), 0);
  EXPECT_EQ(plain_labels[0]->geometry().width(), plain->width());
  const auto full_labels = labels_of(full);
  ASSERT_EQ(full_labels.size(), 2);
  // A box's margin lies inside it: the detail's text starts 12 px after the title's box.
  const int detail_text = full_labels[1]->geometry().left() + full_labels[1]->contentsMargins().left();
  EXPECT_EQ(detail_text - full_labels[0]->geometry().right() - 1, 12);
  EXPECT_EQ(full_labels[1]->geometry().right(), full->width() - 1);
  EXPECT_EQ(full_labels[0]->geometry().left(), 12);  // after the 6 px dot and its 6 px margin
}

TEST_F(BrushRibbonViews, TheQuoteCardMasksFollowsItsFlagAndHidesTodayWhenNarrow) {
  auto dismiss = reactive::create_signal(true);
  auto change = reactive::create_signal(std::string("+$2.31 (+1.25%)"));
  auto up = reactive::create_signal(true);
  auto price = reactive::create_signal(std::string("$187.42"));
  auto points = reactive::create_signal(std::vector<app::components::QuotePoint>{{0, 1}, {86400, 2}});
  toolkit::View* card = show(components::quote_card(dismiss, change, up, price, points), 260, 100);
  auto label_text = [&](const QString& text) {
    for (auto* l : card->findChildren<toolkit::TextLabel*>()) {
      if (l->text() == text) return l;
    }
    return static_cast<toolkit::TextLabel*>(nullptr);
  };
  ASSERT_TRUE(label_text("+$2.31 +1.25%"));
  toolkit::TextLabel* today = label_text("today");
  ASSERT_TRUE(today);
  EXPECT_TRUE(today->isVisible());

  hidden.set(true);
  QApplication::processEvents();
  EXPECT_TRUE(label_text(QString::fromStdString(std::string(app::visibility::kMask))));
  EXPECT_TRUE(label_text(QString::fromStdString(std::string(app::visibility::kMask) + " +1.25%")));
  hidden.set(false);

  // The flag flips the change colour in place.
  toolkit::TextLabel* change_label = label_text("+$2.31 +1.25%");
  up.set(false);
  EXPECT_EQ(label_text("+$2.31 +1.25%"), change_label);
  EXPECT_EQ(change_label->effective_style().color, app::theme::color(ThemeToken::TextNegative));

  card->setFixedWidth(150);
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  EXPECT_FALSE(today->isVisible());
  card->setFixedWidth(260);
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  EXPECT_TRUE(today->isVisible());

  QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_FALSE(dismiss.get_untracked());
}

}  // namespace brush_ribbon_test
}  // namespace
}  // namespace vek::app::ui
