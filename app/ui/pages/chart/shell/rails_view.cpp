/*
 * Builds the widgets that fill the chart page's rails and the popovers opened from them: drawing
 * tools, colour swatches, inspector tabs, layout buttons and the chart-type menu with its baseline
 * anchor page. The two rail builders return flat, ordered lists of widgets, separators included,
 * which a container such as the group box then stacks. State comes in as signals and leaves
 * through signals or callbacks, and the style functions read the same signals, so a click changes
 * a value and the look follows from that. Popover and tooltip contents are passed as builder
 * functions, and menus receive live signals rather than values read once.
 */
#include "app/ui/pages/chart/shell/rails_view.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <memory>
#include <utility>

#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/chart/inspector.h"
#include "app/logic/pages/chart/shell/chart_type_menu.h"
#include "app/logic/pages/chart/shell/rails.h"
#include "app/ui/kit/components/anchored_popover.h"
#include "app/ui/kit/components/option_popovers.h"
#include "app/ui/kit/components/tooltips.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/scroll_area.h"
#include "app/ui/kit/toolkit/svg_icon.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/tooltip.h"
#include "app/ui/pages/chart/anchor_rows_view.h"

namespace vek::app::ui::chart_shell {

namespace {
namespace cs = app::chart_shell;
namespace dt = app::drawing_toolbar;
namespace ctm = app::chart_type_menu;
using app::theme::StyleRecord;
using toolkit::Axis;
using toolkit::EventFlow;
using toolkit::View;

// Puts the view in a new row box and returns the box, so callers must place the returned widget,
// not the one they passed in. Object names and click handlers belong on the inner view and are set
// there before wrapping.
QWidget* with_tooltip(QWidget* view, std::function<QWidget*()> content) {
  auto* box = new View(Axis::Row);
  box->add(view);
  // The content builder is called later by the tooltip controller, so the box's scope is kept and
  // the builder runs inside it, rather than in whatever scope happens to be current then.
  const reactive::Scope scope = box->scope();
  new toolkit::TooltipController(
      box, [scope, content = std::move(content)] { return scope.run([&] { return content(); }); });
  return box;
}

// A click toggles a popover of the given width at the anchor.
void install_popover(View* anchor, double width, bool open_left,
                     std::function<QWidget*(std::function<void()>)> content) {
  // The builder is stored here, not called. It is given a close callback, which it may hand on to
  // its rows or ignore.
  components::AnchoredPopoverSpec spec;
  spec.width = width;
  spec.options.open_left = open_left;
  spec.content = std::move(content);
  components::attach_popover_toggle(anchor, std::move(spec));
}

// Either callback may be empty: without `selected` the button never looks selected, and without
// `run` a click does nothing. The predicate is evaluated inside both style functions, so the box
// and its glyph react to the same signals.
View* glyph_button(std::string_view glyph, std::function<bool()> selected, std::function<void()> run) {
  auto* b = toolkit::box(Axis::Row,
                         [selected] { return app::theme::tool_toggle_button_style(selected && selected()); });
  b->add(toolkit::label(glyph, [selected] { return cs::rail_glyph_style(selected && selected()); }));
  // The click is stopped even when there is nothing to run, so it does not travel on to a parent
  // widget.
  b->set_on_click([run = std::move(run)] {
    if (run) run();
    return EventFlow::Stop;
  });
  return b;
}

// An inspector tab: the tool button's look, the selected chip's over it while the inspector
// shows that tab.
View* inspector_tab_button(std::string_view glyph, state::Signal<bool> open,
                           state::Signal<state::InspectorTab> current, state::InspectorTab tab,
                           std::function<void()> run) {
  auto* b = toolkit::box(Axis::Row, [] { return app::theme::tool_toggle_button_style(false); });
  // The base style above is constant; the signals enter through this second binding and the
  // glyph's style. Both take the open flag as well as the current tab, so a change to either one
  // restyles the button.
  toolkit::bind(
      b, [open, current, tab] { return app::theme::selected_chip_style(open.get(), current.get() == tab); },
      1);
  b->add(toolkit::label(glyph, [open, current, tab] {
    return cs::rail_glyph_style(cs::inspector_button_selected(open.get(), current.get(), tab));
  }));
  // Unlike the plain glyph button, `run` is called without a check, so the caller must pass a
  // non-empty function; calling an empty std::function throws.
  b->set_on_click([run = std::move(run)] {
    run();
    return EventFlow::Stop;
  });
  return b;
}

// Each number in a row is how many cells are stacked at that position. A row of {1, 2}, for
// example, draws one cell on the left and, beside it, a column holding two.
QWidget* layout_icon(core::LayoutPreset preset) {
  const auto rows = cs::layout_icon_cells(preset);
  auto* icon = toolkit::box(Axis::Column, cs::layout_icon_style);
  for (const auto& row : rows) {
    auto* line = toolkit::box(Axis::Row, [] { return cs::layout_icon_line_style(true); });
    for (uint8_t cells : row) {
      // A lone cell goes straight into the line; only stacked cells need a column around them.
      if (cells == 1) {
        line->add(toolkit::box(Axis::Row, cs::layout_icon_cell_style));
        continue;
      }
      auto* column = toolkit::box(Axis::Column, [] { return cs::layout_icon_line_style(false); });
      for (uint8_t i = 0; i < cells; ++i) column->add(toolkit::box(Axis::Row, cs::layout_icon_cell_style));
      line->add(column);
    }
    icon->add(line);
  }
  return icon;
}
}  // namespace

// Children are added in the order given. The rail builders already put separators in their lists,
// so none are inserted here.
toolkit::View* rail_group(const Views& children) {
  auto* group = toolkit::box(toolkit::Axis::Column, app::theme::group_box_style);
  for (QWidget* c : children) group->add(c);
  return group;
}

QWidget* rail_separator() {
  auto* line = toolkit::box(toolkit::Axis::Row, app::chart_shell::rail_separator_style);
  line->setObjectName(QStringLiteral("rail-separator"));
  return line;
}

namespace {
// The name with the action's key in the keymap as it is when the tooltip opens.
std::string shortcut_text(const std::string& name, const core::keymap::KeymapAction& action,
                          const KeymapSignal& keymap) {
  // The signal is checked for being alive before it is read, and a dead signal or a null keymap
  // falls back to the bare name. The untracked read keeps an open tooltip from subscribing to the
  // keymap.
  const auto map = keymap.is_alive() ? keymap.get_untracked() : nullptr;
  return map ? app::drawing_toolbar::shortcut_tooltip_text(name, action, *map) : name;
}
}  // namespace

QWidget* shortcut_tooltip(QWidget* view, std::string name, core::keymap::KeymapAction action,
                          KeymapSignal keymap) {
  return with_tooltip(view, [name = std::move(name), action, keymap]() -> QWidget* {
    return components::plain_tooltip_label(shortcut_text(name, action, keymap));
  });
}

// Uses the rails' own tooltip label style, where the plain variant below uses the shared plain
// tooltip label.
QWidget* text_tooltip(QWidget* view, std::string text) {
  return with_tooltip(view, [text = std::move(text)]() -> QWidget* {
    return toolkit::label(text, app::chart_shell::tooltip_label_style);
  });
}

QWidget* plain_text_tooltip(QWidget* view, std::string text) {
  return with_tooltip(
      view, [text = std::move(text)]() -> QWidget* { return components::plain_tooltip_label(text); });
}

// Passes no `selected` predicate, so the button keeps its unselected look. The object name sits on
// the button itself, while the returned widget is the tooltip box around it.
QWidget* rail_collapse_button(std::string_view glyph, reactive::Signal<bool> collapsed,
                              app::chart_shell::Rail rail, app::chart_shell::SettingWriter writer) {
  auto* b = glyph_button(glyph, nullptr, [collapsed, rail, writer] {
    app::chart_shell::collapse_rail(collapsed, rail, writer);
  });
  b->setObjectName(QStringLiteral("rail-collapse"));
  return plain_text_tooltip(b, "Collapse");
}

QWidget* color_swatch_list(reactive::Signal<std::optional<std::string>> drawing_color,
                           state::Slot<void()> apply, std::function<void()> close) {
  namespace cs = app::chart_shell;
  auto* list = toolkit::box(toolkit::Axis::Column, cs::swatch_list_style);
  list->setObjectName(QStringLiteral("color-swatch-list"));
  // The rows' style and click functions keep references to the table's entries. That works because
  // the table lives at namespace scope and outlasts the widgets; a local or temporary list would
  // leave those references dangling.
  for (const cs::Swatch& swatch : cs::kSwatches) {
    auto* row = toolkit::box(toolkit::Axis::Row, cs::swatch_row_style);
    row->setObjectName(QStringLiteral("color-swatch"));
    row->add(toolkit::box(toolkit::Axis::Row, [&swatch] { return cs::swatch_chip_style(swatch); }));
    row->add(toolkit::label(swatch.name, app::theme::caption_primary_style));
    row->set_on_click([&swatch, drawing_color, apply, close] {
      cs::choose_swatch(swatch, drawing_color, apply, close);
      return toolkit::EventFlow::Stop;
    });
    list->add(row);
  }
  return list;
}

namespace {
// The area asks for its bar's width once the bar shows, so the card widens by it rather than
// the bar covering the tools; the copy's height does not follow its width, so this settles.
class BarWidth final : public QObject {
 public:
  // The scroll area is the parent, so Qt deletes this filter together with it, and the stored
  // pointer does not outlive the area. That is why the creator need not keep the result of `new`.
  explicit BarWidth(QScrollArea* area) : QObject(area), area_(area) {
    area->verticalScrollBar()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Hide matters as much as Show, because the extra width must be given back when the bar goes.
    // The event is only observed and still reaches the scroll bar.
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide) area_->updateGeometry();
    return QObject::eventFilter(watched, event);
  }

