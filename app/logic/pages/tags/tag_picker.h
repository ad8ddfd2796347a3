#pragma once
// The tag picker: the rows for the security at hand (a create row first when no tag has the
// typed name, then the matching tags marked when the security carries them), the empty
// state's two lines, what a row choice sends, and the picker's keys.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/logic/kit/keymap/shortcuts.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/state/records.h"
#include "app/logic/window/state/tag_maps.h"
#include "app/logic/window/state/tag_mutation.h"
#include "app/logic/window/tags/tag_match.h"
#include "reactive/reactive.h"

namespace vek::app::state {
struct AppState;
}

namespace vek::app::tags {

using PickerTarget = std::optional<state::SecurityTarget>;  // none: closed
using MutationSlot = std::shared_ptr<const std::function<void(const state::TagMutation&)>>;

// The window's tag edit handler, looked up at each edit (main installs it after the views
// are built).
MutationSlot window_tag_edits(const state::AppState& s);

// The values the list is rebuilt from.
struct TagPickerListState {
  PickerTarget target;
  std::vector<core::Tag> tags;
  state::SymbolTagMap memberships;
  std::string query;
  size_t selected = 0;
  bool light = false;  // the light tag palette
  friend bool operator==(const TagPickerListState&, const TagPickerListState&) = default;
};

struct TagPickerEmpty {
  std::string first;
  std::string second;
  friend bool operator==(const TagPickerEmpty&, const TagPickerEmpty&) = default;
};

struct TagPickerList {
  std::vector<TagPickerRow> rows;
  std::optional<TagPickerEmpty> empty;  // shown while there are no rows (and a target)
  // Why the typed name cannot be a tag (the name rule's reason), so no create row shows;
  // none for a blank or a creatable name.
  std::optional<std::string> refusal;
  friend bool operator==(const TagPickerList&, const TagPickerList&) = default;
};

// The tag ids the target's security carries.
std::unordered_set<core::TagId> member_set(const state::SymbolTagMap& memberships,
                                           const state::SecurityTarget& target);
TagPickerList tag_picker_list(const TagPickerListState& st);

// "Tag" without a target, else "Tag {label}".
std::string tag_picker_header(const PickerTarget& target);
std::string create_row_text(const std::string& name);  // Create tag “{}”
// A row choice: ToggleMember for a tag row, CreateAndTag for the create row, each with the
// target's security id and symbol.
state::TagMutation row_mutation(const TagPickerRow& row, const state::SecurityTarget& target);
// A row chosen by Enter or by a click: sends its edit; after a create the field empties for
// the next name only once the window lists a tag of that name, so a create the window
// refused leaves what was typed to be mended.
void choose_picker_row(const TagPickerRow& row, const state::SecurityTarget& target,
                       const MutationSlot& mutate, const reactive::Signal<std::vector<core::Tag>>& tags,
                       const reactive::Signal<std::string>& query);

// The overlay's signals the keys read and write.
struct TagPickerKeys {
  reactive::Signal<PickerTarget> target;
  reactive::Signal<std::string> query;
  reactive::Signal<size_t> selected;
  reactive::Signal<size_t> row_count;
  reactive::Signal<std::vector<core::Tag>> tags;
  reactive::Signal<state::SymbolTagMap> memberships;
  MutationSlot mutate;
};
// Key-downs without a modifier only: the arrows wrap over the row count, Escape closes,
// Enter (always consumed) chooses the selected row as choose_picker_row does.
bool tag_picker_keys(const TagPickerKeys& k, const keymap::KeyPress& press);

// The row's looks: the create row's "+", its text and "new" badge, a tag's name and mark.
theme::StyleRecord create_plus_style();
theme::StyleRecord picker_row_text_style();
theme::StyleRecord new_badge_style();
theme::StyleRecord member_dot_mark_style();
theme::StyleRecord empty_first_line_style();
theme::StyleRecord empty_second_line_style();
theme::StyleRecord empty_state_style();
theme::StyleRecord refusal_row_style();

}  // namespace vek::app::tags
