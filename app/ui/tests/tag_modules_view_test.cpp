// The tag page's members table offscreen: the list keys move its selection only while the
// Tag page is current, and a row click opens that member without moving the selection.
#include <gtest/gtest.h>

#include <QTest>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/components/table/nav.h"
#include "app/logic/kit/theme/colors.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/pages/tags/modules/members_table_view.h"
#include "app/ui/tests/widget_suite.h"

namespace vek::app::tags {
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
      in.nav_slot = reactive::create_signal(std::optional<components::table::NavHandle>());
    });
    for (const char* t : {"AMD", "ASML", "NVDA"}) {
      MemberRow r;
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
  EXPECT_TRUE(components::table::dispatch_list_action(*in.nav_slot, Kind::ListRowDown));
  EXPECT_TRUE(components::table::dispatch_list_action(*in.nav_slot, Kind::ListRowDown));
  EXPECT_EQ(in.selected.get_untracked(), 1u);
  EXPECT_TRUE(components::table::dispatch_list_action(*in.nav_slot, Kind::ListRowOpen));
  EXPECT_EQ(in.open_member.get_untracked(), (state::SecurityTarget{"sec-ASML", "ASML", "ASML Corp"}));

  in.current_view.set(state::View::Holdings);
  EXPECT_FALSE(components::table::dispatch_list_action(*in.nav_slot, Kind::ListRowDown));
  EXPECT_EQ(in.selected.get_untracked(), 1u);
  in.current_view.set(state::View::Tag);
  EXPECT_TRUE(components::table::dispatch_list_action(*in.nav_slot, Kind::ListRowDown));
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
  const core::theme::Color selected = theme::color(core::theme::ThemeToken::BgSelected);
  EXPECT_EQ(row(0)->effective_style().background, selected);
  EXPECT_NE(row(2)->effective_style().background, selected);
}

}  // namespace tag_modules_view_test
}  // namespace
}  // namespace vek::app::tags
