// The first-launch setup screen and the onboarding overlay over the window frame: the
// screen in each start-up state and half faded; the welcome page (also 400 px wide) and the
// final page with and without a palette shortcut; tour steps with an anchor, without one,
// on an empty portfolio and in a 700 px window; and both setup steps in their states.
#include <QApplication>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "app/logic/kit/animation/scheduler.h"
#include "app/logic/kit/components/entry.h"
#include "app/logic/kit/theme/store.h"
#include "app/ui/pages/first_launch/setup_screen_view.h"
#include "app/ui/pages/onboarding/overlay_view.h"
#include "app/ui/pages/pages.h"
#include "app/ui/startup/frame_pages.h"
#include "app/ui/window/frame/window_frame.h"
#include "core/keymap/builtin.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {
namespace {
namespace onboarding_shots {

using app::onboarding::OnboardingPage;
using P = OnboardingPage;

// Runs what was scheduled only when the sheet says so.
class ShotScheduler final : public animation::Scheduler {
 public:
  // The delay is dropped: the function waits for run, however short or long the time asked for.
  void schedule_once(std::chrono::milliseconds, std::function<void()> fn) override {
    pending_.push_back(std::move(fn));
  }
  void run(int rounds) {
    for (int i = 0; i < rounds; ++i) {
      // The queue is moved out before its functions run, because they may schedule more and so
      // grow pending_ during the loop. What they add waits for the next round: a chain of three
      // steps, each scheduling the next, needs run(3). The clear puts the moved-from vector back
      // into a known empty state.
      auto now = std::move(pending_);
      pending_.clear();
      for (auto& fn : now) fn();
    }
  }

 private:
  std::vector<std::function<void()>> pending_;
};

// Two holdings in one account; the count matches the snapshot_row_count of 2 that Window sets
// beside them.
std::vector<state::HoldingRow> rows() {
  return {{"sec-aapl", "acct-1", "Brokerage", "AAPL", std::string("Apple Inc.")},
          {"sec-msft", "acct-1", "Brokerage", "MSFT", std::string("Microsoft Corp.")}};
}

// Handling one event can post others, such as layout requests and repaints, so several passes are
// made. The number is fixed so that a running animation cannot keep the sheet waiting forever.
void settle() {
  for (int i = 0; i < 6; ++i) QApplication::processEvents();
}

// A window `size` large: the frame over a state with a small portfolio (or none), the
// overlay's layers and, when asked, the setup screen. `then` sets the state to picture.
struct Window {
  // The scope hangs off the root and is disposed by the destructor, so each window's reactive
  // values end with it. State, context and frame are all created inside scope.run for that reason.
  Window(QSize size, bool portfolio) : scope(reactive::Scope::root().child()) {
    widget = new QWidget;
    // Lets the widget be shown, laid out and grabbed without appearing on the screen.
    widget->setAttribute(Qt::WA_DontShowOnScreen);
    widget->resize(size);
    scope.run([&] {
      s = state::AppState::create_empty();
      // The window's theme preference is the theme it draws in, as at a real start.
      s.prefs.theme.set(app::theme::current());
      s.portfolio.portfolio_not_ready.set(false);
      s.nav.sidebar_visible.set(true);
      // Without a portfolio the accounts, row count and holdings keep what create_empty gave them;
      // the empty-portfolio pictures rely on this.
      if (portfolio) {
        s.portfolio.accounts.set({core::Account{}});
        s.portfolio.snapshot_row_count.set(2);
        s.portfolio.holding_rows.set(rows());
      }
      context = app::onboarding::context_of(s);
      ui::onboarding::install_slots(widget, s, context);
      frame::FrameInputs in;
      in.parts = ::vek::app::ui::startup::frame_pages();
      in.pages = views::page_builders(s);
      frame::Frame f = frame::build_window_frame(widget, s, std::move(in));
      // Placed by hand: a layout would hold the window at the frame's least width.
      f.root->setGeometry(QRect(QPoint(0, 0), size));
    });
  }
  // Separate from the constructor so that a caller can change the context first. The overlay gets
  // the shot scheduler, so its delayed work stands still until grab runs it.
  void overlay() {
    scope.run([&] { layers = ui::onboarding::install_overlay_layers(widget, context, {}, scheduler); });
  }
  // Showing and settling first lets the views schedule their delayed work; nine rounds then run
  // it, and the second settle brings the results into the picture. Without a call to overlay the
  // queue is empty and the rounds do nothing.
  QImage grab() {
    widget->show();
    settle();
    scheduler->run(9);
    settle();
    return widget->grab().toImage();
  }
  // The widgets go first, while the reactive values they read still exist, and the scope after
  // them. The last pass handles events still queued before the next window is built.
  ~Window() {
    delete widget;
    scope.dispose();
    QApplication::processEvents();
  }