 private:
  QScrollArea* area_;
};
}  // namespace

// In a window too short for the rail the card takes the window's room and the copy scrolls,
// so every tool stays in reach.
void floating_copy(toolkit::View* stub, bool open_left, std::function<QWidget*()> build) {
  // `build` runs each time the popover asks for its content, so it must return a new widget on
  // each call. The close callback is left unnamed and unused, so a tool picked in the copy does
  // not close the popover through it.
  install_popover(stub, app::chart_shell::kFloatingWidth, open_left,
                  [build = std::move(build)](std::function<void()>) -> QWidget* {
                    QScrollArea* area = toolkit::fitting_scroll_area(build());
                    new BarWidth(area);
                    return area;
                  });
}

// Handlers copy the individual signals and callbacks out of `in`, because they run long after this
// call and the reference may be gone by then.
Views drawing_toolbar(const DrawingInputs& in) {
  namespace dt = app::drawing_toolbar;
  Views out;
  for (size_t g = 0; g < dt::kGroupStarts.size(); ++g) {
    if (g > 0) out.push_back(rail_separator());
    // A group runs from its start index up to the next group's start, and the last one up to the
    // end of the tool table. With starts {0, 2, 5} and eight tools, the groups are [0, 2), [2, 5)
    // and [5, 8). The starts must therefore ascend from 0, or tools would be left out or repeated.
    const size_t end = g + 1 < dt::kGroupStarts.size() ? dt::kGroupStarts[g + 1] : dt::kTools.size();
    for (size_t i = dt::kGroupStarts[g]; i < end; ++i) {
      const dt::ToolRecord& tool = dt::kTools[i];
      auto* b = glyph_button(
          tool.glyph, [active = in.active_tool, t = tool.tool] { return active.get() == t; },
          [active = in.active_tool, t = tool.tool] { dt::choose_tool(active, t); });
      b->setObjectName(QStringLiteral("rail-tool"));
      out.push_back(shortcut_tooltip(b, std::string(tool.name), dt::tool_action(tool.tool), in.keymap));
    }
  }
  out.push_back(rail_separator());

  auto* color = toolkit::box(toolkit::Axis::Row, app::theme::square_icon_button_style);
  color->setObjectName(QStringLiteral("rail-color"));
  color->add(toolkit::box(toolkit::Axis::Row, [c = in.drawing_color] {
    return app::chart_shell::color_button_swatch_style(c.get());
  }));
  // The popover's close callback is passed through to the swatch rows, so choosing a colour can
  // also dismiss the list.
  install_popover(color, 120, false,
                  [c = in.drawing_color, apply = in.apply_color](std::function<void()> close) {
                    return color_swatch_list(c, apply, std::move(close));
                  });
  out.push_back(plain_text_tooltip(color, "Color"));

  auto* del = toolkit::box(toolkit::Axis::Row, app::chart_shell::delete_button_style);
  del->setObjectName(QStringLiteral("rail-delete"));
  auto* bin =
      new toolkit::SvgIcon(QByteArray::fromStdString(std::string(app::chart_shell::delete_icon_svg())));
  toolkit::bind(bin, app::chart_shell::delete_icon_style);  // the button's colour, negative under the pointer
  del->add(bin);
  del->set_on_click([handler = in.delete_selected] {
    dt::run_if_present(handler);
    return toolkit::EventFlow::Stop;
  });
  out.push_back(shortcut_tooltip(
      del, "Delete selected",
      core::keymap::KeymapAction::plain(core::keymap::KeymapAction::Kind::ChartDeleteSelectedDrawing),
      in.keymap));
  return out;
}

