// The holdings drawer tried as a new user would, in the real window on the seeded M
// portfolio: a click on a holdings row opens the drawer on that position; "5Y" widens its
// range, and "View full details →" closes it and opens the security page, which goes back
// to Holdings.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <string>
#include <vector>

#include "app/tests/vek_harness.h"
#include "app/ui/main_window.h"
#include "app/ui/toolkit/text_label.h"

namespace vek::app::testing {
namespace {
namespace security_drawer_harness {

void settle() {
  for (int i = 0; i < 4; ++i) {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

QWidget* visible_named(QWidget& root, const QString& name) {
  for (QWidget* w : root.findChildren<QWidget*>(name))
    if (w->isVisible()) return w;
  return nullptr;
}

std::vector<QWidget*> visible_rows(QWidget& window) {
  std::vector<QWidget*> out;
  for (QWidget* w : window.findChildren<QWidget*>(QStringLiteral("table-row")))
    if (w->isVisible()) out.push_back(w);
  return out;
}

// The visible label of that text inside the drawer; found again each time, as a late
// answer may have rebuilt the section it sits in.
ui::toolkit::TextLabel* in_drawer(QWidget& window, const QString& text) {
  QWidget* drawer = visible_named(window, QStringLiteral("holdings-drawer"));
  if (!drawer) return nullptr;
  for (auto* l : drawer->findChildren<ui::toolkit::TextLabel*>())
    if (l->isVisible() && l->text() == text) return l;
  return nullptr;
}

}  // namespace security_drawer_harness

TEST(SecurityDrawerEndToEnd, ARowOpensTheDrawerAndFullDetailsOpensTheSecurityPage) {
  namespace d = security_drawer_harness;
  Harness harness(Seed::M);
  const Ended ended = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    QWidget& window = app.window();
    app.open(state::View::Holdings);
    ASSERT_TRUE(app.wait_until([&] { return !d::visible_rows(window).empty(); }));
    QWidget* row = d::visible_rows(window).front();
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(200, row->height() / 2));
    d::settle();
    ASSERT_TRUE(
        app.wait_until([&] { return s.overlays.holdings_drawer_target.get_untracked().has_value(); }));
    const std::string security = s.overlays.holdings_drawer_target.get_untracked()->second;
    // The loader's answer for this position names it in the drawer's title.
    ASSERT_TRUE(app.wait_until([&] {
      const auto detail = s.loaded.position_detail.get_untracked();
      return detail && detail->security_id == security &&
             d::in_drawer(window, QString::fromStdString(detail->ticker)) != nullptr;
    }));
    const std::string ticker = s.loaded.position_detail.get_untracked()->ticker;

    QWidget* five = nullptr;
    ASSERT_TRUE(app.wait_until([&] {
      five = d::visible_named(window, QStringLiteral("drawer-range-5Y"));
      return five != nullptr;
    }));
    QTest::mouseClick(five, Qt::LeftButton, {}, QPoint(five->width() / 2, five->height() / 2));
    d::settle();
    EXPECT_EQ(s.holdings.holdings_drawer_range.get_untracked(), state::DrawerRange::FiveYears);

    ASSERT_TRUE(
        app.wait_until([&] { return d::in_drawer(window, QStringLiteral("View full details \u2192")); }));
    auto* link = d::in_drawer(window, QStringLiteral("View full details \u2192"));
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(link->width() / 2, link->height() / 2));
    ASSERT_TRUE(app.wait_until([&] { return s.nav.current_view.get_untracked() == state::View::Security; }));
    EXPECT_FALSE(s.overlays.holdings_drawer_target.get_untracked()) << "the drawer closed";
    EXPECT_EQ(s.nav.security_return_view.get_untracked(), state::View::Holdings);
    ASSERT_TRUE(s.subject.open_security.get_untracked());
    EXPECT_EQ(s.subject.open_security.get_untracked()->symbol, ticker);
    EXPECT_TRUE(app.wait_until(
        [&] { return d::visible_named(window, QStringLiteral("holdings-drawer")) == nullptr; }));
  });
  EXPECT_TRUE(ended.clean()) << ended.error;
}

}  // namespace
}  // namespace vek::app::testing
