// The overview widgets' rows and popup button in the real window on the seeded portfolio:
// a row click opens its security page with the stored name, the popup opens under its
// button in the window's overlay layer, and hiding amounts masks the rows at once.
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/visibility/visibility.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/components/popup_toggle.h"
#include "app/ui/kit/toolkit/overlay_host.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/overview_grid/widgets_view.h"
#include "app/ui/window/main_window.h"

namespace vek::app::testing {
namespace {

namespace view = ui::overview_grid;
using ui::toolkit::TextLabel;
using ui::toolkit::View;

TEST(OverviewPiecesEndToEnd, HeldRowsOpenTheirSecurityThePopupOpensAndAmountsHide) {
  Harness harness(Seed::S);
  const Ended ended = harness.run([](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    app.open(state::View::Overview);
    // Under the dashboard's grid, where the widgets' bodies go.
    auto* placeholder = app.window().findChild<View*>(QStringLiteral("overview-grid-column"));
    ASSERT_NE(placeholder, nullptr) << "the overview's grid column";

    // Three held symbols with the names the portfolio holds for them, as the widgets list them.
    std::vector<view::SecurityRowData> rows;
    for (const state::PositionRow& p : s.portfolio.portfolio_snapshot.get_untracked().positions) {
      if (p.symbol.empty() || p.name.empty() || rows.size() == 3) continue;
      rows.push_back({p.symbol, p.name, 1000.0 * static_cast<double>(rows.size() + 1), 1.5, -0.25});
    }
    ASSERT_EQ(rows.size(), 3u);

    auto open = placeholder->scope().run(
        [] { return reactive::create_signal(std::optional<ui::toolkit::OverlayId>()); });
    QPointer<TextLabel> button;
    std::vector<QPointer<View>> added;
    placeholder->scope().run([&] {
      for (const view::SecurityRowData& r : rows) {
        added.emplace_back(view::security_row(s, r));
        placeholder->add(added.back());
      }
      button = new TextLabel(QStringLiteral("Choose accounts ▾"));
      app::theme::StyleRecord st;
      st.width = app::theme::Length::px(140);
      st.height = app::theme::Length::px(26);
      button->set_layer(0, st);
      button->set_on_click([b = button.data(), open] {
        ui::components::PopupParams p;
        p.min_width = 200;
        p.content = [](std::function<void()>) { return new TextLabel(QStringLiteral("Every account")); };
        ui::components::popup_toggle(b, open, std::move(p));
        return ui::toolkit::EventFlow::Stop;
      });
      placeholder->add(button);
    });
    ASSERT_TRUE(app.wait_until([&] { return app.find_text(QStringLiteral("$2,000.00")) != nullptr; }));
    EXPECT_TRUE(app.save_png("overview-pieces-e2e.png"));

    // The popup opens in the window overlay, under the button.
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(app.wait_until([&] { return app.find_text(QStringLiteral("Every account")) != nullptr; }));
    auto* host = ui::toolkit::OverlayHost::find(&app.window());
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(open.get_untracked() && host->contains(*open.get_untracked()));
    QWidget* card = app.find_text(QStringLiteral("Every account"))->parentWidget();
    const QPoint at = button->mapTo(&app.window(), QPoint(0, 0));
    EXPECT_EQ(card->mapTo(&app.window(), QPoint(0, 0)), QPoint(at.x(), at.y() + button->height() + 4));
    EXPECT_GE(card->width(), 200);
    ui::components::popup_toggle(button, open, {});
    EXPECT_FALSE(open.get_untracked()) << "the second click closes it";

    // Hiding amounts masks every row at once; showing them again brings the figures back.
    s.prefs.hide_amounts.set(true);
    EXPECT_EQ(app.find_text(QStringLiteral("$1,000.00")), nullptr);
    const QString mask = QString::fromUtf8(std::string(visibility::kMask).c_str());
    int masked = 0;
    // The rows added here; the grid's own cards mask their amounts too.
    for (const QPointer<View>& row : added)
      for (auto* l : row->findChildren<TextLabel*>()) masked += l->text() == mask ? 1 : 0;
    EXPECT_EQ(masked, 3);
    s.prefs.hide_amounts.set(false);
    EXPECT_NE(app.find_text(QStringLiteral("$3,000.00")), nullptr);

    // A row click opens the security page with the stored name.
    auto* second = app.find_text(QString::fromStdString(rows[1].name));
    ASSERT_NE(second, nullptr);
    QTest::mouseClick(second, Qt::LeftButton);
    ASSERT_TRUE(app.wait_until([&] { return s.nav.current_view.get_untracked() == state::View::Security; }));
    const auto opened = s.subject.open_security.get_untracked();
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->symbol, rows[1].symbol);
    EXPECT_EQ(opened->name, rows[1].name);
  });
  EXPECT_TRUE(ended.clean()) << ended.error << " status " << ended.status;
}

}  // namespace
}  // namespace vek::app::testing
