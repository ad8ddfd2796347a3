// The customising pieces and the allocation member rows on real widgets: what they show,
// what takes space, and what a sortable grid writes back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSvgRenderer>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/pages/overview_grid/widgets.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/logic/window/catalog/catalog.h"
#include "app/logic/window/frame/layout_switchers.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/allocation/member_list_view.h"
#include "app/ui/tests/offscreen_app.h"
#include "app/ui/window/customize/helpers_view.h"

namespace vek::app::ui {
namespace {

using data::config::MetricPref;

// The layout tests build a small widget tree inside scope.run, hand it to show, and read sizes,
// texts and visibility back from the real widgets. show hosts the tree in a column window and runs
// the event loop once, so geometry has settled before the first expectation. A test that changes a
// signal afterwards runs the events again before it looks. window_ holds a single window, so a
// test calls show at most once, and TearDown deletes that window before the base fixture is taken
// down.
class CustomizeViews : public app::testing::UiContextTest {
 protected:
  // Runs once, before the first test of the suite, because Qt cannot construct a widget without an
  // application object.
  static void SetUpTestSuite() { test_support::ensure_offscreen_application("vek-ui-customize"); }
  void TearDown() override {
    // Takes the content with it, as its child widgets. The pointer is still null in a test that
    // never called show, and deleting null does nothing.
    delete window_;
    UiContextTest::TearDown();
  }
  // Shows the content in a window of that size, laid out.
  void show(QWidget* content, QSize size = {480, 400}) {
    window_ = new toolkit::View(toolkit::Axis::Column);
    // The window goes through the normal show and layout steps without appearing on a screen.
    window_->setAttribute(Qt::WA_DontShowOnScreen);
    window_->add(content);
    window_->resize(size);
    window_->show();
    QApplication::processEvents();
  }
  static std::vector<std::string> texts(const QWidget* w) {
    std::vector<std::string> out;
    // Direct children only, so a label nested deeper in a cell would not be listed. The texts come
    // in child order, which lets a test compare them with a literal list.
    for (const auto* l : w->findChildren<toolkit::TextLabel*>(Qt::FindDirectChildrenOnly))
      out.push_back(l->text().toStdString());
    return out;
  }

