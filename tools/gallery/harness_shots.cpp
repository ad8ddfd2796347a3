// Pictures of the real window: a start through the test harness on a seeded portfolio, in
// the sheet's theme, taken once the deferred start-up is done.

#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QRect>
#include <QTest>
#include <QWidget>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/window/customize/overview_layout.h"
#include "app/tests/vek_harness.h"
#include "app/tests/window_overlays.h"
#include "app/ui/kit/components/table/virtual_rows.h"
#include "app/ui/kit/toolkit/turns.h"
#include "app/ui/window/main_window.h"
#include "core/datetime.h"
#include "data/clock.h"
#include "data/config/pref_lists.h"
#include "data/net/environment.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {

// The window's views see noon of the harness's day on the wall, so its dates never change and
// agree with the charts' windows, which read the harness's clock; its animations and toasts
// run on the real monotonic time, since the shots wait for them.
class WindowClock final : public data::Clock {
 public:
  explicit WindowClock(std::chrono::system_clock::time_point wall) : wall_(wall) {}
  TimePoint now() const override { return std::chrono::steady_clock::now(); }
  std::chrono::system_clock::time_point wall() const override { return wall_; }
  data::Wake sleep_until(TimePoint until, const data::CancelToken* cancel) const override {
    return data::SystemClock::shared()->sleep_until(until, cancel);
  }

 private:
  std::chrono::system_clock::time_point wall_;
};

std::shared_ptr<const data::Clock> window_clock(core::Date today) {
  return std::make_shared<WindowClock>(std::chrono::sys_days{today} + std::chrono::hours{12});
}

}  // namespace

