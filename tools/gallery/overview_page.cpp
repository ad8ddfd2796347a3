// The Overview page in the real window: the welcome panel of an empty folder, and the
// seeded M portfolio in the Default layout, with a damaged saved layout and a failed
// setting write, customizing with a card held over the third slot, at 880 px, with
// amounts hidden, and in the Focus and Research presets.
#include <QCoreApplication>
#include <QTest>
#include <functional>
#include <string>
#include <utility>

#include "app/logic/kit/toast/toast.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/pages/overview_grid/derivation.h"
#include "app/logic/window/catalog/catalog.h"
#include "app/logic/window/customize/overview_layout.h"
#include "app/logic/window/state/app_state.h"
#include "app/tests/vek_harness.h"
#include "app/ui/pages/overview_grid/grid_view.h"
#include "app/ui/window/main_window.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {
namespace {
namespace overview_page_shots {

// Once the page shows: the pointer rests beside the title, and the colour runs of the
// page switch have ended.
void settle(testing::Running& app) {
  QTest::mouseMove(&app.window(), QPoint(1100, 60));
  // The cards' derived bodies come back from the workers too.
  app.wait_until([] {
    const auto clock = app::ui_context::frame_clock();
    return (!clock || clock->active == 0) && app::performance::derivations_in_flight() == 0;
  });
  // A preset switch re-lays the page through posted layout requests: let them land.
  for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
}

QImage seeded(QSize size, const std::string& theme,
              const std::function<void(testing::Running&)>& prepare = {},
              const std::function<void(data::SqliteRepository&)>& edit = {}, bool settle_after = true) {
  return real_window(
      testing::Seed::M, app::state::View::Overview, size, theme,
      [prepare, settle_after](testing::Running& app) {
        if (prepare) prepare(app);
        if (settle_after) settle(app);
      },
      edit);
}

// A saved layout naming a card kind and a metric this build does not know, which the page
// shows in their place: read in as a start reads the stored one.
void damage_saved_layout(const app::state::AppState& s) {
  auto saved = data::config::WidgetPref::parse_list(
      R"([{"id":"w1","kind":"performance","size":"L"},)"
      R"({"id":"w2","kind":"sparkles","size":"M"},)"
      R"({"id":"w3","kind":"metric","size":"S","options":{"metric":"moon_phase"}},)"
      R"({"id":"w4","kind":"tags","size":"XL"}])");
  if (saved) s.layout.overview_layout.set(catalog::resolve_layout(std::move(*saved)));
}

overview_grid::WidgetGrid* grid_of(testing::Running& app) {
  return app.window().findChild<overview_grid::WidgetGrid*>(QStringLiteral("overview-grid"));
}

}  // namespace overview_page_shots
}  // namespace

QImage overview_empty_shot(QSize size, const std::string& theme) {
  return real_window(testing::Seed::Empty, app::state::View::Overview, size, theme,
                     [](testing::Running& app) { overview_page_shots::settle(app); });
}

QImage overview_m_shot(QSize size, const std::string& theme) {
  return overview_page_shots::seeded(size, theme);
}

QImage overview_m_eur_shot(QSize size, const std::string& theme) {
  return real_window(
      testing::Seed::M, app::state::View::Overview, size, theme,
      [](testing::Running& app) { overview_page_shots::settle(app); }, {}, kSeededMInEuros.extra_toml);
}

QImage overview_error_shot(QSize size, const std::string& theme) {
  return overview_page_shots::seeded(size, theme, [](testing::Running& app) {
    overview_page_shots::damage_saved_layout(app.state());
    toast::push(toast::ToastKind::Error, "Couldn't save setting", "Risk-free rate kept its previous value.");
  });
}

QImage customize_overview_shot(QSize size, const std::string& theme) {
  return overview_page_shots::seeded(
      size, theme,
      [](testing::Running& app) {
        app.state().layout.customize_overview.set(true);
        overview_grid::WidgetGrid* grid = overview_page_shots::grid_of(app);
        if (!grid || !app.wait_until([&] { return grid->card("w1") && grid->card("w3"); })) return;
        // Settled before the press: a held card keeps the frame clock running.
        overview_page_shots::settle(app);
        // The first card held over the third slot, not dropped, by its title bar; the sheet is
        // 900 px high so the pointer rests above the band at the page's lower edge, where it
        // would scroll the page for as long as it stays.
        toolkit::View* first = grid->card("w1");
        const QPoint grip(first->width() / 2, 16);
        const QPoint from = first->geometry().topLeft() + grip;
        const QPoint to = grid->card("w3")->geometry().topLeft() + grip;
        QTest::mousePress(first, Qt::LeftButton, {}, grip);
        for (int i = 1; i <= 10; ++i) QTest::mouseMove(grid, from + (to - from) * i / 10);
        QCoreApplication::processEvents();
      },
      {}, false);
}

QImage overview_narrow_shot(QSize size, const std::string& theme) {
  return overview_page_shots::seeded(
      size, theme, [](testing::Running& app) { app.state().layout.customize_overview.set(true); });
}

QImage overview_hidden_amounts_shot(QSize size, const std::string& theme) {
  return overview_page_shots::seeded(size, theme,
                                     [](testing::Running& app) { app.state().prefs.hide_amounts.set(true); });
}

QImage overview_focus_shot(QSize size, const std::string& theme) {
  return overview_page_shots::seeded(size, theme, [](testing::Running& app) {
    app.state().layout.overview_preset.set("Focus");
    app::overview_grid::layout::apply_overview_preset(app.state(), "Focus");
  });
}

QImage overview_research_shot(QSize size, const std::string& theme) {
  return overview_page_shots::seeded(size, theme, [](testing::Running& app) {
    app.state().layout.overview_preset.set("Research");
    app::overview_grid::layout::apply_overview_preset(app.state(), "Research");
  });
}

}  // namespace vek::app::ui::gallery
