/*
 * Turns a workspace signal into a scrolling list of panes, with a row of buttons for each drawing
 * and indicator. objects_tab waits for the first full opening, then objects_tab_body derives one
 * model signal of pane groups and packs the workspace's getters and setters into a row context.
 * objects_panel splits that model into a keyed list of panes, each holding a keyed list of lines
 * from section_lines. Data flows one way: a button reads the current list, commits a whole new one
 * through the context, and the row is replaced once the model yields a different key. Rows
 * therefore hold plain copies of what they show, apart from a drawing's selection, which is
 * reactive.
 */
#include "app/ui/pages/chart/inspector/objects_view.h"

#include <QScrollArea>
#include <memory>
#include <string>
#include <utility>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/chart/inspector/objects_styles.h"
#include "app/logic/pages/chart/objects.h"
#include "app/logic/pages/chart/page_readers.h"
#include "app/ui/kit/components/tooltips.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/scroll_area.h"
#include "app/ui/kit/toolkit/svg_icon.h"
#include "app/ui/window/customize/helpers_view.h"

namespace vek::app::ui {

void apply_chart_piece_style(toolkit::View* view, std::function<app::theme::StyleRecord()> style) {
  toolkit::bind(view, std::move(style));
}

}  // namespace vek::app::ui

namespace vek::app::ui::inspector {

namespace {
namespace ins = app::inspector;
using toolkit::Axis;

// Copies exactly the view's length, so the text need not end in a null.
QByteArray bytes(std::string_view s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

// A 20 px box holding a 12 px line icon, explained by its tooltip. Without a click it is
// the locked delete: grey, no pointer, no hover.
QWidget* icon_cell(std::string_view svg, bool dim, std::string_view tooltip,
                   std::function<toolkit::EventFlow()> click, const char* name) {
  // Taken before click is moved from further down; testing click after the move would be
  // unreliable.
  const bool live = static_cast<bool>(click);
  auto* box = toolkit::box(Axis::Row, live ? ins::row_icon_button_style : ins::locked_delete_style);
  box->setObjectName(QString::fromUtf8(name));
  auto* icon = new toolkit::SvgIcon(bytes(svg));
  if (live)
    toolkit::bind(icon, [dim] { return ins::row_icon_style(dim); });
  else
    toolkit::bind(icon, [] {
      // The color is looked up inside the binding rather than once outside it, so the locked icon
      // follows a theme change.
      app::theme::StyleRecord s = ins::row_icon_style(false);
      s.color = app::theme::color(app::theme::ThemeToken::BorderStrong);
      return s;
    });
  box->add(icon);
  // The inert box keeps its click too: no button's click reaches the row.
  box->set_on_click(live ? std::move(click) : [] { return toolkit::EventFlow::Stop; });
  return components::hint_tooltip(box, tooltip);
}

// One line of a pane's section, keyed by everything its view shows, so a change rebuilds
// only the lines it touches.
struct SectionLine {
  enum class Kind : uint8_t { Title, Heading, Drawing, Indicator };
  Kind kind = Kind::Title;
  // Identity in the keyed list. Anything a row displays or captures by value must be part of it,
  // or the old row would stay on screen with outdated content.
  std::string key;
  std::string text;
  // Filled for Drawing lines; the other kinds leave it default, just as indicator is filled for
  // Indicator lines alone.
  app::inspector_lists::ObjectRow drawing;
  app::inspector_lists::ObjectIndicatorRow indicator;
};

// Flattens one pane group into display order: title, then drawings under their heading, then
// indicators under theirs. A heading is left out when its list is empty. The leading "t", "d", "i"
// or "h-" keeps keys of different kinds apart.
std::vector<SectionLine> section_lines(const app::inspector_lists::PaneObjects& group) {
  // Separates the fields, so that label "ab" with glyph "c" and label "a" with glyph "bc" do not
  // run together into the same key.
  constexpr char kSep = '\x1f';
  std::vector<SectionLine> out;
  // The 3 covers the title and the two possible headings.
  out.reserve(group.drawings.size() + group.indicators.size() + 3);
  out.push_back({SectionLine::Kind::Title, std::string("t") + kSep + group.title, group.title, {}, {}});
  if (!group.drawings.empty()) out.push_back({SectionLine::Kind::Heading, "h-drawings", "Drawings", {}, {}});
  for (const auto& row : group.drawings) {
    // The last two characters are the hidden and locked flags: a hidden, unlocked drawing ends in
    // "10". Locking it gives "11", a new key, so its row is built anew with the other icons.
    std::string key = std::string("d") + kSep + row.id.str() + kSep + row.label + kSep + row.glyph + kSep +
                      (row.hidden ? '1' : '0') + (row.locked ? '1' : '0');
    out.push_back({SectionLine::Kind::Drawing, std::move(key), {}, row, {}});
  }
  if (!group.indicators.empty())
    out.push_back({SectionLine::Kind::Heading, "h-indicators", "Indicators", {}, {}});
  for (const auto& row : group.indicators) {
    // The index belongs in the key because the row's buttons capture it. If the indicators at 0, 1
    // and 2 become two at 0 and 1, the shifted rows get new keys and are rebuilt; a kept row would
    // toggle or delete the wrong entry. It also tells apart two indicators with equal labels.
    std::string key = std::string("i") + kSep + std::to_string(row.index) + kSep + row.label + kSep +
                      (row.visible ? '1' : '0');
    out.push_back({SectionLine::Kind::Indicator, std::move(key), {}, {}, row});
  }
  return out;
}

// A section's title or sub-heading, restyled with the theme.
toolkit::TextLabel* heading(std::string_view text, bool caption) {
  return toolkit::label(text, [caption] {
    return caption ? app::inspector::objects_pane_heading_style()
                   : app::inspector::objects_sub_heading_style();
  });
}
}  // namespace

toolkit::View* drawing_row(const app::objects::RowContext& c, size_t pane,
                           const app::inspector_lists::ObjectRow& row) {
  namespace ins = app::inspector;
  auto* box = new toolkit::View(toolkit::Axis::Row);
  box->setObjectName(QStringLiteral("objects-drawing-row"));
  box->setProperty("drawing_id", QString::fromStdString(row.id.str()));
  // Runs in the box's scope, tying the selection signal and its derivation to this row rather than
  // to whatever is building it.
  box->scope().run([&] {
    auto selected = reactive::create_signal(false);
    // Copies the id, since row is a reference that need not outlive this call while the derivation
    // runs later.
    toolkit::derive<bool>(box, selected, [c, pane, id = row.id] {
      return app::objects::is_drawing_selected(c.selection, c.workspace_id, pane, id);
    });
    apply_chart_piece_style(box, [selected] { return ins::object_row_style(selected.get()); });
  });
  box->set_on_click([c, pane, id = row.id] {
    return app::objects::select_only_drawing(c.selection, c.workspace_id, pane, id);
  });
  // A plain copy is enough: toggling the flag changes the line's key, which replaces the whole
  // row.
  const bool hidden = row.hidden;
  box->add(toolkit::label(row.glyph, [hidden] { return ins::drawing_glyph_style(hidden); }));
  box->add(toolkit::label(row.label, [hidden] { return ins::drawing_title_style(hidden); }));

  // Called at click time, so a toggle starts from the pane's current list and not from the one
  // present when the row was built. Without a getter it yields an empty list.
  auto get = [c, pane] { return c.pane_drawings ? c.pane_drawings(pane) : std::vector<core::Drawing>{}; };
  auto apply = [c, pane](const std::vector<core::Drawing>& list) {
    if (c.commit_drawings) c.commit_drawings(pane, list);
  };
  // The icon shows the present state and the tooltip names the action: a hidden drawing has the
  // crossed eye, dimmed, with "Show".
  box->add(icon_cell(
      hidden ? ins::eye_off_icon_svg() : ins::eye_icon_svg(), hidden, hidden ? "Show" : "Hide",
      [get, apply, id = row.id] { return app::objects::toggle_drawing_hidden(get, apply, id); },
      "objects-visibility"));
  box->add(icon_cell(
      row.locked ? ins::lock_icon_svg() : ins::unlock_icon_svg(), row.locked, row.locked ? "Unlock" : "Lock",
      [get, apply, id = row.id] { return app::objects::toggle_drawing_lock(get, apply, id); },
      "objects-lock"));
  // A locked drawing passes an empty click, which icon_cell turns into the inert grey cell; the
  // lock button beside it stays live, so the user can unlock first.
  if (row.locked)
    box->add(icon_cell(ins::trash_icon_svg(), false, "Unlock to delete", {}, "objects-delete-locked"));
  else
    box->add(icon_cell(
        ins::trash_icon_svg(), false, "Delete",
        [c, pane, id = row.id] { return ins::delete_drawing(c, pane, id); }, "objects-delete"));
  return box;
}

// Works like drawing_row but without selection: the row style is fixed to unselected and the row
// itself has no click handler. Entries are addressed by index instead of id.
toolkit::View* indicator_row(const app::objects::RowContext& c, size_t pane,
                             const app::inspector_lists::ObjectIndicatorRow& row) {
  namespace ins = app::inspector;
  auto* box = toolkit::box(toolkit::Axis::Row, [] { return ins::object_row_style(false); });
  box->setObjectName(QStringLiteral("objects-indicator-row"));
  const bool visible = row.visible;
  box->add(toolkit::label(row.label, [visible] { return ins::indicator_title_style(visible); }));
  auto get = [c, pane] {
    return c.pane_indicators ? c.pane_indicators(pane) : std::vector<core::IndicatorInstance>{};
  };
  auto apply = [c, pane](const std::vector<core::IndicatorInstance>& list) {
    if (c.commit_indicators) c.commit_indicators(pane, list);
  };
  const size_t index = row.index;
  box->add(icon_cell(
      visible ? ins::eye_icon_svg() : ins::eye_off_icon_svg(), !visible, visible ? "Hide" : "Show",
      [get, apply, index] { return app::objects::toggle_indicator(get, apply, index); },
      "objects-visibility"));
  box->add(icon_cell(
      ins::pencil_icon_svg(), false, "Edit in Indicators",
      [edit = c.edit_indicators] {
        // The callback gets neither pane nor index, so it cannot tell which row was clicked. The
        // click is stopped even when no callback is set.
        if (edit) edit();
        return toolkit::EventFlow::Stop;
      },
      "objects-edit"));
  box->add(icon_cell(
      ins::trash_icon_svg(), false, "Delete",
      [get, apply, index] { return app::objects::remove_indicator(get, apply, index); }, "objects-delete"));
  return box;
}

// Reads groups at two levels. The outer list depends on pane indexes, the inner ones on a single
// pane's lines. With objects in panes 0 and 2, a new drawing in pane 2 leaves the outer keys at 0
// and 2, so both sections stay and one line is added. This relies on each pane index occurring
// once in groups, as the inner lookup stops at the first match.
toolkit::View* objects_panel(const app::objects::RowContext& c,
                             reactive::Signal<std::vector<app::inspector_lists::PaneObjects>> groups) {
  namespace ins = app::inspector;
  auto* column = toolkit::box(toolkit::Axis::Column, ins::objects_sections_style);
  column->setObjectName(QStringLiteral("objects-panel"));
  // A section per pane with objects; its lines follow its own group.
  toolkit::keyed_list<size_t, size_t>(
      column,
      [groups] {
        return groups.with([](const std::vector<app::inspector_lists::PaneObjects>& list) {
          std::vector<size_t> panes;
          for (const auto& g : list) panes.push_back(g.pane_index);
          return panes;
        });
      },
      [](size_t pane) { return pane; },
      [c, groups](size_t pane) -> QWidget* {
        auto* section = toolkit::box(toolkit::Axis::Column, ins::objects_section_style);
        section->setObjectName(QStringLiteral("objects-section"));
        toolkit::keyed_list<SectionLine, std::string>(
            section,
            [groups, pane] {
              return groups.with([pane](const std::vector<app::inspector_lists::PaneObjects>& list) {
                for (const auto& g : list)
                  if (g.pane_index == pane) return section_lines(g);
                // Reached when the pane has no group in the current model; the section then has no
                // lines, not even a title.
                return std::vector<SectionLine>{};
              });
            },
            [](const SectionLine& line) { return line.key; },
            [c, pane](const SectionLine& line) -> QWidget* {
              switch (line.kind) {
                case SectionLine::Kind::Title: return heading(line.text, true);
                case SectionLine::Kind::Heading: return heading(line.text, false);
                case SectionLine::Kind::Drawing: return drawing_row(c, pane, line.drawing);
                case SectionLine::Kind::Indicator: break;
              }
              // Indicator lines break out of the switch to here, which gives the function a return
              // on every path.
              return indicator_row(c, pane, line.indicator);
            });
        return section;
      });
  return column;
}

QWidget* objects_tab_body(const ObjectsTabInputs& in, bool ready) {
  namespace ins = app::inspector;
  // Returns before any model or subscription is created, so a tab that has not opened yet does no
  // work on the workspace.
  if (!ready) {
    auto* box = toolkit::box(toolkit::Axis::Column, ins::objects_loading_box_style);
    box->setObjectName(QStringLiteral("objects-loading"));
    box->add(customize::skeleton_bar(120));
    return box;
  }
  auto* outer = toolkit::box(toolkit::Axis::Column, ins::objects_outer_style);
  outer->setObjectName(QStringLiteral("objects-tab-body"));
  auto* host = toolkit::box(toolkit::Axis::Column, ins::objects_panel_box_style);
  app::objects::RowContext c;
  outer->scope().run([&] {
    auto model = reactive::create_signal(std::vector<app::inspector_lists::PaneObjects>());
    // Labels are computed from the securities and holdings as well as the workspace, so a change
    // in any of the three recomputes the groups.
    app::chart_bindings::mirror_if_changed<app::inspector_lists::PaneObjects>(model, [in] {
      const app::objects::LabelContext labels{in.securities.get(), in.holding_rows.get()};
      return in.workspace.with([&](const auto& ws) { return app::objects::build_pane_objects(labels, ws); });
    });
    // Seeded without tracking, which keeps the surrounding build from depending on the id; the
    // derivation below carries later changes into the signal.
    auto open_id = reactive::create_signal(in.workspace_id.get_untracked());
    toolkit::derive<std::optional<core::WorkspaceId>>(outer, open_id,
                                                      [id = in.workspace_id] { return id.get(); });
    c.workspace_id = open_id;
    c.selection = in.selection;
    // Untracked because this serves button clicks, which need the value of the moment and no
    // subscription.
    c.pane_drawings = [ws = in.workspace](size_t i) {
      return ws.with_untracked([i](const auto& w) { return app::chart_page::pane_drawings(i, w); });
    };
    c.pane_indicators = [ws = in.workspace](size_t i) {
      return ws.with_untracked([i](const auto& w) { return app::chart_page::pane_indicators(i, w); });
    };
    c.commit_drawings = in.set_drawings;
    c.commit_indicators = in.set_indicators;
    c.edit_indicators = in.show_indicators_tab;
    auto* panel = new toolkit::View(toolkit::Axis::Column);
    // The lambda is called on the spot, so this is a fixed style and not a binding.
    panel->set_layer(0, [] {
      app::theme::StyleRecord st;
      st.width = app::theme::Length::percent(100);
      return st;
    }());
    // Built again only between empty and not: a change inside rebuilds just the lines it
    // touches.
    const auto empty = reactive::create_memo<bool>(
        [model] { return model.with([](const auto& groups) { return groups.empty(); }); });
    // Captures c by value, so every field of the context has to be assigned before this point.
    toolkit::dyn_child(panel, [c, model, empty]() -> QWidget* {
      const bool none = empty.get();
      // Leaves empty as the one tracked read. Signals read while building the panel would
      // otherwise cause it to be rebuilt whole.
      return reactive::untrack([&]() -> QWidget* {
        if (!none) return objects_panel(c, model);
        auto* box = toolkit::box(toolkit::Axis::Column, ins::objects_empty_box_style);
        box->setObjectName(QStringLiteral("objects-empty"));
        box->add(toolkit::label(ins::kObjectsEmptyText, ins::objects_empty_text_style));
        return box;
      });
    });
    host->add(panel);
    // Takes the rest of the height, so a short list stays at the top.
    host->add(toolkit::grow_spacer());
  });
  QScrollArea* scroll = toolkit::controls_scroll_area(host);
  scroll->setObjectName(QStringLiteral("objects-scroll"));
  scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  outer->add(scroll);
  return outer;
}

QWidget* objects_tab(const ObjectsTabInputs& in, reactive::Signal<bool> fully_open) {
  auto* tab = new toolkit::View(toolkit::Axis::Column);
  tab->setObjectName(QStringLiteral("inspector-objects"));
  toolkit::bind(tab, app::inspector::objects_outer_style);
  // Once slid in, the tab stays built: a later slide out does not bring the bar back.
  reactive::Signal<bool> ready;
  // Assigns ready within the tab's scope; the handle declared above is not usable until this has
  // run, so the dyn_child below must come after it.
  tab->scope().run([&] {
    // If the inspector is already open, this starts as true and the loading bar is skipped.
    ready = reactive::create_signal(fully_open.get_untracked());
    reactive::create_effect([fully_open, ready] {
      // Moves from false to true and not back: open, closed, open again sets it once. The
      // untracked read keeps the effect from depending on the signal it writes.
      if (fully_open.get() && !ready.get_untracked()) ready.set(true);
    });
  });
  toolkit::dyn_child(tab, [in, ready] { return objects_tab_body(in, ready.get()); });
  return tab;
}

}  // namespace vek::app::ui::inspector
