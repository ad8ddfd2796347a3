/*
 * Puts together the tag picker: a frame with a header, a search field and a list of tag rows. The
 * signals made in `tag_picker` are shared by its parts: the field's keys and the list both work on
 * the query, the selected index and the row count. A change of the target, tags, memberships,
 * query, selection or theme builds the list anew, and the list then reports its row count back for
 * the keys. Clearing the target closes the picker.
 */
#include "app/ui/pages/tags/tag_picker_view.h"

#include <string>
#include <utility>
#include <variant>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/tags/picker_effects.h"
#include "app/logic/pages/tags/tag_picker.h"
#include "app/logic/window/tags/picker_styles.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/window/tags/picker_frame_view.h"

namespace vek::app::ui::tags {

namespace {
using app::components::EventFlow;
namespace toolkit = ui::toolkit;

// What a row's click reads and writes: the same as Enter's.
struct RowChoice {
  // The same slot also goes to the key handler, so a click and Enter make their edits through one
  // path.
  app::tags::MutationSlot mutate;
  reactive::Signal<std::vector<core::Tag>> tags;
  reactive::Signal<std::string> query;
};

// A row is built for one state and binds to no signal: `selected` and `light` are plain values, so
// a change of either shows only because the list is built again.
QWidget* picker_row(const app::tags::TagPickerRow& row, bool selected, bool light, const RowChoice& choice,
                    const state::SecurityTarget& target) {
  auto* view = toolkit::box(toolkit::Axis::Row, [selected] { return app::tags::picker_row_style(selected); });
  view->setObjectName(QStringLiteral("tag-picker-row"));
  // A row is either an offer to create a tag or an existing tag. A third kind added to the variant
  // would need its own branch here, since the `std::get` below throws for anything but an existing
  // tag.
  if (const auto* create = std::get_if<app::tags::CreateTagRow>(&row)) {
    view->add(toolkit::label("+", app::tags::create_plus_style));
    auto* text = toolkit::label(app::tags::create_row_text(create->name), app::tags::picker_row_text_style);
    text->set_max_lines(1);
    view->add(text);
    view->add(toolkit::grow_spacer());
    view->add(toolkit::label("new", app::tags::new_badge_style));
  } else {
    const auto& tag = std::get<app::tags::ExistingTagRow>(row);
    // The dot's colour is worked out once, for the theme kind the list was built under.
    const app::theme::Color dot = app::theme::tag_color(
        light ? core::theme::ThemeKind::Light : core::theme::ThemeKind::Dark, tag.color);
    view->add(toolkit::box(toolkit::Axis::Row, [dot] { return app::tags::picker_dot_style(10, dot); }));
    auto* name = toolkit::label(tag.name, app::tags::picker_row_text_style);
    name->set_max_lines(1);
    view->add(name);
    view->add(toolkit::grow_spacer());
    // A tag the security does not have gets an empty label instead of none, so both kinds of row
    // have the same children.
    view->add(toolkit::label(tag.is_member ? "\u25cf" : "", app::tags::member_dot_mark_style));
  }
  // The handler holds its own copies of the row and target, because the list they come from lives
  // only while `list_view` runs.
  view->set_on_click([row, choice, target] {
    app::tags::choose_picker_row(row, target, choice.mutate, choice.tags, choice.query);
    return EventFlow::Stop;
  });
  return view;
}

// Needs `st.target` before it builds rows, as their clicks act on that security. A refusal is
// shown above whatever follows, while an empty state takes the place of the rows.
QWidget* list_view(const app::tags::TagPickerListState& st, const reactive::Signal<size_t>& row_count,
                   const RowChoice& choice) {
  const app::tags::TagPickerList list = app::tags::tag_picker_list(st);
  // Written only when the number differs, so rebuilding a list of the same length does not notify
  // the count's readers. It comes before the early returns, so the keys do not keep an old count
  // when no rows are shown.
  if (row_count.get_untracked() != list.rows.size()) row_count.set(list.rows.size());
  auto* column = toolkit::box(toolkit::Axis::Column, [] {
    app::theme::StyleRecord s;
    s.width = app::theme::Length::percent(100);
    return s;
  });
  column->setObjectName(QStringLiteral("tag-picker-list"));
  if (!st.target) return column;
  if (list.refusal) {
    auto* why = toolkit::label(*list.refusal, app::tags::refusal_row_style);
    why->setObjectName(QStringLiteral("tag-picker-refusal"));
    column->add(why);
  }
  if (list.empty) {
    auto* empty = toolkit::box(toolkit::Axis::Column, app::tags::empty_state_style);
    empty->setObjectName(QStringLiteral("tag-picker-empty"));
    empty->add(toolkit::label(list.empty->first, app::tags::empty_first_line_style));
    // The second line is optional; an empty one gets no label, so it takes no room.
    if (!list.empty->second.empty())
      empty->add(toolkit::label(list.empty->second, app::tags::empty_second_line_style));
    column->add(empty);
    return column;
  }
  // `selected` counts from zero over `list.rows`, create row included: with three rows, 1 marks
  // the second, and 3 marks none.
  for (size_t i = 0; i < list.rows.size(); ++i)
    column->add(picker_row(list.rows[i], i == st.selected, st.light, choice, *st.target));
  return column;
}
}  // namespace

ui::toolkit::View* tag_picker(QWidget* window, const state::AppState& s) {
  const reactive::Signal<app::tags::PickerTarget> target = s.nav.tag_picker_target;
  const auto query = reactive::create_signal(std::string());
  const auto selected = reactive::create_signal(size_t{0});
  const auto row_count = reactive::create_signal(size_t{0});
  const auto height = reactive::create_signal(800.0);
  // The first function tells whether a target is set, the last clears it, so closing through the
  // frame makes the first one false.
  const PickerFrame frame = picker_frame(
      window, [target] { return target.get().has_value(); }, height, [target] { target.set(std::nullopt); });
  frame.backdrop->setObjectName(QStringLiteral("tag-picker"));
  frame.card->setObjectName(QStringLiteral("tag-picker-card"));
  // Run in the backdrop's scope, so that what the reset sets up ends with the picker's view.
  frame.backdrop->scope().run([&] { app::tags::install_picker_reset(target, query, selected); });

  auto* header = toolkit::label("", app::tags::picker_header_style);
  header->setObjectName(QStringLiteral("tag-picker-header"));
  toolkit::bind_text(header, [target] { return app::tags::tag_picker_header(target.get()); });
  frame.card->add(header);

  const app::tags::MutationSlot mutate = app::tags::window_tag_edits(s);
  // These are the list's own signals, not copies of their values: the keys see the row count of
  // the newest list, and a selection they change marks another row.
  const app::tags::TagPickerKeys keys{
      target, query, selected, row_count, s.subject.tags, s.subject.symbol_tags, mutate};
  auto* field = picker_field(
      query, "Search tags...",
      [keys](const keymap::KeyPress& press) { return app::tags::tag_picker_keys(keys, press); },
      [target] { return target.get().has_value(); });
  field->setObjectName(QStringLiteral("tag-picker-field"));
  frame.card->add(field);

  const RowChoice choice{mutate, s.subject.tags, query};
  // The `get()` calls are what make the list follow its state, so anything new the rows depend on
  // must be read here, outside `untrack`. The building itself is untracked, so a signal read while
  // making the rows does not become a further reason to rebuild.
  frame.card->add(picker_list([s, target, query, selected, row_count, choice] {
    app::tags::TagPickerListState st;
    st.target = target.get();
    st.tags = s.subject.tags.get();
    st.memberships = s.subject.symbol_tags.get();
    st.query = query.get();
    st.selected = selected.get();
    st.light = s.prefs.theme.get().kind == core::theme::ThemeKind::Light;
    return reactive::untrack([&] { return list_view(st, row_count, choice); });
  }));
  frame.card->add(hint_row({{"\u2191\u2193", "navigate"}, {"\u21b5", "toggle"}, {"esc", "close"}}));
  return frame.backdrop;
}

}  // namespace vek::app::ui::tags
