/*
 * Builds the main sidebar: a scrolling column of sections above a portfolio card and a footer that
 * keep their height. One context with the application state and services is copied into the
 * handlers, which call the sidebar's logic functions; sections that read the changed signals then
 * update. The pinned and recent lists are rebuilt whole, while chart workspaces are keyed so that
 * one row can change alone. Renaming swaps a workspace's row for a text field, whose event filter
 * handles keys and focus and borrows a watcher shared by the window to notice presses elsewhere.
 */
#include "app/ui/pages/sidebar/main_sidebar_view.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/components/quote_card.h"
#include "app/logic/kit/components/tooltips.h"
#include "app/logic/kit/platform/opener.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/pages/sidebar/footer.h"
#include "app/logic/pages/sidebar/main_sidebar.h"
#include "app/logic/pages/sidebar/pins.h"
#include "app/logic/pages/sidebar/workspace_ops.h"
#include "app/logic/window/charts/workspace_list.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/components/icon_button.h"
#include "app/ui/kit/components/quote_card.h"
#include "app/ui/kit/components/sidebar_section.h"
#include "app/ui/kit/components/small_views.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/components/tooltips.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/scroll_area.h"
#include "app/ui/kit/toolkit/tooltip.h"
#include "app/ui/window/frame/entrance_reveal.h"
#include "core/unicode.h"
#include "data/clock.h"

