/*
 * Assembles the chart page's body: the panes and the inspector share a top row, with the brush and
 * the ribbon below. `workspace_body` first creates the shared signals and installs the effects and
 * window callbacks inside the body's scope, then builds the views on those signals. Page state
 * flows through derived signals into the inspector, the brush and the ribbon; user actions go back
 * through the page callbacks and the window's shared handles. The handles are held weakly and
 * looked up at each call, so the body never keeps them alive.
 */
#include "app/ui/pages/chart/shell/workspace_body_view.h"

#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/pages/chart/inspector.h"
#include "app/logic/pages/chart/page_readers.h"
#include "app/logic/pages/chart/pane_model.h"
#include "app/logic/pages/chart/shell/freshness.h"
#include "app/logic/pages/chart/shell/inspector_effects.h"
#include "app/logic/pages/chart/shell/range_panel.h"
#include "app/logic/pages/chart/shell/workspace_body.h"
#include "app/logic/support/config/config.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/platform/desktop.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/scroll_area.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/pages/chart/inspector/events_panel_view.h"
#include "app/ui/pages/chart/inspector/indicator_picker_view.h"
#include "app/ui/pages/chart/inspector/objects_view.h"
#include "app/ui/pages/chart/inspector_panel_view.h"
#include "app/ui/window/charts/brush_view.h"
#include "app/ui/window/charts/ribbon_view.h"