  toolkit::View* window_ = nullptr;
};

TEST_F(CustomizeViews, MemberRowsCollapsedEmptyAndFull) {
  scope.run([&] {
    auto* host = new toolkit::View(toolkit::Axis::Column);
    app::theme::StyleRecord narrow;
    narrow.width = app::theme::Length::px(260);
    // Start alignment keeps the lists from being stretched across the 260 pixels; otherwise the
    // collapsed one could not measure 0 wide.
    narrow.align_items = app::theme::AlignItems::Start;
    host->set_layer(0, narrow);
    auto* collapsed = allocation::member_list({{"Apple Inc.", "AAPL", "60.0%"}}, false);
    auto* bare = allocation::member_list({}, true);
    auto* full = allocation::member_list(
        {{"Apple Inc.", "AAPL", "60.0%"},
         {"A name far too long for the middle cell of a narrow row", "MSFT", "40.0%"}},
        true);
    host->add(collapsed);
    host->add(bare);
    host->add(full);
    auto* page = new toolkit::View(toolkit::Axis::Column);
    app::theme::StyleRecord top;
    top.align_items = app::theme::AlignItems::Start;
    page->set_layer(0, top);
    page->add(host);
    show(page, {400, 300});

    EXPECT_EQ(collapsed->size(), QSize(0, 0));
    EXPECT_TRUE(collapsed->findChildren<QWidget*>().empty()) << "collapsed: nothing in it";

    EXPECT_TRUE(bare->findChildren<QWidget*>().empty());
    EXPECT_EQ(bare->sizeHint().height(), 4 + 4 + 1) << "padding above and below and the rule";
    EXPECT_EQ(bare->width(), 260);

    const auto rows = full->findChildren<toolkit::View*>(QStringLiteral("allocation-member"));
    // An assert, since both rows are indexed below.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(texts(rows[0]), (std::vector<std::string>{"AAPL", "Apple Inc.", "60.0%"}))
        << "the lead shows the second text, the middle the first";
    EXPECT_EQ(texts(rows[1])[0], "MSFT");
    const auto cells = rows[1]->findChildren<toolkit::TextLabel*>(Qt::FindDirectChildrenOnly);
    // The outer cells take 60 and 56 of the 260 pixels, leaving at most 144 for the long name.
    EXPECT_EQ(cells[0]->width(), 60);
    EXPECT_EQ(cells[2]->width(), 56);
    EXPECT_LE(cells[1]->geometry().right(), cells[2]->geometry().left())
        << "the long name is cut, not spilled";
  });
}

TEST_F(CustomizeViews, AFillWhenContainerHidesAndShowsWithoutARebuild) {
  scope.run([&] {
    auto flag = reactive::create_signal(false);
    auto* frame = new toolkit::View(toolkit::Axis::Column);
    auto* filler = new toolkit::View(toolkit::Axis::Column);
    // Reading the flag with get() inside the binding subscribes it, so each set restyles the same
    // view. The argument is negated: a false flag asks for the hidden style.
    toolkit::bind(filler, [flag] { return window::fill_hidden_style(!flag.get()); });
    frame->add(filler);
    show(frame, {300, 200});
    EXPECT_FALSE(filler->isVisible());
    flag.set(true);
    QApplication::processEvents();
    EXPECT_TRUE(filler->isVisible());
    EXPECT_EQ(filler->size(), QSize(300, 200)) << "the whole parent";
    flag.set(false);
    QApplication::processEvents();
    EXPECT_FALSE(filler->isVisible());
    EXPECT_EQ(frame->findChildren<toolkit::View*>().size(), 1) << "the same view all along";
  });
}

TEST_F(CustomizeViews, TheSortableGridShowsTheShownItemsAndADropKeepsTheHiddenInPlace) {
  scope.run([&] {
    auto list = reactive::create_signal(std::vector<MetricPref>{{"cash", true, false},
                                                                {"unrealized", false, false},
                                                                {"cost_basis", true, false},
                                                                {"holdings", true, true}});
    std::vector<std::vector<MetricPref>> saved;
    // Records every list the grid writes back, so the test can check both the content and the
    // number of writes.
    auto persist = std::make_shared<const std::function<void(const std::vector<MetricPref>&)>>(
        [&](const std::vector<MetricPref>& l) { saved.push_back(l); });
    auto* grid = customize::sortable_card_grid(
        list, persist,
        [](const std::string& id) {
          auto* card = new toolkit::TextLabel(QString::fromStdString(id));
          card->setFixedSize(90, 40);
          return card;
        },
        app::sortable::CardGridLayout::Row);
    show(grid);
    EXPECT_TRUE(grid->card("cash") && grid->card("cost_basis") && grid->card("holdings"));
    EXPECT_FALSE(grid->card("unrealized"));

    // The order names just the three shown ids. They fill the shown slots 0, 2 and 3 in turn,
    // while the hidden "unrealized" stays at index 1, and each entry keeps its own flags.
    grid->state()->host->commit_order({"holdings", "cash", "cost_basis"});
    const std::vector<MetricPref> want{{"holdings", true, true},
                                       {"unrealized", false, false},
                                       {"cash", true, false},
                                       {"cost_basis", true, false}};
    EXPECT_EQ(list.get_untracked(), want);
    // One drop persists once.
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0], want);

    // Shown from elsewhere: its card comes.
    list.update([](auto& l) { l[1].visible = true; });
    // Index 1 was still "unrealized" because the drop left the hidden slot alone. The new card is
    // looked up after pending events have run.
    QApplication::processEvents();
    EXPECT_TRUE(grid->card("unrealized"));
  });
}

TEST_F(CustomizeViews, EveryCardPictureAndTheGearAreDrawable) {
  for (const catalog::CardSpec& card : catalog::cards()) {
    // The length is passed explicitly, so the icon bytes need no terminating null.
    QSvgRenderer renderer(QByteArray(card.icon.data(), static_cast<int>(card.icon.size())));
    EXPECT_TRUE(renderer.isValid()) << card.id;
    EXPECT_EQ(renderer.viewBoxF(), QRectF(0, 0, 24, 24)) << card.id;
  }
  const auto gear = overview_grid::gear_icon_svg();
  EXPECT_TRUE(QSvgRenderer(QByteArray(gear.data(), static_cast<int>(gear.size()))).isValid());
}

TEST_F(CustomizeViews, AHeadingStandsApartFromWhatFollows) {
  scope.run([&] {
    auto* col = new toolkit::View(toolkit::Axis::Column);
    auto* heading =
        customize::section_heading(QStringLiteral("Key statistics"), core::theme::ThemeToken::TextPrimary);
    auto* bar = customize::skeleton_bar(18);
    col->add(heading);
    col->add(bar);
    show(col, {320, 200});
    EXPECT_EQ(bar->height(), 18);
    EXPECT_EQ(bar->width(), 320);
    // At least 47 pixels; a lower bound, because the height of the text line depends on the font.
    EXPECT_GE(heading->height(), 24 + 8 + 15) << "24 above, 8 below, the subtitle line";
    // QRect::bottom() is the last row inside the rectangle, so a heading 47 high at y 0 has bottom
    // 46 and the bar starts at 47, with no further gap.
    EXPECT_EQ(bar->y(), heading->geometry().bottom() + 1);
  });
}

}  // namespace
}  // namespace vek::app::ui