namespace vek::app::ui::sidebar {

namespace {
namespace logic = app::sidebar;
using app::components::Action;
using app::theme::StyleRecord;
using components::SidebarRowSpec;
using RowKind = app::components::SidebarRowKind;

// Wraps a callable in the shared, constant form that the row and button specs take, so copies of a
// spec share one handler.
template <class F>
Action action(F f) {
  return std::make_shared<const std::function<void()>>(std::move(f));
}

// The same wrapping for yes-or-no questions. A row is given the question and not an answer, so its
// highlight can follow the state after the row is built.
template <class F>
std::shared_ptr<const std::function<bool()>> test(F f) {
  return std::make_shared<const std::function<bool()>>(std::move(f));
}

// The items are made when the menu opens, not when the row is built, so they match the state at
// that moment.
std::shared_ptr<const std::function<void(double, double)>> menu_at(
    std::function<std::vector<state::ContextMenuItem>()> items, state::AppState s) {
  return std::make_shared<const std::function<void(double, double)>>(
      [items = std::move(items), s](double x, double y) { logic::open_menu(s, items(), x, y); });
}

// The sizes default to a 13 glyph in a 20 box for buttons inside rows; the footer passes 16 and
// 24. The icon text is copied into the spec, so the view passed in need not outlive the call.
toolkit::View* small_icon_button(std::string_view svg, std::string tooltip, Action on_click,
                                 double glyph = 13, double box = 20) {
  components::IconButtonSpec spec;
  spec.icon = components::SvgSource{std::string(svg)};
  spec.icon_size = glyph;
  spec.button_size = box;
  spec.tooltip = std::move(tooltip);
  spec.on_click = std::move(on_click);
  return components::icon_button(std::move(spec));
}

toolkit::View* actions_group(std::vector<QWidget*> items) {
  auto* group = new toolkit::View(toolkit::Axis::Row);
  group->set_layer(0, logic::sidebar_row_actions_style());
  for (QWidget* w : items) group->add(w);
  return group;
}

// `shown` is false for a section with nothing to list: the caller gets a real but empty box,
// styled for that case.
toolkit::View* group_box(bool shown = true) {
  auto* box = new toolkit::View(toolkit::Axis::Column);
  box->set_layer(0, logic::sidebar_group_style(shown));
  return box;
}

// A section's body, built while its flag is set and swapped when it changes.
toolkit::View* collapsible_body(reactive::Signal<bool> expanded, std::function<QWidget*()> build) {
  auto* host = new toolkit::View(toolkit::Axis::Column);
  host->set_layer(0, logic::sidebar_group_style(true));
  toolkit::dyn_child(host, [expanded, build = std::move(build)]() -> QWidget* {
    // A closed section has no body at all: its rows and their bindings are gone, and opening it
    // builds them afresh.
    if (!expanded.get()) return nullptr;
    // Only the flag may swap the body. Signals that `build` reads are kept from subscribing here,
    // since each change would otherwise rebuild everything inside.
    return reactive::untrack([&] { return build(); });
  });
  return host;
}

// Window-wide presses for the one row that renames: a filter on the application while an
// observer is registered, offering each press once, in the window's coordinates.
class PressWatch final : public QObject {
 public:
  // Finds the window's watcher among its direct children or makes one, so all rename fields in a
  // window share it and the window owns it. The class does not declare Q_OBJECT, hence
  // dynamic_cast and not qobject_cast.
  static PressWatch* of(QWidget* window) {
    for (QObject* child : window->children())
      if (auto* found = dynamic_cast<PressWatch*>(child)) return found;
    return new PressWatch(window);
  }
  // The caller must keep the returned id and give it back to `remove`; the observer stays
  // registered until then.
  uint64_t add(app::components::PointerPress on_press) {
    const uint64_t id = app::components::add_observer(observers_, std::move(on_press));
    // A filter on the application sees every event of the program, so it is installed with the
    // first observer only and taken out again with the last.
    if (!installed_) {
      qApp->installEventFilter(this);
      installed_ = true;
    }
    return id;
  }
  void remove(uint64_t id) {
    app::components::remove_observer(observers_, id);
    if (observers_.entries.empty() && installed_) {
      qApp->removeEventFilter(this);
      installed_ = false;
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The type test comes first because it is cheap and turns away nearly everything. Presses are
    // also sent to objects that are not widgets, and the cast below would be wrong for those.
    // Returning false lets the event carry on to its receiver.
    if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    // The filter hears about all windows of the application; a press in a dialog or popup, which
    // is a window of its own, is ignored.
    if (widget->window() != window_) return false;
    auto* press = static_cast<QMouseEvent*>(event);
    // A press the receiver passes on reaches its parents too: it counts once.
    if (press == last_) return false;
    last_ = press;
    const QPoint at = window_->mapFromGlobal(press->globalPosition().toPoint());
    // An observer may commit a rename, which can remove the field and call `remove` in the middle
    // of the notification. Walking a copy keeps the loop valid while the real list changes.
    const app::components::PointerObservers copy = observers_;
    app::components::notify_press(copy, at.x(), at.y());
    return false;
  }

 private:
  explicit PressWatch(QWidget* window) : QObject(window), window_(window) {}
  ~PressWatch() override {
    // The window can go while an observer is still registered; the filter is then taken off here.
    if (installed_) qApp->removeEventFilter(this);
  }
  // A plain pointer is enough, because the window is this object's parent and deletes it.
  QWidget* window_;
  app::components::PointerObservers observers_;
  bool installed_ = false;
  const QMouseEvent* last_ = nullptr;
};

// The rename field's keys and focus: Enter and focus loss commit, Escape leaves rename mode
// with the name as it was; a press outside the field commits too.
class RenameEvents final : public QObject {
 public:
  // The editor is the parent, so this object lives exactly as long as the field it serves and
  // `rename_row` can create it without keeping it.
  RenameEvents(QLineEdit* editor, Context c, core::WorkspaceId id)
      : QObject(editor), editor_(editor), c_(std::move(c)), id_(std::move(id)) {
    editor->installEventFilter(this);
  }
  ~RenameEvents() override {
    // The window may have deleted the watcher first. The guarded pointer is null in that case, and
    // there is nothing left to unregister from.
    if (watch_) watch_->remove(observer_);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return is the main key and Enter the one on the number pad. Both are consumed, so the
        // line edit does not handle them a second time.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
          commit();
          return true;
        }
        if (key == Qt::Key_Escape) {
          // Removing the field afterwards makes it lose the focus, which calls `commit`. Rename
          // mode is over by then, so `still_renaming` is false and the abandoned text is not
          // saved.
          logic::cancel_rename(c_, id_);
          return true;
        }
        break;
      }
      // The watcher is sought on focus and not in the constructor, because the editor is not yet
      // placed in its window when this object is created.
      case QEvent::FocusIn: watch(); break;
      case QEvent::FocusOut: commit(); break;
      default: break;
    }
    return false;
  }

