#pragma once
// The tags page's own state, and small readers and writers of the tag state other pages
// share: the tag filter of the transaction and account lists, and pinning a security to
// the sidebar.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/components/table/selection.h"
#include "app/logic/kit/state/view.h"
#include "app/logic/window/state/tag_maps.h"
#include "core/config/sections.h"
#include "core/ids.h"
#include "core/records.h"
#include "reactive/reactive.h"

namespace vek::app::tags {

// Made when the tags page is built and gone when it is: leaving the page forgets the open
// dialog and the expanded cards.
struct TagsPageState {
  // The tag dialog: open, its name field, its colour (none: automatic) and the tag it edits
  // (none: a new tag).
  reactive::Signal<bool> dialog_open;
  reactive::Signal<std::string> dialog_name;
  reactive::Signal<std::optional<core::TagColor>> dialog_color;
  reactive::Signal<std::optional<core::Tag>> dialog_editing;
  // Why the name last saved was refused, on the line below the field until it is edited.
  reactive::Signal<std::optional<std::string>> dialog_refusal;
  reactive::Signal<double> tag_list_width;               // the card list's laid-out width
  reactive::Signal<std::set<std::string>> tag_card_set;  // tag ids of cards showing their members
  // The card the keys chose, by its place in the shown order (tags::card_order).
  reactive::Signal<components::table::Selection> keyed_card;
};
TagsPageState make_tags_page_state();

// Whether every term (lower-cased, as the tag filter query gives them) starts at least one
// of the security's tag names, lower-cased with white space removed ("te" matches "Tech
// Giants"). No terms: true; a security without tags: false.
bool matches_tag_terms(const core::SecurityId& security, const std::vector<std::string>& terms,
                       const state::SymbolTagMap& symbol_tags, const state::TagColorMap& colors);

// A typed tag name the rule refuses is told in an error toast titled `title` with the rule's
// reason, and true is returned: the door keeps the typed text. A blank name is only nothing
// to do: nothing is told and false is returned, as for a name the rule takes.
bool tell_refused_tag_name(std::string_view title, const Result<std::string, core::CoreError>& name);

// Why the typed text makes no tag beside `tags`: the name rule's reason ("tag name contains
// text direction characters (U+202E)", "tag name must not be empty"), or, for a name that
// reads like another tag's in letter case, width or what does not show, "a tag named
// 'Theme 1' already exists" with that tag's name. The tag a rename renames (`except`) is no
// other. None when the name is free.
std::optional<std::string> tag_name_refusal(std::string_view typed, std::span<const core::Tag> tags,
                                            const std::optional<core::TagId>& except = std::nullopt);
// Whether the typed text names nothing (white space, a "#" alone): a door does nothing with it.
bool blank_tag_name(std::string_view typed);

// A number that moves when what `track` reads changes, but only while `page` is the current
// view: a change while the page is hidden waits, and the next switch to it moves the number
// once. A tag page or the tags list built ahead or left behind builds nothing meanwhile.
// Lives in the running scope.
reactive::Signal<uint64_t> revision_while_shown(reactive::Signal<state::View> current, state::View page,
                                                std::function<void()> track);

}  // namespace vek::app::tags

namespace vek::app::pins {

// Appends a security pin unless one with the symbol (ASCII case ignored) is there; an
// unchanged list notifies nobody.
void add_security_pin(const reactive::Signal<std::vector<core::config::SidebarPinConfig>>& pins,
                      std::string_view symbol, std::string_view name);

}  // namespace vek::app::pins
