#pragma once
// The link picker's state and decisions: the query with its search, the highlighted row and
// the published results; the field's keys; the rows' keys; the kind marks and the colour
// dots of tags and accounts; the field's focus shortly after opening. A pick appends one
// link to the list the opener handed over; the picker never knows which note that is.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/keymap/shortcuts.h"
#include "app/logic/pages/notes/link_chips.h"
#include "app/logic/pages/notes/link_search.h"
#include "core/theme/color.h"

namespace vek::app::animation {
class Scheduler;
}

namespace vek::app::notes {

inline constexpr std::chrono::milliseconds kFieldFocusDelay{1};
inline constexpr std::string_view kLinkPickerPlaceholder = "Search securities, accounts, tags\u2026";
inline constexpr std::string_view kNoMatches = "No matches";
// The two widths the picker's openers give it.
inline constexpr double kLinkPickerPopoverWidth = 280;
inline constexpr double kLinkPickerCardWidth = 340;

// What an opener hands the picker.
struct LinkPickerInputs {
  window::SymbolSearchServices services;  // the remote half; without a service or runtime, local only
  std::function<void(core::NoteLinkTarget)> on_pick;
  std::function<void()> on_close;  // the popover's
  reactive::Signal<std::vector<core::Tag>> tags;
  reactive::Signal<state::HoldingRows> holding_rows;
  reactive::Signal<std::vector<core::Security>> securities;  // every stored one; held first
  LinkList links;                                            // the context's links, never offered again
  std::shared_ptr<animation::Scheduler> scheduler;           // the field's focus; none: the window's
};

// One open picker, made with it and dropped with it.
struct LinkPicker {
  LinkSearch search;
  reactive::Signal<size_t> selected;
  reactive::Signal<std::vector<LinkCandidate>> results;
};
// The state and its effects in the current scope: every write of the query (the same text
// too) puts the highlight on the first row; the results are computed at once and follow.
LinkPicker make_link_picker(const LinkPickerInputs& inputs);

// The field's key-downs, named keys only and modifiers ignored: Enter (Shift+Enter too)
// picks the highlighted row and closes, nothing past the end; the arrows move the highlight
// round; Escape closes. Those stop; everything else goes on to the field.
components::EventFlow link_picker_key_down(const LinkPicker& picker, const LinkPickerInputs& inputs,
                                           const keymap::KeyPress& press);

// A row's key: its position, its label and its kind label. A row survives a new list only
// when all three are unchanged, so a result that moves gets a new row.
using LinkRowKey = std::tuple<size_t, std::string, std::string_view>;
LinkRowKey link_row_key(size_t position, const LinkCandidate& candidate);

// Asks for the field's focus `kFieldFocusDelay` after opening, on the scheduler (the
// window's when none is given); nothing without either.
void schedule_field_focus(std::shared_ptr<animation::Scheduler> scheduler, std::function<void()> focus);

// The kind marks: stroked line art (a rising line with an arrow head) for a security, a
// filled briefcase for the portfolio; both in currentColor on a 24 × 24 view box.
std::string_view security_mark_svg();
std::string_view portfolio_mark_svg();

// A tag's dot: its own colour, else the automatic one of its name, through the theme's tag
// palette; the accent colour for an id not in the list.
core::theme::Color tag_dot_color(std::span<const core::Tag> tags, const core::TagId& id);
// An account's dot: the colour key of its first holdings row when it names a tag colour,
// else the category colour its id hashes to.
core::theme::Color account_dot_color(std::span<const state::HoldingRow> rows, std::string_view account_id);

}  // namespace vek::app::notes