 private:
  bool still_renaming() const {
    // The signal may already be gone when a field is destroyed late, so it is checked before it is
    // read. The comparison also fails when another workspace has started renaming.
    return c_.s.chart.renaming_workspace.is_alive() && c_.s.chart.renaming_workspace.get_untracked() == id_;
  }
  // Only while this row still renames: a field on its way out must not end another's.
  void commit() {
    if (still_renaming()) logic::commit_rename(c_, id_);
  }
  void watch() {
    // The focus can come back several times; after the first successful registration this returns
    // early, so one field never has two observers.
    if (watch_ || !editor_) return;
    QWidget* window = editor_->window();
    // A widget without a parent is its own window. Registering there would watch the wrong object,
    // so this waits for a later focus event.
    if (!window || window == editor_) return;
    watch_ = PressWatch::of(window);
    // A press on something that takes no keyboard focus causes no focus loss, so without this
    // observer a click on empty space would leave the row in rename mode.
    observer_ = watch_->add([this, guard = QPointer<QLineEdit>(editor_)](double x, double y) {
      if (!guard) return;
      // The field's place is worked out at each press, since scrolling or a layout change may have
      // moved it. Both the press and this rectangle are in window coordinates. For a field at (12,
      // 200) sized 150 by 24, a press at (20, 210) is inside and moves the cursor as usual, while
      // one at (20, 230) commits.
      const QPoint origin = guard->mapTo(guard->window(), QPoint(0, 0));
      const QRect rect(origin, guard->size());
      if (!rect.contains(QPoint(static_cast<int>(x), static_cast<int>(y)))) commit();
    });
  }

  QPointer<QLineEdit> editor_;
  Context c_;
  core::WorkspaceId id_;
  QPointer<PressWatch> watch_;
  // Has a meaning only while `watch_` is set; the destructor tests that pointer and not this
  // number.
  uint64_t observer_ = 0;
};

// Takes the place of the normal workspace row while its name is edited. The order matters: the
// event filter is attached and the field added to the row before the focus is requested, so that
// the first focus event is seen and can register the press observer.
toolkit::View* rename_row(const Context& c, const core::WorkspaceId& id) {
  auto* row = new toolkit::View(toolkit::Axis::Row);
  row->setObjectName(QStringLiteral("sidebar-rename-row"));
  row->set_layer(0, logic::rename_row_style());
  // Created in the row's scope, the input's reactive parts end together with the row.
  components::TextInput* input =
      row->scope().run([&] { return components::text_input(c.s.chart.rename_text); });
  toolkit::bind(input, [] { return app::theme::inline_input_style(); });
  input->editor()->setObjectName(QStringLiteral("sidebar-rename-field"));
  // With the whole name selected, typing replaces it, and moving the cursor first keeps it.
  input->editor()->selectAll();
  new RenameEvents(input->editor(), c, id);
  row->add(input);
  toolkit::request_focus(input->editor());
  return row;
}

toolkit::View* pinned_section(const Context& c) {
  auto* host = new toolkit::View(toolkit::Axis::Column);
  host->setObjectName(QStringLiteral("sidebar-pinned"));
  host->set_layer(0, logic::sidebar_group_style(true));
  toolkit::dyn_child(host, [c]() -> QWidget* {
    // Both reads are tracked: a change to the pins or to the workspace list rebuilds the section.
    // Everything below is untracked, so other state read while building does not.
    const auto rows = logic::pinned_rows(c.s.prefs.sidebar_pins.get(), c.s.chart.workspace_list.get());
    return reactive::untrack([&]() -> QWidget* {
      // With no pins even the "Pinned" header is left out.
      if (rows.empty()) return group_box(false);
      auto* group = group_box();
      SidebarRowSpec header;
      header.title = "Pinned";
      header.kind = RowKind::SectionHeader;
      group->add(components::sidebar_section(std::move(header)));
      for (const logic::PinnedRow& row : rows) {
        SidebarRowSpec spec;
        spec.title = row.label;
        spec.leading = components::SidebarIcon{
            std::string(row.is_workspace() ? logic::icons::kZigZag : logic::icons::kBuilding)};
        // The two kinds of pin differ in icon, target and highlight test: a workspace is matched
        // by its id, a security by its symbol.
        if (row.is_workspace()) {
          spec.on_click = action([c, id = row.workspace] { logic::open_workspace(c, id); });
          spec.is_active =
              test([s = c.s, id = row.workspace] { return logic::workspace_row_is_active(s, id); });
        } else {
          spec.on_click = action([c, target = row.security] { logic::open_security(c, target); });
          // The symbol is put in upper case once, here, and not at each run of the test.
          spec.is_active = test([s = c.s, symbol = core::unicode::to_upper(row.security.symbol)] {
            return logic::security_row_is_active(s, symbol);
          });
        }
        // The handler keeps its own copy of the row, because `rows` is gone once the section has
        // been built.
        spec.trailing = small_icon_button(logic::icons::kPin, "Unpin",
                                          action([s = c.s, row] { logic::unpin_row(s, row); }));
        spec.on_context_menu = menu_at([s = c.s, row] { return logic::pinned_menu_items(s, row); }, c.s);
        group->add(components::sidebar_section(std::move(spec)));
      }
      return group;
    });
  });
  return host;
}