namespace {

std::string user_toml(const std::string& theme) {
  return "[ui]\ntheme = \"" + theme +
         "\"\n\n[motion]\nenabled = false\n\n[onboarding]\nauto_show_first_run = false\n";
}

testing::HarnessOptions still_options(testing::Seed seed, const std::string& theme) {
  testing::HarnessOptions options;
  options.seed = seed;
  // Still pictures: no motion, and no network at all (no host is allowed), so no
  // background cycle, history fetch or their progress lands at a different moment in each
  // render.
  options.user_toml = user_toml(theme);
  options.env = {{"VEK_LOG", "warn"}};
  options.platform = [clock = window_clock(options.today)](app::startup::Platform& p) {
    p.run_background = false;
    p.view_clock = clock;
    p.net_environment = [] {
      data::net::NetEnvironment env = data::net::NetEnvironment::loopback(9);
      env.allowlist = {};
      return env;
    };
  };
  return options;
}

// The name a first start goes by among the gallery's processes, when they share it: a seed
// as generated, which sheets in most shards start from, or the seeded M edited for a kind of
// shared start, which the shard's two theme processes both start from. Any other edit's
// first start stays the process's own.
std::string first_start_name(testing::Seed seed, EditDatabase edit) {
  if (edit) {
    if (seed != testing::Seed::M) return {};
    for (const Sheet& sheet : sheets()) {
      if (sheet.with->edit_database != edit) continue;
      // Not "m-…": a kept start's name is the prefix its stale copies are cleared by.
      std::string name = "edited-";
      for (const char c : std::string_view(sheet.with->name))
        name += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '-';
      return name;
    }
    return {};
  }
  switch (seed) {
    case testing::Seed::Empty: return "empty";
    case testing::Seed::S: return "s";
    case testing::Seed::M: return "m";
    case testing::Seed::L: return "l";
  }
  return {};
}

// The shot is a later start, as a person sees the window every day: the first start writes
// the seed's notes out to the vault, and its notice (naming the sandbox's random folder) lands
// at whatever moment that work finishes. That first start is made once per seed (and named
// edit) and copied into each picture's sandbox; a seed's as generated is made once for all
// the gallery's processes (the check's shards). Empty when it failed.
std::filesystem::path first_started(testing::Seed seed, EditDatabase edit, const std::string& theme) {
  static std::map<std::pair<testing::Seed, EditDatabase>, std::filesystem::path> found;
  static std::vector<std::unique_ptr<testing::Harness>> made_here;
  std::filesystem::path& root = found[{seed, edit}];
  if (!root.empty()) return root;
  std::unique_ptr<testing::Harness> fresh;
  bool made = false;
  const auto make = [&]() -> const testing::Sandbox* {
    fresh = std::make_unique<testing::Harness>(still_options(seed, theme));
    if (edit && !fresh->with_repository(edit)) return nullptr;
    if (!fresh->run([](testing::Running& app) { app.wait_for_startup(); }).clean()) return nullptr;
    made = true;
    return &fresh->sandbox();
  };
  const std::string name = first_start_name(seed, edit);
  if (!name.empty()) root = testing::kept_start(seed, name, make);
  // Not shared, or nothing kept (no folder beside the executable): this process's own.
  if (root.empty() && (made || (!fresh && make()))) root = fresh->sandbox().root();
  if (fresh) made_here.push_back(std::move(fresh));
  return root;
}

// Puts one of the window's settings back as the start left it, and only when a sheet changed
// it: a value set again rebuilds what reads it.
using PutBack = std::function<void()>;
template <class T>
PutBack kept(app::state::Signal<T> signal) {
  return [signal, was = signal.get_untracked()] {
    if (!(signal.get_untracked() == was)) signal.set(was);
  };
}

// The configuration's local layer, where a sheet quietens a kind of notice for its pictures;
// the layers under it stay as the sheets left them, since setting them again restyles pages.
PutBack kept_local_layer(app::state::Signal<core::config::LayeredConfig> config) {
  return [config, was = config.get_untracked().local] {
    if (config.get_untracked().local != was)
      config.update([&](core::config::LayeredConfig& layers) { layers.local = was; });
  };
}

// What the sheets change and a person sees on later pages: the sidebar's selected row, a
// notice quietened, the customize hint, the status bar's and the sidebar's states, the
// palette's and the sidebar's lists, the chart's workspaces and mode, the holdings' view.
std::vector<PutBack> kept_at_start(const app::state::AppState& s) {
  return {kept(s.nav.sidebar_selection),      kept_local_layer(s.prefs.config),
          kept(s.layout.customize_hint_seen), kept(s.layout.widget_gallery_open),
          kept(s.status.sync_alert),          kept(s.status.release_status),
          kept(s.status.network_state),       kept(s.status.last_sync_label),
          kept(s.status.last_sync_at),        kept(s.status.activity),
          kept(s.prefs.palette_favorites),    kept(s.prefs.palette_recents),
          kept(s.prefs.recent_securities),    kept(s.prefs.sidebar_pins),
          kept(s.chart.workspace_list),       kept(s.chart.current_workspace),
          kept(s.chart.focus_mode),           kept(s.chart.renaming_workspace),
          kept(s.chart.rename_text),          kept(s.holdings.flat_view),
          kept(s.holdings.saved_views),       kept(s.holdings.search_text),
          kept(s.holdings.active_saved_view), kept(s.holdings.save_view_dialog_open)};
}

// The window the sheets of a shared start take their pictures in, while `in_shared_start` runs.
struct SharedStart {
  testing::Running* app = nullptr;
  std::string theme;
  const StartWith* with = nullptr;
  // The page and its history as the start left them.
  app::state::View view{};
  std::vector<app::state::View> back, forward;
  // The overview's layout, metric cards and preset as the start left them.
  std::vector<data::config::WidgetPref> overview_layout;
  std::vector<data::config::MetricPref> overview_metrics;
  std::string overview_preset;
  std::vector<PutBack> put_back;
  // The window active or not, and the widget with the keyboard's focus, as the run's first
  // sheet found them (the window is activated after the start, at a moment of its own).
  bool focus_seen = false;
  testing::WindowFocus focus;
};
SharedStart& shared_start() {
  static SharedStart current;
  return current;
}

// The picture of `view` in a window whose start-up is done.
QImage picture(testing::Running& app, app::state::View view, QSize size,
               const std::function<void(testing::Running&)>& prepare) {
  app.window().resize(size);
  app.open(view);
  if (prepare) prepare(app);
  // Tables build their first screen over a few frames.
  app.wait_until([&] { return ui::components::table::windows_built(app.window()); });
  settle_geometry(app.window());
  QImage image = app.grab();
  // A button the sheet held for its picture is let go: the pointer's state is the process's,
  // and a press still held would meet the next sheet's first click.
  const QPoint at = app.window().mapFromGlobal(QCursor::pos());
  for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
    if (QGuiApplication::mouseButtons() & button) QTest::mouseRelease(&app.window(), button, {}, at);
  }
  return image;
}

