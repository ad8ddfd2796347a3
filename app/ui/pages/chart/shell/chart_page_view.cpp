/*
 * Builds the chart page: a strip of workspace tabs over the chart body, with a tool rail floating
 * at each side. chart_page first fills one Page value step by step inside the root widget's
 * reactive scope, then builds the views, which capture copies of that Page. A copy holds the
 * signal handles as they were when it was taken, so a signal must exist before a view or effect
 * captures it. Width flows from the root's resize to the breakpoints and on to the rail modes.
 * Parts that change shape are dyn_child builders: they read their triggers tracked and build
 * untracked, so reads made while building cause no rebuild.
 */
#include "app/ui/pages/chart/shell/chart_page_view.h"
#include "app/logic/support/config/config.h"

#include <QEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/components/popovers.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/pages/chart/chart_commands.h"
#include "app/logic/pages/chart/pane_inputs.h"
#include "app/logic/pages/chart/pane_menu.h"
#include "app/logic/pages/chart/shell/page_root.h"
#include "app/logic/pages/chart/shell/rails.h"
#include "app/logic/pages/chart/workspace.h"
#include "app/logic/window/charts/workspace_menu.h"
#include "app/logic/window/frame/context_menu.h"
#include "app/logic/window/frame/key_handler.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/animation/qt_scheduler.h"
#include "app/ui/kit/components/empty_state.h"
#include "app/ui/kit/components/popup_toggle.h"
#include "app/ui/kit/components/tabs.h"
#include "app/ui/kit/components/tooltips.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/scroll_area.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/width_watch.h"
#include "app/ui/pages/chart/pane_view.h"
#include "app/ui/pages/chart/shell/rails_view.h"
#include "app/ui/pages/chart/shell/workspace_body_view.h"

namespace vek::app::ui::chart_shell {

namespace {
namespace cs = app::chart_shell;
using app::theme::Length;
using app::theme::StyleRecord;
using cs::RailMode;
using toolkit::Axis;
using toolkit::View;

// The adjacent literals join into one SVG document. The space that ends the first piece separates
// two attributes and has to stay.
constexpr char kEmptyChartIcon[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" )"
    R"(stroke-width="2" stroke-linecap="round" stroke-linejoin="round">)"
    R"(<path d="M4 4v15a1 1 0 0 0 1 1h15"/><path d="M7 14l3-3 3 3 5-5"/></svg>)";

// The root: the chart column fills it, the rail containers float over its left and right
// edges 156 px below the top; its width feeds the page's breakpoints. Each rail sits in a
// scroll area of its own: on a short page it rises, then scrolls, so every tool stays in reach.
class PageRoot final : public View {
 public:
  PageRoot(reactive::Signal<double> width) : View(Axis::Column), width_(width) {
    setObjectName(QStringLiteral("chart-page"));
  }
  // The column should already be in the root, since the rails are stacked above it here. While the
  // first area is being made the other pointers are still null, which place accepts by returning
  // early.
  void set_rails(QWidget* left, QWidget* right) {
    left_ = left;
    right_ = right;
    left_area_ = rail_area(left, "drawing-rail-area");
    right_area_ = rail_area(right, "tool-rail-area");
    place_rails();
  }

 protected:
  // The signal is written on a real width change, and is_alive covers a signal whose scope ended
  // before the widget. The rails are placed on each resize regardless, because a change of height
  // alone also moves them.
  void resizeEvent(QResizeEvent* event) override {
    View::resizeEvent(event);
    const double w = event->size().width();
    if (width_.is_alive() && width_.get_untracked() != w) width_.set(w);
    place_rails();
  }
  // Follows a rail whose content or visibility changed without the page being resized, for example
  // when it collapses to its stub. place may itself hide a rail, which sends HideToParent and
  // enters here again; the second pass finds the rail hidden and does not hide it again, so the
  // recursion ends. Events are passed on, not consumed.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == left_ || watched == right_) {
      switch (event->type()) {
        case QEvent::LayoutRequest:
        case QEvent::ShowToParent:
        case QEvent::HideToParent: place_rails(); break;
        default: break;
      }
    }
    return View::eventFilter(watched, event);
  }