toolkit::View* recent_section(const Context& c) {
  auto* host = new toolkit::View(toolkit::Axis::Column);
  host->setObjectName(QStringLiteral("sidebar-research"));
  host->set_layer(0, logic::sidebar_group_style(true));
  toolkit::dyn_child(host, [c]() -> QWidget* {
    // The recent list is the only signal this section is rebuilt for; a change of pins leaves its
    // rows alone.
    const auto recents = c.s.prefs.recent_securities.get();
    return reactive::untrack([&]() -> QWidget* {
      if (recents.empty()) return group_box(false);
      auto* group = group_box();
      SidebarRowSpec header;
      header.title = "Research";
      header.kind = RowKind::SectionHeader;
      header.trailing = toolkit::label("Recent", [] { return logic::caption_secondary_small_style(); });
      group->add(components::sidebar_section(std::move(header)));
      auto* rows = new toolkit::View(toolkit::Axis::Column);
      rows->set_layer(0, logic::sidebar_group_style(true));
      for (const state::RecentSecurity& entry : recents) {
        SidebarRowSpec spec;
        spec.title = entry.symbol;
        spec.on_click = action([c, entry] { logic::open_security(c, entry); });
        spec.is_active =
            test([s = c.s, symbol = entry.symbol] { return logic::security_row_is_active(s, symbol); });
        spec.hover_actions = small_icon_button(
            logic::icons::kPinOutline, "Pin to sidebar", action([s = c.s, entry] {
              // Whether the security is pinned is looked up at the click. This section does not
              // follow the pins, so an answer taken when the row was built could be out of date,
              // and the toggle would go the wrong way.
              const bool pinned = s.prefs.sidebar_pins.with_untracked([&](const logic::Pins& pins) {
                return app::workspace::security_pinned(pins, entry.symbol);
              });
              logic::toggle_security_pin(s.prefs.sidebar_pins, entry.symbol, entry.name, pinned);
            }));
        spec.on_context_menu = menu_at([s = c.s, entry] { return logic::recent_menu_items(s, entry); }, c.s);
        rows->add(components::sidebar_section(std::move(spec)));
      }
      group->add(rows);
      return group;
    });
  });
  return host;
}

// A collapsible section's header: its chevron shows the flag, it highlights with its page.
SidebarRowSpec section_header(const Context& c, std::string title, reactive::Signal<bool> flag,
                              state::View page, std::function<void()> on_click) {
  SidebarRowSpec header;
  header.title = std::move(title);
  header.kind = RowKind::SectionHeader;
  // The null second member gives the chevron no action of its own; a section that wants one, as
  // Charts does, replaces this field.
  header.leading = components::SidebarDisclosure{flag, nullptr};
  header.on_click = action(std::move(on_click));
  header.is_active = test([s = c.s, page] { return logic::page_entry_is_active(s, page); });
  return header;
}

