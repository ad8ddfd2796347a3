/*
 * Builds the picker as a backdrop and card whose parts all hang on one PickerState. Copies of that
 * state go to the search effects, the frame, the title, the field and the list, so they work on
 * the same signals. Setting the target shows the card; the frame's close callback clears it. The
 * list closure turns the state into a ResultsState and draws rows from that, and a click on a row
 * ends in pick_tag or pick_security.
 */
#include "app/ui/pages/tags/member_picker_view.h"

#include <string>
#include <utility>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/tags/member_picker/results.h"
#include "app/logic/pages/tags/picker_effects.h"
#include "app/logic/pages/tags/tag_picker.h"
#include "app/logic/window/tags/picker_styles.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/window/tags/picker_frame_view.h"

namespace vek::app::member_picker {

namespace {
using app::components::EventFlow;
namespace toolkit = ui::toolkit;

// The selection comes in as a plain bool, so a row keeps the look it was built with; moving the
// selection shows through the list being rebuilt.
QWidget* tag_row(const PickerState& p, const TagChoice& tag, bool selected) {
  auto* row = toolkit::box(toolkit::Axis::Row, [selected] { return tags::picker_row_style(selected); });
  row->setObjectName(QStringLiteral("member-picker-row"));
  row->add(toolkit::box(toolkit::Axis::Row,
                        [c = tag.color] { return tags::picker_dot_style(8, theme::tag_color(c)); }));
  auto* name = toolkit::label(tag.name, tag_name_style);
  name->set_max_lines(1);
  row->add(name);
  // The click holds its own copies of the target signal and the tag, since the list that the tag
  // came from is gone once results_view returns.
  row->set_on_click([target = p.target, tag] {
    pick_tag(target, tag);
    return EventFlow::Stop;
  });
  return row;
}

QWidget* security_row(const SecurityPickRow& r, bool selected, const MutationSlot& mutate,
                      const std::string& tag_id) {
  auto* row = toolkit::box(toolkit::Axis::Row, [selected] { return tags::picker_row_style(selected); });
  row->setObjectName(QStringLiteral("member-picker-row"));
  auto* symbol = toolkit::label(r.symbol, symbol_cell_style);
  symbol->set_max_lines(1);
  row->add(symbol);
  auto* name = toolkit::label(r.name, name_cell_style);
  name->set_max_lines(1);
  row->add(name);
  // The mark's label is added with empty text for a security outside the tag, so the row has its
  // three cells either way.
  row->add(toolkit::label(r.in_tag ? "\u2713" : "", member_mark_style));
  row->set_on_click([mutate, tag_id, r] {
    pick_security(mutate, tag_id, r);
    return EventFlow::Stop;
  });
  return row;
}

QWidget* results_view(const ResultsState& st, const PickerState& p, const MutationSlot& mutate) {
  const PickerList list = search_results(st);
  // The count is published ahead of the early returns, so it is also right without a target or
  // under a status line. An equal count is not written, which spares its readers a needless run.
  if (p.row_count.get_untracked() != list.row_count()) p.row_count.set(list.row_count());
  auto* column = toolkit::box(toolkit::Axis::Column, [] {
    theme::StyleRecord s;
    s.width = theme::Length::percent(100);
    return s;
  });
  column->setObjectName(QStringLiteral("member-picker-results"));
  if (!st.target) return column;
  if (list.status) {
    auto* status = toolkit::label(*list.status, status_text_style);
    status->setObjectName(QStringLiteral("member-picker-status"));
    column->add(status);
    return column;
  }
  // Both loops count from 0 against the same selected index, so a single row is marked as long as
  // at most one of the two lists is filled.
  for (size_t i = 0; i < list.tags.size(); ++i) column->add(tag_row(p, list.tags[i], i == st.selected));
  const std::string tag_id = st.target->tag ? st.target->tag->tag_id : std::string();
  for (size_t i = 0; i < list.securities.size(); ++i)
    column->add(security_row(list.securities[i], i == st.selected, mutate, tag_id));
  return column;
}
}  // namespace

Overlay overlay(QWidget* window, const state::AppState& s) {
  return overlay(window, s, window::symbol_search_services(s));
}

Overlay overlay(QWidget* window, const state::AppState& s, window::SymbolSearchServices services) {
  Overlay o;
  o.picker = make_picker_state(s.nav.security_picker_target);
  const PickerState p = o.picker;
  install_search_effects(p, std::move(services));
  const ui::tags::PickerFrame frame = ui::tags::picker_frame(
      window, [target = p.target] { return target.get().has_value(); }, p.height,
      [target = p.target] { target.set(std::nullopt); });
  o.backdrop = frame.backdrop;
  o.backdrop->setObjectName(QStringLiteral("member-picker"));
  frame.card->setObjectName(QStringLiteral("member-picker-card"));
  // Installed in the backdrop's scope, so the reset lives as long as the backdrop.
  o.backdrop->scope().run([&] { tags::install_picker_reset(p.target, p.query, p.selected); });

  auto* title = toolkit::label("", tags::picker_header_style);
  title->setObjectName(QStringLiteral("member-picker-title"));
  toolkit::bind_text(title, [target = p.target] { return title_text(target.get()); });
  frame.card->add(title);

  const MutationSlot mutate = tags::window_tag_edits(s);
  KeyContext keys{p, s.subject.tags, s.subject.symbol_tags, mutate};
  auto* field = ui::tags::picker_field(
      p.query, "Search securities...",
      [keys](const keymap::KeyPress& press) { return picker_keys(keys, press); },
      [target = p.target] { return target.get().has_value(); });
  field->setObjectName(QStringLiteral("member-picker-field"));
  frame.card->add(field);

  frame.card->add(
      ui::tags::picker_list([p, tag_list = s.subject.tags, memberships = s.subject.symbol_tags, mutate] {
        // This read is tracked and decides when the list is rebuilt. The rows are then made
        // untracked, so a signal read while building them does not become one more reason to
        // rebuild.
        const ResultsState st = results_state(p, tag_list, memberships);
        return reactive::untrack([&] { return results_view(st, p, mutate); });
      }));
  frame.card->add(ui::tags::hint_row({{"\u2191\u2193", "navigate"}, {"\u21b5", "add"}, {"esc", "close"}}));
  return o;
}

}  // namespace vek::app::member_picker
