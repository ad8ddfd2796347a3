// The holdings drawer tried as a new user would, in the real window on the seeded M
// portfolio: a click on a holdings row opens the drawer on that position; "5Y" widens its
// range, and "View full details →" closes it and opens the security page, which goes back
// to Holdings. Then on the most-traded holding: LIFO changes its lots, hidden amounts mask
// the cells and keep the percentages, and "Add note" opens the Notes page with the security
// linked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/tests/real_pointer.h"
#include "app/ui/window/main_window.h"

namespace vek::app::testing {
namespace {
namespace security_drawer_harness {

void settle() {
  for (int i = 0; i < 4; ++i) {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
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
  QWidget* drawer = ui::test_support::visible_named(window, QStringLiteral("holdings-drawer"));
  if (!drawer) return nullptr;
  for (auto* l : drawer->findChildren<ui::toolkit::TextLabel*>())
    if (l->isVisible() && l->text() == text) return l;
  return nullptr;
}

void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2)); }

QWidget* visible_in_drawer(QWidget& window, const char* name) {
  QWidget* drawer = ui::test_support::visible_named(window, QStringLiteral("holdings-drawer"));
  return drawer ? ui::test_support::visible_named(*drawer, QString::fromLatin1(name)) : nullptr;
}

// The (account, security) of a held position with the most transactions; sells count first,
// as only a sale lets the lot methods differ.
std::pair<std::string, std::string> most_traded_holding(const state::AppState& s) {
  std::map<std::pair<std::string, std::string>, size_t> counts;
  for (const state::TransactionRow& t : s.portfolio.transaction_rows.get_untracked())
    counts[{t.account_id, t.security_id}] += t.kind_label == "Sell" ? 1'000'000 : 1;
  std::pair<std::string, std::string> best;
  size_t most = 0;
  for (const state::HoldingRow& h : s.portfolio.holding_rows.get_untracked()) {
    const auto it = counts.find({h.account_id, h.security_id});
    if (it != counts.end() && it->second > most) {
      most = it->second;
      best = it->first;
    }
  }
  return best;
}

// Every text of the drawer's lots tables, in order.
QStringList lot_texts(QWidget& window) {
  QStringList out;
  QWidget* tables = visible_in_drawer(window, "lots-tables");
  if (!tables) return out;
  for (auto* l : tables->findChildren<ui::toolkit::TextLabel*>()) out << l->text();
  return out;
}

// Every amount cell reads the mask, every gain keeps its percentage after the mask, and
// every masked text is in the neutral colour (a gain or loss colour would tell the sign).
bool lots_masked(QWidget& window) {
  const core::theme::Color neutral = theme::color(core::theme::ThemeToken::TextSecondary);
  QWidget* tables = visible_in_drawer(window, "lots-tables");
  if (!tables) return false;
  const QString mask = QStringLiteral("\u2022\u2022\u2022\u2022\u2022");
  const auto amounts = tables->findChildren<ui::toolkit::TextLabel*>(QStringLiteral("lot-amount"));
  const auto gains = tables->findChildren<QWidget*>(QStringLiteral("lot-gain"));
  if (amounts.isEmpty() || gains.isEmpty()) return false;
  for (auto* a : amounts)
    if (a->text() != mask || a->effective_style().color != neutral) return false;
  for (QWidget* g : gains) {
    auto* l = g->findChild<ui::toolkit::TextLabel*>();
    if (!l || !l->text().startsWith(mask + QStringLiteral(" (")) || !l->text().endsWith(QStringLiteral("%)")))
      return false;
    if (l->effective_style().color != neutral) return false;
  }
  return true;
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
      five = ui::test_support::visible_named(window, QStringLiteral("drawer-range-5Y"));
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
    EXPECT_TRUE(app.wait_until([&] {
      return ui::test_support::visible_named(window, QStringLiteral("holdings-drawer")) == nullptr;
    }));

    // The most-traded holding: its lots by LIFO, masked amounts, and a note linked to it.
    app.open(state::View::Holdings);
    const std::pair<std::string, std::string> traded = d::most_traded_holding(s);
    ASSERT_FALSE(traded.second.empty());
    s.overlays.holdings_drawer_target.set(traded);
    QStringList fifo;
    ASSERT_TRUE(app.wait_until([&] {
      fifo = d::lot_texts(window);
      return !fifo.isEmpty();
    })) << "the drawer lists the lots of "
        << traded.second;
    ASSERT_TRUE(app.wait_until([&] { return d::visible_in_drawer(window, "lot-method-LIFO") != nullptr; }));
    ASSERT_TRUE(s.loaded.position_detail.get_untracked());
    const std::string traded_ticker = s.loaded.position_detail.get_untracked()->ticker;
    d::click(d::visible_in_drawer(window, "lot-method-LIFO"));
    EXPECT_EQ(s.holdings.drawer_lot_method.get_untracked(), core::LotMethod::Lifo);
    EXPECT_TRUE(app.wait_until([&] {
      const QStringList lifo = d::lot_texts(window);
      return !lifo.isEmpty() && lifo != fifo;
    })) << "LIFO keeps other lots open";

    s.prefs.hide_amounts.set(true);
    EXPECT_TRUE(app.wait_until([&] { return d::lots_masked(window); })) << "cells masked, percentages kept";
    s.prefs.hide_amounts.set(false);

    const NewNoteLinksSeen asked(s);
    ASSERT_TRUE(app.wait_until([&] { return d::visible_in_drawer(window, "drawer-add-note") != nullptr; }));
    d::click(d::visible_in_drawer(window, "drawer-add-note"));
    ASSERT_TRUE(app.wait_until([&] { return s.nav.current_view.get_untracked() == state::View::Notes; }));
    EXPECT_TRUE(s.notes.new_note.get_untracked());
    ASSERT_EQ(asked.last().size(), 1U);
    EXPECT_EQ(asked.last().front(), core::NoteLinkTarget::security(core::SecurityId(traded_ticker)));
  });
  EXPECT_TRUE(ended.clean()) << ended.error;
}

}  // namespace
}  // namespace vek::app::testing