toolkit::View* overview_section(const Context& c) {
  auto* group = group_box();
  group->setObjectName(QStringLiteral("sidebar-overview"));
  const auto flag = c.s.prefs.sidebar_overview_expanded;
  // The header's click passes on the flag along with the page, so the logic function has both the
  // page to open and the section's open state at hand.
  SidebarRowSpec header = section_header(c, "Overview", flag, state::View::Overview, [c, flag] {
    logic::open_section_page(c, state::View::Overview, flag);
  });
  group->add(components::with_tooltip(components::sidebar_section(std::move(header)), state::View::Overview));
  // The body is the group of page entries, built by the same public function that other callers
  // can use.
  group->add(collapsible_body(flag, [c] { return page_group(c); }));
  return group;
}

toolkit::View* charts_section(const Context& c) {
  auto* group = group_box();
  group->setObjectName(QStringLiteral("sidebar-charts"));
  const auto flag = c.s.prefs.sidebar_charts_expanded;
  SidebarRowSpec header = section_header(c, "Charts", flag, state::View::Chart, [c, flag] {
    logic::open_section_page(c, state::View::Chart, flag);
  });
  // Replaces the plain chevron from `section_header` with one that flips the flag itself, so the
  // list can be folded without opening the Chart page.
  header.leading = components::SidebarDisclosure{flag, action([flag] { flag.set(!flag.get_untracked()); })};
  header.trailing = small_icon_button(logic::icons::kPlus, "New chart workspace",
                                      action([c] { logic::new_blank_workspace(c); }), 12, 20);
  // The button has to be named now: `header` is moved from a few steps below, and its members must
  // not be used after that.
  header.trailing->setObjectName(QStringLiteral("sidebar-new-workspace"));
  header.on_context_menu = menu_at([c] { return logic::charts_header_menu_items(c); }, c.s);
  group->add(components::sidebar_section(std::move(header)));
  group->add(collapsible_body(flag, [c]() -> QWidget* {
    auto* rows = new toolkit::View(toolkit::Axis::Column);
    rows->setObjectName(QStringLiteral("sidebar-workspaces"));
    rows->set_layer(0, logic::sidebar_group_style(true));
    // Keyed by id, name and rename mode: a rename or a new workspace rebuilds its own row only.
    using Entry = std::pair<data::repo::WorkspaceSummary, bool>;
    // A workspace "w1" named "Main" has the key "w1", the byte 1, then "Main"; in rename mode the
    // word "rename" comes before the name. Starting or ending a rename thus changes one key, and
    // that row alone is swapped between label and field while the other rows keep their widgets.
    toolkit::keyed_list<Entry, std::string>(
        rows,
        [c] {
          // Both this and the list below are read with tracking, so the entries are made again
          // when the rename target or the list changes. An unset target matches no row.
          const auto renaming = c.s.chart.renaming_workspace.get();
          std::vector<Entry> out;
          for (const auto& row : c.s.chart.workspace_list.get()) out.emplace_back(row, renaming == row.id);
          return out;
        },
        [](const Entry& e) { return e.first.id.str() + (e.second ? "\x01rename" : "\x01") + e.first.name; },
        [c](const Entry& e) -> QWidget* { return workspace_row(c, e.first, e.second); });
    return rows;
  }));
  return group;
}

// The caller supplies the tag list as a function, which is copied into the body and called at each
// opening.
toolkit::View* tags_section(const Context& c, const std::function<QWidget*()>& tags_body) {
  auto* group = group_box();
  group->setObjectName(QStringLiteral("sidebar-tags"));
  const auto flag = c.s.prefs.sidebar_tags_expanded;
  group->add(components::sidebar_section(
      section_header(c, "Tags", flag, state::View::Tags, [c] { logic::open_tags_page(c); })));
  group->add(collapsible_body(flag, [tags_body]() -> QWidget* {
    // Without a function the section opens onto an empty view.
    if (tags_body) return tags_body();
    return new toolkit::View;
  }));
  return group;
}

// Read in a binding, it runs again when the day turns.
std::chrono::year_month_day local_today(const Context& c) {
  // This is read even when the clock decides the date. The read is what ties the calling binding
  // to the change of day; moved into the fallback, it would leave a binding that uses the clock
  // with no reason to run again.
  const core::Date today = ui_context::watched_today();
  // The clock from the inputs wins, converted to a local calendar date; without one the watched
  // date is used as it is.
  return c.clock ? data::local_calendar_date(c.clock->wall()) : today;
}
}  // namespace

