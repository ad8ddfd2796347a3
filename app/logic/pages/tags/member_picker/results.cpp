/*
 * Builds the picker's rows from a snapshot of its signals and applies the arrow, Enter and Escape
 * keys to those signals. The target sets the mode: none means closed, a target without a tag lists
 * tags, and one with a tag lists securities. Picking a tag writes it into the same target, so the
 * picker moves on to that tag's securities without closing. The view reads through results_state,
 * which tracks, while the key handler reads untracked; both go through search_results, so from the
 * same state an index means the same row in each. Picking a security sends a toggle and touches
 * none of the picker's signals.
 */
#include "app/logic/pages/tags/member_picker/results.h"

#include <utility>
#include <variant>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/window/display/tag_helpers.h"
#include "core/tag_colors.h"
#include "core/unicode.h"

namespace vek::app::member_picker {

namespace {
using theme::StyleRecord;
using T = theme::ThemeToken;

// A null weight is stored as it is, so the record's weight stays unset.
StyleRecord text(double size, std::optional<uint16_t> weight, core::theme::Color colour) {
  StyleRecord s;
  s.font_size = theme::scaled_size(theme::current(), size);
  s.font_weight = weight;
  s.color = colour;
  return s;
}

// The theme's own TextPrimary, else a dark grey.
core::theme::Color primary_text() { return theme::direct_color(T::TextPrimary); }

// The rows for the key handler, as the list would build them.
PickerList current_list(const KeyContext& c) {
  // The selected, searching and failed fields keep their defaults here: the last two only change
  // the status line, and search_results does not read the selection.
  ResultsState st;
  st.target = c.picker.target.get_untracked();
  st.memberships = c.memberships.get_untracked();
  st.tags = c.tags.get_untracked();
  st.query = c.picker.query.get_untracked();
  st.local = c.picker.local.get_untracked();
  st.remote = c.picker.remote.get_untracked();
  return search_results(st);
}
}  // namespace

ResultsState results_state(const PickerState& p, reactive::Signal<std::vector<core::Tag>> tags,
                           reactive::Signal<state::SymbolTagMap> memberships) {
  ResultsState st;
  st.target = p.target.get();
  st.memberships = memberships.get();
  st.tags = tags.get();
  st.query = p.query.get();
  st.selected = p.selected.get();
  st.local = p.local.get();
  st.remote = p.remote.get();
  st.searching = p.searching.get();
  st.failed = p.failed.get();
  return st;
}

PickerList search_results(const ResultsState& st) {
  PickerList list;
  if (!st.target) return list;
  if (!st.target->tag) {
    // The colour is resolved per row here, so a tag whose stored colour is automatic still gets a
    // concrete one.
    for (const core::Tag& t : matching_tags(st.tags, st.query))
      list.tags.push_back({t.id, t.name, core::shown_tag_color(t)});
    if (list.tags.empty())
      list.status = st.tags.empty() ? "No tags yet. Create one from the sidebar first."
                                    : "No tags match. Try a different name.";
    return list;
  }
  // Rows win over any status: local matches stay visible while the remote search runs and after it
  // has failed. The status lines below are reached only when both sources gave nothing to show.
  list.securities = security_rows(st.local, st.remote, st.target->tag->tag_id, st.memberships);
  if (!list.securities.empty()) return list;
  const std::string trimmed(core::unicode::trim(st.query));
  if (trimmed.empty())
    list.status = "Type a ticker or name to find a security to add.";
  else if (st.searching)
    list.status = "Searching for \u201c" + trimmed + "\u201d\u2026";
  else if (st.failed)
    list.status = "Search unavailable \u2014 couldn\u2019t reach Yahoo Finance.";
  else
    list.status = "No securities match. Try a different ticker or name.";
  return list;
}

std::string title_text(const Target& target) {
  if (!target) return "Add to tag";
  if (!target->tag) return "Add to a tag\u2026";
  return "Add to " + target->tag->tag_name;
}

void pick_tag(const reactive::Signal<Target>& target, const TagChoice& tag) {
  // This is a mode change rather than a close. The new target also reruns the search effect, which
  // resets the selection to row 0 for the list of securities.
  target.set(state::SecurityPickerTarget{state::SecurityPickerTarget::ForTag{tag.id.str(), tag.name}});
}

void pick_security(const MutationSlot& mutate, const std::string& tag_id, const SecurityPickRow& row) {
  // Both levels can be empty: the slot may hold no pointer, or point to a function that was never
  // set, and calling an empty std::function would throw.
  if (!mutate || !*mutate) return;
  (*mutate)(state::tag_edit::ToggleMember{core::TagId(tag_id), row.id, row.symbol});
}

bool picker_keys(const KeyContext& c, const keymap::KeyPress& press) {
  if (press.kind != keymap::KeyEventKind::Down) return false;
  const auto* key = std::get_if<keymap::ToolkitKey>(&press.key);
  if (!key) return false;
  const PickerState& p = c.picker;
  switch (*key) {
    case keymap::ToolkitKey::ArrowDown: {
      const size_t n = p.row_count.get_untracked();
      // The check for zero rows guards the modulo. With 3 rows, row 2 steps to (2 + 1) % 3 = 0,
      // and an index left over from a longer list is folded back into range.
      if (n > 0) p.selected.set((p.selected.get_untracked() + 1) % n);
      return true;
    }
    case keymap::ToolkitKey::ArrowUp: {
      const size_t n = p.row_count.get_untracked();
      const size_t at = p.selected.get_untracked();
      // The index is unsigned, so row 0 must be handled before subtracting; with 3 rows it wraps
      // to row 2.
      if (n > 0) p.selected.set(at == 0 ? n - 1 : at - 1);
      return true;
    }
    case keymap::ToolkitKey::Escape: p.target.set(std::nullopt); return true;
    case keymap::ToolkitKey::Enter: {
      const Target target = p.target.get_untracked();
      if (!target) return true;
      // Without a mutation handler a security cannot be toggled, so the rows are not rebuilt, yet
      // the key still counts as handled. Tag choice needs no handler and goes on.
      if (target->tag && (!c.mutate || !*c.mutate)) return true;
      const PickerList list = current_list(c);
      // The selection is a bare index, and the rebuilt list may be shorter than the one it was set
      // for. The bounds checks below make Enter do nothing then.
      const size_t at = p.selected.get_untracked();
      if (!target->tag) {
        if (at < list.tags.size()) pick_tag(p.target, list.tags[at]);
      } else if (at < list.securities.size()) {
        pick_security(c.mutate, target->tag->tag_id, list.securities[at]);
      }
      return true;
    }
    default: return false;
  }
}

theme::StyleRecord symbol_cell_style() {
  const theme::Theme t = theme::current();
  StyleRecord s = text(t.fonts.size_body, t.fonts.weight_strong, primary_text());
  // A fixed width that may not shrink lets the names start at the same place in every row.
  s.width = theme::Length::px(80);
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord name_cell_style() {
  const theme::Theme t = theme::current();
  StyleRecord s = text(t.fonts.size_body, std::nullopt, theme::color(t, T::TextSecondary));
  s.flex_grow = 1;
  // In flexbox an item does not shrink below its content by default; the zero minimum lets a long
  // name give way and end in an ellipsis.
  s.min_width = theme::Length::px(0);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  return s;
}

theme::StyleRecord member_mark_style() {
  const theme::Theme t = theme::current();
  StyleRecord s = text(t.fonts.size_caption, std::nullopt, theme::color(t, T::TextAccent));
  s.width = theme::Length::px(16);
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord tag_name_style() {
  const theme::Theme t = theme::current();
  StyleRecord s = text(t.fonts.size_body, std::nullopt, primary_text());
  s.flex_grow = 1;
  s.min_width = theme::Length::px(0);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  return s;
}

theme::StyleRecord status_text_style() {
  const theme::Theme t = theme::current();
  StyleRecord s = text(t.fonts.size_body, std::nullopt, theme::color(t, T::TextSecondary));
  s.padding = {16.0, 16.0, 16.0, 16.0};
  return s;
}

SymbolPickerChoice symbol_picker_choice(bool picker_open, state::View view,
                                        const std::optional<core::TagId>& selected_tag,
                                        const std::vector<core::Tag>& tags) {
  SymbolPickerChoice c;
  if (picker_open) {
    // An open picker is closed whatever the view, so close and open are never both set.
    c.close = true;
    return c;
  }
  if (view == state::View::Tag && selected_tag) {
    // Stays empty when the tag is not in the list; the picker still opens for the id.
    std::string name;
    for (const core::Tag& t : tags)
      if (t.id == *selected_tag) {
        name = t.name;
        break;
      }
    c.open = state::SecurityPickerTarget{
        state::SecurityPickerTarget::ForTag{selected_tag->str(), std::move(name)}};
  } else if (view == state::View::Tags) {
    // A target that holds no tag is tag-choice mode, which differs from no target at all.
    c.open = state::SecurityPickerTarget{};
  }
  return c;
}

}  // namespace vek::app::member_picker
