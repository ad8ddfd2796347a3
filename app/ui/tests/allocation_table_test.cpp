// The allocation bucket rows in an offscreen window: a click opens or closes a row's
// holdings and goes no further, closed rows build no holdings lines, two rows stay open
// together, and hiding amounts rebuilds the rows with their values masked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cmath>
#include <string>
#include <vector>

#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/allocation/table_view.h"
#include "app/ui/tests/widget_suite.h"
#include "core/theme/theme.h"
#include "data/themes/load.h"

namespace vek::app::ui {
namespace {

namespace lc = app::allocation;

class AllocationTable : public test_support::WidgetSuite {
 protected:
  void SetUp() override {
    UiContextTest::SetUp();
    scope.run([&] {
      slices = reactive::create_signal(std::vector<lc::AllocationSlice>{
          {"Equity",
           "60.0%",
           "$600.00",
           "+0.0%",
           {{"Apple Inc.", "AAPL", "40.0%"}, {"Tesla", "TSLA", "20.0%"}},
           {},
           true,
           core::Decimal(600),
           core::Decimal(60)},
          {"Cash", "40.0%", "$400.00", "\u2014", {}, {}, true, core::Decimal(400), core::Decimal(40)}});
      expanded = reactive::create_signal(std::set<size_t>{});
    });
  }
  void TearDown() override {
    delete window_;
    UiContextTest::TearDown();
  }

