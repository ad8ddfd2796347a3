/*
 * Checks the table widget in a shown window, from which lines get a view to how clicks, keys,
 * sorting, column widths and theme changes act on it. The Table fixture makes a configuration,
 * builds the table inside the reactive scope and sizes the window. A test then changes a signal of
 * the table state or sends input, lets events settle, and reads the row views and header back. A
 * counter shared with the cell builders tells a rebuilt row from one that was kept or moved. Some
 * tests need no window and compare guessed text widths with shaped ones. GroupedTable adds header,
 * cash and sum lines on top.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QScrollBar>
#include <QTest>
#include <cmath>
#include <compare>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/animation/flash.h"
#include "app/logic/kit/components/table/nav.h"
#include "app/logic/kit/components/table/row_keys.h"
#include "app/logic/kit/components/table/text_advances.h"
#include "app/logic/kit/keymap/shortcuts.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/ui/kit/components/table/table_view.h"
#include "app/ui/kit/toolkit/event_router.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/tests/widget_suite.h"
#include "core/keymap/builtin.h"
#include "core/theme/theme.h"

namespace vek::app::ui::components::table {
namespace {

using core::theme::ThemeToken;

// The id is the row key, which lets the table follow a row through new data and sorting. The value
// is both shown and sorted by, and the account is used for grouping and for the measured column.
struct Holding {
  std::string id;
  std::string account;
  int value = 0;
};

// Accounts are dealt out in turn by the remainder: holdings(6, 2) puts h0, h2 and h4 in acct-0 and
// h1, h3 and h5 in acct-1. `accounts` must not be zero when there are rows. The values rise with
// the index, so the list starts out sorted by value.
std::vector<Holding> holdings(size_t n, size_t accounts = 1) {
  std::vector<Holding> out;
  for (size_t i = 0; i < n; ++i) {
    out.push_back({"h" + std::to_string(i), "acct-" + std::to_string(i % accounts), static_cast<int>(i)});
  }
  return out;
}

// Sets no comparison and no content measure, so a caller that sorts by the column or sizes it by
// its texts fills in `compare` or `want` itself.
logic::TableColumn<Holding> column(std::string title, double width, bool flex = false) {
  logic::TableColumn<Holding> c;
  c.title = std::move(title);
  c.width = width;
  c.flex = flex;
  c.sortable = true;
  return c;
}

// The keymap's list actions for the key the window's filter hands over.
class ListKeys final : public toolkit::KeyDispatcher {
 public:
  explicit ListKeys(logic::NavSlot slot) : slot_(std::move(slot)) {}
  // Stops the key only when the list took the action. A key that makes no chord, a chord without a
  // binding, and an action the list refuses are all passed on, so other handlers still get them.
  toolkit::EventFlow dispatch(const keymap::KeyPress& press) override {
    const auto chord = keymap::chord_from_key_event(press);
    if (!chord) return toolkit::EventFlow::Continue;
    const auto* action = keymap_.lookup_or_global(*chord, core::keymap::KeyContext::in_list());
    if (!action || !logic::dispatch_list_action(slot_, action->kind)) return toolkit::EventFlow::Continue;
    return toolkit::EventFlow::Stop;
  }

 private:
  logic::NavSlot slot_;
  core::keymap::Keymap keymap_ = core::keymap::initial_bindings();
};

// A table of holdings in a shown window: an id column and a value column, the value in the
// fingerprint so a changed value rebuilds its row. Every data row built counts once.
class Table : public test_support::WidgetSuite {
 protected:
  // The theme signal is shared beyond one fixture and a test below changes a colour in it, so it
  // is set back here. `page` starts on Holdings, the same view as `nav_view` in the configuration,
  // which makes this table the one that the list keys move.
  void SetUp() override {
    UiContextTest::SetUp();
    theme_signal().set(core::theme::built_in_default());
    scope.run([&] {
      slot = reactive::create_signal(std::optional<logic::NavHandle>{});
      page = reactive::create_signal(state::View::Holdings);
    });
  }
  // The table is a child of the window and goes with it. Deferred deletions are sent before the
  // base is torn down, so that no view is left to die after its context. A test that never calls
  // `show` leaves a null pointer, which delete accepts.
  void TearDown() override {
    delete window_;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    UiContextTest::TearDown();
  }

  // Without columns it uses the Id and Value pair, both with a comparison. Whatever the columns
  // are called, cell 0 shows the id and the others show the value, so a test that needs different
  // text replaces an entry of `cells`.
  TableViewConfig<Holding> config(std::vector<logic::TableColumn<Holding>> columns = {}) {
    if (columns.empty()) {
      auto id = column("Id", 100);
      id.compare = [](const Holding& a, const Holding& b) { return std::weak_order(a.id, b.id); };
      auto value = column("Value", 120);
      value.align_right = true;
      value.compare = [](const Holding& a, const Holding& b) { return std::weak_order(a.value, b.value); };
      columns = {id, value};
    }
    TableViewConfig<Holding> c;
    c.table.columns = std::make_shared<const std::vector<logic::TableColumn<Holding>>>(columns);
    c.table.row_key = [](const Holding& h) { return h.id; };
    // The account is not part of this, so changing only a row's account rebuilds nothing. A test
    // that shows or measures the account must supply a fingerprint that covers it.
    c.table.row_fingerprint = [](const Holding& h) { return logic::hash_texts({std::to_string(h.value)}); };
    c.table.grouping_on = [] { return false; };
    c.table.row_height = 36;
    // 24 pixels on top of the columns' own widths: the default pair gives 24 + 100 + 120 = 244.
    // Whether the body can scroll sideways depends on this sum, so it has to follow the columns
    // passed in.
    c.table.content_width = 24;
    for (const auto& col : columns) c.table.content_width += col.width;
    c.table.active_nav = slot;
    c.table.current_view = page;
    c.table.nav_view = state::View::Holdings;
    // The builders hold the shared counter rather than the fixture, so they do not depend on
    // `this`.
    auto built = built_;
    for (size_t i = 0; i < columns.size(); ++i) {
      c.cells.push_back([built, i](const Holding& h) -> QWidget* {
        // Only the first column counts, which makes the number one per row and not one per cell.
        // Replacing `cells[0]` in a test would stop the count.
        if (i == 0) ++*built;
        auto* l = new toolkit::TextLabel(QString::fromStdString(i == 0 ? h.id : std::to_string(h.value)));
        l->setObjectName(QStringLiteral("cell"));
        return l;
      });
    }
    return c;
  }

  // Builds the table in a window whose body shows `body_height` pixels.
  toolkit::View* show(TableViewConfig<Holding> c, std::vector<Holding> rows, int width = 600,
                      int body_height = 360) {
    window_ = new QWidget;
    // The state comes first because the view is built on its signals, and both are made in the
    // scope that owns them.
    scope.run([&] {
      state = logic::make_table_state(std::move(rows));
      root_ = table_view(std::move(c), state);
    });
    root_->setParent(window_);
    // The header's own height is added on top, so `body_height` is what remains for the lines: the
    // default 360 has room for ten lines of 36.
    const int header = header_bar()->sizeHint().height();
    window_->resize(width, header + body_height);
    root_->setGeometry(0, 0, width, header + body_height);
    window_->show();
    // An EXPECT, because a gtest ASSERT can only be used in a function that returns void.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_));
    settle();
    return root_;
  }
  VirtualRows* body() const { return root_->findChild<VirtualRows*>(); }
  HeaderBar* header_bar() const { return root_->findChild<HeaderBar*>(); }
  // Deferred deletions are sent by hand because processEvents does not deliver them outside an
  // event loop. Until then a replaced line still exists as a child and could be found by a search.
  static void settle() {
    for (int i = 0; i < 3; ++i) {
      QApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  // The data row views on screen, by display line.
  std::vector<std::pair<size_t, QWidget*>> rows_shown() const {
    std::vector<std::pair<size_t, QWidget*>> out;
    // Lines out of view have no widget, so the indexes are probed one by one until as many are
    // found as the body says it holds. The limit ends the search if the numbers disagree, and lies
    // above the longest list used here, 10,000 rows.
    for (size_t i = 0; i < 20000; ++i) {
      if (QWidget* w = body()->line_view(i)) out.emplace_back(i, w);
      if (out.size() == body()->line_views()) break;
    }
    return out;
  }
  // Gives a null string when the row has no label named "cell", so a comparison fails instead of
  // crashing.
  static QString first_cell(QWidget* row) {
    auto* l = row->findChild<toolkit::TextLabel*>(QStringLiteral("cell"));
    return l ? l->text() : QString();
  }
  // The cast holds only for line views, which are toolkit views. The colour is read from the
  // current theme, so the answer stays right after a theme change.
  static bool shows_selected(QWidget* row) {
    return static_cast<toolkit::View*>(row)->effective_style().background ==
           app::theme::color(ThemeToken::BgSelected);
  }
  int built() const { return *built_; }

  logic::NavSlot slot;
  reactive::Signal<state::View> page;
  logic::TableState<Holding> state;
  std::shared_ptr<int> built_ = std::make_shared<int>(0);
  QWidget* window_ = nullptr;
  toolkit::View* root_ = nullptr;
};

TEST_F(Table, TenThousandRowsBuildOnlyTheVisibleLinesAndAOneLineScrollBuildsOneAndDropsOne) {
  show(config(), holdings(10'000));
  const double viewport = body()->viewport()->height();
  ASSERT_GT(viewport, 300);
  // The expected count comes from the table's own window arithmetic over the real viewport height,
  // because a scroll bar or style may take some of the 360 pixels.
  const auto window = logic::line_window(0, viewport, 36, 10'000);
  const size_t visible = window.end - window.first;
  EXPECT_LE(visible, 11u);
  EXPECT_EQ(built(), static_cast<int>(visible)) << "one row built per visible line, not per row";
  EXPECT_EQ(body()->line_views(), visible);
  EXPECT_EQ(body()->verticalScrollBar()->maximum(), 10'000 * 36 - static_cast<int>(viewport));

  QWidget* second = body()->line_view(1);
  body()->verticalScrollBar()->setValue(36);
  settle();
  EXPECT_EQ(built(), static_cast<int>(visible) + 1) << "the line that scrolled in";
  EXPECT_EQ(body()->line_views(), visible);
  EXPECT_EQ(body()->line_view(0), nullptr) << "the line that scrolled out is dropped";
  EXPECT_EQ(body()->line_view(1), second) << "lines that stay keep their views";
  EXPECT_EQ(second->y(), 0) << "line 1 sits at 1 × 36 − 36";

  // A jump far past the lines on screen must cost no more views than a small scroll.
  body()->verticalScrollBar()->setValue(36 * 5000);
  settle();
  EXPECT_EQ(first_cell(body()->line_view(5000)), QStringLiteral("h5000"));
  EXPECT_EQ(body()->line_views(), visible);
}

TEST_F(Table, ADataChangeRebuildsTheChangedRowsAloneAndTheSelectionSurvivesAReSort) {
  show(config(), holdings(8));
  ASSERT_EQ(built(), 8);
  std::vector<QWidget*> before;
  for (size_t i = 0; i < 8; ++i) before.push_back(body()->line_view(i));

  // The ids are the same as before, so the table can match old rows to new ones by key. Only the
  // values of h2 and h5 differ, which brings the count from 8 to 10.
  auto rows = holdings(8);
  rows[2].value = 200;
  rows[5].value = 500;
  state.rows.set(logic::share_list(rows));
  settle();
  EXPECT_EQ(built(), 10) << "the two rows whose shown texts changed";
  for (size_t i : {0u, 1u, 3u, 4u, 6u, 7u}) EXPECT_EQ(body()->line_view(i), before[i]) << i;
  EXPECT_NE(body()->line_view(2), before[2]);

  // A click selects row h3; a re-sort moves every view without building one, and the
  // selection and its highlight go with h3 to its new place.
  QTest::mouseClick(body()->line_view(3), Qt::LeftButton);
  EXPECT_EQ(state.selected.get_untracked(), std::nullopt) << "without activation a click does nothing";
  // The selection is a display line, not an id. It is set directly because this configuration has
  // no activation, and a click therefore leaves it empty.
  state.selected.set(3);
  settle();
  EXPECT_TRUE(shows_selected(body()->line_view(3)));
  const int built_before_sort = built();
  state.sort.set(logic::TableSort{1, true});
  settle();
  EXPECT_EQ(built(), built_before_sort) << "a re-sort moves rows, it builds none";
  ASSERT_TRUE(state.selected.get_untracked());
  const size_t at = *state.selected.get_untracked();
  EXPECT_EQ(first_cell(body()->line_view(at)), QStringLiteral("h3"));
  EXPECT_NE(at, 3u) << "h3 moved";
  // Looks at every line on screen, so a highlight left behind on the old line fails as well.
  for (const auto& [line, row] : rows_shown()) {
    EXPECT_EQ(shows_selected(row), line == at) << line;
  }
  EXPECT_EQ(first_cell(body()->line_view(0)), QStringLiteral("h5")) << "value 500 first";
  EXPECT_EQ(static_cast<toolkit::TextLabel*>(header_bar()->strip()->cells()[1])->text(),
            QStringLiteral("Value \u25BC"));
}

TEST_F(Table, DownAndUpThroughTheKeyFilterMoveTheSelectionAndScrollItIntoView) {
  // The slot is still empty here. ListKeys keeps a handle to the same signal, so it sees the
  // navigation handle that the table publishes once `show` has built it.
  toolkit::EventRouter router(std::make_shared<ListKeys>(slot));
  show(config(), holdings(100));
  const int viewport = body()->viewport()->height();
  // The keys are sent to the window itself, so the move has to come through the router and not
  // from a focused row.
  window_->setFocus();
  ASSERT_TRUE(slot.get_untracked().has_value()) << "the table's page is current";

  QTest::keyClick(window_, Qt::Key_Down);
  EXPECT_EQ(state.selected.get_untracked(), 0u);
  for (int i = 0; i < 11; ++i) QTest::keyClick(window_, Qt::Key_Down);
  settle();
  EXPECT_EQ(state.selected.get_untracked(), 11u);
  // Row 11 ends at 12 × 36 = 432, so a viewport of 360 would have to scroll by 72 to show its
  // lower edge.
  EXPECT_EQ(body()->verticalScrollBar()->value(), 12 * 36 - viewport) << "just far enough to show row 11";
  EXPECT_TRUE(shows_selected(body()->line_view(11)));

  for (int i = 0; i < 11; ++i) QTest::keyClick(window_, Qt::Key_Up);
  settle();
  EXPECT_EQ(state.selected.get_untracked(), 0u);
  EXPECT_EQ(body()->verticalScrollBar()->value(), 0);

  // Row 0 is still selected. The table brings a selection into view when it moves, and must not
  // pull the user back while it stays the same.
  body()->verticalScrollBar()->setValue(36 * 50);
  settle();
  EXPECT_EQ(body()->verticalScrollBar()->value(), 36 * 50) << "scrolling away from the selection stays";
}

TEST_F(Table, ClicksSelectActivateOnADoubleClickAndOpenTheChartWithControl) {
  std::vector<std::pair<std::string, bool>> opened;
  std::vector<std::pair<std::string, QPoint>> menus;
  auto c = config();
  c.table.double_click_activates = true;
  c.table.on_activate = [&](const Holding& h, bool chart) { opened.emplace_back(h.id, chart); };
  c.on_context_menu = [&](const Holding& h, QPoint at) { menus.emplace_back(h.id, at); };
  show(c, holdings(10));

  // Through the window, as the window system delivers it: press, release, press, double
  // click, release.
  QWidget* row = body()->line_view(2);
  // The position is mapped into window coordinates, since the event goes to the native window and
  // Qt finds the row under it. Sent to the row directly, it would not test that delivery.
  QTest::mouseDClick(window_->windowHandle(), Qt::LeftButton, {}, row->mapTo(window_, row->rect().center()));
  ASSERT_EQ(opened.size(), 1u) << "one double click activates once";
  EXPECT_EQ(opened[0], (std::pair<std::string, bool>{"h2", false}));
  EXPECT_EQ(state.selected.get_untracked(), 2u) << "its first click selected the row";

  QTest::mouseClick(body()->line_view(4), Qt::LeftButton, Qt::ControlModifier);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1], (std::pair<std::string, bool>{"h4", true}));
  EXPECT_EQ(state.selected.get_untracked(), 2u) << "Control-click opens without selecting";

  // The point is given in the row's coordinates and comes back in the window's, so the expected
  // value is the same point mapped from row 5.
  QTest::mouseClick(body()->line_view(5), Qt::RightButton, {}, QPoint(30, 10));
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].first, "h5");
  EXPECT_EQ(menus[0].second, body()->line_view(5)->mapTo(window_, QPoint(30, 10)));
  EXPECT_EQ(opened.size(), 2u) << "a secondary press opens nothing";
}

TEST_F(Table, FlexColumnsShareTheFreeWidthAndNeverShrinkBelowTheirOwn) {
  // 4 px row inset, a fixed column of 100 and a flex column of at least 200.
  auto strip = [](double width, std::vector<logic::ColumnSize> sizes) {
    // The strip has no parent, so it is deleted by hand, and the geometries are copied out before
    // that. The left padding takes the row inset away from the width the columns share.
    auto* s = new ColumnStrip(sizes);
    app::theme::StyleRecord r;
    r.padding.left = logic::kRowInset;
    s->set_layer(0, r);
    s->setGeometry(0, 0, static_cast<int>(width), 36);
    for (size_t i = 0; i < sizes.size(); ++i) s->add_cell(new QWidget);
    std::vector<QRect> out;
    for (QWidget* c : s->cells()) out.push_back(c->geometry());
    delete s;
    return out;
  };
  // 504 − 4 leaves 500, and the fixed column takes 100, so the flex column gets the other 400.
  auto free = strip(504, {{false, 100}, {true, 200}});
  EXPECT_EQ(free[1].width(), 400);
  // 254 − 4 − 100 leaves 150, less than the flex column's own 200, so it keeps 200 and the content
  // ends at 304. QRect::right() is the last pixel inside, hence the + 1 below.
  auto tight = strip(254, {{false, 100}, {true, 200}});
  EXPECT_EQ(tight[1].width(), 200);
  EXPECT_EQ(tight[1].right() + 1 - 254, 50) << "the row's content overflows by 50";
  // The 400 left over is split into two equal parts, and the second cell begins where the first
  // one ends, without a gap.
  auto two = strip(504, {{false, 100}, {true, 100}, {true, 100}});
  EXPECT_EQ(two[1].width(), 200);
  EXPECT_EQ(two[2].width(), 200);
  EXPECT_EQ(two[2].left(), two[1].right() + 1);
}

// A column that measures its content takes the room its widest row needs from the other
// flex column, in the header and every row alike, and gives it back when the rows change.
TEST_F(Table, AMeasuredColumnTakesTheRoomItsTextsNeedInTheHeaderAndEveryRow) {
  // The wanted width is the text in the default style plus 16 pixels.
  auto account = column("Account", 100, true);
  account.want = [](const Holding& h, const logic::MeasureWidth& measure) {
    return 16 + measure(h.account, app::theme::StyleRecord{});
  };
  std::vector<Holding> rows = holdings(6);
  // One long name in row 4 sets the width for the whole column, including the rows whose own text
  // is short.
  rows[4].account = "Brokerage \u00b7 Broker 1 \u00b7\u00b71234 (joint, taxable, second holder)";
  auto measured = config({column("Id", 100), account, column("Symbol", 100, true)});
  // A row keeps its measured widths while its fingerprint holds: it covers the measured text.
  measured.table.row_fingerprint = [](const Holding& h) {
    return logic::hash_texts({h.account, std::to_string(h.value)});
  };
  show(measured, rows, 604);
  const double need = 16 + text_measure()(rows[4].account, app::theme::StyleRecord{});
  ASSERT_GT(need, 260) << "wider than an even share of the room the flex columns have";
  auto widths = [](ColumnStrip* strip) {
    std::vector<int> out;
    for (QWidget* cell : strip->cells()) out.push_back(cell->width());
    return out;
  };
  const std::vector<int> header = widths(header_bar()->strip());
  ASSERT_EQ(header.size(), 3u);
  // Kept to show later that the flex columns only trade width between them: their sum is the same
  // after the rows change.
  const int flex_room = header[1] + header[2];
  // The width is a whole number of pixels while the need is fractional, so the need is cut down
  // before comparing.
  EXPECT_GE(header[1], static_cast<int>(need)) << "the whole name fits";
  EXPECT_LT(header[2], flex_room / 2) << "the symbol column gave up what the account needs";
  EXPECT_GE(header[2], 100) << "but not below its own width";
  for (const auto& [line, view] : rows_shown())
    EXPECT_EQ(widths(static_cast<ColumnStrip*>(view)), header) << "row " << line;

  scope.run([&] { state.rows.set(logic::share_list(holdings(6))); });
  settle();
  const std::vector<int> even = widths(header_bar()->strip());
  // Both columns start from 100 and share alike again; the one pixel allowed covers a room that
  // does not divide evenly.
  EXPECT_LE(std::abs(even[1] - even[2]), 1) << "short names: an even share again";
  EXPECT_EQ(even[1] + even[2], flex_room);
  for (const auto& [line, view] : rows_shown())
    EXPECT_EQ(widths(static_cast<ColumnStrip*>(view)), widths(header_bar()->strip())) << "row " << line;
}

// The guess that spares a long list its shaping stays within its error of the shaped width,
// in every style a cell sets; text it cannot guess is shaped.
TEST_F(Table, TheGuessedWidthOfATextIsWithinItsErrorOfItsShapedWidth) {
  const std::vector<std::string> plain = {
      "$1,234,567.89", "\u20ac1.234.567,89", "\u2212$12.34", "+3.45%", "0.00%", "AAPL", "BRK.B",
      "Vanguard Total Stock Market ETF", "Wafflé Crème Brûlée", "office fi fl ffi", "AV To Wa Yo",
      "Brokerage \u00b7 Broker 1 \u00b7\u00b71234", "1,000,000.000000", "", "W",
      // Cut or broken UTF-8, as a truncated memo may hold.
      "\xe2\x82", "caf\xc3", "\xff\xfe 12"};
  // Chinese characters, a combining accent and an emoji. For these the guess must give the exact
  // width with an error of zero, and so show that the text was shaped.
  const std::vector<std::string> shaped_only = {"\u682a\u5f0f\u4f1a\u793e", "Cafe\u0301", "\U0001F4C8 up"};
  // The first record keeps its defaults; the others vary the weight, the size, and the size
  // together with italics.
  std::vector<app::theme::StyleRecord> styles(4);
  styles[1].font_weight = 600;
  styles[2].font_size = 11;
  styles[3].font_size = 22;
  styles[3].italic = true;
  const logic::TextMeasure measure = guessing_text_measure();
  for (const auto& style : styles) {
    for (const std::string& text : plain) {
      const logic::WidthGuess g = measure.guess(text, style);
      // The limit is the error that the guess itself reports for this text, not a fixed tolerance.
      EXPECT_LE(std::abs(g.width - measure.exact(text, style)), g.error) << text;
    }
    for (const std::string& text : shaped_only) {
      const logic::WidthGuess g = measure.guess(text, style);
      EXPECT_EQ(g.error, 0) << text;
      EXPECT_EQ(g.width, measure.exact(text, style)) << text;
    }
  }
}

// The advances a measure hands to the builder's thread guess every figure as the window's own
// guess does, to the bit, in the fonts and weights the figures use; so a list guessed there
// gets the very widths the window finds measuring every row itself, other currencies' signs
// included once they were asked for.
TEST_F(Table, TheAdvancesHandedOutGuessAsTheWindowDoes) {
  const std::vector<std::string> dollars = {
      "$1,234,567.89",    "\u2212$12.34", "+3.45%", "\u22120.12%", "0.00%", "$0.98",
      "1,000,000.000000", "AAPL",         "BRK.B",  "\u2014",      "FX",    "CHF 12.00",
      "$905.00",          "+$8,765.43",   "12.5 sh"};
  // Each dollar text is repeated with the euro, pound and yen sign, 45 texts from 15. Those
  // without a dollar sign are repeated unchanged.
  std::vector<std::string> others;
  for (const std::string sign : {"\u20ac", "\u00a3", "\u00a5"})
    for (const std::string& text : dollars) {
      std::string changed = text;
      // The search goes on after the inserted sign, whose length is in bytes: three for the euro
      // and two for the pound and yen in UTF-8.
      for (size_t at = changed.find('$'); at != std::string::npos; at = changed.find('$', at + sign.size()))
        changed.replace(at, 1, sign);
      others.push_back(changed);
    }
  // Two families, two weights and two sizes give eight styles. `styles[2]`, used further down, is
  // Inter at weight 600 and size 13.
  std::vector<app::theme::StyleRecord> styles;
  for (const char* family : {"Inter", "JetBrains Mono"})
    for (const std::optional<uint16_t> weight : {std::optional<uint16_t>(), std::optional<uint16_t>(600)})
      for (const float size : {13.0F, 11.0F}) {
        app::theme::StyleRecord s;
        s.font_family = family;
        s.font_weight = weight;
        s.font_size = size;
        styles.push_back(s);
      }
  const logic::TextMeasure measure = guessing_text_measure();
  // The window has guessed the dollar figures only.
  for (const auto& style : styles)
    for (const std::string& text : dollars) measure.guess(text, style);
  // The characters passed in are learnt along with those already guessed. The table of advances
  // can therefore serve the euro, pound and yen texts, which this measure has not been asked about
  // yet.
  const auto advances = measure.advances(u"\u20ac\u00a3\u00a5\u2212");
  ASSERT_NE(advances, nullptr);
  EXPECT_EQ(advances->source, measure.source);
  for (const auto& style : styles) {
    const logic::FontAdvances* font = advances->find(style);
    ASSERT_NE(font, nullptr);
    for (const std::vector<std::string>* texts :
         std::initializer_list<const std::vector<std::string>*>{&dollars, &others})
      for (const std::string& text : *texts) {
        const std::optional<logic::WidthGuess> ahead = logic::guess_from_advances(*font, text);
        // An empty result means the advances cannot guess this text. The comparison is exact, with
        // no tolerance, because both sides should do the same arithmetic on the same numbers.
        ASSERT_TRUE(ahead) << text << " in " << *style.font_family;
        const logic::WidthGuess own = measure.guess(text, style);
        EXPECT_EQ(ahead->width, own.width) << text << " in " << *style.font_family;
        EXPECT_EQ(ahead->error, own.error) << text;
      }
  }
  // The guesses for the other currencies were made in between, but their signs had already been
  // handed out, so they added nothing to learn.
  EXPECT_EQ(measure.advances(u"\u20ac\u00a3\u00a5\u2212"), nullptr) << "nothing learnt since";

  // A table's list guessed from them: the sizes of measuring every row exactly.
  std::vector<logic::TableColumn<std::string>> columns(2);
  // A fixed column that measures its text stands beside a flex column that does not, so a change
  // in the first shows up in the width of both.
  columns[0].width = 40;
  columns[0].want = [style = styles[2]](const std::string& text, const logic::MeasureWidth& m) {
    return logic::kCellSides + m(text, style);
  };
  columns[1].flex = true;
  columns[1].width = 100;
  std::vector<std::string> rows;
  for (int i = 0; i < 400; ++i) rows.push_back(others[i % others.size()]);
  // The widest figure sits far down the list, so sizes taken from the first rows alone would come
  // out too small.
  rows[350] = "\u00a51,234,567,890.00";
  // Only the first column has a content measure, so the list of measures holds one entry.
  const logic::WantsAhead wants =
      logic::guess_wants(logic::WantsGuess<std::string>{{columns[0].want}, advances}, rows);
  EXPECT_EQ(logic::column_sizes(columns, rows, measure, wants),
            logic::column_sizes(columns, rows, text_measure()));
}

// One measure asked with several fonts in turn, as a table's columns ask it row after row,
// gives each font what a measure made for that font alone gives.
TEST_F(Table, OneMeasureKeepsEachFontApart) {
  std::vector<app::theme::StyleRecord> styles(5);
  styles[1].font_weight = 700;
  styles[2].font_size = 11;
  styles[3].font_size = 22;
  // This style differs from the one before only by italics, so a measure that told fonts apart by
  // size and weight alone would be caught.
  styles[4] = styles[3];
  styles[4].italic = true;
  const std::string text = "Wide amount 12,345.67";
  const logic::MeasureWidth shared = text_measure();
  // In the second round each font is asked again after the other four, so a result remembered
  // under the wrong font would show up.
  for (int round = 0; round < 2; ++round)
    for (size_t i = 0; i < styles.size(); ++i)
      EXPECT_EQ(shared(text, styles[i]), text_measure()(text, styles[i]))
          << "style " << i << ", round " << round;
  // Guards the checks above against a measure that ignores the style and gives the same width for
  // everything.
  EXPECT_GT(shared(text, styles[3]), shared(text, styles[2]));
}

// A long list shapes only its likely widest texts, yet a wide amount in a late row gets its
// whole width: the column is what measuring every row gives, and the row shows it whole.
TEST_F(Table, AWideAmountInALateRowIsShownWhole) {
  // The minus is the typographic sign U+2212 and stands before the dollar: −5 reads as −$5.00. The
  // test measures, draws and checks the amount with this one function, so the three cannot drift
  // apart.
  auto amount_text = [](const Holding& h) {
    return (h.value < 0 ? "\u2212$" : "$") + std::to_string(std::abs(h.value)) + ".00";
  };
  auto value = column("Value", 60);
  value.align_right = true;
  value.want = [amount_text](const Holding& h, const logic::MeasureWidth& measure) {
    return logic::kCellSides + measure(amount_text(h), app::theme::StyleRecord{});
  };
  std::vector<Holding> rows = holdings(3000);
  rows[2990].value = -1'987'654'321;
  auto c = config({column("Id", 100), value, column("Name", 100, true)});
  // Only the second cell is replaced, so it draws the text that was measured instead of the bare
  // number.
  c.cells[1] = [amount_text](const Holding& h) -> QWidget* {
    auto* l = new toolkit::TextLabel(QString::fromStdString(amount_text(h)));
    l->setObjectName(QStringLiteral("amount"));
    return l;
  };
  show(c, rows, 600);
  const logic::MeasureWidth shaped = text_measure();
  double need = 0;
  // The reference width: every one of the 3,000 rows is shaped, with no guess involved.
  for (const Holding& h : rows) need = std::max(need, logic::kCellSides + shaped(amount_text(h), {}));
  // The last row's amount is $2999.00. The long amount must beat it by more than 20 pixels, or the
  // test could pass without the wide row being taken into account.
  ASSERT_GT(need, logic::kCellSides + shaped(amount_text(rows[2999]), {}) + 20)
      << "the late row is the widest";
  ASSERT_EQ(header_bar()->strip()->cells().size(), 3u);
  EXPECT_EQ(header_bar()->strip()->cells()[1]->width(), static_cast<int>(need));

  body()->verticalScrollBar()->setValue(body()->verticalScrollBar()->maximum());
  settle();
  QWidget* late = body()->line_view(2990);
  ASSERT_NE(late, nullptr);
  auto* label = late->findChild<toolkit::TextLabel*>(QStringLiteral("amount"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text().toStdString(), amount_text(rows[2990]));
  // Measured with the label's own font, which checks the drawn cell and not only the column
  // arithmetic.
  EXPECT_GE(label->width(), QFontMetricsF(label->font()).horizontalAdvance(label->text()))
      << "the amount is not cut";
}

TEST_F(Table, StickyColumnsStayPutWhileTheBodyAndTheHeaderScrollSideways) {
  auto id = column("Id", 80);
  // The columns add up to 780 pixels in a window of 400, which leaves enough to scroll sideways by
  // 120.
  id.sticky = true;
  show(config({id, column("Name", 300), column("Value", 400)}), holdings(20), 400);
  ASSERT_GT(body()->horizontalScrollBar()->maximum(), 120);
  // Where the first sticky cell starts in the viewport.
  auto sticky_x = [&](QWidget* row) {
    // Each row carries its own overlay for sticky cells. The position is taken in the viewport,
    // because the row itself moves to −120 and the overlay has to make up for that.
    auto* overlay = row->findChild<ColumnStrip*>(QStringLiteral("table-sticky-cells"));
    return overlay->cells()[0]->mapTo(body()->viewport(), QPoint()).x();
  };

  QWidget* row = body()->line_view(0);
  const int before = sticky_x(row);
  const int header_before = header_bar()->strip()->x();
  body()->horizontalScrollBar()->setValue(120);
  settle();
  EXPECT_EQ(body()->line_view(0), row) << "a sideways scroll builds nothing";
  EXPECT_EQ(sticky_x(row), before);
  const QWidget* sticky_title = header_bar()->sticky_overlay()->cells()[0];
  EXPECT_EQ(sticky_x(row), sticky_title->mapTo(header_bar(), QPoint()).x()) << "under its sticky header";
  EXPECT_EQ(sticky_x(row), logic::kRowInset) << "where unscrolled cells start";
  EXPECT_EQ(header_bar()->strip()->x(), header_before - 120) << "the header cells follow the body";
  EXPECT_EQ(row->x(), -120);

  // The sticky header's cell sorts by its index in the full list.
  QTest::mouseClick(header_bar()->sticky_overlay()->cells()[0], Qt::LeftButton);
  // The first click on a title sorts ascending.
  EXPECT_EQ(state.sort.get_untracked(), (logic::TableSort{0, false}));
}

// Group headers with a cash and a sum line after each, through the page's callbacks.
class GroupedTable : public Table {
 protected:
  TableViewConfig<Holding> grouped(std::vector<logic::TableColumn<Holding>> columns = {}) {
    auto c = config(std::move(columns));
    c.table.grouping_on = [] { return true; };
    c.table.display.group_header_flag = true;
    // The account is both the group's key and its label. The info line has a fixed value text, so
    // the tests can compare it word for word.
    c.table.display.group_key = [](const Holding& h) {
      logic::GroupInfo info;
      info.label = h.account;
      info.value_text = "$1,000.00";
      info.dot = {logic::GroupDot::Kind::ColorKey, "teal"};
      return std::pair{h.account, info};
    };
    // The lambda takes a handle to the signal instead of `this`, so it reads the amount current at
    // the time it runs.
    auto sum = sum_amount;
    c.table.display.group_extra = [sum](const std::string& key) {
      std::vector<logic::DisplayRow<Holding>> extra;
      extra.emplace_back(logic::Cash{key, "$250.00", true});
      // The amount is read when the lines are listed, so a test that changes it also notifies
      // `refresh`. The format rounds to whole dollars, which is why 100 shows as $100.
      logic::Sum s{key, "Total", sum.get(),
                   std::make_shared<const std::function<std::string(const core::Decimal&)>>(
                       [](const core::Decimal& d) { return "$" + d.round_dp(0).to_string(); })};
      extra.emplace_back(std::move(s));
      return extra;
    };
    return c;
  }
  void SetUp() override {
    Table::SetUp();
    // Must exist before `grouped` copies it into the callback, so it is created here and not in
    // the test.
    scope.run([&] { sum_amount = reactive::create_signal(core::Decimal(100)); });
  }
  // The line must be on screen, since its view is used without a check. A name that is not found
  // in the line gives null.
  template <class T = toolkit::TextLabel>
  T* in_line(size_t line, const char* name) const {
    return body()->line_view(line)->findChild<T*>(QString::fromLatin1(name));
  }
  reactive::Signal<core::Decimal> sum_amount;
};

TEST_F(GroupedTable, ThemeAndHiddenAmountsRestyleAndMaskWithoutRebuildingLines) {
  show(grouped(), holdings(6, 2));
  // acct-0: header, cash, sum, three rows; then acct-1 the same.
  ASSERT_EQ(body()->line_views(), 10u);
  std::vector<QWidget*> before;
  for (size_t i = 0; i < 10; ++i) before.push_back(body()->line_view(i));
  const int built_before = built();
  // The labels come in the order they are found in the line, which the two checks below fix as
  // label, amount and count for a header, and label and amount for cash.
  auto texts = [&](size_t line) {
    std::vector<std::string> out;
    for (auto* l : body()->line_view(line)->findChildren<toolkit::TextLabel*>())
      out.push_back(l->text().toStdString());
    return out;
  };
  EXPECT_EQ(texts(0), (std::vector<std::string>{"acct-0", "$1,000.00", "3 rows"}));
  EXPECT_EQ(texts(1), (std::vector<std::string>{"Cash", "$250.00"}));

  auto* value = body()->line_view(0)->findChildren<toolkit::TextLabel*>()[1];
  const auto primary = value->effective_style().color;
  // Changes one token in place. The label's colour must follow although its line is not built
  // again.
  theme_signal().update([](core::theme::Theme& t) {
    t.tokens[ThemeToken::TextPrimary] = core::theme::Color{1, 2, 3, 255};
  });
  settle();
  EXPECT_NE(value->effective_style().color, primary);
  EXPECT_EQ(value->effective_style().color, (core::theme::Color{1, 2, 3, 255})) << "group values recolour";

  hidden.set(true);
  settle();
  EXPECT_EQ(texts(0), (std::vector<std::string>{"acct-0", "\u2022\u2022\u2022\u2022\u2022", "3 rows"}));
  EXPECT_EQ(texts(1), (std::vector<std::string>{"Cash", "\u2022\u2022\u2022\u2022\u2022"}));
  EXPECT_EQ(texts(2)[1], "\u2022\u2022\u2022\u2022\u2022") << "the sum's amount";
  // The same pointers as before: the theme and the mask changed the existing labels, and no line
  // was replaced.
  for (size_t i = 0; i < 10; ++i) EXPECT_EQ(body()->line_view(i), before[i]) << "line " << i << " kept";
  EXPECT_EQ(built(), built_before);
}

// A table wider than its view: the cash amount stands under the value column, so it shows
// with that column's figures rather than past the view's right edge.
TEST_F(GroupedTable, CashAmountsLineUpUnderTheValueColumnWhenTheTableIsWiderThanItsView) {
  auto value = column("Value", 120);
  value.align_right = true;
  auto c = grouped({column("Id", 100), value, column("Notes", 600)});
  // An index into the columns, here Value. It tells the table which column the cash amount should
  // stand under.
  c.table.value_column = 1;
  show(std::move(c), holdings(2, 1), 400);
  ASSERT_GT(body()->horizontalScrollBar()->maximum(), 0) << "the table overflows its view";
  // acct-0: header, cash, sum, then the rows.
  auto* amount = in_line(1, "table-cash-amount");
  ASSERT_NE(amount, nullptr);
  EXPECT_EQ(amount->text(), QStringLiteral("$250.00"));
  auto* row = static_cast<ColumnStrip*>(body()->line_view(3));
  // Taken in viewport coordinates, because the amount and the value cell have different parents.
  // With the inset of 4 the value column ends at 4 + 100 + 120 = 224, well inside the 400-pixel
  // window, while the full line ends far beyond it.
  auto right_edge = [&](QWidget* w) { return w->mapTo(body()->viewport(), QPoint(w->width(), 0)).x(); };
  const QRect view = body()->viewport()->rect();
  EXPECT_EQ(right_edge(amount), right_edge(row->cells()[1])) << "ends where the value cells end";
  EXPECT_LE(right_edge(amount), view.width()) << "inside the view";
  EXPECT_EQ(amount->effective_style().padding.right, 8) << "its text ends as a cell's does";
  const QRect label = body()->line_view(1)->findChildren<toolkit::TextLabel*>()[0]->geometry();
  EXPECT_GE(amount->x(), label.right()) << "clear of the Cash label";

  body()->horizontalScrollBar()->setValue(60);
  settle();
  EXPECT_EQ(right_edge(amount), right_edge(row->cells()[1])) << "and moves with them sideways";
}

TEST_F(GroupedTable, ANewSumGlidesFromTheShownAmountAndFlashesGreen) {
  show(grouped(), holdings(2, 1));
  auto* amount = in_line(2, "table-sum-amount");
  ASSERT_NE(amount, nullptr);
  EXPECT_EQ(amount->text(), QStringLiteral("$100")) << "the first amount shows at once";
  EXPECT_EQ(amount->effective_style().background->a, 0) << "and does not flash";

  // Setting the signal is not enough: the refresh makes the table list its lines again and read
  // 120.
  sum_amount.set(core::Decimal(120));
  state.refresh.notify();
  settle();
  // Looked up again, because the refresh may have replaced the line's widgets.
  amount = in_line(2, "table-sum-amount");
  EXPECT_EQ(amount->effective_style().background->r, app::theme::color(ThemeToken::BgGain).r);
  // At its start it stands out from the page, never fainter than BgGain's own fill.
  const core::theme::Color tint = *amount->effective_style().background;
  const core::theme::Color page = app::theme::color(ThemeToken::BgPrimary);
  EXPECT_GE(tint.a, app::theme::color(ThemeToken::BgGain).a);
  // The tint is translucent, so it is laid over the page colour first; the contrast is that of the
  // mixed colour a person sees.
  EXPECT_GE(app::theme::contrast_ratio(app::theme::laid_over(tint, page), page),
            app::animation::kFlashContrast);
  EXPECT_EQ(amount->text(), QStringLiteral("$100")) << "the glide starts from what was shown";

  // Forty frames are enough for both the glide and the flash to finish. The background ends fully
  // transparent, as it began.
  for (int i = 0; i < 40; ++i) tick();
  settle();
  EXPECT_EQ(amount->text(), QStringLiteral("$120"));
  EXPECT_EQ(amount->effective_style().background->a, 0);
  EXPECT_EQ(active(), 0u) << "every frame request was given back";
}

TEST_F(Table, AnEmptyListShowsTheEmptyStateUntilRowsComeBack) {
  auto c = config();
  c.empty_view = [] { return new toolkit::TextLabel(QStringLiteral("Nothing here")); };
  // A plain flag that no signal watches, shared with the filter. Changing it has no effect until
  // `refresh` is notified.
  auto keep = std::make_shared<bool>(true);
  c.table.display.filter = [keep](const Holding&) { return *keep; };
  show(c, holdings(7));
  state.selected.set(5);
  // Searched afresh on each call, since the empty state is created when the list runs empty and
  // removed when rows return.
  auto empty_state = [&] { return root_->findChild<toolkit::View*>(QStringLiteral("table-empty-state")); };
  EXPECT_EQ(empty_state(), nullptr);

  *keep = false;
  state.refresh.notify();
  settle();
  ASSERT_NE(empty_state(), nullptr);
  EXPECT_TRUE(empty_state()->isVisible());
  EXPECT_EQ(empty_state()->effective_style().padding.top, 48);
  EXPECT_EQ(state.selected.get_untracked(), std::nullopt);
  EXPECT_EQ(body()->line_views(), 0u);

  *keep = true;
  state.refresh.notify();
  settle();
  EXPECT_EQ(empty_state(), nullptr);
  EXPECT_EQ(body()->line_views(), 7u);
}

}  // namespace
}  // namespace vek::app::ui::components::table