 private:
  // Wraps a rail in its own scroll area. With widgetResizable off the area never sizes the rail,
  // so place has to resize it to its size hint.
  QScrollArea* rail_area(QWidget* rail, const char* name) {
    QScrollArea* area = toolkit::transparent_scroll_area(rail);
    area->setObjectName(QString::fromLatin1(name));
    // The rail keeps its own height; the area shows what the page has room for.
    area->setWidgetResizable(false);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Parented without being added to the root's column, so the layout gives the area no room and
    // place sets its geometry by hand.
    area->setParent(this);
    rail->installEventFilter(this);
    return area;
  }
  // Sizes, positions and stacks one rail's area. Visibility comes first, then the rail takes its
  // size hint, because rail_place needs that height together with the page's.
  void place(QScrollArea* area, QWidget* rail, bool left) {
    if (!area || !rail) return;
    // The scroll area shows the rail it takes, so a rail hidden by its style before it moved
    // into one (focus mode at the page's first build) reads as shown: ask the style too.
    const auto* view = qobject_cast<View*>(rail);
    const bool styled_away = view && view->effective_style().display == app::theme::Display::None;
    if (styled_away && !rail->isHidden()) rail->hide();
    // The area goes with its rail: left visible while empty, it would still lie over the chart and
    // take the mouse there.
    area->setVisible(!rail->isHidden() && !styled_away);
    const QSize s = rail->sizeHint();
    rail->resize(s);
    const cs::RailPlace at = cs::rail_place(height(), s.height());
    // A rail that scrolls gets the bar's width added, so the bar does not cover the tools. With a
    // 40 px rail, a 12 px bar and a page 1000 px wide, w is 52 and the right area starts at 1000 -
    // 52 - 4 = 944, ending 4 px from the edge; the left one starts at 4.
    const int bar = at.scrolls ? area->verticalScrollBar()->sizeHint().width() : 0;
    const int w = s.width() + bar;
    area->setGeometry(left ? 4 : width() - w - 4, static_cast<int>(at.top), w, static_cast<int>(at.height));
    area->raise();
  }
  void place_rails() {
    place(left_area_, left_, true);
    place(right_area_, right_, false);
  }
  reactive::Signal<double> width_;
  // QPointer turns null when its widget is destroyed, and place returns on null, so a late event
  // finds nothing to move.
  QPointer<QWidget> left_, right_;
  QPointer<QScrollArea> left_area_, right_area_;
};

// Everything the page's views share.
struct Page {
  // Passed by value and copied into the closures below. page_of sets the first few members and the
  // later steps create the remaining signals.
  state::AppState s;
  app::chart::ChartPageState page;
  app::workspace::Context context;
  app::chart_commands::PageCallbacks callbacks;
  std::shared_ptr<const data::Clock> clock;
  reactive::Signal<double> page_width;
  reactive::Signal<bool> narrow;
  reactive::Signal<bool> very_narrow;
  reactive::Signal<bool> has_workspace;
  reactive::Signal<cs::TabItems> tab_items;
  reactive::Signal<double> tabs_content_width;
  reactive::Signal<double> tabs_viewport_width;
  reactive::Signal<bool> tabs_overflow;
  reactive::Signal<std::optional<size_t>> tab_drag_from;
  reactive::Signal<std::optional<size_t>> tab_drag_over;
  reactive::Signal<std::optional<std::string>> editing_tab;
  reactive::Signal<std::string> rename_text;
  reactive::Signal<std::optional<std::string>> active_tab;
  reactive::Signal<RailMode> drawing_rail_mode;
  reactive::Signal<RailMode> tool_rail_mode;
  reactive::Signal<std::optional<toolkit::OverlayId>> workspace_menu;
};

// Captures the one signal instead of the whole window state, and does nothing once that signal's
// scope is gone.
std::function<void()> add_symbol_action(const state::AppState& s) {
  return [open = s.nav.symbol_palette_open] {
    if (open.is_alive()) app::workspace::toggle_page_flag(open);
  };
}

// The importer is looked up when the action runs, not when it is made, so one installed later is
// still found. Without one the action does nothing. The folder handed over is the configured
// export directory, read untracked because a click has nothing to subscribe.
std::function<void()> open_workspace_action(const state::AppState& s) {
  return [s] {
    const auto& import = s.shared->callbacks.jobs.workspace_files.import_workspace;
    if (!import || !*import) return;
    const std::string folder = s.prefs.config.with_untracked(app::config::export_default_directory);
    (*import)(folder);
  };
}

// --- the tab row ---------------------------------------------------------------------------

QWidget* tab_strip(const Page& p) {
  // The options are made once, outside the builder below, so the signals, callbacks and registry
  // in them outlive each rebuild of the tab bar.
  components::TabBarOptions options;
  const auto& cb = p.callbacks;
  options.callbacks.on_select = cb.select_workspace;
  options.callbacks.on_close = cb.delete_workspace;
  options.callbacks.on_rename = cb.rename_workspace;
  options.callbacks.on_add = cb.new_workspace;
  options.callbacks.on_reorder = cb.move_workspace;
  options.callbacks.on_context_menu = [s = p.s, editing = p.editing_tab, text = p.rename_text](
                                          const std::string& id, double x, double y) {
    // The entries are made at the moment of the click, for the tab clicked, which need not be the
    // one shown. The editing and text signals go in so that an entry can start the rename in the
    // tab itself.
    auto items =
        app::chart_page::workspace_tab_menu_items(s.portfolio, s.chart, core::WorkspaceId(id), editing, text,
                                                  app::chart_page::page_price_refresh(s.status, *s.shared));
    app::shell::open_context_menu(s.overlays, std::move(items), {x, y});
  };
  options.signals = {p.editing_tab, p.rename_text, p.tab_drag_from, p.tab_drag_over};
  options.width = p.tabs_content_width;
  // One registry for the life of the strip: each rebuilt tab bar receives it, and
  // keep_active_tab_visible below is given the same one to find the tabs in.
  options.registry = std::make_shared<components::TabRegistry::element_type>();
  options.flags.closable = true;
  options.flags.renamable = true;
  options.flags.reorderable = true;
  options.flags.no_shrink = true;  // the row scrolls and the overflow menu lists the rest
  options.show_add = true;

  // Rebuilt on the items, the shown workspace and the tab being renamed.
  auto* row = toolkit::box(Axis::Row, cs::tab_row_style);
  row->setObjectName(QStringLiteral("chart-tab-row"));
  // The three get() calls are what rebuilds the row. The drag signals are left out on purpose of
  // this list: reading them here would replace the tabs under the pointer in the middle of a drag.
  toolkit::dyn_child(row, [p, options]() -> QWidget* {
    app::components::TabList list;
    for (const auto& [id, name] : p.tab_items.get()) list.items.push_back({id, name});
    list.active_id = p.active_tab.get();
    list.editing_id = p.editing_tab.get();
    return reactive::untrack([&] { return components::tab_bar(options, std::move(list)); });
  });

  auto* area = new QScrollArea;
  area->setObjectName(QStringLiteral("chart-tab-area"));
  area->setFrameShape(QFrame::NoFrame);
  // Both bars stay off, so the row can scroll without a bar taking height from the tabs.
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setWidgetResizable(true);
  area->setAttribute(Qt::WA_TranslucentBackground);
  area->viewport()->setAutoFillBackground(false);
  area->setWidget(row);
  area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  area->setMinimumWidth(0);
  area->setFixedHeight(row->sizeHint().height());
  // The area's height is fixed, so it has to follow the row by hand; otherwise a rebuilt row of
  // another height would be cut off or leave a gap.
  toolkit::watch_size(row, [area = QPointer<QScrollArea>(area)](double, double) {
    if (area && area->widget()) area->setFixedHeight(area->widget()->sizeHint().height());
  });
  // With no frame and no scroll bars the area is as wide as its viewport. This is one half of the
  // overflow test; the other is the content width, handed to the tab bar as options.width.
  toolkit::watch_width(area, [w = p.tabs_viewport_width](double width) {
    if (w.is_alive() && w.get_untracked() != width) w.set(width);
  });
  components::keep_active_tab_visible(area, options.registry, p.active_tab);
  return area;
}

// The holder stays in the strip and its child comes and goes with tabs_overflow, so the button
// returns to the same place. Zero flex_shrink keeps the tabs from squeezing it.
QWidget* overflow_button(const Page& p) {
  auto* holder = toolkit::box(Axis::Row, [] {
    StyleRecord s;
    s.flex_shrink = 0;
    return s;
  });
  toolkit::dyn_child(holder, [p]() -> QWidget* {
    if (!p.tabs_overflow.get()) return nullptr;
    return reactive::untrack([&]() -> QWidget* {
      auto* button = toolkit::box(Axis::Row, cs::menu_button_style);
      button->setObjectName(QStringLiteral("workspace-menu-button"));
      button->add(toolkit::label("▾", app::theme::caption_secondary_style));
      QPointer<View> guard(button);
      button->set_on_click([p, guard] {
        if (!guard) return toolkit::EventFlow::Stop;
        components::PopupParams params;
        params.min_width = 220;
        params.content = [s = p.s](std::function<void()> close) {
          return ui::chart_shell::workspace_menu(s, std::move(close));
        };
        // The overlay id is kept in the page's scope, not in the button, so it survives when the
        // button is removed and built again. The content callback makes the list anew from the
        // workspaces of that moment.
        components::popup_toggle(guard, p.workspace_menu, std::move(params));
        return toolkit::EventFlow::Stop;
      });
      return components::hint_tooltip(button, "All workspaces");
    });
  });
  return holder;
}

// --- the rails -------------------------------------------------------------------------------

struct RailSpec {
  // `collapsed` is the page state's own signal, so a write through any copy of the spec reaches
  // the page and, through add_rail_modes, the rail's mode.
  cs::Rail rail = cs::Rail::Drawings;
  reactive::Signal<bool> collapsed;
  std::string expand_text;
  bool drawing() const { return rail == cs::Rail::Drawings; }
};

// Returns null when the window offers no saver. The closure copies the handle, not the reference
// to the slot, so it stays valid apart from the window's callback table.
cs::SettingWriter setting_writer(const Page& p) {
  const auto& save = p.s.shared->callbacks.jobs.preferences.save_chart_ui_pref;
  if (!save || !*save) return nullptr;
  return [save](const std::string& key, const std::string& value) { (*save)(key, value); };
}

// The rail's content: the drawing tools, or the workspace tools.
Views rail_items(const Page& p, const RailSpec& spec) {
  // Makes new widgets on each call, which the floating copy relies on: a widget has one parent, so
  // the docked rail and the copy cannot share theirs.
  if (spec.drawing()) {
    DrawingInputs in;
    in.active_tool = p.page.active_tool;
    in.drawing_color = p.page.drawing_color;
    // The window's slots, read when clicked: the page installs them while it is built.
    in.apply_color = std::make_shared<const std::function<void()>>([shared = p.s.shared] {
      app::drawing_toolbar::run_if_present(shared->callbacks.pages.chart_colour_selected_drawings);
    });
    in.delete_selected = std::make_shared<const std::function<void()>>([shared = p.s.shared] {
      app::drawing_toolbar::run_if_present(shared->callbacks.pages.chart_delete_selected_drawing);
    });
    in.keymap = p.s.keys.keymap;
    return drawing_toolbar(in);
  }
  ToolsInputs in;
  in.page = p.page;
  in.config_target = p.context.config_target;
  in.set_layout = p.callbacks.set_layout;
  // Saving to a file asks the exporter; without one the button is not offered.
  if (const auto& exporter = p.s.shared->callbacks.jobs.workspace_files.export_workspace;
      exporter && *exporter)
    in.save = p.callbacks.export_workspace;
  in.keymap = p.s.keys.keymap;
  return workspace_tools(in);
}

// Expanded gives the full group ending in its collapse button. The other modes give a stub, which
// differs only in what it does: expand the rail, or float a copy of it. The arrows point to the
// page's edge for collapsing and away from it for expanding, hence the mirrored glyphs.
QWidget* rail_view(const Page& p, const RailSpec& spec, RailMode mode) {
  if (mode == RailMode::Expanded) {
    Views items = rail_items(p, spec);
    items.push_back(rail_separator());
    items.push_back(
        rail_collapse_button(spec.drawing() ? "◂" : "▸", spec.collapsed, spec.rail, setting_writer(p)));
    auto* group = rail_group(items);
    group->setObjectName(QString::fromUtf8(spec.drawing() ? "drawing-rail" : "tool-rail"));
    return group;
  }
  auto* stub = toolkit::box(Axis::Row, cs::stub_style);
  stub->setObjectName(QString::fromUtf8(spec.drawing() ? "drawing-rail-stub" : "tool-rail-stub"));
  if (spec.drawing()) {
    auto* glyph = toolkit::label("", app::theme::body_secondary_style);
    // Bound to the active tool, so choosing a tool changes this label's text and leaves the stub
    // in place.
    toolkit::bind_text(glyph,
                       [tool = p.page.active_tool] { return std::string(cs::stub_glyph(tool.get())); });
    stub->add(glyph);
    stub->add(toolkit::label("▸", app::theme::caption_tertiary_style));
  } else {
    stub->add(toolkit::label("⊞", app::theme::body_secondary_style));
    stub->add(toolkit::label("◂", app::theme::caption_tertiary_style));
  }
  if (mode == RailMode::Collapsed) {
    stub->set_on_click([p, spec] { return cs::expand_rail(spec.collapsed, spec.rail, setting_writer(p)); });
  } else {
    // Narrow page: the stub floats a copy of the rail (below the drawing stub, left of the
    // tools stub) and leaves the collapse flag alone; the copy goes with the stub.
    floating_copy(stub, !spec.drawing(), [p, spec] {
      // The copy holds the tools alone, without the separator and collapse button that the docked
      // rail adds.
      auto* group = rail_group(rail_items(p, spec));
      group->setObjectName(QStringLiteral("floating-rail"));
      return group;
    });
  }
  return plain_text_tooltip(stub, spec.expand_text);
}

// The box itself lasts as long as the page while its child is replaced, so the root can keep
// watching one widget. Focus mode hides it through its style, which PageRoot::place also checks.
View* rail_container(const Page& p, RailSpec spec, reactive::Signal<RailMode> mode, bool left) {
  auto* box = toolkit::box(Axis::Column, [hidden = p.s.chart.focus_mode, left] {
    StyleRecord s = cs::rail_container_style(left, hidden.get());
    s.position.reset();  // placed by the root
    return s;
  });
  box->setObjectName(QString::fromUtf8(left ? "drawing-rail-container" : "tool-rail-container"));
  toolkit::dyn_child(box, [p, spec, mode, left]() -> QWidget* {
    // Read before the early return, so the mode is tracked in either case. has_workspace is read
    // for the right rail alone, thanks to the short circuit, so opening a workspace does not
    // rebuild the drawing rail.
    const RailMode m = mode.get();
    // The tool rail acts on a workspace: none while there is none.
    if (!left && !p.has_workspace.get()) return nullptr;
    return reactive::untrack([&] { return rail_view(p, spec, m); });
  });
  return box;
}

// --- the steps of `chart_page`, in its order -----------------------------------------

Page page_of(const state::AppState& s, const ChartPageDeps& deps, reactive::Signal<double> page_width) {
  // Runs inside the root's scope. Members not set here are still empty handles, so each later step
  // may use just what the steps before it have filled.
  Page p;
  p.s = s;
  p.clock = deps.clock;
  p.page = app::chart::make_page_state(s);
  p.page_width = page_width;
  return p;
}

// Wide until the first resize: both breakpoints start false.
void add_breakpoints(QWidget* root, Page& p) {
  using reactive::create_signal;
  p.narrow = create_signal(false);
  p.very_narrow = create_signal(false);
  toolkit::derive<bool>(root, p.narrow, [w = p.page_width] { return cs::is_narrow(w.get()); });
  toolkit::derive<bool>(root, p.very_narrow, [w = p.page_width] { return cs::is_very_narrow(w.get()); });
  // The page state's flag follows very_narrow, the same breakpoint that sets the rail modes;
  // `narrow` goes to workspace_body instead.
  toolkit::derive<bool>(root, p.page.page_narrow, [v = p.very_narrow] { return v.get(); });
}

// The page's synchronisation with the window, then the workspace it shows and the
// commands over it.
void follow_workspaces(Page& p, const ChartPageDeps& deps) {
  // The order matters: tab_items has to exist before page_sync takes it, and the context has to be
  // complete before follow_current, page_callbacks and the command handlers receive it.
  const state::AppState& s = p.s;
  // Filled from the current list at once, so the tab row has its tabs at the first build.
  p.tab_items = reactive::create_signal(cs::tab_items(s.chart.workspace_list.get_untracked()));
  cs::install_page_sync(cs::page_sync(s, p.page, p.tab_items));
  p.context.page = p.page;
  p.context.hooks = app::workspace::hooks_of(s.shared->callbacks.jobs);
  p.context.clock = deps.clock;
  p.context.scheduler = deps.scheduler;
  app::workspace::follow_current(p.context);
  p.callbacks = app::chart_commands::page_callbacks(p.context);
  // Writes the page's handlers into slots shared with the window. The drawing rail's buttons call
  // two of these slots.
  app::chart_commands::install_command_handlers(p.context, s.shared->callbacks.pages);
}

// Whether a workspace shows, and the tab row's overflow, drag, rename and current tab.
void add_tab_row_signals(QWidget* root, Page& p) {
  using reactive::create_signal;
  // Needs the context that follow_workspaces filled, since the presence test reads it.
  p.has_workspace = create_signal(false);
  toolkit::derive<bool>(root, p.has_workspace,
                        [c = p.context] { return app::workspace::workspace_present(c); });
  p.tabs_content_width = create_signal(0.0);
  p.tabs_viewport_width = create_signal(0.0);
  p.tabs_overflow = create_signal(false);
  // Compares two widths that arrive separately, one from the tab bar and one from the scroll area,
  // and is worked out again when either changes.
  toolkit::derive<bool>(root, p.tabs_overflow, [c = p.tabs_content_width, v = p.tabs_viewport_width] {
    return app::workspace::overflows(c.get(), v.get());
  });
  p.tab_drag_from = create_signal(std::optional<size_t>());
  p.tab_drag_over = create_signal(std::optional<size_t>());
  p.editing_tab = create_signal(std::optional<std::string>());
  p.rename_text = create_signal(std::string());
  p.active_tab = create_signal(std::optional<std::string>());
  // The tab components use plain string ids, so the typed workspace id is converted here; no
  // current workspace becomes an empty optional.
  toolkit::derive<std::optional<std::string>>(root, p.active_tab, [id = p.s.chart.current_workspace] {
    const auto v = id.get();
    return v ? std::optional<std::string>(v->str()) : std::nullopt;
  });
}

// Each rail expanded or collapsed as the person left it, floating on a very narrow page.
void add_rail_modes(Page& p) {
  // Both signals are created before the effects, which capture p by value. Each mode is worked out
  // from the width and that rail's own flag. Narrowing the page changes the mode but not the flag,
  // so a rail left collapsed is collapsed again once the page widens.
  p.drawing_rail_mode = reactive::create_signal(cs::RailMode::Expanded);
  p.tool_rail_mode = reactive::create_signal(cs::RailMode::Expanded);
  reactive::create_effect([p] {
    cs::write_rail_mode(p.drawing_rail_mode,
                        cs::rail_mode(p.very_narrow.get(), p.page.drawing_rail_collapsed.get()));
  });
  reactive::create_effect([p] {
    cs::write_rail_mode(p.tool_rail_mode,
                        cs::rail_mode(p.very_narrow.get(), p.page.tools_rail_collapsed.get()));
  });
}

// Requests the window left for the page: taken up whenever the page shows.
void take_requests_when_shown(const state::AppState& s, std::shared_ptr<const data::Clock> clock) {
  // The two discarded reads exist to subscribe to the requests. They come after the view check, so
  // while another view shows, a request does not run this effect; it waits, and switching to the
  // chart runs it. The clock is dereferenced and must not be null, which chart_page ensures.
  reactive::create_effect([s, clock = std::move(clock)] {
    if (s.nav.current_view.get() != state::View::Chart) return;
    (void)s.chart.pending_pane.get();
    (void)s.chart.pending_pair.get();
    // Untracked, so that whatever the handling reads does not become a further trigger of this
    // effect.
    reactive::untrack([&] { cs::take_pending_requests(s, *clock); });
  });
}

// The tab group, the room it leaves in focus mode, and the chart-type button.
QWidget* top_strip(const Page& p) {
  const state::AppState& s = p.s;
  auto* strip = toolkit::box(Axis::Row, [] {
    StyleRecord st;
    st.width = Length::percent(100);
    st.align_items = app::theme::AlignItems::Center;
    st.row_gap = 8;
    st.column_gap = 8;
    return st;
  });
  auto* tab_group =
      toolkit::box(Axis::Row, [hidden = s.chart.focus_mode] { return cs::tab_group_style(hidden.get()); });
  tab_group->setObjectName(QStringLiteral("chart-tab-group"));
  tab_group->add(tab_strip(p));
  tab_group->add(overflow_button(p));
  strip->add(tab_group);
  // While the tab group is out of the layout the room goes here, so the chart-type button
  // keeps its own width at the row's end.
  strip->add(toolkit::box(Axis::Row, [hidden = s.chart.focus_mode] {
    StyleRecord st;
    st.flex_grow = 1;
    if (!hidden.get()) st.display = app::theme::Display::None;
    return st;
  }));
  auto* buttons = toolkit::box(Axis::Row, [] {
    StyleRecord st;
    st.flex_shrink = 0;
    st.padding.right = 8;
    return st;
  });
  // The chart-type button: shown with a workspace, built again when one opens.
  buttons->setObjectName(QStringLiteral("chart-type-slot"));
  toolkit::dyn_child(buttons, [p]() -> QWidget* {
    if (!p.has_workspace.get()) return nullptr;
    return reactive::untrack([&] {
      return chart_type_button(
          p.page.workspace, p.page.selection,
          [c = p.context](const core::ChartType& t) { app::workspace::set_chart_type(c, t); },
          p.s.keys.keymap);
    });
  });
  strip->add(buttons);
  return strip;
}

// What the pane views share: their inputs over the window's signals and one indicator
// cache, the page's callbacks, the context menu, the legend's menus and the calendar.
ui::chart::PaneViewContext pane_view_context(View* root, const Page& p, const ChartPageDeps& deps) {
  const state::AppState& s = p.s;
  ui::chart::PaneViewContext ctx;
  // Held by the body_inputs closure, so each pane index gets the same cache, which lives as long
  // as some copy of the context does.
  auto cache = std::make_shared<indicator_cache::IndicatorCache>();
  ctx.body_inputs = [s, ws = p.page.workspace, cache](size_t i) {
    return app::chart_pane::window_inputs(s, ws, i, cache);
  };
  ctx.deps.scheduler = deps.scheduler;
  ctx.deps.clock = deps.clock;
  ctx.deps.on_range = p.callbacks.set_time_range;
  // chart_body runs after chart_page has left the root's scope, so it is entered again here; the
  // preview signal then lives as long as the page, not as long as one build of the body.
  root->scope().run(
      [&] { ctx.range_preview = reactive::create_signal(std::optional<std::pair<double, double>>()); });
  ctx.context_menu_position = s.overlays.context_menu_position;
  ctx.context_menu_items = s.overlays.context_menu_items;
  ctx.drawings_changed = p.callbacks.commit_drawings;
  ctx.workspace = p.context;
  ctx.open_note = [s](const std::string& id) { window::open_note_in_notes(s, core::UserEventId(id)); };
  ctx.set_splits = p.callbacks.set_splits;
  ctx.add_symbol = add_symbol_action(s);
  ctx.open_workspace = open_workspace_action(s);
  // Filled by position, and it copies ctx.add_symbol, so that member has to be set before this
  // line.
  ctx.menu_actions = {ctx.add_symbol, p.callbacks.close_pane, p.callbacks.set_chart_type,
                      p.callbacks.set_normalize};
  ctx.remove_subject = p.callbacks.remove_subject;
  // The legend rows' menus, their indicator chips, and the footer's presets and calendar.
  ctx.row_menu = app::chart_pane::row_menu_signals(s.nav, s.overlays, s.subject);
  ctx.set_indicators = p.callbacks.set_indicators;
  // False when there is no handler or the click came without modifier flags. Otherwise the flags
  // go over by position as ctrl, alt, shift, meta: a click with ctrl alone passes {true, false,
  // false, false}.
  ctx.broadcast = [held = p.callbacks.broadcast_held](std::optional<core::keymap::ChordFlags> f) {
    return held && f && held(app::state::HeldModifiers{f->ctrl, f->alt, f->shift, f->meta});
  };
  ctx.calendar_target = s.chart.calendar_target;
  ctx.calendar_first_day = s.chart.calendar_first_day;
  return ctx;
}

// The workspace body (the panes, the inspector, the brush and the ribbon), or the empty chart.
QWidget* chart_body(View* root, const Page& p, const ChartPageDeps& deps,
                    const ui::notes::InlineNoteEditing& notes) {
  // The pane context is made once, in the closure's capture, so the indicator cache and range
  // preview survive when the body switches between the panes and the empty chart.
  auto* body = toolkit::box(Axis::Column, cs::fill_style);
  body->setObjectName(QStringLiteral("chart-body"));
  auto content = [p, ctx = pane_view_context(root, p, deps), notes]() -> QWidget* {
    const bool has = p.has_workspace.get();
    return reactive::untrack([&]() -> QWidget* {
      if (has) return workspace_body({p.s, p.page, ctx, p.callbacks, p.clock, p.narrow, {}, notes});
      return empty_chart(p.s.keys.keymap, add_symbol_action(p.s), open_workspace_action(p.s));
    });
  };
  toolkit::dyn_child(body, std::move(content));
  return body;
}

void add_rails(PageRoot* root, const Page& p) {
  RailSpec drawing{cs::Rail::Drawings, p.page.drawing_rail_collapsed, "Expand drawing tools"};
  RailSpec tools{cs::Rail::Tools, p.page.tools_rail_collapsed, "Expand chart tools"};
  auto* left = rail_container(p, drawing, p.drawing_rail_mode, true);
  auto* right = rail_container(p, tools, p.tool_rail_mode, false);
  root->set_rails(left, right);
}
}  // namespace