  reactive::Scope scope;
  QWidget* widget = nullptr;
  state::AppState s;
  app::onboarding::OnboardingContext context;
  ui::onboarding::OverlayLayers layers;
  std::shared_ptr<ShotScheduler> scheduler = std::make_shared<ShotScheduler>();
};

constexpr QSize kCell(960, 640);

using Edit = std::function<void(Window&)>;

Shot overlay_shot(const char* caption, QSize size, bool portfolio, const Edit& edit) {
  Window w(size, portfolio);
  // Before the layers: they take their own copy of the context's fixed fields.
  w.scope.run([&] { edit(w); });
  w.overlay();
  QImage image = w.grab();
  // The grid expects pictures of one cell size, so a smaller one is drawn at the top left of a
  // transparent cell. At a pixel ratio of 1, a 400 by 640 window leaves 560 px clear on its right,
  // and a 960 by 520 one leaves 120 px below.
  if (size != kCell) {
    QImage cell(kCell, QImage::Format_ARGB32);
    cell.fill(Qt::transparent);
    QPainter p(&cell);
    p.drawImage(QPoint(0, 0), image);
    p.end();
    image = cell;
  }
  return {QString::fromUtf8(caption), image};
}

// Writes the page signal directly, unlike the tour's steps, which use go_to_page. The page is set
// before the overlay opens, so it never opens on another one first.
void open_on(Window& w, P page) {
  w.context.page.set(page);
  w.context.open.set(true);
}

// The returned screen shares its signals with the installed view, so what the caller sets on it
// afterwards shows in the window.
app::first_launch::SetupScreen screen_over(Window& w) {
  return w.scope.run([&] {
    auto screen = app::first_launch::make_setup_screen(
        reactive::create_signal(true), reactive::create_signal(state::StartupState{}),
        reactive::create_signal(false), reactive::create_signal(false), reactive::create_signal(false));
    ui::first_launch::install_setup_screen(w.widget, screen, {nullptr, nullptr});
    return screen;
  });
}

}  // namespace onboarding_shots
}  // namespace

// The size passed in is not used: the cells are always kCell, and the grid's size follows from
// them.
QImage first_launch_shot(QSize, const std::string& theme) {
  using namespace onboarding_shots;
  using Phase = state::StartupState::Phase;
  std::vector<Shot> shots;
  struct State {
    const char* caption;
    Phase phase;
    bool revealed;
    uint64_t tick;
    double opacity;
  };
  // The ticks are fixed numbers, so a state is drawn at the same point of its animation in every
  // render.
  const State states[] = {{"loading", Phase::NotReported, false, 3, 1.0},
                          {"indexing", Phase::DataLoaded, false, 5, 1.0},
                          {"ready-revealing", Phase::Complete, false, 7, 1.0},
                          {"failed", Phase::Failed, false, 2, 1.0},
                          {"fading-half", Phase::Complete, true, 14, 0.5}};
  for (const State& st : states) {
    // A new window for each state, destroyed at the end of the pass, so nothing set for one
    // picture carries over to the next.
    Window w(kCell, false);
    auto screen = screen_over(w);
    screen.progress.set({st.phase, st.phase == Phase::Failed ? "disk I/O error" : ""});
    screen.entrance_revealed.set(st.revealed);
    screen.tick.set(st.tick);
    // Holds for "fading-half" alone, at 0.5; the other states leave dismissing and opacity as
    // make_setup_screen set them.
    if (st.opacity < 1) {
      screen.dismissing.set(true);
      screen.opacity.set(st.opacity);
    }
    shots.push_back({QString::fromUtf8(st.caption), w.grab()});
  }
  // Any theme name containing "Light", such as "Light Vek", gets the light grid.
  return shot_grid(shots, kCell, theme.find("Light") != std::string::npos);
}