// The pointer over the empty end of the menu bar, where nothing shows a hover: where each
// sheet of a shared start finds it, whichever sheet came before.
void rest_pointer(testing::Running& app) {
  QTest::mouseMove(&app.window(), QPoint(app.window().width() - 2, 2));
}

// What a sheet of a shared start may have left for the next: its menus, popovers, pickers,
// drawers and dialogs open, amounts hidden, the overview in customize mode or in another
// layout (a preset, a card moved), another page and its way back. A fresh start shows none of
// them.
void leave_as_started(const SharedStart& start) {
  testing::Running& app = *start.app;
  testing::close_overlays(app);
  const app::state::AppState& s = app.state();
  s.prefs.hide_amounts.set(false);
  s.layout.customize_overview.set(false);
  // Put back only when changed: a layout set again rebuilds the overview's cards.
  const bool layout_changed = s.layout.overview_layout.with_untracked([&](const auto& now) {
    return data::config::WidgetPref::write_list(now) !=
           data::config::WidgetPref::write_list(start.overview_layout);
  });
  if (layout_changed || s.layout.overview_metric_prefs.get_untracked() != start.overview_metrics ||
      s.layout.overview_preset.get_untracked() != start.overview_preset) {
    s.layout.overview_preset.set(start.overview_preset);
    s.layout.overview_layout.set(start.overview_layout);
    overview_grid::layout::save_overview_layout(s);
    s.layout.overview_metric_prefs.set(start.overview_metrics);
    if (const auto& save = s.shared->callbacks.list_savers.save_overview_metric_prefs; save && *save)
      (*save)(start.overview_metrics);
  }
  for (const PutBack& put_back : start.put_back) put_back();
  s.nav.current_view.set(start.view);
  s.nav.back_history.set(start.back);
  s.nav.forward_history.set(start.forward);
  QCoreApplication::processEvents();
  testing::give_back(app, start.focus);
  // A toast a sheet raised would stay its whole display time over the next sheets.
  testing::close_toasts(app);
  rest_pointer(app);
  QCoreApplication::processEvents();
}

}  // namespace

bool in_shared_start(const std::string& theme, const StartWith& with, const std::function<void()>& body) {
  const std::filesystem::path started = first_started(testing::Seed::M, with.edit_database, theme);
  if (started.empty()) return false;
  testing::HarnessOptions options = still_options(testing::Seed::M, theme);
  options.user_toml += with.extra_toml;
  options.start_from = started;
  testing::Harness harness(std::move(options));
  bool ready = false;
  const testing::Ended end = harness.run([&](testing::Running& app) {
    if (!app.wait_for_startup()) return;
    if (!app.wait_until([&] { return !app.state().status.first_start.get_untracked(); })) return;
    rest_pointer(app);
    ready = true;
    const app::state::NavigationState& nav = app.state().nav;
    const auto& layout = app.state().layout;
    shared_start() = {&app,
                      theme,
                      &with,
                      nav.current_view.get_untracked(),
                      nav.back_history.get_untracked(),
                      nav.forward_history.get_untracked(),
                      layout.overview_layout.get_untracked(),
                      layout.overview_metric_prefs.get_untracked(),
                      layout.overview_preset.get_untracked(),
                      kept_at_start(app.state()),
                      false,
                      {}};
    struct Leave {
      ~Leave() { shared_start() = {}; }
    } leave;
    body();
  });
  return ready && end.clean();
}