// One clickable entry for a page, with its icon and tooltip. The title comes from the sidebar's
// own table if it has one for the page, and otherwise from the page's general label.
toolkit::View* page_entry(const Context& c, state::View page, std::string_view icon) {
  components::SidebarRowSpec spec;
  spec.title = std::string(logic::page_entry_title(page).value_or(state::view_label(page)));
  spec.leading = components::SidebarIcon{std::string(icon)};
  spec.on_click = action([c, page] { logic::request_page(c, page); });
  spec.is_active = test([s = c.s, page] { return logic::page_entry_is_active(s, page); });
  return components::with_tooltip(components::sidebar_section(std::move(spec)), page);
}

// The pages and their order come from the logic side's list, so a page added there appears here by
// itself.
toolkit::View* page_group(const Context& c) {
  auto* group = group_box();
  group->setObjectName(QStringLiteral("sidebar-page-group"));
  for (const logic::PageEntry& entry : logic::page_group_entries())
    group->add(page_entry(c, entry.view, entry.icon));
  return group;
}

// Shows a workspace in one of two forms. `renaming` is part of the row's key in the list, so the
// form never changes in place: the list asks for a new row.
toolkit::View* workspace_row(const Context& c, const data::repo::WorkspaceSummary& row, bool renaming) {
  // The field row gets none of the handlers below, so a click or double click in it edits text and
  // does not open or rename the workspace.
  if (renaming) return rename_row(c, row.id);
  components::SidebarRowSpec spec;
  spec.title = row.name;
  spec.on_click = action([c, id = row.id] { logic::open_workspace(c, id); });
  spec.is_active = test([s = c.s, id = row.id] { return logic::workspace_row_is_active(s, id); });
  spec.hover_actions = actions_group({
      small_icon_button(logic::icons::kPinOutline, "Pin to sidebar",
                        action([pins = c.s.prefs.sidebar_pins, id = row.id] {
                          logic::toggle_workspace_pin(pins, id.str());
                        })),
      small_icon_button(logic::icons::kDownload, "Save workspace to file",
                        action([c, id = row.id] { logic::save_to_file(c, id); })),
  });
  spec.on_double_click = action([c, row] { logic::start_row_rename(c, row); });
  spec.on_context_menu = menu_at([c, row] { return logic::workspace_menu_items(c, row); }, c.s);
  toolkit::View* view = components::sidebar_section(std::move(spec));
  view->setObjectName(QStringLiteral("sidebar-workspace-row"));
  // All workspace rows share one object name; this property tells them apart.
  view->setProperty("workspace_id", QString::fromStdString(row.id.str()));
  return view;
}