QImage onboarding_shot(QSize, const std::string& theme) {
  using namespace onboarding_shots;
  std::vector<Shot> shots;
  shots.push_back(overlay_shot("welcome", kCell, true, [](Window& w) { open_on(w, P::Welcome); }));
  shots.push_back(
      overlay_shot("welcome-narrow-400", QSize(400, 640), true, [](Window& w) { open_on(w, P::Welcome); }));
  shots.push_back(overlay_shot("final", kCell, true, [](Window& w) { open_on(w, P::Done); }));
  shots.push_back(overlay_shot("final-unbound", kCell, true, [](Window& w) {
    // An empty keymap has no binding for the palette, so the final page has no shortcut to name.
    w.context.keymap.set(std::make_shared<const core::keymap::Keymap>());
    open_on(w, P::Done);
  }));
  return shot_grid(shots, kCell, theme.find("Light") != std::string::npos);
}

QImage onboarding_tour_shot(QSize, const std::string& theme) {
  using namespace onboarding_shots;
  std::vector<Shot> shots;
  // Returns an edit for overlay_shot. The page is captured by value because the edit runs after
  // step has returned.
  auto step = [](P page) {
    return [page](Window& w) {
      app::onboarding::go_to_page(w.context, page);
      w.context.open.set(true);
    };
  };
  shots.push_back(overlay_shot("anchored: the privacy step on the eye", kCell, true, step(P::Privacy)));
  shots.push_back(overlay_shot("palette-step", kCell, true, step(P::CommandPalette)));
  shots.push_back(overlay_shot("anchor-missing: the charts step", kCell, true, step(P::Charts)));
  shots.push_back(overlay_shot("research-empty-portfolio", kCell, false, step(P::Research)));
  shots.push_back(overlay_shot("narrow-700: the overview step", QSize(700, 640), true, step(P::Overview)));
  return shot_grid(shots, kCell, theme.find("Light") != std::string::npos);
}

QImage onboarding_setup_shot(QSize, const std::string& theme) {
  using namespace onboarding_shots;
  std::vector<Shot> shots;
  // Gives the sources page three actions that do nothing and a configured brokerage, then applies
  // the case's own changes, and opens the page last. As more runs after the defaults it can
  // override them: "sources-not-configured" turns brokerage_configured off again. The actions and
  // that flag are plain fields, so they must be set here, before the layers copy them.
  auto sources = [](const std::function<void(Window&)>& more) {
    return [more](Window& w) {
      auto nothing = std::make_shared<const std::function<void()>>([] {});
      w.context.connect_brokerage = nothing;
      w.context.import_statement = nothing;
      w.context.load_demo = nothing;
      w.context.brokerage_configured = true;
      more(w);
      open_on(w, P::Connect);
    };
  };
  shots.push_back(overlay_shot("sources-idle", kCell, false, sources([](Window&) {})));
  shots.push_back(overlay_shot("sources-linking", kCell, false, sources([](Window& w) {
                                 w.context.brokerage_linking.set(true);
                                 w.context.connect_progress.set(
                                     std::string("Waiting for your brokerage to finish…"));
                               })));
  shots.push_back(overlay_shot("sources-demo-loaded", kCell, false,
                               sources([](Window& w) { w.context.demo_loaded.set(true); })));
  shots.push_back(overlay_shot("sources-not-configured", kCell, false, sources([](Window& w) {
                                 w.context.brokerage_configured = false;
                                 w.context.connect_error.set(std::string("The link was refused."));
                               })));
  shots.push_back(overlay_shot("personalize", kCell, false, [](Window& w) { open_on(w, P::Personalize); }));
  shots.push_back(overlay_shot("personalize-scrolling: 520 px high, scrolled down", QSize(960, 520), false,
                               [](Window& w) {
                                 open_on(w, P::Personalize);
                                 // The edit runs before the overlay exists, so there is nothing to
                                 // scroll yet. A zero timer fires once grab processes events, with
                                 // the page built and shown. The widget is the timer's context, so
                                 // the call is dropped if the widget goes first. The scroll bar
                                 // limits 1000 to its own maximum, which means the bottom for any
                                 // shorter range.
                                 QTimer::singleShot(0, w.widget, [widget = w.widget] {
                                   for (auto* area : widget->findChildren<QScrollArea*>())
                                     if (area->isVisible()) area->verticalScrollBar()->setValue(1000);
                                 });
                               }));
  return shot_grid(shots, kCell, theme.find("Light") != std::string::npos);
}

}  // namespace vek::app::ui::gallery
