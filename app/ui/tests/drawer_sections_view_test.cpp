// The drawer's column offscreen: hosts rebuilding on what their keys read and nothing else,
// the header's close, the range switch, the Company card's link, and the two small slots
// other pages host (the tag chart's legend and the account detail).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/accounts/detail_slot_view.h"
#include "app/ui/pages/security/drawer_sections_view.h"
#include "app/ui/pages/tags/compare_legend_view.h"
#include "app/ui/tests/widget_suite.h"
#include "app/ui/window/frame/drawer_view.h"

namespace vek::app::ui::security {
namespace {

using namespace std::chrono;
using ui::test_support::click_centre;
using ui::test_support::label_reading;
using ui::test_support::settle_views;
using ui::toolkit::TextLabel;
using ui::toolkit::View;

// Builds the holding the tests below load: one weekly bar from 2 January 2020 on, closing one
// higher than the bar before. aapl(3) closes at 100, 101 and 102 on the 2nd, 9th and 16th. Two
// calls with different counts give the same id, ticker and name and differ in their bars alone,
// which is how a price refresh is imitated.
app::security::SecurityDrawerData aapl(int bars) {
  app::security::SecurityDrawerData d;
  d.security_id = "AAPL";
  d.ticker = "AAPL";
  d.name = "Apple Inc.";
  for (int i = 0; i < bars; ++i) {
    core::PriceBar b;
    b.ts = core::Instant(sys_days(year{2020} / 1 / 2) + days(7 * i));
    b.close = core::Decimal(100 + i);
    d.bars.push_back(b);
  }
  return d;
}

class DrawerSections : public ui::test_support::WidgetSuite {
 protected:
  // The base set-up goes first, then the state is created inside scope.run, as the tests do with
  // the views that read it.
  void SetUp() override {
    WidgetSuite::SetUp();
    s = scope.run([] { return state::AppState::create_empty(); });
  }
  state::AppState s;
};

// Counts how often two hosts run their builders. The first host's key function reads the holding
// signal directly, so any set of that signal runs its builder again, even if the title comes out
// equal. The second reads a memo, which lets a holding change through when the notes key itself
// changes. Expected builds, title then notes: 1 and 1 at the start, 2 and 1 after new bars, 2 and
// 2 after a new notes list, 3 and 3 once the holding is cleared.
TEST_F(DrawerSections, HostsRebuildOnWhatTheirKeysReadOnly) {
  int price_builds = 0;
  int notes_builds = 0;
  std::unique_ptr<View> column(scope.run([&] {
    auto holding = reactive::create_signal<app::security::DrawerHolding>(aapl(3));
    auto* box = new View(ui::toolkit::Axis::Column);
    box->add(section_host<std::optional<app::security::DrawerTitle>>(
        [holding] { return holding.with(app::security::drawer_title_key); },
        [&](const std::optional<app::security::DrawerTitle>&) -> QWidget* {
          ++price_builds;
          return new View;
        }));
    // The memo stands between the two signals and the host. Reading them straight from the host's
    // key function would rebuild the notes on a price refresh too, and lose what the first count
    // of 1 below checks.
    const auto notes = app::security::notes_key_memo(holding, s.subject.notes);
    box->add(section_host<app::security::NotesKey>([notes] { return notes.get(); },
                                                   [&](const app::security::NotesKey&) -> QWidget* {
                                                     ++notes_builds;
                                                     // A null widget is enough here, since the run of the
                                                     // builder is what is counted.
                                                     return nullptr;
                                                   }));
    // A price refresh: new bars for the same security.
    holding.set(aapl(4));
    // The counts are read straight after set(), with no event loop turn between, so the hosts have
    // to rebuild within the call.
    EXPECT_EQ(price_builds, 2) << "an equal title is still rebuilt";
    EXPECT_EQ(notes_builds, 1);
    s.subject.notes.set({});  // equal contents, a new list
    EXPECT_EQ(notes_builds, 2);
    holding.set(std::nullopt);
    // Up by one from 2: the notes list set in between did not touch this host, whose key never
    // reads it.
    EXPECT_EQ(price_builds, 3);
    EXPECT_EQ(notes_builds, 3);
    return box;
  }));
}

// Follows one drawer from opening to leaving. The target and the overview are set first and the
// position detail later, so the column is seen both before and after its holding arrives. The same
// column is kept throughout, and its texts change through the signals alone.
TEST_F(DrawerSections, HeaderRangeAndFullDetails) {
  s.overlays.holdings_drawer_target.set(std::pair<std::string, std::string>("acct-1", "AAPL"));
  s.holdings.holdings_drawer_range.set(state::DrawerRange::OneYear);
  auto overviews = std::make_shared<std::map<std::string, core::CompanyOverview>>();
  core::CompanyOverview o;
  o.symbol = "AAPL";
  o.sector = "Technology";
  o.eps = core::dec("7.17");
  // EUR, so that the euro sign in the label expected further down can be traced to the overview's
  // own currency.
  o.currency = core::Currency::EUR;
  (*overviews)["AAPL"] = o;
  s.loaded.overviews.set(overviews);
  const auto contents = scope.run([&] { return drawer_contents(s); });
  std::unique_ptr<QWidget> column(scope.run([&] {
    return contents.holdings({"acct-1", "AAPL"}, reactive::create_signal(true));
  }));
  column->resize(480, 1400);
  column->show();
  settle_views();
  // Before the loader answers: empty title texts, "Close" still there.
  ASSERT_NE(label_reading(column.get(), QStringLiteral("Close")), nullptr);
  EXPECT_EQ(label_reading(column.get(), QStringLiteral("AAPL")), nullptr);
  EXPECT_EQ(label_reading(column.get(), QStringLiteral("Technology")), nullptr);

  // Nothing is rebuilt by hand: setting the detail fills the column already on screen. The
  // overview was there all along under "AAPL", but its sector was not shown until a holding with
  // that ticker and id existed.
  s.loaded.position_detail.set(aapl(60));
  settle_views();
  EXPECT_NE(label_reading(column.get(), QStringLiteral("AAPL")), nullptr);
  EXPECT_NE(label_reading(column.get(), QStringLiteral("Apple Inc.")), nullptr);
  EXPECT_NE(label_reading(column.get(), QStringLiteral("Technology")), nullptr) << "the matching overview";
  EXPECT_NE(label_reading(column.get(), QStringLiteral("\u20ac7.17")), nullptr)
      << "an amount per share in the company's currency, as the security page writes it";

  // The range starts at OneYear, set at the top of the test, so FiveYears can come from this click
  // alone.
  click_centre(column->findChild<TextLabel*>(QStringLiteral("drawer-range-5Y")));
  EXPECT_EQ(s.holdings.holdings_drawer_range.get_untracked(), state::DrawerRange::FiveYears);
  // A second click on the range already chosen leaves it chosen: the switch does not toggle.
  click_centre(column->findChild<TextLabel*>(QStringLiteral("drawer-range-5Y")));
  EXPECT_EQ(s.holdings.holdings_drawer_range.get_untracked(), state::DrawerRange::FiveYears);

  // The link does two jobs: it closes the drawer as "Close" does, clearing target and detail, and
  // it opens the security page with Holdings as the view to return to.
  click_centre(label_reading(column.get(), QStringLiteral("View full details \u2192")));
  settle_views();
  EXPECT_FALSE(s.overlays.holdings_drawer_target.get_untracked());
  EXPECT_FALSE(s.loaded.position_detail.get_untracked());
  EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Security);
  EXPECT_EQ(s.nav.security_return_view.get_untracked(), state::View::Holdings);
  // ASSERT rather than EXPECT, because the next line dereferences the optional.
  ASSERT_TRUE(s.subject.open_security.get_untracked());
  EXPECT_EQ(s.subject.open_security.get_untracked()->symbol, "AAPL");
  // The holding is gone: the title is empty again.
  EXPECT_EQ(label_reading(column.get(), QStringLiteral("AAPL")), nullptr);
}

// "Close" clears the same two signals as the full details link. The last check tells the two
// apart: closing must not move to the security page.
TEST_F(DrawerSections, CloseClearsTheHolding) {
  s.overlays.holdings_drawer_target.set(std::pair<std::string, std::string>("acct-1", "AAPL"));
  s.loaded.position_detail.set(aapl(3));
  const auto contents = scope.run([&] { return drawer_contents(s); });
  std::unique_ptr<QWidget> column(scope.run([&] {
    return contents.holdings({"acct-1", "AAPL"}, reactive::create_signal(true));
  }));
  column->resize(480, 900);
  column->show();
  settle_views();
  click_centre(label_reading(column.get(), QStringLiteral("Close")));
  EXPECT_FALSE(s.overlays.holdings_drawer_target.get_untracked());
  EXPECT_FALSE(s.loaded.position_detail.get_untracked());
  EXPECT_NE(s.nav.current_view.get_untracked(), state::View::Security);
}

// A company whose name is longer than the drawer is wide: the header asks no more than the
// drawer's column and keeps its Close inside it; the name ends in an ellipsis.
TEST_F(DrawerSections, ALongCompanyNameLeavesCloseInsideTheDrawer) {
  app::security::SecurityDrawerData long_named = aapl(3);
  long_named.name = "Taiwan Semiconductor Manufacturing Company Limited American Depositary Shares";
  auto holding = scope.run([&] { return reactive::create_signal<app::security::DrawerHolding>(long_named); });
  std::unique_ptr<View> header(scope.run([&] { return drawer_header(holding, [] {}); }));
  const int column = 400;  // a drawer's column, less its padding and scroll bar
  // The minimum hint is checked before any resize, because a layout cannot go below it: a header
  // asking for the whole name would push the drawer wider or Close out of view.
  EXPECT_LE(header->minimumSizeHint().width(), column);
  header->resize(column, 80);
  header->show();
  settle_views();
  // The positions below are compared with column, so they mean nothing unless the shown header
  // really has that width.
  ASSERT_EQ(header->width(), column);
  TextLabel* close = label_reading(header.get(), QStringLiteral("Close"));
  ASSERT_NE(close, nullptr);
  // The label's right edge, mapped into the header's coordinates, since Close may sit in a nested
  // view.
  EXPECT_LE(close->mapTo(header.get(), QPoint(close->width(), 0)).x(), column);
  // The name is the second label under the title. value(1) gives null when there are fewer than
  // two, which the assert below catches.
  auto* name = header->findChild<View*>(QStringLiteral("drawer-title"))->findChildren<TextLabel*>().value(1);
  ASSERT_NE(name, nullptr);
  // The name's right edge against the left edge of Close: the two may touch but not overlap.
  EXPECT_LE(name->mapTo(header.get(), QPoint(name->width(), 0)).x(),
            close->mapTo(header.get(), QPoint()).x());
  EXPECT_GT(name->width(), column / 2) << "the name takes the room Close leaves";
  // repaint() draws at once instead of queueing, so the label has been painted at its final width
  // before it is asked whether its text was cut.
  name->repaint();
  EXPECT_TRUE(name->is_cut());
  EXPECT_TRUE(name->shown_text().endsWith(QChar(0x2026))) << name->shown_text().toStdString();
}

// The record is renamed while the drawer is open (by this window or another program): the
// title follows the reloaded records; a record without a name leaves the loaded one.
TEST_F(DrawerSections, TheTitleFollowsARenameOfItsRecord) {
  auto [holding, securities] = scope.run([&] {
    return std::pair(reactive::create_signal<app::security::DrawerHolding>(aapl(3)),
                     reactive::create_signal(std::vector<core::Security>()));
  });
  // The records are passed as a third argument here. They start empty, so the first name shown is
  // the loaded one.
  std::unique_ptr<View> header(scope.run([&] {
    return drawer_header(
        holding, [] {}, securities);
  }));
  header->resize(480, 80);
  header->show();
  settle_views();
  // Looks the label up again on each call, as a change may replace the title's widgets and leave a
  // kept pointer dangling. A missing title or label reads as an empty string, which fails the
  // comparison instead of crashing.
  auto name = [&] {
    auto* title = header->findChild<View*>(QStringLiteral("drawer-title"));
    TextLabel* l = title ? title->findChildren<TextLabel*>().value(1) : nullptr;
    return l ? l->text().toStdString() : std::string();
  };
  EXPECT_EQ(name(), "Apple Inc.");
  // The record carries the holding's id and ticker with another name, so a changed title can come
  // from the record alone.
  core::Security record;
  record.id = core::SecurityId("AAPL");
  record.ticker = "AAPL";
  record.name = "Apple Renamed";
  securities.set({record});
  settle_views();
  EXPECT_EQ(name(), "Apple Renamed");
  // An empty name in the record counts as no name: the title goes back to the holding's "Apple
  // Inc." and does not go blank.
  record.name.clear();
  securities.set({record});
  settle_views();
  EXPECT_EQ(name(), "Apple Inc.");
}

// Two separate checks. A key with twelve members, M0 to M11, and a series count of 12 makes the
// legend add its note. The slot shows what its builder returns for the selected account id, and
// nothing once the selection is empty.
TEST_F(DrawerSections, LegendNoteAndAccountSlot) {
  auto key = std::make_shared<app::tags::CompareLegendKey>();
  for (int i = 0; i < 12; ++i) key->members.push_back("M" + std::to_string(i));
  key->series_count = 12;
  std::unique_ptr<QWidget> legend(scope.run([&] { return tags::compare_legend(key); }));
  EXPECT_NE(label_reading(legend.get(), QStringLiteral("first 12 members charted")), nullptr);

  auto account =
      scope.run([] { return reactive::create_signal<std::optional<std::string>>(std::string("acct-1")); });
  std::unique_ptr<View> slot(scope.run([&] {
    return accounts::detail_slot(account, [](const std::string& id) -> QWidget* {
      return ui::toolkit::label(id, [] { return app::theme::StyleRecord{}; });
    });
  }));
  EXPECT_NE(label_reading(slot.get(), QStringLiteral("acct-1")), nullptr);
  account.set(std::nullopt);
  // The check below needs the old label gone, so the views are settled after the signal changes.
  settle_views();
  EXPECT_EQ(label_reading(slot.get(), QStringLiteral("acct-1")), nullptr) << "deselecting empties the slot";
}

}  // namespace
}  // namespace vek::app::ui::security
