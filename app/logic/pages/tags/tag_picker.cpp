/*
 * Builds what the tag picker shows from its state and turns a chosen row or a key press into a tag
 * edit. A row is named by its index, so the shown list and the Enter key both get their rows from
 * `match_tag_text` over the same kind of input. Edits leave through a `MutationSlot`, and what
 * they changed is read back from the tags signal. The style records at the end take colours and
 * font sizes from the theme current at the call.
 */
#include "app/logic/pages/tags/tag_picker.h"

#include <algorithm>
#include <utility>
#include <variant>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/window/state/app_state.h"
#include "app/logic/window/tags/tag_state.h"
#include "core/name_rule.h"
#include "core/unicode.h"

namespace vek::app::tags {

namespace {
using theme::StyleRecord;
using T = theme::ThemeToken;

StyleRecord text(bool caption, T token) {
  const theme::Theme t = theme::current();
  StyleRecord s;
  s.font_size = theme::scaled_size(t, caption ? t.fonts.size_caption : t.fonts.size_body);
  s.color = theme::color(t, token);
  return s;
}
}  // namespace

// The closure copies `s.shared` rather than holding the reference to `s`, so the slot can be kept
// after that reference is gone.
MutationSlot window_tag_edits(const state::AppState& s) {
  return std::make_shared<const std::function<void(const state::TagMutation&)>>(
      [shared = s.shared](const state::TagMutation& m) {
        // The slot is non-empty even before a handler is installed; an edit sent then does
        // nothing.
        if (const auto& handler = shared->callbacks.jobs.tags.tag_mutation; handler && *handler)
          (*handler)(m);
      });
}

// A null map, a security without an entry and a null tag list all give an empty set, which leaves
// the rows unmarked.
std::unordered_set<core::TagId> member_set(const state::SymbolTagMap& memberships,
                                           const state::SecurityTarget& target) {
  std::unordered_set<core::TagId> out;
  if (!memberships) return out;
  const auto found = memberships->find(core::SecurityId(target.security_id));
  if (found == memberships->end() || !found->second) return out;
  out.insert(found->second->begin(), found->second->end());
  return out;
}

TagPickerList tag_picker_list(const TagPickerListState& st) {
  TagPickerList list;
  if (!st.target) return list;
  list.rows = match_tag_text(st.tags, st.query, member_set(st.memberships, *st.target));
  // A blank field is not put to the name rule, so an untouched picker shows no refusal.
  if (!blank_tag_name(st.query)) {
    if (auto name = core::tag::normalize_name(st.query); !name)
      list.refusal = core::unicode::capitalize_first(name.error().fmt()) + ".";
  }
  // A refusal can stand beside matching rows; the empty state's lines are for a list without rows.
  if (!list.rows.empty()) return list;
  // A refused name has its reason above instead of an offer it cannot keep.
  if (st.tags.empty())
    list.empty = TagPickerEmpty{"Type a name to create your first tag.", ""};
  else
    list.empty =
        TagPickerEmpty{"No matches for \u201c" + std::string(core::unicode::trim(st.query)) + "\u201d",
                       list.refusal ? "" : "Type a name to create a new tag."};
  return list;
}

std::string tag_picker_header(const PickerTarget& target) {
  return target ? "Tag " + target->symbol : std::string("Tag");
}

std::string create_row_text(const std::string& name) { return "Create tag \u201c" + name + "\u201d"; }

state::TagMutation row_mutation(const TagPickerRow& row, const state::SecurityTarget& target) {
  if (const auto* create = std::get_if<CreateTagRow>(&row))
    return state::tag_edit::CreateAndTag{create->name, target.security_id, target.symbol, {}};
  // A row that is not a create row must hold an `ExistingTagRow`, since `std::get` throws on
  // another alternative.
  const auto& existing = std::get<ExistingTagRow>(row);
  return state::tag_edit::ToggleMember{existing.id, target.security_id, target.symbol};
}

void choose_picker_row(const TagPickerRow& row, const state::SecurityTarget& target,
                       const MutationSlot& mutate, const reactive::Signal<std::vector<core::Tag>>& tags,
                       const reactive::Signal<std::string>& query) {
  if (!mutate || !*mutate) return;
  (*mutate)(row_mutation(row, target));
  const auto* create = std::get_if<CreateTagRow>(&row);
  // Checked after the edit is sent, because the handler may have ended the signals' lives by the
  // time it returns.
  if (!create || !tags.is_alive() || !query.is_alive()) return;
  // The tags are read as soon as the handler returns, so a tag listed later does not empty the
  // field. Names are compared by the name rule, not byte by byte.
  const bool made = tags.with_untracked([&](const std::vector<core::Tag>& all) {
    return std::any_of(all.begin(), all.end(),
                       [&](const core::Tag& t) { return core::name_rule::same(t.name, create->name); });
  });
  if (made) query.set(std::string());
}

// The result says whether the key was consumed; false leaves the press to the caller.
bool tag_picker_keys(const TagPickerKeys& k, const keymap::KeyPress& press) {
  if (press.kind != keymap::KeyEventKind::Down) return false;
  if (press.control || press.alt || press.shift || press.super) return false;
  const auto* key = std::get_if<keymap::ToolkitKey>(&press.key);
  if (!key) return false;
  switch (*key) {
    case keymap::ToolkitKey::ArrowDown: {
      const size_t n = k.row_count.get_untracked();
      // With 3 rows, 2 goes to (2 + 1) % 3 = 0. The check on `n` prevents a remainder by zero.
      if (n > 0) k.selected.set((k.selected.get_untracked() + 1) % n);
      return true;
    }
    case keymap::ToolkitKey::ArrowUp: {
      const size_t n = k.row_count.get_untracked();
      const size_t at = k.selected.get_untracked();
      // With 3 rows, 0 goes to 3 - 1 = 2, and 2 goes to 1. Without rows the check stops 0 - 1 from
      // wrapping to a huge index.
      if (n > 0) k.selected.set((at == 0 ? n : at) - 1);
      return true;
    }
    case keymap::ToolkitKey::Escape: k.target.set(std::nullopt); return true;
    case keymap::ToolkitKey::Enter: {
      // A copy, so the edit keeps its security even if the handler clears or changes the target
      // signal meanwhile.
      const PickerTarget target = k.target.get_untracked();
      if (!target || !k.mutate || !*k.mutate) return true;
      // Matched again from the signals' present values, so the index is applied to rows for the
      // query as it stands now.
      const std::vector<TagPickerRow> rows =
          match_tag_text(k.tags.get_untracked(), k.query.get_untracked(),
                         member_set(k.memberships.get_untracked(), *target));
      const size_t at = k.selected.get_untracked();
      // A selection left over from a longer list, such as 4 among 3 rows, sends nothing.
      if (at >= rows.size()) return true;
      choose_picker_row(rows[at], *target, k.mutate, k.tags, k.query);
      return true;
    }
    default: return false;
  }
}

theme::StyleRecord create_plus_style() {
  StyleRecord s = text(false, T::TextAccent);
  // The fixed width, which does not shrink, matches `member_dot_mark_style`, so a long name beside
  // it cannot squeeze the mark.
  s.width = theme::Length::px(14);
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord picker_row_text_style() {
  StyleRecord s = text(false, T::TextPrimary);
  // A flex item does not by default shrink below its content's width; the zero minimum lets a long
  // name be cut with an ellipsis.
  s.min_width = theme::Length::px(0);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  return s;
}

theme::StyleRecord new_badge_style() {
  StyleRecord s = text(true, T::TextSecondary);
  s.set_padding(6, 2);
  s.set_border(1, theme::color(T::BorderSubtle));
  s.radius = 3;
  return s;
}

theme::StyleRecord member_dot_mark_style() {
  StyleRecord s = text(true, T::TextAccent);
  s.width = theme::Length::px(14);
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord empty_first_line_style() { return text(false, T::TextPrimary); }

theme::StyleRecord empty_second_line_style() { return text(true, T::TextSecondary); }

theme::StyleRecord refusal_row_style() {
  StyleRecord s = theme::refusal_line_style();
  s.padding = {8.0, 12.0, 4.0, 12.0};
  return s;
}

theme::StyleRecord empty_state_style() {
  theme::StyleRecord s;
  s.padding = {16.0, 16.0, 16.0, 16.0};
  s.row_gap = 4;
  s.column_gap = 4;
  return s;
}

}  // namespace vek::app::tags
