// The Holdings page in the real window on the seeded M portfolio, one start per sheet. The
// page: no holdings, the portfolio loading, grouped and flat, sorted and filtered, prices
// refreshing, 900 px and amounts hidden. The saved views: none, three (one starred, one
// selected), a page that differs from its view, the name form, a refusal short and long, a
// pill's menu, 700 px and amounts hidden.
#include <QApplication>
#include <QTest>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/pages/holdings/saved_views.h"
#include "app/logic/pages/holdings/view_spec.h"
#include "app/logic/services/wiring/window_wiring.h"
#include "app/logic/window/mailbox/ui_mailbox.h"
#include "app/logic/window/state/app_state.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/components/table/virtual_rows.h"
#include "app/ui/window/main_window.h"
#include "core/config/config.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace holdings_page_shots {

using app::state::SavedViewRow;
using Step = std::function<void()>;

// Brings the page to rest before a picture. The pointer is parked at one fixed spot, so hover
// looks the same in every shot; then the frame clock must be absent or have nothing active, and
// the table must have built its rows. Each wait covers work the one before it can start, so the
// order matters.
void settle(testing::Running& app) {
  QTest::mouseMove(&app.window(), QPoint(1200, 800));
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  app.wait_until([] {
    const auto clock = app::ui_context::frame_clock();
    return !clock || clock->active == 0;
  });
  // The table builds its first screen over a few frames.
  app.wait_until([&] { return ui::components::table::windows_built(app.window()); });
  // Delivers what the waits left queued, so the grab does not catch a half-updated window.
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// Takes a sheet's pictures one after another on a single running window. Each shot stages its
// state, settles, grabs and undoes, so the next one starts from the page as it was. It keeps only
// a reference to the app, which must outlive it.
class Shooter {
 public:
  explicit Shooter(testing::Running& app) : app_(app) {}
  // `holds` says the staged state still stands once settled: a worker's answer drained while
  // settling may write back its own (a refresh that is not running), so it is staged again.
  void shoot(const char* caption, const Step& change, const Step& undo,
             const std::function<bool()>& holds = {}) {
    // Without `holds` the loop ends after one pass. With it, `change` may run up to twenty times,
    // so it must be repeatable; after the last try the picture is taken as the page stands.
    for (int tries = 0; tries < 20; ++tries) {
      if (change) change();
      settle(app_);
      if (!holds || holds()) break;
    }
    shots.push_back({QString::fromUtf8(caption), app_.grab()});
    if (undo) undo();
    // Settles again after the undo, so nothing of this state is still moving when the next one is
    // staged.
    settle(app_);
  }
  std::vector<Shot> shots;

 private:
  testing::Running& app_;
};

// Waits until the page has created its sort state and the portfolio's rows have arrived. Both are
// needed: page_shots dereferences the sort state unchecked and keeps the rows to put them back.
// False means the wait ran out.
bool page_ready(testing::Running& app) {
  const app::state::AppState& s = app.state();
  return app.wait_until([&] {
    return s.holdings.sort_state.get_untracked().has_value() &&
           !s.portfolio.holding_rows.get_untracked().empty();
  });
}

// Turns a column id into its position in the order the preferences give now, because a table sort
// names its column by index. With GainLoss third in that order the result is 2; a column not in
// the order gives 0.
size_t column_of(const app::state::AppState& s, app::config::HoldingsColumn id) {
  const auto order = app::holdings::holdings_column_order(app::holdings::holdings_config(s.prefs));
  for (size_t i = 0; i < order.size(); ++i)
    if (order[i] == id) return i;
  return 0;
}

std::vector<Shot> page_shots(testing::Running& app) {
  if (!page_ready(app)) return {};
  const app::state::AppState& s = app.state();
  Shooter shooter(app);
  // Read before the first shot empties the list, as its undo needs these rows.
  const auto rows = s.portfolio.holding_rows.get_untracked();
  shooter.shoot(
      "empty: no holdings yet", [&] { s.portfolio.holding_rows.set({}); },
      [&] { s.portfolio.holding_rows.set(rows); });
  shooter.shoot(
      "loading: before the first snapshot", [&] { s.portfolio.portfolio_not_ready.set(true); },
      [&] { s.portfolio.portfolio_not_ready.set(false); });
  shooter.shoot("grouped: the seeded M positions under their accounts", {}, {});
  shooter.shoot(
      "flat", [&] { s.holdings.flat_view.set(true); }, [&] { s.holdings.flat_view.set(false); });
  // The optional holds a signal, so `sort` is the handle to write through and `kept` the value it
  // had. Both are taken before the sorted shot changes it.
  const auto sort = *s.holdings.sort_state.get_untracked();
  const auto kept = sort.get_untracked();
  shooter.shoot(
      "sorted-filtered: flat, by gain descending, searching \"a\"",
      [&] {
        // Three separate states make this picture, and the undo below resets all three; one left
        // behind would show in every later shot.
        s.holdings.flat_view.set(true);
        sort.set(
            app::components::table::TableSort{column_of(s, app::config::HoldingsColumn::GainLoss), true});
        s.holdings.search_text.set("a");
      },
      [&] {
        s.holdings.flat_view.set(false);
        sort.set(kept);
        s.holdings.search_text.set("");
      });
  // The one shot here that passes `holds`: a worker's status drained while settling can clear the
  // flag, and then it is set again.
  shooter.shoot(
      "refreshing: every quote being refetched", [&] { s.status.prices_refreshing.set(true); },
      [&] { s.status.prices_refreshing.set(false); },
      [&] { return s.status.prices_refreshing.get_untracked(); });
  shooter.shoot(
      "narrow-900: the window 900 px wide, the filter bar compact", [&] { app.window().resize(900, 820); },
      [&] { app.window().resize(1280, 820); });
  shooter.shoot(
      "amounts-hidden", [&] { s.prefs.hide_amounts.set(true); }, [&] { s.prefs.hide_amounts.set(false); });
  return shooter.shots;
}

// Writes a spec as the text a saved view row carries. A failed write gives an empty string instead
// of an error.
std::string spec_text(const core::SavedViewSpec& spec) {
  auto text = core::config::write_pretty(core::saved_view::serialize_spec(spec));
  return text ? *text : std::string();
}

SavedViewRow view(const char* id, const char* name, bool starred, const core::SavedViewSpec& spec) {
  SavedViewRow r;
  r.id = id;
  r.scope = "holdings";
  r.name = name;
  r.starred = starred;
  r.spec = spec_text(spec);
  return r;
}

// Hidden pills are passed over, since a click on one would not reach the page. Null when no pill
// is visible, which the caller checks.
QWidget* first_pill(testing::Running& app) {
  for (QWidget* w : app.window().findChildren<QWidget*>(QStringLiteral("saved-view-pill")))
    if (w->isVisible()) return w;
  return nullptr;
}

std::vector<Shot> saved_view_shots(testing::Running& app) {
  if (!page_ready(app)) return {};
  const app::state::AppState& s = app.state();
  // The shots change the window's list only: nothing is written to the seeded store.
  auto& jobs = s.shared->callbacks.jobs;
  // Cleared before the first shot, because the refusal shots really enter a name and press Return.
  // They stay cleared for the rest of this start.
  jobs.saved_views.save_saved_view = nullptr;
  jobs.saved_views.delete_saved_view = nullptr;
  jobs.saved_views.star_saved_view = nullptr;
  Shooter shooter(app);
  const auto kept = s.holdings.saved_views.get_untracked();
  // Drops the selection before the list, so the selected id never names a row that is already
  // gone.
  auto none = [&] {
    s.holdings.active_saved_view.set(std::nullopt);
    s.holdings.saved_views.set({});
  };
  shooter.shoot("none: no saved view, nothing to save", none, {});

  core::SavedViewSpec flat;
  flat.view_mode = "flat";
  core::SavedViewSpec gainers;
  gainers.view_mode = "grouped";
  gainers.filters.direction = 1;
  core::SavedViewSpec search;
  search.view_mode = "grouped";
  search.filters.search = "a";
  // The starred view stands second here, so the picture shows whether the section itself moves it
  // to the front.
  const std::vector<SavedViewRow> three = {view("holdings-1", "Flat list", false, flat),
                                           view("holdings-2", "Gainers", true, gainers),
                                           view("holdings-3", "Names with a", false, search)};
  // Sets the list first, so the id is in it when the view is applied. Setting the whole list also
  // discards any row an earlier shot added.
  auto pick = [&] {
    s.holdings.saved_views.set(three);
    app::holdings::apply_saved_view(s.prefs, s.holdings, "holdings-3");
  };
  // The view is toggled while its row is still listed; only then does none() drop the selection
  // and the rows.
  auto clear = [&] {
    app::holdings::toggle_saved_view(s.prefs, s.holdings, "holdings-3");
    none();
  };
  shooter.shoot("three-views: the starred one first, \"Names with a\" selected", pick, clear);
  shooter.shoot(
      "dirty: the search typed on, so the page differs from its view",
      [&] {
        // The order makes the difference: the view's own search is "a", and the "ap" set after it
        // is what the page no longer shares with the view.
        pick();
        s.holdings.search_text.set("ap");
      },
      clear);
  // The view picked, the search typed on and "Save view" clicked: the name form has the focus.
  auto open_name_form = [&]() -> QWidget* {
    pick();
    s.holdings.search_text.set("ap");
    // The button depends on the state just set, so the page has to catch up before it is looked
    // for.
    settle(app);
    for (QWidget* w : app.window().findChildren<QWidget*>(QStringLiteral("save-view-button"))) {
      if (!w->isVisible()) continue;
      QTest::mouseClick(w, Qt::LeftButton);
      // One click is enough, and it may rebuild the widgets this list points to, so the loop does
      // not go on.
      break;
    }
    settle(app);
    // Whatever has the focus now, which may be null; both callers check before typing.
    return QApplication::focusWidget();
  };
  shooter.shoot(
      "naming: the name form open and focused",
      [&] {
        if (QWidget* focused = open_name_form()) QTest::keyClicks(focused, "Tech and ETFs");
      },
      [&] {
        s.holdings.save_view_dialog_open.set(false);
        clear();
      });
  // The new view named and entered, and what the write job sends back when the store refuses it.
  auto refuse = [&](const char* error) {
    QWidget* focused = open_name_form();
    if (!focused) return;
    QTest::keyClicks(focused, "Tech and ETFs");
    QTest::keyClick(focused, Qt::Key_Return);
    // Read after Return, so the refusal names the view selected once the form was entered, or an
    // empty id when none is.
    const std::string id = s.holdings.active_saved_view.get_untracked().value_or("");
    // Goes through the mailbox as a worker's answer would, and the settle below lets the window
    // take it in. The list sent along is `three`, without the new name, so the section falls back
    // to those.
    app.context().window->mailbox.write([&](app::window::UiMailbox& m) {
      m.saved_view_refusals.push_back(
          {app::state::SavedViewRefusal::Action::Save, id, "Tech and ETFs", error, three});
    });
    settle(app);
  };
  auto unrefuse = [&] {
    s.holdings.saved_view_notice.set(std::nullopt);
    clear();
  };
  shooter.shoot(
      "refused: the store refused the new view; the line under the bar says so and the section lists only "
      "the "
      "stored ones",
      [&] { refuse("database is locked"); }, unrefuse);
  shooter.shoot(
      "refused-long: another program held the database; the notice takes the line under the bar, the bar "
      "stays "
      "as it was",
      [&] {
        refuse(
            "Another program held the database (database is locked), so nothing changed; try again once it "
            "lets go.");
      },
      unrefuse);
  shooter.shoot(
      "menu-open: the first pill's menu",
      [&] {
        pick();
        settle(app);
        // The settle above gives the pills time to appear. The click lands 10 px from the left
        // edge at half height, so y is 14 on a pill 28 px high.
        if (QWidget* pill = first_pill(app)) {
          QTest::mousePress(pill, Qt::RightButton, {}, QPoint(10, pill->height() / 2));
          QTest::mouseRelease(pill, Qt::RightButton, {}, QPoint(10, pill->height() / 2));
        }
      },
      [&] {
        // The menu is open as long as this position has a value, so clearing it closes the menu.
        s.overlays.context_menu_position.set(std::nullopt);
        clear();
      });
  shooter.shoot(
      "narrow-700: the window 700 px wide",
      [&] {
        pick();
        app.window().resize(700, 820);
      },
      [&] {
        app.window().resize(1280, 820);
        clear();
      });
  shooter.shoot(
      "amounts-hidden",
      [&] {
        pick();
        s.prefs.hide_amounts.set(true);
      },
      [&] {
        s.prefs.hide_amounts.set(false);
        clear();
      });
  // Puts back the list read before the first shot emptied it.
  s.holdings.saved_views.set(kept);
  return shooter.shots;
}

}  // namespace holdings_page_shots
}  // namespace

QImage holdings_page_shot(QSize size, const std::string& theme) {
  using namespace holdings_page_shots;
  // The 8 matches the pictures page_shots takes once the page is ready; a shot added there changes
  // this count too.
  return real_window_states(
      app::state::View::Holdings, size, theme, [&](testing::Running& app) { return page_shots(app); }, 8);
}

QImage saved_views_shot(QSize size, const std::string& theme) {
  using namespace holdings_page_shots;
  // The 9 likewise matches the shots in saved_view_shots.
  return real_window_states(
      app::state::View::Holdings, size, theme, [&](testing::Running& app) { return saved_view_shots(app); },
      9);
}

}  // namespace vek::app::ui::gallery
