/*
 * Builds the inspector as one widget tree, a row of tab cells and a close glyph over one content
 * holder per tab. After the build it is driven by the signals in its inputs: clicks go out to the
 * tab signal and the open flag, and the style callbacks that read the tab signal restyle cells and
 * holders. A binding on the panel combines the open flag, docking, width and slide progress into
 * the placement and the fully-open flag that the host and the tab contents read.
 */
#include "app/ui/pages/chart/inspector_panel_view.h"

#include <memory>
#include <string>

#include "app/logic/kit/animation/presence.h"
#include "app/logic/pages/chart/inspector.h"
#include "app/logic/pages/chart/shell/page_root.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::inspector {

namespace cs = app::chart_shell;
using toolkit::Axis;

QWidget* panel_shell(const PanelInputs& in, std::vector<InspectorTabSpec> tabs) {
  auto* panel = toolkit::box(Axis::Column, cs::panel_style);
  panel->setObjectName(QStringLiteral("inspector-panel"));

  auto* header = toolkit::box(Axis::Row, cs::header_style);
  header->setObjectName(QStringLiteral("inspector-header"));
  auto* strip = toolkit::box(Axis::Row, [] {
    app::theme::StyleRecord s;
    s.flex_grow = 1;
    // A zero minimum lets the tab strip give way in a narrow panel, so the close box keeps its
    // room.
    s.min_width = app::theme::Length::px(0);
    return s;
  });
  strip->setObjectName(QStringLiteral("inspector-tabs"));
  // Passed to select_tab with each click. It records the tab through the config signal first, then
  // under the setting key if a saver was given.
  const auto changed = [in](state::InspectorTab tab) {
    app::inspector::persist_last_tab(in.config, std::nullopt, tab);
    if (in.save_setting)
      in.save_setting("charts.inspector.last_tab", std::string(app::inspector::tab_setting_text(tab)));
  };
  for (const InspectorTabSpec& spec : tabs) {
    auto* cell = toolkit::box(
        Axis::Row, [current = in.tab, t = spec.tab] { return cs::tab_label_style(current.get() == t); });
    cell->setObjectName(QStringLiteral("inspector-tab"));
    cell->add(toolkit::label(spec.label, [current = in.tab, t = spec.tab] {
      app::theme::StyleRecord s = cs::tab_label_style(current.get() == t);
      // The label carries the text; its cell the room, the underline and the pointer.
      app::theme::StyleRecord text;
      text.font_size = s.font_size;
      text.font_weight = s.font_weight;
      text.color = s.color;
      text.hover = s.hover;
      return text;
    }));
    cell->set_on_click([current = in.tab, t = spec.tab, changed] {
      (void)app::inspector::select_tab(current, t, changed);
      return toolkit::EventFlow::Stop;
    });
    strip->add(cell);
  }
  header->add(strip);
  auto* close_box = toolkit::box(Axis::Row, cs::close_box_style);
  auto* close = toolkit::label("\u00d7", cs::close_glyph_style);
  close->setObjectName(QStringLiteral("inspector-close"));
  close->set_on_click([open = in.open] {
    // The glyph holds a copy of the signal, which may have died by the time of the click.
    if (open.is_alive()) open.set(false);
    return toolkit::EventFlow::Stop;
  });
  close_box->add(close);
  header->add(close_box);
  panel->add(header);

  auto* content = toolkit::box(Axis::Column, cs::fill_style);
  content->setObjectName(QStringLiteral("inspector-content"));
  // Switching tabs only restyles the holders, so a content widget keeps its state while another
  // tab shows. A tab without a builder, or whose builder returns null, still gets its holder, left
  // empty.
  for (InspectorTabSpec& spec : tabs) {
    auto* holder = toolkit::box(
        Axis::Column, [current = in.tab, t = spec.tab] { return cs::tab_content_style(current.get() == t); });
    holder->setObjectName(QStringLiteral("inspector-tab-content"));
    if (spec.build)
      if (QWidget* view = spec.build(in.fully_open)) holder->add(view);
    content->add(holder);
  }
  panel->add(content);

  // The slide: a presence over the open flag, sampled per frame; the placement and the
  // fully-open flag are written only when they change.
  auto state = std::make_shared<app::animation::PresenceState>();
  toolkit::scope_of(panel).run([&] {
    // Seeded before the effect exists: a panel built open starts at 1, already in place, and one
    // built closed at 0.
    state->shown = in.open.get_untracked() ? 1.0 : 0.0;
    (void)app::animation::presence_effect(in.open, app::animation::MotionKind::Quad180,
                                          app::animation::Follow::Transitions, state);
  });
  toolkit::bind(
      panel,
      [in, state] {
        const auto sample =
            app::animation::presence_value(in.open, app::animation::Follow::Transitions, *state);
        const cs::PanelPlacement placement =
            cs::panel_placement(in.docked.get(), in.open.get(), in.width.get(), sample.value);
        const bool ready = cs::fully_open(placement, sample.value);
        // The targets are compared and written untracked, so the binding does not come to depend
        // on the two signals it writes itself.
        reactive::untrack([&] {
          if (in.placement.is_alive() && !(in.placement.get_untracked() == placement))
            in.placement.set(placement);
          if (in.fully_open.is_alive() && in.fully_open.get_untracked() != ready) in.fully_open.set(ready);
        });
        // The record is empty because the binding is there for its tracked reads and the writes
        // above, not for a style.
        return app::theme::StyleRecord{};
      },
      1);
  return panel;
}

}  // namespace vek::app::ui::inspector
