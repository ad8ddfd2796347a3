#pragma once
// What the security picker's list shows for its state (tag rows, security rows or one
// status line), its keys, its title and its row styles. The list is rebuilt whole on every
// change of the state; Enter builds the rows again instead of reading the shown ones.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/keymap/shortcuts.h"
#include "app/logic/kit/state/view.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/pages/tags/member_picker/search.h"
#include "app/logic/window/state/tag_mutation.h"

namespace vek::app::member_picker {

using MutationSlot = std::shared_ptr<const std::function<void(const state::TagMutation&)>>;

// The values the list is built from, copied when it is rebuilt.
struct ResultsState {
  Target target;
  state::SymbolTagMap memberships;
  std::vector<core::Tag> tags;
  std::string query;
  size_t selected = 0;
  std::vector<core::SearchHit> local;
  std::vector<state::RemoteQuote> remote;
  bool searching = false;
  bool failed = false;
  friend bool operator==(const ResultsState&, const ResultsState&) = default;
};
// Reads the nine values (tracked).
ResultsState results_state(const PickerState& p, reactive::Signal<std::vector<core::Tag>> tags,
                           reactive::Signal<state::SymbolTagMap> memberships);

// One tag of tag-choice mode with its resolved colour.
struct TagChoice {
  core::TagId id;
  std::string name;
  core::TagColor color = core::TagColor::Blue;
  friend bool operator==(const TagChoice&, const TagChoice&) = default;
};

struct PickerList {
  std::vector<TagChoice> tags;
  std::vector<SecurityPickRow> securities;
  std::optional<std::string> status;  // the line shown instead of rows
  size_t row_count() const { return tags.size() + securities.size(); }
  friend bool operator==(const PickerList&, const PickerList&) = default;
};
PickerList search_results(const ResultsState& state);

// "Add to {}", "Add to a tag…", or "Add to tag" while closed.
std::string title_text(const Target& target);

// What a row choice does: in tag-choice mode the picker's target becomes the tag; for a tag
// the toggle of (tag, row id, row symbol) goes to the mutation handler. Nothing without one.
void pick_tag(const reactive::Signal<Target>& target, const TagChoice& tag);
void pick_security(const MutationSlot& mutate, const std::string& tag_id, const SecurityPickRow& row);

// The field's key-down handler: the arrows wrap over the row count, Enter applies the
// selected row, Escape closes. Named keys only, modifiers ignored; true when handled.
struct KeyContext {
  PickerState picker;
  reactive::Signal<std::vector<core::Tag>> tags;
  reactive::Signal<state::SymbolTagMap> memberships;
  MutationSlot mutate;
};
bool picker_keys(const KeyContext& c, const keymap::KeyPress& press);

// The picker's own text looks.
theme::StyleRecord symbol_cell_style();
theme::StyleRecord name_cell_style();
theme::StyleRecord member_mark_style();
theme::StyleRecord tag_name_style();
theme::StyleRecord status_text_style();

// The security picker's keymap action: closes an open picker; on a tag page with a tag, that
// tag (its name looked up, empty when missing); on the tags page, tag-choice mode; else none
// (the action leaves the picker alone).
struct SymbolPickerChoice {
  bool close = false;
  std::optional<state::SecurityPickerTarget> open;
};
SymbolPickerChoice symbol_picker_choice(bool picker_open, state::View view,
                                        const std::optional<core::TagId>& selected_tag,
                                        const std::vector<core::Tag>& tags);

}  // namespace vek::app::member_picker
