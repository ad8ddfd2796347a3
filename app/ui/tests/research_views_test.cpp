/*
 * Builds the research widgets one at a time and checks them through input, signals, recorded calls
 * and painted pixels. Views are made inside `scope.run`; most then go to `show`, which puts them
 * in a window of their own, sizes them and lets pending work finish. A test then sends a click,
 * key, resize or new signal value, calls `settle` where views may be rebuilt, and looks its labels
 * up again. The window and the theme signal are the fixture's shared state, and its teardown
 * resets both.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/kit/components/popovers.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/tests/temp_dir.h"
#include "app/logic/tests/toast_fixture.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/ui/kit/components/formula_view.h"
#include "app/ui/kit/components/glossary_view.h"
#include "app/ui/kit/components/mini_table_view.h"
#include "app/ui/kit/components/scatter_view.h"
#include "app/ui/kit/components/sparkline_view.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/overlay_host.h"
#include "app/ui/kit/toolkit/tab_focus.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/security/research/estimates_card_view.h"
#include "app/ui/tests/widget_suite.h"
#include "core/theme/theme.h"

namespace vek::app::ui {
namespace {

namespace lc = app::components;
using core::theme::ThemeToken;

// Keeps each copied text in call order and reports success, so a copy action runs to its end and
// the test can read what it copied without the system's clipboard.
class RecordingClipboard final : public app::platform::Clipboard {
 public:
  app::platform::ClipboardOutcome set_text(const std::string& text) override {
    copies.push_back(text);
    return app::platform::ClipboardOutcome::Copied;
  }
  std::vector<std::string> copies;
};

// Answers every save request with the path given at construction and notes the suggested name. An
// empty `asked` therefore proves that no dialog would have opened.
class FixedChooser final : public app::platform::FileChooser {
 public:
  explicit FixedChooser(std::filesystem::path path) : path_(std::move(path)) {}
  std::optional<std::filesystem::path> save_file(const std::string& default_name) override {
    asked.push_back(default_name);
    return path_;
  }
  std::vector<std::string> asked;

 private:
  std::filesystem::path path_;
};

// `window_` owns the content under test, one window at a time: `show` overwrites the pointer, so a
// test that shows twice has to delete the first window itself.
class ResearchViews : public test_support::WidgetSuite {
 protected:
  void TearDown() override {
    // Takes the content with it. A test that never called `show` leaves the pointer null, and
    // deleting null does nothing.
    delete window_;
    // The theme signal is reached through a free function, not held by the fixture, so a
    // recoloured theme would carry over into the next test. The window is gone by now, and none of
    // its views follow this change.
    theme_signal().set(core::theme::built_in_default());
    UiContextTest::TearDown();
  }
  // The content becomes the window's child before the window is shown, since Qt does not show a
  // child added to a visible window by itself. No layout ties the two together: resizing the
  // window later leaves the content's size alone. A failed assertion here ends `show`, not the
  // calling test.
  void show(QWidget* content, QSize size = {600, 400}) {
    window_ = new QWidget;
    content->setParent(window_);
    content->setGeometry(0, 0, size.width(), size.height());
    window_->resize(size);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
    settle();
  }
  static void settle() {
    // Handling an event can post another, or ask for a deletion, so one pass may leave work
    // behind; three passes let such follow-up work run. Deferred deletions are sent explicitly
    // because `processEvents` alone can leave replaced views alive.
    for (int i = 0; i < 3; ++i) {
      QApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  // Visibility is judged up to `w` and no further, so labels hidden inside the widget are passed
  // over while the state of the window around it does not matter. With equal texts the first match
  // wins.
  static toolkit::TextLabel* label(QWidget* w, const QString& text) {
    for (auto* l : w->findChildren<toolkit::TextLabel*>())
      if (l->text() == text && l->isVisibleTo(w)) return l;
    return nullptr;
  }
  // The widget alone on a transparent picture, channels not premultiplied.
  static QImage picture_of(QWidget* w) {
    // Painting uses premultiplied channels, but the colour checks need plain ones: a red of 220 at
    // alpha 128 is stored as about 110 when premultiplied and would fail a "more than 150" test,
    // while the converted picture gives back about 220.
    QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The flags leave out the window background, so a pixel that nothing was painted on stays at
    // alpha 0 and can be told from a painted one.
    w->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.convertToFormat(QImage::Format_ARGB32);
  }
  QWidget* window_ = nullptr;
};

lc::MiniTableCell cell(std::string text) {
  lc::MiniTableCell c;
  c.text = std::move(text);
  return c;
}

TEST_F(ResearchViews, MiniTableIsBuiltAtItsFirstWidthRebuildsOnlyPastA24PixelStepAndOpensItsCopyMenu) {
  // The table writes its menu's entries and position into these two signals. The test reads them
  // directly, so no menu has to be drawn.
  auto [entries, position] = scope.run([] {
    return std::pair{reactive::create_signal(std::vector<state::ContextMenuItem>{}),
                     reactive::create_signal(std::optional<state::WindowPoint>{})};
  });
  auto clipboard = std::make_shared<RecordingClipboard>();
  int row_clicks = 0, cell_clicks = 0;
  toolkit::View* table = scope.run([&] {
    lc::MiniTable t;
    t.context_menu = lc::ContextMenuHost{entries, position};
    t.label_header = "Company";
    t.columns = {"P/E", "Growth"};
    t.label_width = 100;
    lc::MiniTableRow r;
    r.label = "ACME";
    r.cells = {cell("12.3x"), cell("20%")};
    // This cell and its row both have an action, which lets the last checks show which of the two
    // a click on the cell runs.
    r.cells[0].on_click = std::make_shared<const std::function<void()>>([&] { ++cell_clicks; });
    // The derivation is what adds the fourth menu entry, "Copy formula", for this cell.
    r.cells[1] = lc::with_derivation(r.cells[1], core::Derivation{"Growth", "a / b - 1", {}, std::nullopt});
    r.on_click = std::make_shared<const std::function<void()>>([&] { ++row_clicks; });
    t.rows = {r};
    return components::mini_table(std::move(t), clipboard);
  });
  EXPECT_TRUE(table->findChildren<toolkit::TextLabel*>().isEmpty()) << "no width yet: nothing built";
  show(table, {500, 200});
  // Held weakly, as the third width is expected to destroy this label.
  QPointer<toolkit::TextLabel> first = label(table, QStringLiteral("ACME"));
  ASSERT_TRUE(first);

  // Window and table are resized separately because the table is not in a layout.
  window_->resize(499, 200);
  table->resize(499, 200);
  settle();
  EXPECT_EQ(first.data(), label(table, QStringLiteral("ACME"))) << "1 px: the same views";
  // From 500 to 470 is 30 px, more than one step of 24, so a step is crossed wherever the steps
  // begin.
  table->resize(470, 200);
  settle();
  EXPECT_FALSE(first) << "a new step of 24: rebuilt";

  // Looked up after the rebuild; a label found earlier would have been destroyed with the old
  // views.
  auto* value = label(table, QStringLiteral("20%"));
  ASSERT_NE(value, nullptr);
  const QPoint inside = value->rect().center();
  QTest::mouseMove(value, inside);
  // The press alone fills the menu's signals; no release is sent. The size is asserted next
  // because the later lines index into the entries.
  QTest::mousePress(value, Qt::RightButton, {}, inside);
  ASSERT_EQ(entries.get_untracked().size(), 4u) << "value, row, table and formula";
  EXPECT_EQ(entries.get_untracked().back().label, "Copy formula");
  // The menu's position is expected in window coordinates, so the point inside the label is mapped
  // the same way before comparing.
  const QPoint at = value->mapTo(window_, inside);
  EXPECT_EQ(position.get_untracked(),
            (state::WindowPoint{static_cast<double>(at.x()), static_cast<double>(at.y())}));
  (*entries.get_untracked()[0].action)();
  EXPECT_EQ(clipboard->copies, std::vector<std::string>{"20%"});
  // Clears whatever toast the copy raised, so that it is not counted by a later check of the
  // toasts.
  app::testing::drain_toasts();

  // The click handler sits on the view around the label, not on the label, hence the step to the
  // parent.
  auto* link = qobject_cast<toolkit::View*>(label(table, QStringLiteral("12.3x"))->parentWidget());
  ASSERT_NE(link, nullptr);
  link->dispatch_click();
  EXPECT_EQ(cell_clicks, 1);
  EXPECT_EQ(row_clicks, 0) << "the cell's action runs instead of the row's";
}

// A table is one stop for Tab, links and all: the links are reached from their row (its cell
// cursor, then Return or Space), and Return does what a click on the same place does.
TEST_F(ResearchViews, MiniTableLinksAreReachedFromTheirRowNotAsStopsOfTheirOwn) {
  int row_clicks = 0, first_link = 0, second_link = 0, lone_link = 0;
  // The capture refers to the test's own counter, not to the lambda's parameter, so it stays good
  // after `action` returns.
  const auto action = [](int& count) {
    return std::make_shared<const std::function<void()>>([&count] { ++count; });
  };
  toolkit::View* table = scope.run([&] {
    lc::MiniTable t;
    t.label_header = "Period";
    t.columns = {"Filing", "Report", "Growth"};
    t.label_width = 100;
    // The three rows cover the three cases: an action of its own beside two links, a single link
    // and no row action, and nothing to run at all.
    lc::MiniTableRow with_action;
    with_action.label = "FY2024";
    with_action.cells = {cell("10-K"), cell("PDF"), cell("20%")};
    with_action.cells[0].on_click = action(first_link);
    with_action.cells[1].on_click = action(second_link);
    with_action.on_click = action(row_clicks);
    lc::MiniTableRow links_only;
    links_only.label = "FY2023";
    links_only.cells = {cell("10-K"), cell(""), cell("18%")};
    links_only.cells[0].on_click = action(lone_link);
    lc::MiniTableRow plain;
    plain.label = "FY2022";
    plain.cells = {cell(""), cell(""), cell("12%")};
    t.rows = {with_action, links_only, plain};
    return components::mini_table(std::move(t));
  });
  show(table, {500, 200});
  // Qt gives the application a focus widget only while one of its windows is active, and every key
  // below is sent to that widget.
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_));

  const std::vector<QWidget*> stops = toolkit::controls_in_reading_order(window_);
  ASSERT_EQ(stops.size(), 1U) << "the rows are one stop and the links none of their own";
  QWidget* first = stops[0];
  EXPECT_EQ(first->objectName(), QStringLiteral("mini-table-row"));
  toolkit::focus_control(first, Qt::TabFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), first);
  // The focus widget is asked for at each key, so the next key follows wherever the last one moved
  // the focus.
  const auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };

  // The four numbers are running totals since the table was built, not counts for one step.
  struct Step {
    const char* what;
    std::vector<Qt::Key> keys;
    int rows, first, second, lone;
  };
  // The steps form one walk and cannot be reordered. It starts on FY2024's label, goes right over
  // "10-K" and "PDF" to "20%", then down to "18%" in FY2023, where Return changes no total because
  // that row has no action. Two steps left reach its "10-K", one more its label. The last Down
  // would enter FY2022, which has nothing to run, so Return fires FY2023's link a third time.
  const Step steps[] = {
      {"Return on the row: the row's action", {Qt::Key_Return}, 1, 0, 0, 0},
      {"Right to the first link, Return", {Qt::Key_Right, Qt::Key_Return}, 1, 1, 0, 0},
      {"Right to the second link, Space", {Qt::Key_Right, Qt::Key_Space}, 1, 1, 1, 0},
      {"Right to a figure: the row's action again", {Qt::Key_Right, Qt::Key_Return}, 2, 1, 1, 0},
      {"Down keeps the column: a figure", {Qt::Key_Down, Qt::Key_Return}, 2, 1, 1, 0},
      {"Left to the row's one link", {Qt::Key_Left, Qt::Key_Left, Qt::Key_Return}, 2, 1, 1, 1},
      {"Left to the label: its one link all the same", {Qt::Key_Left, Qt::Key_Return}, 2, 1, 1, 2},
      {"Down stops at the last row that does something", {Qt::Key_Down, Qt::Key_Return}, 2, 1, 1, 3},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    for (Qt::Key key : step.keys) press(key);
    settle();
    EXPECT_EQ(row_clicks, step.rows);
    EXPECT_EQ(first_link, step.first);
    EXPECT_EQ(second_link, step.second);
    EXPECT_EQ(lone_link, step.lone);
  }
}

// A module's period table in a narrow card: every figure is whole, inside the card or, where
// the columns cannot fit even at their content's width, reachable by scrolling sideways.
TEST_F(ResearchViews, ANarrowCardShowsEveryFigureWholeOrScrollsSidewaysToIt) {
  const std::vector<std::string> figures = {"23.4\u00d7", "5.1\u00d7", "14.0\u00d7", "3.2\u00d7",
                                            "4.4\u00d7"};
  // The widths asked for below add up to 80 + 5 × 68 = 420 px. At 336 the columns have to narrow
  // but still fit; at 200 they cannot, and a scroll area is expected.
  struct Case {
    int width;
    bool scrolls;
  };
  // 336: the card inside a 360 px module, where the last columns were hidden before.
  for (const Case& c : {Case{336, false}, Case{200, true}}) {
    SCOPED_TRACE(c.width);
    toolkit::View* table = scope.run([&] {
      lc::MiniTable t;
      t.label_header = "Period";
      t.columns = {"P/E", "TEV/Revenue", "TEV/EBITDA", "P/B", "P/S"};
      t.label_width = 80;
      t.column_width = 68;
      for (const char* period : {"FY2024", "FY2023"}) {
        lc::MiniTableRow r;
        r.label = period;
        for (const std::string& f : figures) r.cells.push_back(cell(f));
        t.rows.push_back(std::move(r));
      }
      return components::mini_table(std::move(t));
    });
    show(table, {c.width, 200});
    auto* area = table->findChild<QScrollArea*>();
    EXPECT_EQ(area != nullptr, c.scrolls);
    for (const QString& header : {QStringLiteral("TEV/Revenue"), QStringLiteral("TEV/EBITDA")}) {
      auto* h = label(table, header);
      ASSERT_NE(h, nullptr) << header.toStdString();
      // The size hint is the room the whole text needs, so a label laid out narrower than it would
      // lose part of its text.
      EXPECT_GE(h->width(), h->sizeHint().width()) << header.toStdString() << " is cut";
    }
    for (const std::string& f : figures) {
      // Both periods hold the same five figures, so this finds the first label with that text.
      auto* l = label(table, QString::fromStdString(f));
      ASSERT_NE(l, nullptr) << f;
      EXPECT_GE(l->width(), l->sizeHint().width()) << f << " is cut";
      if (area) {
        // A figure past the edge is scrolled to first; its place is measured after the scroll has
        // settled. With margins of 0 it is brought just into view.
        area->ensureWidgetVisible(l, 0, 0);
        settle();
      }
      // While scrolling, the visible part is the viewport; without a scroll area it is the table
      // itself.
      QWidget* frame = area ? area->viewport() : static_cast<QWidget*>(table);
      const QRect at(l->mapTo(frame, QPoint(0, 0)), l->size());
      EXPECT_TRUE(frame->rect().contains(at)) << f << " lies outside the card";
    }
    // `show` makes a new window for the next width, so this one is deleted here, and the pointer
    // is cleared to keep the teardown from deleting it again.
    delete window_;
    window_ = nullptr;
  }
}

// The mean's label sits under its tick, not in the middle of the row.
TEST_F(ResearchViews, ThePriceTargetsMeanSitsUnderItsTick) {
  toolkit::View* target = scope.run([] {
    return security::research::price_target_view(core::dec("150"), core::dec("212.40"), core::dec("260"),
                                                 core::dec("187.20"), core::Currency::USD);
  });
  show(target, {900, 60});
  auto* tick = target->findChild<QWidget*>(QStringLiteral("range-tick"));
  auto* mean = target->findChild<QWidget*>(QStringLiteral("price-target-mean"));
  ASSERT_TRUE(tick && mean);
  // Both centres are mapped into the same ancestor, since tick and label have different parents'
  // coordinates to start from. The mean lies at (212.40 − 150) / (260 − 150) = 0.567 of the range;
  // on a bar as wide as the 900 px row that is x ≈ 510, some 60 px right of the middle.
  const int tick_x = tick->mapTo(target, tick->rect().center()).x();
  const int mean_x = mean->mapTo(target, mean->rect().center()).x();
  EXPECT_NEAR(mean_x, tick_x, 2) << "the tick at 56.7 % of the bar";
  EXPECT_GT(mean_x - target->width() / 2, 40) << "not the middle of the row";
}

TEST_F(ResearchViews, TheExportButtonWritesWhatTheProviderGives) {
  app::testing::TempDir dir;
  const auto target = dir.path() / "peers.csv";
  auto chooser = std::make_shared<FixedChooser>(target);
  // The provider reads this flag by reference at each click, so one button can be tried first with
  // nothing to export and then with a file.
  bool give = false;
  auto config = scope.run([] { return reactive::create_signal(core::config::LayeredConfig{}); });
  toolkit::View* button = scope.run([&] {
    return components::table_menu(
        config, "peer comps",
        [&]() -> std::optional<app::csv_export::ExportFile> {
          if (!give) return std::nullopt;
          return app::csv_export::ExportFile{"peers.csv", "a,b\n1,2\n"};
        },
        chooser);
  });
  show(button, {40, 40});
  // Toasts left from before would spoil both counts below, so the list is emptied ahead of the
  // first click.
  app::testing::drain_toasts();
  auto* inner = button->findChild<toolkit::View*>();
  ASSERT_NE(inner, nullptr);
  inner->dispatch_click();
  EXPECT_TRUE(chooser->asked.empty()) << "nothing to export: no dialog";
  EXPECT_TRUE(app::testing::drain_toasts().empty());
  give = true;
  inner->dispatch_click();
  // The second click asks once, suggesting the provider's file name; the text then lands at the
  // path the chooser answered with.
  EXPECT_EQ(chooser->asked, std::vector<std::string>{"peers.csv"});
  std::ifstream in(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "a,b\n1,2\n");
  const auto toasts = app::testing::drain_toasts();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].title, "Export complete");
}

TEST_F(ResearchViews, ScatterHoversAndClicksThePointUnderThePointer) {
  auto [data, hovered] = scope.run([] {
    lc::ScatterData d;
    d.x_title = "Growth";
    d.y_title = "P/E";
    d.points = std::make_shared<const std::vector<lc::ScatterPoint>>(
        std::vector<lc::ScatterPoint>{{"AAA", "Aaa", *core::Decimal::from_double_shortest(0.1), 12, false},
                                      {"BBB", "Bbb", *core::Decimal::from_double_shortest(0.2), 20, true}});
    return std::pair{reactive::create_signal(d), reactive::create_signal(std::optional<size_t>())};
  });
  std::vector<std::string> clicked;
  auto* view = scope.run([&] {
    return new components::ScatterView(data, hovered, [&](const std::string& l) { clicked.push_back(l); });
  });
  show(view, {320, 220});
  // Computed for the same 320 by 220 the view was shown at. With another size the point would lie
  // elsewhere and the pointer would miss it.
  const auto layout = lc::scatter_layout(*data.get_untracked().points, 320, 220);
  ASSERT_TRUE(layout);
  const QPoint on(static_cast<int>(layout->positions[1].x), static_cast<int>(layout->positions[1].y));
  QTest::mouseMove(view, on);
  EXPECT_EQ(hovered.get_untracked(), 1u);
  QTest::mouseClick(view, Qt::LeftButton, {}, on);
  // The callback is handed the point's first text, "BBB", and not its second, "Bbb".
  EXPECT_EQ(clicked, std::vector<std::string>{"BBB"});
}

TEST_F(ResearchViews, SparklinesPaintTheirSeriesInTheirColour) {
  // The middle point holds the highest value, so in a 100 by 30 picture the line peaks at x = 50
  // near the top edge. The last value, 2, is halfway between 1 and 3 and ends at about y = 15 on
  // the right.
  auto series = std::make_shared<const lc::SparkSeries>(lc::SparkSeries{{0, 1}, {1, 3}, {2, 2}});
  const core::theme::Color red{220, 0, 0, 255};
  auto [line, area] = scope.run([&] {
    return std::pair{
        reactive::create_signal(lc::SparklineData{series, red}),
        reactive::create_signal(lc::AreaSparklineData{series, red, {0, 0, 220, 128}, {0, 0, 220, 0}})};
  });
  auto* box = new QWidget;
  auto* spark = new components::SparklineView(line, box);
  spark->setGeometry(0, 0, 100, 30);
  auto* filled = new components::AreaSparklineView(area, box);
  filled->setGeometry(0, 40, 100, 30);
  show(box, {100, 70});
  const QImage plain = picture_of(spark);
  EXPECT_GT(qAlpha(plain.pixel(50, 1)), 0) << "the peak at (50, 1)";
  EXPECT_GT(qRed(plain.pixel(50, 1)), 150);
  EXPECT_EQ(qAlpha(plain.pixel(50, 28)), 0) << "no fill under a plain line";
  const QImage shaded = picture_of(filled);
  // The line's colour has no blue in it, so any blue at this pixel comes from the fill.
  EXPECT_GT(qBlue(shaded.pixel(49, 20)), 0) << "the fill under the area line";
  // The fill's alpha is at most 128, so a value above 200 cannot be the fill alone.
  EXPECT_GT(qAlpha(shaded.pixel(97, 15)), 200) << "the end dot";
  EXPECT_GT(qRed(shaded.pixel(97, 15)), 150);

  // The new series goes in through the signal, so the same widget has to drop the old line and not
  // just decline to draw a new one.
  line.set(lc::SparklineData{std::make_shared<const lc::SparkSeries>(lc::SparkSeries{{0, 1}}), red});
  settle();
  const QImage single = picture_of(spark);
  EXPECT_EQ(qAlpha(single.pixel(50, 15)), 0) << "one point paints nothing";
}

TEST_F(ResearchViews, FormulasDrawTheirTreeOrFallBackToTheRawText) {
  QWidget* formula = scope.run([] { return components::math_view("x^2 + \\max", 13); });
  auto* view = qobject_cast<components::FormulaView*>(formula);
  ASSERT_NE(view, nullptr);
  const auto layout = view->current_layout();
  // The four glyphs are x, 2, + and the whole of "max", which counts as one; that is why index 3
  // is the operator's name.
  ASSERT_EQ(layout.glyphs.size(), 4u);
  EXPECT_TRUE(layout.glyphs[0].italic);
  EXPECT_FALSE(layout.glyphs[3].italic) << "\\max is upright";
  EXPECT_GT(view->sizeHint().width(), 0);

  // An exponent with nothing before it cannot be laid out, so a plain label with the source text
  // comes back in place of a formula view. Its font size is 11 although 13 was asked for.
  QWidget* raw = scope.run([] { return components::math_view("^2 + x", 13); });
  auto* text = qobject_cast<toolkit::TextLabel*>(raw);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), QStringLiteral("^2 + x"));
  EXPECT_FLOAT_EQ(*text->effective_style().font_size, 11);
  EXPECT_EQ(text->effective_style().color, app::theme::color(ThemeToken::TextSecondary));
  // Neither widget was given to a window, so the fixture's teardown would not delete them.
  delete formula;
  delete raw;
}

TEST_F(ResearchViews, GlossaryParagraphOpensCardsAndFollowsTheTheme) {
  const std::vector<lc::RichSpan> spans = {
      {lc::RichSpan::Kind::Text, "An "},
      {lc::RichSpan::Kind::Term, "ema"},
      {lc::RichSpan::Kind::Text, " weights recent bars; see "},
      {lc::RichSpan::Kind::Term, "emas"},
      {lc::RichSpan::Kind::Math, "\\alpha = \\frac{2}{N+1}"},
  };
  toolkit::View* paragraph = scope.run([&] { return components::glossary_view(spans); });
  show(paragraph, {500, 200});
  // The running text is split into one label per word, each keeping its trailing space, so the
  // search text needs that space as well.
  auto* word = label(paragraph, QStringLiteral("weights "));
  ASSERT_NE(word, nullptr);
  EXPECT_NE(label(paragraph, QStringLiteral("EMA")), nullptr) << "shown as the glossary spells it";
  auto* unknown = label(paragraph, QStringLiteral("emas"));
  ASSERT_NE(unknown, nullptr);
  EXPECT_NE(paragraph->findChild<components::FormulaView*>(), nullptr);

  unknown->dispatch_click();
  settle();
  auto* host = toolkit::OverlayHost::find(window_);
  // Either outcome means no card is open: no overlay host exists, or it exists and is empty.
  EXPECT_TRUE(!host || host->size() == 0) << "no card for a term the glossary lacks";
  label(paragraph, QStringLiteral("EMA"))->dispatch_click();
  settle();
  // Looked up again, since the first lookup may have given null before a card was opened.
  host = toolkit::OverlayHost::find(window_);
  ASSERT_NE(host, nullptr);
  ASSERT_EQ(host->size(), 1u);
  // The card lives in the overlay host, outside the paragraph, so the search starts from the
  // topmost overlay's view.
  QPointer<toolkit::TextLabel> explanation =
      label(host->topmost()->view, QString::fromUtf8(lc::glossary_lookup("ema")->explanation.data()));
  ASSERT_TRUE(explanation);

  core::theme::Theme recoloured = core::theme::built_in_default();
  // Two clearly different colours, so a view following the wrong token would fail: the paragraph's
  // words take the primary text colour and the card's explanation the secondary one.
  recoloured.tokens[ThemeToken::TextPrimary] = core::theme::Color{10, 200, 30, 255};
  recoloured.tokens[ThemeToken::TextSecondary] = core::theme::Color{200, 10, 30, 255};
  theme_signal().set(recoloured);
  settle();
  EXPECT_EQ(word, label(paragraph, QStringLiteral("weights "))) << "recoloured, not rebuilt";
  EXPECT_EQ(word->effective_style().color, (core::theme::Color{10, 200, 30, 255}));
  // Checked once more after the theme change: the open card must have kept its label, not closed
  // or rebuilt it.
  ASSERT_TRUE(explanation);
  EXPECT_EQ(explanation->effective_style().color, (core::theme::Color{200, 10, 30, 255}));
}

TEST_F(ResearchViews, RangeMarkerBarPlacesItsMarkersAndFollowsTheTheme) {
  toolkit::View* holder = scope.run([] {
    auto* column = toolkit::box(toolkit::Axis::Column, [] { return app::theme::StyleRecord{}; });
    column->add(security::research::range_marker_bar(0.0, 100.0));
    // A bar without values still creates its tick and dot but hides them, so the counts below are
    // 2 each and index 1 belongs to this bar.
    column->add(security::research::range_marker_bar(std::nullopt, std::nullopt));
    return column;
  });
  show(holder, {200, 60});
  const QList<toolkit::View*> ticks = holder->findChildren<toolkit::View*>(QStringLiteral("range-tick"));
  const QList<toolkit::View*> dots = holder->findChildren<toolkit::View*>(QStringLiteral("range-dot"));
  ASSERT_EQ(ticks.size(), 2);
  ASSERT_EQ(dots.size(), 2);
  // The tick straddles the left end by 1 px, the dot the right end by 4 px.
  EXPECT_DOUBLE_EQ(*ticks[0]->effective_style().inset.left, -1);
  // The bar is 200 px wide, so 100 percent is x = 200, and less the 4 px overlap the dot's left
  // edge is at 196.
  EXPECT_DOUBLE_EQ(*dots[0]->effective_style().inset.left, 196);
  EXPECT_FALSE(ticks[1]->isVisible());
  EXPECT_FALSE(dots[1]->isVisible());
  EXPECT_TRUE(dots[0]->isVisible());

  core::theme::Theme recoloured = core::theme::built_in_default();
  recoloured.tokens[ThemeToken::TextAccent] = core::theme::Color{10, 200, 30, 255};
  recoloured.tokens[ThemeToken::TextSecondary] = core::theme::Color{200, 10, 30, 255};
  theme_signal().set(recoloured);
  settle();
  // The same pointer after the change shows that the bar was recoloured in place; the dot follows
  // the accent colour and the tick the secondary text colour.
  EXPECT_EQ(dots[0], holder->findChildren<toolkit::View*>(QStringLiteral("range-dot"))[0]) << "not rebuilt";
  EXPECT_EQ(dots[0]->effective_style().background, (core::theme::Color{10, 200, 30, 255}));
  EXPECT_EQ(ticks[0]->effective_style().background, (core::theme::Color{200, 10, 30, 255}));
}

}  // namespace
}  // namespace vek::app::ui
