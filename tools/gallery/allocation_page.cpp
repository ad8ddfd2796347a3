// The Allocation page in the real window on the seeded M portfolio, all its states from one
// start: asset classes with targets (within and over the drift threshold), Sector, Region,
// two accounts compared, 700 px, amounts hidden, holdings before prices and no holdings.
#include <QApplication>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/window/allocation/slices.h"
#include "app/logic/window/display/account_names.h"
#include "app/logic/window/mailbox/snapshot_apply.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/window/main_window.h"
#include "core/config/config.h"
#include "core/money_fmt.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace allocation_page_shots {

using Step = std::function<void()>;

// Brings the window to rest before a picture or the next click. The pointer is parked near the
// lower right corner of a 1280 by 820 window, so that it does not leave a hover on the control
// just clicked. Then come a few event passes, the wait for animations and last the geometry, since
// a running animation could still move things.
void settle(testing::Running& app) {
  QTest::mouseMove(&app.window(), QPoint(1200, 800));
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  // Without a frame clock there is nothing to wait for, so that counts as finished. The result is
  // not looked at: if the wait runs out, the work goes on with the window as it is.
  app.wait_until([] {
    const auto clock = app::ui_context::frame_clock();
    return !clock || clock->active == 0;
  });
  settle_geometry(app.window());
}

// Clicks the visible label of that text (a segment, a list row).
void click_text(testing::Running& app, const QString& text) {
  // The first visible label with exactly this text wins, so a text that appears twice on the page
  // is clicked at its first place in the widget tree. When none matches, nothing is clicked and
  // the picture shows the state unchanged.
  for (auto* l : app.window().findChildren<toolkit::TextLabel*>()) {
    if (!l->isVisible() || l->text() != text) continue;
    // A label without a click of its own hands it to its row.
    QTest::mouseClick(l, Qt::LeftButton, {}, QPoint(l->width() / 2, l->height() / 2));
    settle(app);
    // Leaving here matters beyond clicking only once: the click may have rebuilt the page, and the
    // remaining pointers in the list could then belong to deleted widgets.
    return;
  }
}

// Works as click_text does, but finds the widget by its Qt object name, for a control whose text
// changes with its state.
void click_named(testing::Running& app, const QString& name) {
  for (QWidget* w : app.window().findChildren<QWidget*>(name)) {
    if (!w->isVisible()) continue;
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
    settle(app);
    return;
  }
}

// Works on a copy of the configuration and publishes it with one set at the end, so the page sees
// the threshold and all four targets together. The targets add up to 1 (0.55 + 0.25 + 0.15 +
// 0.05). The threshold is a fraction as well: 0.02 is 2 %.
void set_targets(const app::state::AppState& s, double threshold) {
  core::config::LayeredConfig config = s.prefs.config.get_untracked();
  core::config::set_dotted(config.user, "allocation.target_drift_threshold", threshold);
  core::config::set_dotted(config.user, "allocation.targets.equity", 0.55);
  core::config::set_dotted(config.user, "allocation.targets.etf", 0.25);
  core::config::set_dotted(config.user, "allocation.targets.fixed_income", 0.15);
  core::config::set_dotted(config.user, "allocation.targets.cash", 0.05);
  s.prefs.config.set(std::move(config));
}

// The snapshot as it is before any price came: the cash keeps its value, every holding has
// none, and the total is the cash.
app::state::PortfolioSnapshot unpriced(app::state::PortfolioSnapshot snap) {
  // The snapshot came in by value, so the caller's copy keeps its prices and can be put back
  // afterwards.
  for (auto& row : snap.allocation) {
    if (app::allocation::asset_class_of(row.asset_class_code) == app::allocation::AssetClass::Cash) continue;
    row.value = core::Decimal();
  }
  for (auto& position : snap.positions) {
    position.priced = false;
    position.value = core::Decimal();
  }
  // With the other rows emptied, the total has to equal the cash or the weights would not add up.
  // The formatted text is stored beside the number and does not follow it, so it is made again
  // below.
  snap.totals.value = snap.totals.cash;
  snap.totals.unpriced_positions = snap.positions.size();
  snap.texts.total_value = core::money_fmt::format_money(snap.totals.cash, snap.base_currency);
  // No price, no move today.
  snap.totals.day_change = core::Decimal();
  snap.totals.day_change_pct = core::Decimal();
  snap.totals.day_change_non_negative = true;
  snap.texts.day_change = std::nullopt;
  snap.texts.day_change_pct = std::nullopt;
  return snap;
}

