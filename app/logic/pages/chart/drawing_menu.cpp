/*
 * Builds the entries of a drawing's context menu and carries out what they do. Each action holds
 * its own copy of the overlay handle and reads the selection when it runs, not when the menu is
 * built. Lock and duplicate edit a copy of the pane's drawings and commit the whole list once,
 * while colour and delete are passed on to the workspace functions for the page.
 */
#include "app/logic/pages/chart/drawing_menu.h"
#include "app/logic/kit/theme/colors.h"

#include <cmath>
#include <memory>
#include <string>

#include "app/logic/pages/chart/shell/rails.h"

namespace vek::app::drawing_menu {

namespace {
state::ContextMenuItem item(std::string label, std::optional<std::string> icon,
                            std::function<void()> action) {
  state::ContextMenuItem i;
  i.label = std::move(label);
  i.icon = std::move(icon);
  i.action = std::make_shared<const std::function<void()>>(std::move(action));
  return i;
}
}  // namespace

std::vector<state::ContextMenuItem> entries(const drawing_overlay::Overlay& o, bool locked) {
  std::vector<state::ContextMenuItem> out;
  // The target is fixed when the menu is built, from the pressed drawing's state, so a selection
  // with mixed locks ends up all locked or all unlocked.
  out.push_back(
      item(locked ? "Unlock" : "Lock", std::nullopt, [o, target = !locked] { set_locked(o, target); }));
  // Each colour's dot is drawn in that colour; the default's in the accent it draws with.
  for (const Colour& c : kColours) {
    // The captured hex is a view into kColours, whose text lives for the whole program, so the
    // action may run long after this loop.
    out.push_back(
        item("Color: " + std::string(c.name), "\u25CF", [o, hex = c.hex] { choose_colour(o, hex); }));
    if (c.hex) out.back().icon_color = theme::parse_hex_color(*c.hex);
  }
  out.push_back(item("Duplicate", std::nullopt, [o] { duplicate_selected(o); }));
  if (!locked) out.push_back(item("Delete", std::nullopt, [o] { delete_selected(o); }));
  return out;
}

void set_locked(const drawing_overlay::Overlay& o, bool target) {
  const auto selected = drawing_overlay::selection(o);
  if (selected.empty()) return;
  std::vector<core::Drawing> list = drawing_overlay::pane_drawings(o);
  bool changed = false;
  for (core::Drawing& d : list) {
    // Drawings already in the target state do not count as a change, so a repeated lock makes no
    // commit.
    if (!selected.contains(d.id) || d.locked == target) continue;
    d.locked = target;
    changed = true;
  }
  if (changed) workspace::commit_pane_drawings(o.page, o.pane_index, std::move(list));
}

void choose_colour(const drawing_overlay::Overlay& o, std::optional<std::string_view> hex) {
  const auto& colour = o.page.page.drawing_color;
  if (colour.is_alive()) colour.set(hex ? std::optional<std::string>(std::string(*hex)) : std::nullopt);
  workspace::apply_drawing_color(o.page);
}

void duplicate_selected(const drawing_overlay::Overlay& o) {
  const auto selected = drawing_overlay::selection(o);
  if (selected.empty()) return;
  // Without a live transform both offsets stay zero and the copies lie exactly on their originals.
  int64_t dt = 0;
  core::Decimal dv;
  if (const auto t = o.transform.is_alive() ? o.transform.get_untracked() : std::nullopt) {
    // A visible span of 8,640,000 gives a time offset of 345,600. The value offset takes min minus
    // max to come out negative: a range of 100 to 200 gives -4.
    const double span = (t->x_max - t->x_min) * 0.04;
    if (std::isfinite(span)) dt = static_cast<int64_t>(std::trunc(span));
    dv = drawing_tools::decimal_of((t->y_min - t->y_max) * 0.04).value_or(core::Decimal());
  }
  std::vector<core::Drawing> list = drawing_overlay::pane_drawings(o);
  std::vector<core::Drawing> copies;
  std::set<core::DrawingId> ids;
  for (const core::Drawing& d : list) {
    if (!selected.contains(d.id)) continue;
    core::Drawing copy = d;
    copy.id = core::DrawingId::mint();
    copy.locked = false;
    (void)core::drawing::shift(copy, dt, dv);
    ids.insert(copy.id);
    copies.push_back(std::move(copy));
  }
  if (copies.empty()) return;
  list.insert(list.end(), copies.begin(), copies.end());
  workspace::commit_pane_drawings(o.page, o.pane_index, std::move(list));
  // The selection moves to the copies only after they are in the committed list, so the new ids
  // name drawings that exist.
  drawing_overlay::commit_selection(o, std::move(ids));
}

void delete_selected(const drawing_overlay::Overlay& o) { workspace::delete_selected_drawings(o.page); }

}  // namespace vek::app::drawing_menu