// The order is inspector tabs, a separator, then layout buttons; a second separator and the save
// button follow only when a save callback was given.
Views workspace_tools(const ToolsInputs& in) {
  namespace cs = app::chart_shell;
  Views out;
  const auto& page = in.page;
  for (const cs::InspectorButton& tab : cs::kInspectorButtons) {
    // `page` is a reference into `in`, so the click function captures it by value to keep its own
    // copies of the signals.
    auto* b = inspector_tab_button(tab.glyph, page.inspector_open, page.inspector_tab, tab.tab,
                                   [page, target = in.config_target, t = tab.tab] {
                                     app::inspector::toggle_tab(page.inspector_open, page.inspector_tab,
                                                                page.config, target, t);
                                   });
    b->setObjectName(QStringLiteral("rail-inspector-tab"));
    // The tab's name and key, in the tooltip label of the workspace tools.
    out.push_back(with_tooltip(
        b,
        [name = std::string(tab.name), action = core::keymap::KeymapAction::plain(tab.action),
         keymap = in.keymap]() -> QWidget* {
          return toolkit::label(shortcut_text(name, action, keymap), app::chart_shell::tooltip_label_style);
        }));
  }
  out.push_back(rail_separator());
  for (const cs::LayoutButton& layout : cs::kLayoutButtons) {
    // The preset is compared inside the style function, so the highlight follows the workspace.
    // With no workspace the test is false and no layout button looks selected.
    auto* b = toolkit::box(toolkit::Axis::Row, [ws = page.workspace, preset = layout.preset] {
      return app::theme::tool_toggle_button_style(
          ws.with([&](const auto& w) { return w && w->layout == preset; }));
    });
    b->setObjectName(QStringLiteral("rail-layout"));
    b->add(layout_icon(layout.preset));
    b->set_on_click([set = in.set_layout, preset = layout.preset] {
      if (set) set(preset);
      return toolkit::EventFlow::Stop;
    });
    out.push_back(text_tooltip(b, std::string(layout.tooltip)));
  }
  // Testing the callback here lets the click handler below call it unchecked, and leaves no stray
  // separator at the end of the rail when saving is not offered.
  if (in.save) {
    out.push_back(rail_separator());
    auto* save = toolkit::box(toolkit::Axis::Row, [] { return app::theme::icon_button_style(true); });
    save->setObjectName(QStringLiteral("rail-export"));
    save->add(toolkit::label("⤓", app::theme::body_secondary_style));
    save->set_on_click([run = in.save] {
      run();
      return toolkit::EventFlow::Stop;
    });
    out.push_back(text_tooltip(save, "Save workspace"));
  }
  return out;
}