// Two lines: the badge, the product name and the buttons on top, and the sync status below. Most
// of it is fixed once built; the update dot and the sync text follow their signals.
toolkit::View* footer(const Context& c) {
  const state::AppState& s = c.s;
  auto* footer = new toolkit::View(toolkit::Axis::Column);
  footer->setObjectName(QStringLiteral("sidebar-footer"));
  toolkit::bind(footer, [] { return logic::footer_row_style(); });
  auto* row = toolkit::box(toolkit::Axis::Row, [] { return logic::footer_top_row_style(); });
  footer->add(row);

  auto* badge = toolkit::box(toolkit::Axis::Row, [] { return logic::footer_logo_badge_style(); });
  badge->add(components::logo_mark(15));
  row->add(badge);
  row->add(toolkit::label("Vek", [] { return logic::footer_product_style(); }));
  row->add(toolkit::box(toolkit::Axis::Row, [] { return logic::footer_spacer_style(); }));

  auto* buttons = toolkit::box(toolkit::Axis::Row, [] { return logic::footer_buttons_style(); });
  toolkit::View* activity =
      small_icon_button(logic::icons::kArrows, "Activity",
                        action([c] { logic::request_page(c, state::View::Transactions); }), 16, 24);
  activity->setObjectName(QStringLiteral("sidebar-activity"));
  buttons->add(activity);
  // Read once and untracked, so the address, and with it whether the button is enabled, stays as
  // it was when the footer was built.
  const std::string guides =
      s.prefs.config.with_untracked([](const auto& layers) { return logic::guides_address(layers); });
  toolkit::View* guide_button = small_icon_button(logic::icons::kBook, "Guides", action([c, guides] {
                                                    // The address and the opener are both checked, so a
                                                    // missing opener turns the click into nothing at
                                                    // all.
                                                    if (!guides.empty() && c.opener)
                                                      app::platform::open_external(c.opener, guides);
                                                  }),
                                                  16, 24);
  guide_button->set_disabled_state(guides.empty());
  buttons->add(guide_button);

  auto* settings_box = toolkit::box(toolkit::Axis::Row, [] { return logic::footer_settings_box_style(); });
  // The spec is filled in by hand here because `small_icon_button` takes a fixed tooltip text, and
  // this button's text has to be worked out at each hover.
  components::IconButtonSpec gear;
  gear.icon = components::SvgSource{std::string(logic::icons::kGear)};
  gear.icon_size = 16;
  gear.button_size = 24;
  gear.on_click = action([c] { logic::request_page(c, state::View::Settings); });
  toolkit::View* gear_button = components::icon_button(std::move(gear));
  gear_button->setObjectName(QStringLiteral("sidebar-settings"));
  // Computed each time it opens, so it names an update found since.
  new toolkit::TooltipController(gear_button, [s]() -> QWidget* {
    return components::plain_tooltip_label(logic::settings_tooltip_text(
        s.status.release_status.get_untracked(), s.status.update_flow_state.get_untracked()));
  });
  settings_box->add(gear_button);
  auto* dot = new toolkit::View(toolkit::Axis::Row);
  dot->setObjectName(QStringLiteral("sidebar-update-dot"));
  // The dot lies in the same box as the gear. Letting the mouse through means that clicks and
  // hovers on the dot still reach the button.
  dot->setAttribute(Qt::WA_TransparentForMouseEvents);
  settings_box->scope().run([&] {
    // The dot is always there; its style alone, chosen from the release and update states, decides
    // how it looks.
    toolkit::bind(dot, [s] {
      return logic::settings_badge_style(s.status.release_status.get(), s.status.update_flow_state.get());
    });
  });
  settings_box->add(dot);
  buttons->add(settings_box);
  row->add(buttons);

  auto* sync = toolkit::label("", [] { return logic::footer_sync_style(); });
  sync->setObjectName(QStringLiteral("sidebar-sync-status"));
  // Kept to one line, so a longer status text cannot make the footer taller.
  sync->set_max_lines(1);
  footer->scope().run([&] {
    // The text is renewed by a new sync, a change of network state, or a new day, since
    // `local_today` is read inside the binding.
    toolkit::bind_text(sync, [s, c] {
      return logic::sync_status_text(s.status.last_sync_at.get(), s.status.network_state.get(),
                                     local_today(c));
    });
  });
  footer->add(sync);
  return footer;
}

toolkit::View* portfolio_card(const state::AppState& s) {
  auto* host = new toolkit::View(toolkit::Axis::Column);
  host->setObjectName(QStringLiteral("sidebar-portfolio-card"));
  app::theme::StyleRecord st;
  // The gap above keeps the card apart from the list: a row the scroll cuts ends there, and
  // never reads as running under the card.
  st.padding = app::theme::Edges{8, 8, 8, 8};
  st.flex_shrink = 0;
  host->set_layer(0, st);
  // The signals, the memo and the effects below are made in the host's scope, so they end with the
  // card.
  toolkit::View* card = host->scope().run([&] {
    auto dismiss = reactive::create_signal(false);
    auto points = reactive::create_signal(std::vector<app::components::QuotePoint>{});
    // While no rate converts what is held the total is unknown: its line would draw zeros.
    const auto known = reactive::create_memo<bool>([snapshot = s.portfolio.portfolio_snapshot] {
      return snapshot.with([](const state::PortfolioSnapshot& p) { return p.totals.known; });
    });
    // Picks the portfolio total out of the series cache and turns it into points for the card's
    // line. It runs again when the cache is replaced or when the total becomes known or unknown.
    reactive::create_effect([series = s.history.series, known, points] {
      std::vector<app::components::QuotePoint> out;
      const state::SeriesCache cache = series.get();
      // A cache that is not there yet, a total that is unknown and a missing series all leave
      // `out` empty, and the effect then clears a line drawn earlier.
      if (cache && known.get()) {
        auto it = cache->find(state::SeriesKey{state::SeriesKind::Total, {}});
        if (it != cache->end())
          for (const auto& p : it->second->points) out.emplace_back(static_cast<double>(p.time), p.value);
      }
      // Another series arriving (a security's history) leaves the total's points as they are.
      const bool same = points.with_untracked([&](const auto& shown) { return shown == out; });
      if (!same) points.set(std::move(out));
    });
    // Until the first snapshot the totals are empty: the card says it is loading (or that
    // the load failed) and leaves the change line out.
    auto headline = reactive::create_signal(std::string());
    reactive::create_effect(
        [total = s.portfolio.total_value_text, error = s.portfolio.portfolio_load_error, headline] {
          std::string next = app::sidebar::portfolio_card_headline(total.get(), error.get());
          // The headline is set only when its text differs, so a new error or total that reads the
          // same does not disturb the card.
          if (headline.get_untracked() != next) headline.set(std::move(next));
        });
    return components::quote_card(dismiss, s.portfolio.change_text, s.portfolio.change_non_negative, headline,
                                  points);
  });
  host->add(card);
  return host;
}