QImage real_window(testing::Seed seed, app::state::View view, QSize size, const std::string& theme,
                   const std::function<void(testing::Running&)>& prepare,
                   const std::function<void(data::SqliteRepository&)>& edit_database,
                   const std::string& extra_toml) {
  // A named function edits the same way each time, so its first start can be shared; a
  // lambda's first start is made for the picture alone.
  const EditDatabase* named = edit_database ? edit_database.target<EditDatabase>() : nullptr;
  if (SharedStart& shared = shared_start(); shared.app) {
    const EditDatabase edit = named ? *named : nullptr;
    if (seed != testing::Seed::M || (edit_database && !named) || edit != shared.with->edit_database ||
        extra_toml != shared.with->extra_toml || theme != shared.theme) {
      std::fprintf(stderr, "vek_gallery: a sheet that needs a start of its own ran in a shared one\n");
      return {};
    }
    if (!shared.focus_seen) {
      shared.focus_seen = true;
      shared.focus = testing::focus_of(*shared.app);
    }
    QImage image = picture(*shared.app, view, size, prepare);
    leave_as_started(shared);
    return image;
  }
  std::optional<testing::Harness> own;
  testing::HarnessOptions options = still_options(seed, theme);
  options.user_toml += extra_toml;
  if (!edit_database || named) {
    const std::filesystem::path started = first_started(seed, named ? *named : nullptr, theme);
    if (started.empty()) return {};
    options.start_from = started;
    own.emplace(std::move(options));
  } else {
    own.emplace(std::move(options));
    if (!own->with_repository(edit_database)) return {};
    if (!own->run([](testing::Running& app) { app.wait_for_startup(); }).clean()) return {};
  }
  QImage image;
  const testing::Ended end = own->run([&](testing::Running& app) {
    app.window().resize(size);
    if (!app.wait_for_startup()) return;
    // A start the first one did not get to record shows the first-launch screen: it goes.
    if (!app.wait_until([&] { return !app.state().status.first_start.get_untracked(); })) return;
    image = picture(app, view, size, prepare);
  });
  if (!end.clean()) return {};
  return image;
}

QImage real_window_states(app::state::View view, QSize size, const std::string& theme,
                          const std::function<std::vector<Shot>(testing::Running&)>& take, size_t count,
                          EditDatabase edit_database) {
  std::vector<Shot> shots;
  const QImage last = real_window(
      testing::Seed::M, view, size, theme, [&](testing::Running& app) { shots = take(app); },
      edit_database ? std::function<void(data::SqliteRepository&)>(edit_database) : nullptr);
  if (last.isNull() || shots.size() != count) return {};
  return shot_grid(shots, size, theme == "Light Vek");
}

void settle_later_turns() {
  QElapsedTimer waited;
  waited.start();
  while (app::ui::toolkit::later_turns_pending() > 0 && waited.elapsed() < 60'000) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (app::ui::toolkit::later_turns_pending() > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void settle_pointer_in_top_bar(testing::Running& app) {
  QTest::mouseMove(&app.window(), QPoint(app.window().width() - 40, 60));
  // A page's far cards come over later turns after their rests: all in before the shot, or
  // the page's length (its scroll bar) and what the keys reach differ between two renders.
  app.wait_until([] {
    const auto clock = app::ui_context::frame_clock();
    return (!clock || clock->active == 0) && app::ui::toolkit::later_turns_pending() == 0;
  });
  settle_geometry(app.window());
}

void settle_geometry(QWidget& root) {
  const auto signature = [&root] {
    size_t h = 0;
    (void)testing::find_shown(root, [&](QWidget& w) {
      const QRect g = w.geometry();
      for (const int v : {g.x(), g.y(), g.width(), g.height()}) h = h * 1000003u + static_cast<size_t>(v);
      return false;
    });
    return h;
  };
  // Stillness counts in time as well as turns: a list that builds over frames leaves the
  // loop idle between two frames, and a loaded machine may deliver the next one late.
  size_t last = signature();
  QElapsedTimer still_for;
  still_for.start();
  for (int turn = 0, still = 0; turn < 400 && (still < 3 || still_for.elapsed() < 150); ++turn) {
    QTest::qWait(5);
    const size_t now = signature();
    if (now == last) {
      ++still;
    } else {
      still = 0;
      still_for.restart();
    }
    last = now;
  }
}

QImage harness_m_shot(QSize size, const std::string& theme) {
  return real_window(testing::Seed::M, app::state::View::Overview, size, theme);
}

}  // namespace vek::app::ui::gallery