namespace vek::app::ui::chart_shell {

namespace {
namespace cs = app::chart_shell;
using toolkit::Axis;

// The panes and the inspector: docked, the panel takes its width at the right; floating, it
// covers the right edge, slid right by what its slide has left.
// The panes as wide as the area and at least their least height: taller than the area,
// they scroll up and down, never sideways.
class PanesScroll final : public QScrollArea {
 public:
  // Automatic resizing is off because `fit` alone decides the size of the panes. `setWidget` hands
  // the panes to the scroll area, which deletes them with itself.
  explicit PanesScroll(QWidget* panes) {
    setObjectName(QStringLiteral("chart-panes-scroll"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
    setWidget(panes);
    toolkit::theme_scroll_bars(this);
  }
  // Takes effect at once, without waiting for the next resize; a layout change can alter the least
  // height while the viewport stays as it is.
  void set_least(int least) {
    least_ = least;
    fit();
  }

 protected:
  // The panes are fitted before the base class handles the resize, so it works out its scroll bars
  // from the new size.
  bool viewportEvent(QEvent* event) override {
    if (event->type() == QEvent::Resize) fit();
    return QScrollArea::viewportEvent(event);
  }

 private:
  void fit() {
    // With a least height of 640, a viewport 500 high gives panes 640 high and 140 px to scroll; a
    // viewport 800 high gives 800 and nothing to scroll.
    if (QWidget* panes = widget()) panes->resize(viewport()->width(), std::max(viewport()->height(), least_));
  }
  int least_ = 0;
};

// Places the panes and the panel by hand, without a Qt layout, because a floating panel overlaps
// the panes. Both become children of the row, and `place` is the one function that sets their
// geometry. It runs on each resize and, through the effect in `top_row`, on each placement change.
class TopRow final : public QWidget {
 public:
  TopRow(QWidget* panes, QWidget* panel, reactive::Signal<cs::PanelPlacement> placement)
      : panes_(panes), panel_(panel), placement_(placement) {
    setObjectName(QStringLiteral("chart-top-row"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(0, 0);
    panes->setParent(this);
    panel->setParent(this);
  }
  void place() {
    // The guarded pointers turn null when a child is deleted, and a resize may still arrive after
    // that.
    if (!panes_ || !panel_) return;
    // Read untracked, as `place` also runs from resize events; the effect in `top_row` does the
    // subscribing. A signal that has already gone counts as the default placement.
    const cs::PanelPlacement p = placement_.is_alive() ? placement_.get_untracked() : cs::PanelPlacement{};
    const int w = width();
    const int h = height();
    const int pw = static_cast<int>(p.width);
    // A hidden panel gives its width back: the panes take the whole row.
    if (!p.shown) {
      panel_->hide();
      panes_->setGeometry(0, 0, w, h);
      return;
    }
    if (p.floating) {
      panes_->setGeometry(0, 0, w, h);
      // In a row 1000 wide with a panel of 320, an offset of 100 puts the panel at x = 780, so 220
      // px of it show. At offset 0 it sits flush with the right edge, at 680.
      panel_->setGeometry(w - pw + static_cast<int>(p.offset_x), 0, pw, h);
    } else {
      // Docked, a row 1400 wide with a panel of 320 leaves 1080 for the panes. In a row narrower
      // than the panel the panes get 0 and the panel starts at x = 0, running past the right edge,
      // never at a negative position.
      panes_->setGeometry(0, 0, std::max(0, w - pw), h);
      panel_->setGeometry(std::max(0, w - pw), 0, pw, h);
    }
    panel_->show();
    // Floating, the panel shares its area with the panes, so it has to be on top to be seen and to
    // get the mouse.
    panel_->raise();
  }
  QSize sizeHint() const override { return {400, 300}; }
  // A least size of zero lets the surrounding layout shrink the row freely; the scroll area copes
  // with the panes' own least height.
  QSize minimumSizeHint() const override { return {0, 0}; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    place();
  }

 private:
  QPointer<QWidget> panes_;
  QPointer<QWidget> panel_;
  reactive::Signal<cs::PanelPlacement> placement_;
};

// The Events tab's editor slot over the note editor the pages were handed; none without one.
inspector::PaneNoteEditor pane_note_editor(const notes::InlineNoteEditing& editing) {
  if (!editing.editor) return {};
  // Adapts one signature to another: the pane's spec is unpacked field by field into the window
  // editor's arguments. The closure keeps its own copy of the editor function, so `editing` may go
  // away.
  return [editor = editing.editor](const inspector::PaneNoteEditorSpec& spec) -> QWidget* {
    return editor({spec.note, spec.date, spec.end_date, spec.links, spec.options, spec.hooks.save,
                   spec.hooks.cancel, spec.hooks.remove});
  };
}

double unix_now() {
  return static_cast<double>(
      std::chrono::duration_cast<std::chrono::seconds>(core::now_utc().time_since_epoch()).count());
}

// --- the steps of `workspace_body`, in its order -------------------------------------

// What the panel, the brush and the ribbon share with the rest of the body.
struct BodySignals {
  reactive::Signal<bool> docked;
  reactive::Signal<double> width;
  reactive::Signal<cs::PanelPlacement> placement;
  reactive::Signal<bool> fully_open;
  reactive::Signal<std::string> title;
  reactive::Signal<core::TimeRange> inspector_range;
  reactive::Signal<app::brush::SharedBrushData> brush;
  reactive::Signal<app::ribbon::SharedRibbonData> ribbon;
  reactive::Signal<std::optional<app::ribbon::HoverGroup>> hovered;
};

// Must run inside the body's scope, which is to own the signals. The docked state and the width
// start from the page's present values, so the first build already has them, and the derivations
// keep them up to date. Placement, brush and ribbon start empty and are handed on to the inspector
// panel and the inspector effects.
BodySignals body_signals(QWidget* body, const WorkspaceBodyContext& c) {
  using reactive::create_signal;
  const state::AppState& s = c.s;
  const app::chart::ChartPageState& page = c.page;
  BodySignals sig;
  sig.docked = create_signal(!c.narrow.get_untracked());
  toolkit::derive<bool>(body, sig.docked, [narrow = c.narrow] { return !narrow.get(); });
  sig.width = create_signal(app::inspector::default_width(page.config.get_untracked()));
  toolkit::derive<double>(body, sig.width, [config = page.config] {
    return config.with([](const auto& layers) { return app::inspector::default_width(layers); });
  });
  sig.placement = create_signal(cs::PanelPlacement{});
  sig.fully_open = create_signal(false);
  sig.title = create_signal(std::string());
  // The title follows four signals: the selection, the securities, the holding rows and the
  // workspace. A change in one of them computes it again.
  toolkit::derive<std::string>(body, sig.title, [page, s] {
    const size_t primary = page.selection.get().primary;
    // Read in place, as the inspector's brush does: a copy of the rows per arrival is costly.
    return s.portfolio.securities.with([&](const auto& securities) {
      return s.portfolio.holding_rows.with([&](const auto& rows) {
        return page.workspace.with(
            [&](const auto& ws) { return app::chart_page::pane_title(primary, ws, securities, rows); });
      });
    });
  });
  // A range of its own beside the page's: the brush is built on this one, and the inspector
  // effects receive both.
  sig.inspector_range = create_signal(page.page_time_range.get_untracked());
  sig.brush = create_signal(app::brush::SharedBrushData{});
  sig.ribbon = create_signal(app::ribbon::SharedRibbonData{});
  sig.hovered = create_signal(std::optional<app::ribbon::HoverGroup>());
  return sig;
}

// The windows a drag or the brush previews and commits, and whether a selection stands.
struct Selection {
  reactive::Signal<cs::Window> committed;
  reactive::Signal<bool> active;
};

// The indicator picker's inputs: the working list, the selected pane's symbols and the
// configured benchmark.
inspector::PickerArgs picker_args(QWidget* body, const WorkspaceBodyContext& c,
                                  reactive::Signal<std::vector<core::IndicatorInstance>> indicators) {
  using reactive::create_signal;
  const app::chart::ChartPageState& page = c.page;
  inspector::PickerArgs picker;
  picker.inspector_open = page.inspector_open;
  picker.pane_indicators = indicators;
  picker.documentation_kind = c.s.chart.documentation_kind;
  picker.edit_request = c.s.chart.indicator_edit_request;
  picker.multi_symbol_pane = create_signal(false);
  toolkit::derive<bool>(body, picker.multi_symbol_pane, [page] {
    const size_t primary = page.selection.get().primary;
    // Two symbols or more make a multi-symbol pane; one symbol, or none, gives false.
    return page.workspace.with([&](const auto& ws) { return cs::selected_pane_symbol_count(ws, primary); }) >
           1;
  });
  picker.companion_labels = create_signal(std::vector<std::string>());
  // Follows the selected pane, the securities and the workspace, so the labels change when another
  // pane is selected as well as when the pane's symbols do.
  toolkit::derive<std::vector<std::string>>(body, picker.companion_labels, [page, s = c.s] {
    const size_t primary = page.selection.get().primary;
    const auto securities = s.portfolio.securities.get();
    return page.workspace.with(
        [&](const auto& ws) { return cs::companion_symbols(ws, primary, securities); });
  });
  picker.benchmark_symbol = create_signal(std::string());
  toolkit::derive<std::string>(body, picker.benchmark_symbol, [config = page.config] {
    return config.with([](const auto& layers) { return app::config::benchmark_symbol(layers); });
  });
  return picker;
}

// The inspector, the brush and the ribbon kept in step with the chart; the picker's
// inputs come back.
inspector::PickerArgs install_inspector_sync(QWidget* body, const WorkspaceBodyContext& c,
                                             const BodySignals& sig, const Selection& selection) {
  using reactive::create_signal;
  const state::AppState& s = c.s;
  const app::chart::ChartPageState& page = c.page;
  // Gathers everything the inspector effects read and write into one struct; the install call
  // comes last, once each field is set.
  cs::InspectorSync sync;
  sync.chart_range = page.page_time_range;
  sync.inspector_range = sig.inspector_range;
  sync.range_change = c.callbacks.set_time_range;
  sync.workspace = page.workspace;
  sync.selection = page.selection;
  sync.inspector_open = page.inspector_open;
  sync.securities = s.portfolio.securities;
  sync.holding_rows = s.portfolio.holding_rows;
  sync.symbols = create_signal(std::vector<std::string>());
  sync.indicators = create_signal(std::vector<core::IndicatorInstance>());
  // The picker gets the same indicator signal as the effects, so this has to come after
  // `sync.indicators` is created; an earlier call would hand it a signal not yet made.
  inspector::PickerArgs picker = picker_args(body, c, sync.indicators);
  sync.set_indicators = c.callbacks.set_indicators;
  sync.history = page.price_history;
  sync.events = page.events;
  sync.market_events = s.loaded.market_events;
  sync.brush = sig.brush;
  sync.markers = create_signal(std::vector<app::events_store::EventMarker>());
  sync.committed_window = selection.committed;
  sync.ribbon = sig.ribbon;
  // A function and not a date, so that a page left open past midnight gets the new day at the next
  // call.
  sync.today = [] { return app::ui_context::today(); };
  cs::install_inspector_effects(sync);
  return picker;
}

// Aged daily history asked for again, through the window's refresh path.
void install_stale_history_refresh(const WorkspaceBodyContext& c) {
  const state::AppState& s = c.s;
  app::freshness::StaleInputs stale;
  stale.workspace = c.page.workspace;
  stale.securities = s.portfolio.securities;
  stale.history = c.page.price_history;
  stale.clock = c.clock;
  // The window's refresh path, read when asked: the page may be built before it is set.
  const std::weak_ptr<state::SharedHandles> weak = s.shared;
  // Ready needs three things in turn: live handles, a filled slot and a function in it that isn't
  // empty. A missing one gives false and no call is made through it.
  stale.ready = [weak] {
    const auto shared = weak.lock();
    return shared && shared->callbacks.history.history_stale_refresh &&
           *shared->callbacks.history.history_stale_refresh;
  };
  // Repeats the tests of `ready`, since the handles or the slot may have changed between the
  // question and the fetch; the request is then dropped.
  stale.fetch = [weak](app::freshness::Pairs pairs, core::Instant from, core::Instant to) {
    if (const auto shared = weak.lock())
      if (const auto& slot = shared->callbacks.history.history_stale_refresh; slot && *slot)
        (*slot)(std::move(pairs), from, to);
  };
  app::freshness::install_stale_refresh(stale);
}

// The range callbacks: the calendar's pick, the window reset and a note row's range each
// clear the previewed and committed windows and tell every pane. The note rows' one comes
// back for the Events tab.
cs::NoteRange install_range_callbacks(const WorkspaceBodyContext& c, const Selection& selection) {
  const state::AppState& s = c.s;
  const cs::Listeners listeners = c.page.pane_callbacks;
  s.chart.calendar_on_pick.set(cs::calendar_pick_callback(c.callbacks.set_time_range, c.panes.range_preview,
                                                          selection.committed, selection.active, listeners));
  // Carries the page's range over to the calendar. The target is read untracked, so the effect
  // doesn't depend on the signal it writes, and an equal range isn't written, which spares the
  // calendar's readers a needless update.
  reactive::create_effect([range = c.page.page_time_range, target = s.chart.calendar_range] {
    const core::TimeRange r = range.get();
    if (target.is_alive() && !(target.get_untracked() == r)) target.set(r);
  });
  s.chart.window_reset.set(
      cs::window_reset_action(c.panes.range_preview, selection.committed, selection.active, listeners));
  // Wraps the page's range setter: -1 addresses every selected pane and false means no broadcast,
  // as for typed dates. Without a setter the range change is skipped.
  return cs::note_range_callback(
      [apply = c.callbacks.set_time_range](const core::TimeRange& r) {
        if (apply) apply(-1, r, false);
      },
      c.panes.range_preview, selection.committed, selection.active, listeners);
}

// The Events tab's inputs: the selected pane, its title, the last time under the pointer
// and the window's notes, tags, note editor and delete job.
inspector::EventsPanelArgs events_args(QWidget* body, const WorkspaceBodyContext& c,
                                       reactive::Signal<std::string> title,
                                       reactive::Signal<cs::NoteRange> note_range) {
  using reactive::create_signal;
  const state::AppState& s = c.s;
  const app::chart::ChartPageState& page = c.page;
  inspector::EventsPanelArgs events;
  events.set_visibility = c.callbacks.set_events;
  events.pane = create_signal(page.selection.get_untracked().primary);
  toolkit::derive<size_t>(body, events.pane, [sel = page.selection] { return sel.get().primary; });
  events.pointer_time = create_signal(std::optional<double>());
  // Keeps the last time when the pointer leaves the chart: after a crosshair at time 1000 goes to
  // none, the signal still reads 1000. It is empty only until the first crosshair arrives.
  reactive::create_effect([cross = page.crosshair, last = events.pointer_time] {
    if (const auto at = cross.get()) last.set(at->time);
  });
  events.pane_label = title;
  events.workspace = page.workspace;
  events.notes = s.subject.notes;
  events.tags = s.subject.tags;
  events.symbol_tags = s.subject.symbol_tags;
  // The panel holds the deletion as a shared, constant function. The job is looked up at each
  // call, so a deletion does nothing once the handles are gone or while no job is set.
  events.delete_note = std::make_shared<const std::function<void(const std::string&)>>(
      [weak = std::weak_ptr<state::SharedHandles>(s.shared)](const std::string& id) {
        if (const auto shared = weak.lock())
          if (const auto& remove = shared->callbacks.jobs.notes.delete_note) (*remove)(core::UserEventId(id));
      });
  // The signal holds the callback made by `install_range_callbacks`, which therefore has to run
  // before these inputs are built.
  events.range_setter = note_range;
  events.time_range = page.page_time_range;
  events.note_request = page.pending_note;
  events.save_note = c.notes.save;
  events.editor_view = pane_note_editor(c.notes);
  events.today = [] { return app::ui_context::today(); };
  return events;
}

// A chart UI preference saved through the window's job, while the window lives.
std::function<void(const std::string&, const std::string&)> setting_saver(const state::AppState& s) {
  // Returns a closure that can be copied into several tabs; each copy finds the job again when
  // called. With no handles or no job the value is silently not saved.
  return [weak = std::weak_ptr<state::SharedHandles>(s.shared)](const std::string& key,
                                                                const std::string& value) {
    if (const auto shared = weak.lock())
      if (const auto& save = shared->callbacks.jobs.preferences.save_chart_ui_pref; save && *save)
        (*save)(key, value);
  };
}

// Collects the Objects tab's inputs. The signals are shared with the page, so edits made through
// the two setters come back to the tab as changes of the workspace.
inspector::ObjectsTabInputs objects_inputs(
    const WorkspaceBodyContext& c,
    const std::function<void(const std::string&, const std::string&)>& save_setting) {
  const state::AppState& s = c.s;
  const app::chart::ChartPageState& page = c.page;
  inspector::ObjectsTabInputs objects;
  objects.workspace = page.workspace;
  objects.workspace_id = page.current_workspace_id;
  objects.securities = s.portfolio.securities;
  objects.holding_rows = s.portfolio.holding_rows;
  objects.selection = page.selected_drawings;
  objects.set_drawings = c.callbacks.set_drawings;
  objects.set_indicators = c.callbacks.set_indicators;
  // "Edit in Indicators": the Indicators tab, remembered as a tab click would; nothing on it.
  objects.show_indicators_tab = [tab = page.inspector_tab, config = page.config, save_setting] {
    (void)app::inspector::select_tab(
        tab, state::InspectorTab::Indicators, [config, save_setting](state::InspectorTab t) {
          // The choice goes to two places: the config signal the page reads from, and the saved
          // preference under its key. Leaving out the first would let the page's config lag behind
          // what was saved.
          app::inspector::persist_last_tab(config, std::nullopt, t);
          save_setting("charts.inspector.last_tab", std::string(app::inspector::tab_setting_text(t)));
        });
  };
  return objects;
}

// The inspector and its three tabs.
QWidget* inspector_panel(const WorkspaceBodyContext& c, const BodySignals& sig, inspector::PickerArgs picker,
                         inspector::EventsPanelArgs events) {
  // One saver serves both the Objects tab and the panel itself, so tab changes from either are
  // stored the same way.
  const auto save_setting = setting_saver(c.s);
  std::vector<inspector::InspectorTabSpec> tabs;
  // Each tab is given as a builder, not a finished widget. The builders capture their inputs by
  // value because they may run after this function has returned and its arguments are gone.
  tabs.push_back({"Indicators",
                  [picker](reactive::Signal<bool>) {
                    QWidget* tab = inspector::indicator_picker(picker);
                    tab->setObjectName(QStringLiteral("inspector-indicators"));
                    return tab;
                  },
                  state::InspectorTab::Indicators});
  tabs.push_back({"Events", [events](reactive::Signal<bool>) { return inspector::events_panel(events); },
                  state::InspectorTab::Events});
  tabs.push_back({"Objects",
                  [objects = objects_inputs(c, save_setting)](reactive::Signal<bool> fully) {
                    // The Objects tab is the one that uses the signal passed to its builder; the
                    // other two ignore theirs.
                    return inspector::objects_tab(objects, fully);
                  },
                  state::InspectorTab::Objects});
  inspector::PanelInputs in;
  in.open = c.page.inspector_open;
  in.tab = c.page.inspector_tab;
  in.docked = sig.docked;
  in.width = sig.width;
  in.config = c.page.config;
  in.save_setting = save_setting;
  // The same placement signal goes to the panel and to the top row: what is written here decides
  // where `TopRow::place` puts the panel.
  in.placement = sig.placement;
  in.fully_open = sig.fully_open;
  return inspector::panel_shell(in, std::move(tabs));
}

// The panes keep their least height; a page shorter than that scrolls them.
PanesScroll* panes_scroll(toolkit::View* body, const WorkspaceBodyContext& c) {
  // A caller's own builder takes precedence; the workspace's pane views are built only when none
  // was given.
  QWidget* panes = c.panes_area ? c.panes_area() : ui::chart::pane_views(c.page, c.panes);
  auto* scroller = new PanesScroll(panes);
  // The effect belongs to the body's scope and not to the scroll area, so it may run when the
  // scroll area has been deleted; the guard is null then and the height is left alone.
  QPointer<PanesScroll> guard(scroller);
  body->scope().run([&] {
    // The least height depends on the layout alone, yet the effect follows the whole workspace, so
    // other edits run it too and set the same value again.
    reactive::create_effect([ws = c.page.workspace, guard] {
      const double least =
          app::chart_pane::pane_host_least_height(app::chart_pane::layout_key(ws.get()).first);
      if (guard) guard->set_least(static_cast<int>(least));
    });
  });
  return scroller;
}

// Joins the placement signal to the row. Panes and panel must exist beforehand, as the row takes
// them as children on construction.
TopRow* top_row(toolkit::View* body, QWidget* panes, QWidget* panel,
                reactive::Signal<cs::PanelPlacement> placement) {
  auto* top = new TopRow(panes, panel, placement);
  QPointer<TopRow> guard(top);
  body->scope().run([&] {
    reactive::create_effect([placement, guard] {
      // Subscribes without using the value: `place` reads the placement untracked, so without this
      // line the effect would run once and never follow the panel's slide.
      placement.track();
      if (guard) guard->place();
    });
  });
  return top;
}

// The brush in its 56 px row and the ribbon in its 18 px container.
QWidget* lower_area(const BodySignals& sig) {
  auto* lower = toolkit::box(Axis::Column, cs::lower_area_style);
  lower->setObjectName(QStringLiteral("chart-lower-area"));
  auto* brush_row = toolkit::box(Axis::Column, cs::brush_row_style);
  // The strip draws the shared brush data and works on the inspector's range, not on the page's
  // directly; the installed inspector effects stand between the two.
  auto* strip = new ui::chart::BrushStripView(sig.brush, sig.inspector_range);
  strip->setObjectName(QStringLiteral("chart-brush"));
  strip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  strip->setFixedHeight(56);
  brush_row->add(strip);
  lower->add(brush_row);
  // The container's style reads the hovered group, so it is worked out again when the hover
  // changes.
  auto* ribbon_box = toolkit::box(
      Axis::Column, [hovered = sig.hovered] { return cs::ribbon_container_style(hovered.get(), true); });
  ribbon_box->setObjectName(QStringLiteral("chart-ribbon"));
  auto* ribbon_view = new ui::chart::RibbonView(sig.ribbon, std::nullopt,
                                                std::make_shared<platform::DesktopOpener>(), unix_now);
  // Replaces the ribbon's hover signal with the shared one, so the ribbon and the container's
  // style above look at the same group. Without it the container would follow a signal the ribbon
  // doesn't know.
  ribbon_view->ribbon().hovered_group = sig.hovered;
  ribbon_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  ribbon_view->setFixedHeight(18);
  ribbon_box->add(ribbon_view);
  lower->add(ribbon_box);
  return lower;
}
}  // namespace

QWidget* workspace_body(const WorkspaceBodyContext& c) {
  namespace cs = app::chart_shell;
  using reactive::create_signal;

  auto* body = toolkit::box(toolkit::Axis::Column, cs::body_style);
  body->setObjectName(QStringLiteral("workspace-body"));

  // The signals, effects and callbacks the body's scope owns.
  BodySignals sig;
  // Declared outside the scope's run because the views built after it need them; the signals
  // inside still belong to the body.
  inspector::PickerArgs picker;
  inspector::EventsPanelArgs events;
  // Signals and effects created in here are owned by the body and end with it. The order matters:
  // the selection comes before the sync and the range callbacks that share it, and the range
  // callbacks before the Events inputs.
  body->scope().run([&] {
    sig = body_signals(body, c);
    // Starts with an empty committed window and no standing selection.
    const Selection selection{create_signal(cs::Window()), create_signal(false)};
    picker = install_inspector_sync(body, c, sig, selection);
    install_stale_history_refresh(c);
    // What a pane note row calls to show its dates on the chart; the Events tab's rows take it.
    const reactive::Signal<cs::NoteRange> note_range = create_signal(install_range_callbacks(c, selection));
    events = events_args(body, c, sig.title, note_range);
    // The calendar pick and the window reset live in the window's state, but their callbacks hold
    // signals of this body. They are emptied when the body goes, so that a later pick or reset
    // can't reach signals that have ended. The window's signals may have gone first, hence the
    // tests.
    reactive::on_cleanup([pick = c.s.chart.calendar_on_pick, reset = c.s.chart.window_reset] {
      if (pick.is_alive()) pick.set(nullptr);
      if (reset.is_alive()) reset.set(nullptr);
    });
  });

  // The panes beside the inspector, then the brush and the ribbon below.
  QWidget* panel = inspector_panel(c, sig, std::move(picker), std::move(events));
  // The order of the two `add` calls is the order on screen, top to bottom. The panel is built
  // before the row that adopts it.
  body->add(top_row(body, panes_scroll(body, c), panel, sig.placement));
  body->add(lower_area(sig));
  return body;
}

}  // namespace vek::app::ui::chart_shell