// The list and the current workspace are read untracked, so this is a snapshot: an open menu does
// not change its rows or its check mark.
QWidget* workspace_menu(const state::AppState& s, std::function<void()> close) {
  namespace cs = app::chart_shell;
  using app::theme::StyleRecord;
  auto* list = toolkit::box(toolkit::Axis::Column, [] {
    StyleRecord st;
    st.width = app::theme::Length::percent(100);
    return st;
  });
  list->setObjectName(QStringLiteral("workspace-menu"));
  const auto current = s.chart.current_workspace.get_untracked();
  const auto rows =
      cs::saved_workspace_rows(s.chart.workspace_list.get_untracked(),
                               current ? std::optional<std::string>(current->str()) : std::nullopt);
  // One close callback shared by the rows; it may be empty, which each row checks before calling
  // it.
  auto shared_close = std::make_shared<std::function<void()>>(std::move(close));
  for (const cs::SavedWorkspaceRow& r : rows) {
    auto* row = toolkit::box(toolkit::Axis::Row,
                             [selected = r.current] { return app::components::list_row_style(selected); });
    row->setObjectName(QStringLiteral("workspace-menu-row"));
    row->add(toolkit::label(r.current ? "✓" : "", app::components::check_mark_style));
    row->add(toolkit::label(r.name, app::theme::body_primary_style));
    // The workspace is set before closing, because closing may destroy the menu that owns this row
    // and its handler.
    row->set_on_click([shown = s.chart.current_workspace, id = r.id, shared_close] {
      if (shown.is_alive()) shown.set(core::WorkspaceId(id));
      if (*shared_close) (*shared_close)();
      return toolkit::EventFlow::Stop;
    });
    list->add(row);
  }
  return list;
}