// `editor_at_first` is the starting editor mode: the date or value constant opens that editor at
// once, and any other number shows neither. Going back does not close the popover, it only clears
// `anchor_page`.
QWidget* baseline_anchor_panel(std::function<void(const core::ChartType&)> pick, std::function<void()> close,
                               reactive::Signal<bool> anchor_page, uint8_t editor_at_first) {
  namespace ctm = app::chart_type_menu;
  using toolkit::Axis;
  // The texts are held by the panel rather than by the editor rows, so half-typed input survives
  // closing one editor or switching to the other. A newly built panel starts with both empty.
  auto mode = reactive::create_signal<uint8_t>(editor_at_first);
  auto date_text = reactive::create_signal(std::string());
  auto value_text = reactive::create_signal(std::string());
  auto* panel = toolkit::box(Axis::Column, ctm::anchor_page_style);
  panel->setObjectName(QStringLiteral("baseline-anchor-panel"));

  auto* header = toolkit::box(Axis::Row, ctm::anchor_header_style);
  auto* back = toolkit::label("←", ctm::back_button_style);
  back->setObjectName(QStringLiteral("anchor-back"));
  back->set_on_click([anchor_page] {
    // Clearing this signal is what leaves the page: the menu's child builder reads it and puts the
    // type list back. The signal belongs to the caller, so it is checked for being alive first.
    if (anchor_page.is_alive()) anchor_page.set(false);
    return toolkit::EventFlow::Stop;
  });
  header->add(back);
  header->add(toolkit::label("Baseline anchor", ctm::anchor_title_style));
  panel->add(header);

  // Adds the option to the panel at once, so the order of the calls is the order on screen. It
  // captures locals by reference and must not be kept beyond this function.
  const auto option = [&](std::string_view text, std::function<void()> run) {
    auto* o = toolkit::label(text, ctm::option_style);
    o->setObjectName(QStringLiteral("anchor-option"));
    o->set_on_click([run = std::move(run)] {
      run();
      return toolkit::EventFlow::Stop;
    });
    panel->add(o);
  };
  using AK = core::BaselineAnchor::Kind;
  option("Range start", [pick, close] { ctm::pick_anchor(AK::RangeStart, pick, close); });
  option("First bar", [pick, close] { ctm::pick_anchor(AK::FirstBar, pick, close); });
  // Adds a holder that stays in the panel and fills it only while `mode` equals `which`, so an
  // editor opens in its own place instead of at the panel's end.
  const auto editor = [&](uint8_t which, bool date) {
    auto* holder = toolkit::box(Axis::Column, [] {
      app::theme::StyleRecord s;
      s.width = app::theme::Length::percent(100);
      return s;
    });
    toolkit::dyn_child(
        holder, [mode, which, date, pick, close, text = date ? date_text : value_text]() -> QWidget* {
          // This is meant to be the one tracked read. The row is built untracked, since a read of
          // the text signal during construction would otherwise rebuild the editor on an edit and
          // discard the row being typed in.
          if (mode.get() != which) return nullptr;
          return reactive::untrack([&]() -> QWidget* {
            ui::chart::AnchorCommit commit;
            commit.text = text;
            // Turns a typed payload into a baseline chart type: a date gives an ExactDate anchor,
            // and a decimal such as 100 gives a Value anchor with value 100. Any other payload
            // leaves the anchor at its defaults.
            commit.edit = [](const app::chart_inputs::TypedEdit& e) {
              core::BaselineAnchor a;
              if (const auto* d = std::get_if<core::Date>(&e.payload)) {
                a.kind = AK::ExactDate;
                a.date = *d;
              } else if (const auto* v = std::get_if<core::Decimal>(&e.payload)) {
                a.kind = AK::Value;
                a.value = *v;
              }
              return ctm::baseline(a);
            };
            // The choice is delivered before the popover is told to close, and either callback may
            // be empty.
            commit.apply = [pick, close](core::ChartType t) {
              if (pick) pick(t);
              if (close) close();
            };
            return date ? static_cast<QWidget*>(ui::chart::anchor_date_row(std::move(commit)))
                        : static_cast<QWidget*>(ui::chart::anchor_value_row(std::move(commit)));
          });
        });
    panel->add(holder);
  };
  // Each option is directly followed by its editor's holder, so the editor unfolds right below it.
  // Both share the single `mode` value, so opening one editor replaces the other.
  option("Exact date", [mode] { ctm::toggle_editor(mode, ctm::kDateEditor); });
  editor(ctm::kDateEditor, true);
  option("Value…", [mode] { ctm::toggle_editor(mode, ctm::kValueEditor); });
  editor(ctm::kValueEditor, false);
  return panel;
}

