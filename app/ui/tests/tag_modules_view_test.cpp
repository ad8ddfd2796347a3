// The tag page's members table offscreen: the list keys move its selection only while the
// Tag page is current, and a row click opens that member without moving the selection.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/components/table/nav.h"
#include "app/logic/kit/theme/colors.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/pages/tags/modules/members_table_view.h"
#include "app/ui/tests/widget_suite.h"

namespace vek::app::ui::tags {
namespace {
namespace tag_modules_view_test {

using Kind = core::keymap::KeymapAction::Kind;

class MembersTableView : public ui::test_support::WidgetSuite {
 protected:
  void SetUp() override {
    WidgetSuite::SetUp();
    scope.run([&] {
      in.open_member = reactive::create_signal(std::optional<state::SecurityTarget>());
      in.selected = reactive::create_signal(std::optional<size_t>());
      in.current_view = reactive::create_signal(state::View::Tag);
      in.nav_slot = reactive::create_signal(std::optional<app::components::table::NavHandle>());
    });
    for (const char* t : {"AMD", "ASML", "NVDA"}) {
      app::tags::MemberRow r;
      r.key = std::string("sec-") + t;
      r.ticker = t;
      r.name = std::string(t) + " Corp";
      in.rows.push_back(r);
    }
  }
  void TearDown() override {
    delete table;
    WidgetSuite::TearDown();
  }
  ui::toolkit::View* row(size_t i) {
    return table->findChild<ui::toolkit::View*>(QStringLiteral("tag-member-row-%1").arg(i));
  }
  MembersTableInputs in;
  QWidget* table = nullptr;
};

TEST_F(MembersTableView, ListKeysMoveTheSelectionOnlyOnTheTagPage) {
  scope.run([&] { table = members_table(in); });
  EXPECT_TRUE(app::components::table::dispatch_list_action(*in.nav_slot, Kind::ListRowDown));
  EXPECT_TRUE(app::components::table::dispatch_list_action(*in.nav_slot, Kind::ListRowDown));
  EXPECT_EQ(in.selected.get_untracked(), 1u);
  EXPECT_TRUE(app::components::table::dispatch_list_action(*in.nav_slot, Kind::ListRowOpen));
  EXPECT_EQ(in.open_member.get_untracked(), (state::SecurityTarget{"sec-ASML", "ASML", "ASML Corp"}));

  in.current_view.set(state::View::Holdings);
  EXPECT_FALSE(app::components::table::dispatch_list_action(*in.nav_slot, Kind::ListRowDown));
  EXPECT_EQ(in.selected.get_untracked(), 1u);
  in.current_view.set(state::View::Tag);
  EXPECT_TRUE(app::components::table::dispatch_list_action(*in.nav_slot, Kind::ListRowDown));
  EXPECT_EQ(in.selected.get_untracked(), 2u);

  // Disposing the table withdraws its handlers.
  delete table;
  table = nullptr;
  EXPECT_FALSE(in.nav_slot->get_untracked().has_value());
}

TEST_F(MembersTableView, ARowClickOpensTheMemberAndKeepsTheHighlight) {
  in.selected.set(0);
  scope.run([&] { table = members_table(in); });
  table->resize(1400, 300);
  table->show();
  QApplication::processEvents();
  ASSERT_NE(row(2), nullptr);
  QTest::mouseClick(row(2), Qt::LeftButton, {}, row(2)->rect().center());
  EXPECT_EQ(in.open_member.get_untracked(), (state::SecurityTarget{"sec-NVDA", "NVDA", "NVDA Corp"}));
  EXPECT_EQ(in.selected.get_untracked(), 0u);
  const core::theme::Color selected = app::theme::color(core::theme::ThemeToken::BgSelected);
  EXPECT_EQ(row(0)->effective_style().background, selected);
  EXPECT_NE(row(2)->effective_style().background, selected);
}

// A large tag's first table: its first rows at once and the rest over later turns, each
// member once and in order; a table built whole has every row at once.
TEST_F(MembersTableView, AFirstTableBuildsItsRowsOverTurnsAndEachOnce) {
  in.rows.clear();
  for (int i = 0; i < 45; ++i) {
    app::tags::MemberRow r;
    r.key = "sec-" + std::to_string(i);
    r.ticker = r.name = "T" + std::to_string(100 + i);
    in.rows.push_back(r);
  }
  const auto tickers = [this] {
    std::vector<std::string> out;
    for (size_t i = 0;; ++i) {
      ui::toolkit::View* line = row(i);
      if (!line) return out;
      auto* label = line->findChild<ui::toolkit::TextLabel*>();
      out.push_back(label ? label->text().toStdString() : std::string());
    }
  };
  in.over_turns = true;
  scope.run([&] { table = members_table(in); });
  const size_t first = tickers().size();
  EXPECT_GT(first, 0u);
  EXPECT_LT(first, 45u) << "not every row before the first frame";
  for (int turn = 0; turn < 10; ++turn) QApplication::processEvents();
  std::vector<std::string> expected;
  for (const app::tags::MemberRow& r : in.rows) expected.push_back(r.ticker);
  EXPECT_EQ(tickers(), expected);

  delete table;
  in.over_turns = false;
  scope.run([&] { table = members_table(in); });
  EXPECT_EQ(tickers(), expected) << "whole: every row at once";
}

// The table fits its card at every width: the last shown cell of the header and of every row
// ends inside it, and no figure or ticker is cut; a narrow card leaves the least needed
// columns out instead of running past its edge.
TEST_F(MembersTableView, TheLastColumnEndsInsideItsCardAtANarrowAndAWideWidth) {
  for (app::tags::MemberRow& r : in.rows) {
    r.held = true;
    r.last = "CHF 1,234.50";
    r.day_change = "+€12,345.67";
    r.day_change_pct = "+1.23%";
    r.quantity = "1,234.5678";
    r.market_value = "€12,345,678.90";
    r.weight = "12.34%";
  }
  in.rows[1].ticker = "LRCXW";
  for (int width : {560, 1600}) {
    SCOPED_TRACE(width);
    scope.run([&] { table = members_table(in); });
    table->resize(width, 400);
    table->show();
    for (int i = 0; i < 6; ++i) QApplication::processEvents();
    auto* inner = table->findChild<QWidget*>(QStringLiteral("tag-members-table"));
    ASSERT_NE(inner, nullptr);
    std::vector<QWidget*> lines = {inner->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).value(0)};
    for (size_t i = 0; row(i); ++i) lines.push_back(row(i));
    ASSERT_EQ(lines.size(), in.rows.size() + 1);
    for (QWidget* line : lines) {
      ASSERT_NE(line, nullptr);
      int shown = 0;
      int right = 0;
      for (QWidget* cell : line->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!cell->isVisible()) continue;
        ++shown;
        right = std::max(right, cell->mapTo(table, QPoint(cell->width(), 0)).x());
      }
      EXPECT_LE(right, width) << line->objectName().toStdString();
      if (width == 1600) {
        EXPECT_EQ(shown, 13) << "a wide card shows every column";
      } else {
        EXPECT_LT(shown, 13) << "a narrow card leaves some out";
      }
    }
    // Every figure and ticker shown whole; only a name may end in an ellipsis.
    for (auto* label : table->findChildren<ui::toolkit::TextLabel*>()) {
      if (!label->isVisible() || label->text().endsWith(QStringLiteral(" Corp"))) continue;
      EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
    }
    delete table;
    table = nullptr;
  }
}

}  // namespace tag_modules_view_test
}  // namespace
}  // namespace vek::app::ui::tags