// Puts the whole sidebar together. The sections go into the scroll area in reading order, and the
// card and footer follow outside it, so they stay in view however long the lists grow.
toolkit::View* main_sidebar(const state::AppState& s, SidebarInputs in) {
  Context c = logic::context_of(s, in.scheduler, in.opener);
  // The clock must be set before any section is built: each takes its own copy of the context, and
  // a later change to `c` would not reach those copies.
  c.clock = in.clock;
  auto* column = new toolkit::View(toolkit::Axis::Column);
  column->setObjectName(QStringLiteral("main-sidebar"));
  toolkit::bind(column, [] { return logic::sidebar_column_style(); });

  auto* sections = new toolkit::View(toolkit::Axis::Column);
  toolkit::bind(sections, [] { return logic::sidebar_sections_style(); });
  sections->add(pinned_section(c));
  sections->add(recent_section(c));
  sections->add(overview_section(c));
  sections->add(charts_section(c));
  sections->add(tags_section(c, in.tags_body));
  // The stretch at the end takes up spare height, so short lists stay together at the top and are
  // not spread over the column.
  if (auto* rows = qobject_cast<QBoxLayout*>(sections->layout())) rows->addStretch(1);
  QScrollArea* scroll = toolkit::transparent_scroll_area(sections);
  scroll->setObjectName(QStringLiteral("sidebar-scroll"));
  // The sections give up their height first: a short window keeps the card and the footer.
  scroll->setMinimumHeight(0);
  // The ignored vertical policy disregards the height the sections would like, so long lists
  // scroll instead of making the window taller.
  scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
  auto* scroll_box = new toolkit::View(toolkit::Axis::Column);
  toolkit::bind(scroll_box, [] { return logic::sidebar_scroll_style(); });
  scroll_box->add(scroll);
  column->add(scroll_box);
  // The card and the footer keep their own height, through theme changes and hovers too;
  // the sections take the rest.
  for (toolkit::View* fixed : {portfolio_card(s), footer(c)}) {
    fixed->hold_size_policy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed));
    column->add(fixed);
  }

  first_launch::reveal_region(column, 0, s.status.revealed_regions);
  // The tour's first step points at the sidebar.
  if (const auto& anchor = s.shared->callbacks.pages.register_tour_anchor; anchor && *anchor) {
    (*anchor)(0, [guard = QPointer<QWidget>(column)]() -> app::Rect {
      // A deleted or hidden sidebar answers with a default rectangle.
      if (!guard || !guard->isVisible()) return {};
      const QPoint o = guard->mapTo(guard->window(), QPoint(0, 0));
      // The four numbers are the left, top, right and bottom edges, not a position and a size: a
      // column at (0, 40) that is 240 wide and 700 high gives {0, 40, 240, 740}.
      return {double(o.x()), double(o.y()), double(o.x() + guard->width()), double(o.y() + guard->height())};
    });
  }
  return column;
}

}  // namespace vek::app::ui::sidebar