// The root widget stays while its one dynamic child switches between the type list and the anchor
// page, so moving between them does not reopen the popover.
QWidget* chart_type_menu(std::function<void(const core::ChartType&)> choose,
                         reactive::Signal<core::ChartType> current, reactive::Signal<size_t> subjects,
                         std::function<void()> close) {
  namespace ctm = app::chart_type_menu;
  // Created anew for each menu, so a menu opens on the list even if the last one was left on the
  // anchor page.
  auto anchor_page = reactive::create_signal(false);
  auto* root = toolkit::box(toolkit::Axis::Column, ctm::list_style);
  root->setObjectName(QStringLiteral("chart-type-menu"));
  toolkit::dyn_child(root, [=]() -> QWidget* {
    const bool anchors = anchor_page.get();
    // Only `anchor_page` should rebuild the child. The rows read `subjects` and `current` in their
    // own style functions, so a change there restyles them without recreating the list.
    return reactive::untrack([&]() -> QWidget* {
      if (anchors) return baseline_anchor_panel(choose, close, anchor_page);
      auto* list = toolkit::box(toolkit::Axis::Column, ctm::list_style);
      for (const core::ChartType& row : ctm::kRows) {
        auto* r = toolkit::label(ctm::type_label(row), [row, current, subjects] {
          return ctm::row_style(ctm::row_disabled(row, subjects.get()),
                                ctm::row_selected(row, current.get()));
        });
        r->setObjectName(QStringLiteral("chart-type-row"));
        // The subject count is read at the moment of the click, not when the row was built, so the
        // decision uses the value current at that time.
        r->set_on_click([row, subjects, anchor_page, choose, close] {
          (void)ctm::click_row(row, subjects.get_untracked(), anchor_page, choose, close);
          return toolkit::EventFlow::Stop;
        });
        list->add(r);
      }
      return list;
    });
  });
  return root;
}