  // The rows under a parent that counts the clicks reaching it.
  toolkit::View* show() {
    window_ = new QWidget;
    auto* page = scope.run([&] {
      auto* p = new toolkit::View(toolkit::Axis::Column);
      p->set_on_click([this] {
        ++parent_clicks;
        return toolkit::EventFlow::Stop;
      });
      p->add(ui::allocation::header_row("ASSET CLASS"));
      p->add(ui::allocation::slice_rows(slices, expanded));
      return p;
    });
    page->setParent(window_);
    page->resize(480, 300);
    window_->resize(500, 320);
    window_->show();
    QApplication::processEvents();
    return page;
  }
  // Runs posted work and deletes the views a rebuild let go.
  static void settle() {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  std::vector<toolkit::View*> lines() const {
    auto found = window_->findChildren<toolkit::View*>(QStringLiteral("allocation-slice-line"));
    return {found.begin(), found.end()};
  }
  qsizetype members() const {
    return window_->findChildren<QWidget*>(QStringLiteral("allocation-member")).size();
  }
  std::vector<QString> values() const {
    std::vector<QString> out;
    for (auto* l : window_->findChildren<toolkit::TextLabel*>(QStringLiteral("allocation-slice-value")))
      out.push_back(l->text());
    return out;
  }

  reactive::Signal<std::vector<lc::AllocationSlice>> slices;
  lc::ExpandedRows expanded;
  int parent_clicks = 0;
  QWidget* window_ = nullptr;
};

TEST_F(AllocationTable, ARowClickTogglesItsHoldingsAndStops) {
  show();
  ASSERT_EQ(lines().size(), 2u);
  EXPECT_EQ(members(), 0) << "closed rows build no holdings lines";

  QTest::mouseClick(lines()[0], Qt::LeftButton);
  settle();
  EXPECT_EQ(expanded.get_untracked(), (std::set<size_t>{0}));
  EXPECT_EQ(members(), 2);
  EXPECT_EQ(parent_clicks, 0) << "the click stops at the row";

  // The bucket without holdings opens to the empty block; both rows stay open.
  QTest::mouseClick(lines()[1], Qt::LeftButton);
  settle();
  EXPECT_EQ(expanded.get_untracked(), (std::set<size_t>{0, 1}));
  EXPECT_EQ(members(), 2);
  EXPECT_EQ(window_->findChildren<QWidget*>(QStringLiteral("allocation-members")).size(), 2);

  QTest::mouseClick(lines()[0], Qt::LeftButton);
  settle();
  EXPECT_EQ(expanded.get_untracked(), (std::set<size_t>{1}));
  EXPECT_EQ(members(), 0);
  EXPECT_EQ(parent_clicks, 0);
}

TEST_F(AllocationTable, HidingAmountsRebuildsTheRowsMasked) {
  show();
  EXPECT_EQ(values(), (std::vector<QString>{"$600.00", "$400.00"}));
  hidden.set(true);
  settle();
  const QString mask = QString::fromUtf8(std::string(visibility::kMask).c_str());
  EXPECT_EQ(values(), (std::vector<QString>{mask, mask}));
  // Weights and drifts still show.
  bool weight = false, drift = false;
  for (auto* l : window_->findChildren<toolkit::TextLabel*>()) {
    weight |= l->text() == "60.0%";
    drift |= l->text() == "+0.0%";
  }
  EXPECT_TRUE(weight && drift);

  // A new list rebuilds the rows too; an open row stays open at its position.
  lc::toggle_expanded(expanded, 0);
  auto next = slices.get_untracked();
  next.pop_back();
  slices.set(next);
  settle();
  EXPECT_EQ(lines().size(), 1u);
  EXPECT_EQ(members(), 2);
  hidden.set(false);
  settle();
  EXPECT_EQ(values(), (std::vector<QString>{"$600.00"}));
}

// Yen amounts at a wide base leave a sector's name little room: in a table as narrow as its
// rows need, in both themes, no name and no amount is cut; a long name wraps and its row grows.
TEST_F(AllocationTable, NamesBesideWideAmountsWrapAndNothingIsCut) {
  const auto slice = [](const char* name, const char* value, const char* weight) {
    lc::AllocationSlice s;
    s.label = name;
    s.value_text = value;
    s.weight_text = weight;
    s.drift_text = "\u2014";
    return s;
  };
  slices.set({slice("Consumer Defensive", "\u00a5123,456,789", "38.2%"),
              slice("Communication Services", "\u00a598,765,432", "30.6%"),
              slice("Energy", "\u00a51,234,567", "0.4%")});
  core::theme::Theme light = core::theme::built_in_default();
  for (core::theme::Theme& t : data::themes::load_all(std::nullopt))
    if (t.kind == core::theme::ThemeKind::Light) light = t;
  ASSERT_EQ(light.kind, core::theme::ThemeKind::Light);
  for (const core::theme::Theme& theme : {core::theme::built_in_default(), light}) {
    SCOPED_TRACE(theme.name);
    theme_signal().set(theme);
    window_ = new QWidget;
    double needs = 0;
    auto* page = scope.run([&] {
      const ui::allocation::ValueWidth value_width = ui::allocation::value_column_width(slices);
      needs = ui::allocation::table_needed_width(slices)();
      auto* p = new toolkit::View(toolkit::Axis::Column);
      p->add(ui::allocation::header_row("SECTOR", value_width));
      p->add(ui::allocation::slice_rows(slices, expanded, value_width));
      return p;
    });
    page->setParent(window_);
    const int width = static_cast<int>(std::ceil(needs)) - 2;  // inside the card's border
    page->resize(width, 400);
    window_->resize(width + 20, 420);
    window_->show();
    settle();
    ASSERT_EQ(lines().size(), 3u);
    for (toolkit::View* line : lines()) {
      for (auto* l : line->findChildren<toolkit::TextLabel*>()) {
        SCOPED_TRACE(l->text().toStdString());
        EXPECT_FALSE(l->is_cut()) << l->shown_text().toStdString();
        EXPECT_EQ(l->shown_text().replace(QLatin1Char('\n'), QLatin1Char(' ')).toStdString(),
                  l->text().toStdString());
        EXPECT_LE(l->geometry().right(), line->width());
      }
    }
    EXPECT_GT(lines()[1]->height(), lines()[2]->height()) << "the long name's row grew";
    delete window_;
    window_ = nullptr;
  }
  theme_signal().set(core::theme::built_in_default());
}

}  // namespace
}  // namespace vek::app::ui