QWidget* empty_chart(app::components::KeymapSignal keymap, std::function<void()> add_symbol,
                     std::function<void()> open_workspace) {
  using core::keymap::KeymapAction;
  using Kind = KeymapAction::Kind;
  // Each action carries its keymap action and the live keymap beside its callback, so the button
  // can be tied to the key bound to it.
  app::components::EmptyStateSpec spec;
  spec.icon_svg = kEmptyChartIcon;
  spec.title = "Empty chart";
  spec.message = "Add a symbol to get started.";
  spec.primary = app::components::EmptyStateAction{
      "Add symbol", std::make_shared<const std::function<void()>>(std::move(add_symbol)),
      KeymapAction::plain(Kind::ChartAddSymbol), keymap};
  spec.secondary = app::components::EmptyStateAction{
      "Open a saved workspace", std::make_shared<const std::function<void()>>(std::move(open_workspace)),
      KeymapAction::plain(Kind::OpenWorkspace), keymap};
  auto* box = toolkit::box(toolkit::Axis::Column, app::chart_shell::fill_style);
  box->setObjectName(QStringLiteral("empty-chart"));
  box->add(components::empty_state(std::move(spec)));
  return box;
}

QWidget* chart_page(const state::AppState& s, ChartPageDeps deps, ui::notes::InlineNoteEditing notes) {
  namespace cs = app::chart_shell;
  using toolkit::Axis;

  const app::ui_context::UiContext* ui = app::ui_context::current();
  // The caller's clock and scheduler win, then those of the current UI context, then the system
  // clock and a new Qt scheduler. This is settled first because the steps below copy both into the
  // context, the effects and the pane views.
  if (!deps.clock) deps.clock = ui && ui->clock ? ui->clock : data::SystemClock::shared();
  if (!deps.scheduler)
    deps.scheduler = ui && ui->scheduler ? ui->scheduler : std::make_shared<ui::animation::QtScheduler>();

  // Stands for a width not known yet. The signal is made before the root and so outside the root's
  // scope, which is why resizeEvent asks whether it is still alive.
  auto page_width = reactive::create_signal(std::numeric_limits<double>::max());
  auto* root = new PageRoot(page_width);
  toolkit::bind(root, cs::root_style);

  // The page's signals and effects, owned by the root's scope.
  Page p;
  // p is captured by reference and used after the call, so the steps must run at once, in this
  // order. The rail modes read very_narrow from add_breakpoints and the tab signals read the
  // context from follow_workspaces. Pending requests come last, when the page's synchronisation
  // and command handlers are in place to serve them.
  root->scope().run([&] {
    p = page_of(s, deps, page_width);
    add_breakpoints(root, p);
    follow_workspaces(p, deps);
    add_tab_row_signals(root, p);
    add_rail_modes(p);
    p.workspace_menu = reactive::create_signal(std::optional<toolkit::OverlayId>());
    take_requests_when_shown(s, deps.clock);
  });

  // The chart column: the top strip over the workspace body; the rails float over it.
  auto* column = toolkit::box(
      Axis::Column, [p] { return cs::chart_column_style(cs::side_padding(p.s.chart.focus_mode.get())); });
  column->setObjectName(QStringLiteral("chart-column"));
  column->add(top_strip(p));
  column->add(chart_body(root, p, deps, notes));
  root->add(column);
  add_rails(root, p);
  return root;
}

}  // namespace vek::app::ui::chart_shell