// Returns no shots if the seeded allocation does not arrive in time. Otherwise the shots run in
// one window, one after another, and each must leave the state as it found it for the next.
std::vector<Shot> take(testing::Running& app) {
  const app::state::AppState& s = app.state();
  if (!app.wait_until([&] { return !s.portfolio.portfolio_snapshot.get_untracked().allocation.empty(); }))
    return {};
  settle(app);
  std::vector<Shot> shots;
  // Runs change, settles, grabs, runs undo and settles again. An empty step is skipped. The second
  // settle keeps a transition started by the undo out of the next picture.
  const auto shoot = [&](const char* caption, const Step& change, const Step& undo) {
    if (change) change();
    settle(app);
    shots.push_back({QString::fromUtf8(caption), app.grab()});
    if (undo) undo();
    settle(app);
  };
  // Both copies are taken before the first shot changes anything; the restore steps put back these
  // values and not defaults.
  const core::config::LayeredConfig config = s.prefs.config.get_untracked();
  const auto restore_config = [&] { s.prefs.config.set(config); };
  const app::state::PortfolioSnapshot snapshot = s.portfolio.portfolio_snapshot.get_untracked();
  const auto restore_snapshot = [&] { s.portfolio.portfolio_snapshot.set(snapshot); };

  // A threshold of 0.5 allows a drift of 50 points, so the same targets that count as over at 0.02
  // stay within it here.
  shoot(
      "m: asset classes with targets, drift within", [&] { set_targets(s, 0.5); }, restore_config);
  shoot(
      "drift-over: the same targets over a 2 % threshold", [&] { set_targets(s, 0.02); }, restore_config);
  shoot(
      "sector: the sector panel", [&] { click_text(app, QStringLiteral("Sector")); },
      [&] { click_text(app, QStringLiteral("Asset Class")); });
  shoot(
      "region: the region panel and its note", [&] { click_text(app, QStringLiteral("Region")); },
      [&] { click_text(app, QStringLiteral("Asset Class")); });
  const auto accounts = s.portfolio.portfolio_snapshot.get_untracked().accounts;
  shoot(
      "comparing: two accounts ticked",
      [&] {
        // The list has to be open first, because click_text passes over labels that are not
        // visible. Its rows show short names, so the names are shortened the same way before the
        // search. With a single account only that one is ticked.
        click_named(app, QStringLiteral("allocation-accounts-button"));
        for (size_t i = 0; i < 2 && i < accounts.size(); ++i)
          click_text(app,
                     QString::fromStdString(app::accounts::short_account_name(accounts[i].display_name)));
        // The list closes with a click outside it.
        QTest::mouseClick(&app.window(), Qt::LeftButton, {}, QPoint(1200, 780));
      },
      [&] { s.nav.current_view.set(app::state::View::Overview); });
  // The comparison is ended by leaving the page instead of unticking accounts. The undo above goes
  // to Overview, shoot settles there, and only then is Allocation shown again; setting both views
  // in one go would give the page no time to be left.
  s.nav.current_view.set(app::state::View::Allocation);
  settle(app);
  // The undo sets a fixed 1280 by 820, the size the later shots are taken at and the one settle's
  // pointer position fits.
  shoot(
      "narrow-700: compact selectors, padding 20, the table under the chart",
      [&] { app.window().resize(700, 820); }, [&] { app.window().resize(1280, 820); });
  shoot(
      "amounts-hidden", [&] { s.prefs.hide_amounts.set(true); }, [&] { s.prefs.hide_amounts.set(false); });
  // Goes through the function that applies snapshots, both ways, while the next shot edits the
  // signal directly and clears only the allocation rows. There the totals and accounts stay as
  // they were.
  shoot(
      "unpriced: holdings before prices, the cash alone valued",
      [&] { window::apply_portfolio_snapshot(s, unpriced(snapshot)); },
      [&] { window::apply_portfolio_snapshot(s, snapshot); });
  shoot(
      "empty: no holdings",
      [&] {
        s.portfolio.portfolio_snapshot.update(
            [](app::state::PortfolioSnapshot& snap) { snap.allocation.clear(); });
      },
      restore_snapshot);
  return shots;
}

}  // namespace allocation_page_shots
}  // namespace

// When the data arrives, take makes nine shots, the same number as the last argument here. Adding
// or removing a shot means changing both.
QImage allocation_page_shot(QSize size, const std::string& theme) {
  return real_window_states(
      app::state::View::Allocation, size, theme,
      [&](testing::Running& app) { return allocation_page_shots::take(app); }, 9);
}

// A single picture with no steps of its own: the euro setting comes in as extra configuration text
// before the window starts, so settling is all that is left to do.
QImage allocation_page_eur_shot(QSize size, const std::string& theme) {
  return real_window(
      testing::Seed::M, app::state::View::Allocation, size, theme,
      [](testing::Running& app) { allocation_page_shots::settle(app); }, {}, kSeededMInEuros.extra_toml);
}

}  // namespace vek::app::ui::gallery