// Shows and changes the type of the selection's primary pane. The button's label and the menu
// share the same two derived signals, so an open menu keeps up when the selection or the workspace
// changes.
QWidget* chart_type_button(reactive::Signal<std::optional<core::ChartWorkspace>> workspace,
                           reactive::Signal<state::PaneSelection> selection,
                           std::function<void(const core::ChartType&)> set, KeymapSignal keymap) {
  namespace ctm = app::chart_type_menu;
  auto* button = toolkit::box(toolkit::Axis::Row, ctm::button_style);
  button->setObjectName(QStringLiteral("chart-type-button"));
  // These start as placeholders; the derivations below supply the real values.
  auto current = reactive::create_signal(core::ChartType{});
  auto subjects = reactive::create_signal(size_t{0});
  // Running the derivations in the button's scope ties them to the button's lifetime instead of
  // the caller's scope.
  button->scope().run([&] {
    toolkit::derive<core::ChartType>(button, current, [workspace, selection] {
      const size_t pane = selection.get().primary;
      return workspace.with([&](const auto& ws) { return ctm::pane_type(ws, pane); });
    });
    toolkit::derive<size_t>(button, subjects, [workspace, selection] {
      const size_t pane = selection.get().primary;
      return workspace.with([&](const auto& ws) { return ctm::pane_subjects(ws, pane); });
    });
  });
  auto* name = toolkit::label("", app::theme::caption_primary_style);
  name->setObjectName(QStringLiteral("chart-type-name"));
  toolkit::bind_text(name, [current] { return std::string(ctm::type_label(current.get())); });
  button->add(name);
  button->add(toolkit::label("▾", app::theme::caption_tertiary_style));
  // The menu is held to a height of 360, whether it shows the list or the anchor page.
  install_popover(button, 180, false, [set, current, subjects](std::function<void()> close) {
    auto* menu = chart_type_menu(set, current, subjects, std::move(close));
    menu->setMaximumHeight(360);
    return menu;
  });
  return with_tooltip(button, [keymap]() -> QWidget* {
    // The keymap is looked up when the tooltip opens, so a changed shortcut appears the next time.
    // Without a live keymap the text is simply the button's name.
    const auto map = keymap.is_alive() ? keymap.get_untracked() : nullptr;
    return components::plain_tooltip_label(map ? ctm::button_tooltip(*map) : std::string("Chart type"));
  });
}

}  // namespace vek::app::ui::chart_shell
