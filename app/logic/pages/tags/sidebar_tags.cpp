/*
 * Runs the sidebar's pinned tags: their order and colour, the click that opens one, the context
 * menu and renaming in place. A click marks the target as pending at once and leaves the view
 * switch to a scheduled step, and the highlight follows the pending target until that step clears
 * it. Renaming is held in three signals of the context: which tag, the typed text and the refusal.
 * Edits go out as tag mutations through one sender, while notes and deletion are passed to shared
 * handlers.
 */
#include "app/logic/pages/tags/sidebar_tags.h"

#include <algorithm>
#include <utility>

#include "app/logic/kit/state/menu_entries.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/tags/handlers.h"
#include "app/logic/window/display/tag_helpers.h"
#include "app/logic/window/state/view_switch.h"
#include "app/logic/window/tags/tag_state.h"
#include "core/tag_colors.h"
#include "core/unicode.h"

namespace vek::app::tags {

namespace {
using state::View;

// Queues the step with zero delay instead of running it within the caller. Without a scheduler the
// step is dropped.
void later(const SidebarTagsContext& c, std::function<void()> step) {
  if (c.scheduler) c.scheduler->schedule_once(std::chrono::milliseconds(0), std::move(step));
}

// Does nothing when there is no edit function, whether the pointer is null or the function it
// holds is empty.
void send(const SidebarTagsContext& c, const state::TagMutation& m) {
  if (c.mutate && *c.mutate) (*c.mutate)(m);
}

}  // namespace

SidebarTagsContext make_sidebar_tags_context(const state::AppState& s,
                                             std::shared_ptr<animation::Scheduler> scheduler) {
  // The values follow the order of the context's fields. The sidebar selection is the app state's
  // own signal, shared with its other users, while the three rename signals are new with each
  // call.
  SidebarTagsContext c{s,
                       s.nav.sidebar_selection,
                       reactive::create_signal(std::optional<core::TagId>()),
                       reactive::create_signal(std::string()),
                       reactive::create_signal(std::optional<std::string>()),
                       std::move(scheduler),
                       nullptr};
  c.mutate = window_tag_edits(s);
  return c;
}

std::vector<core::Tag> pinned_tags(const std::vector<core::Tag>& tags) {
  std::vector<core::Tag> out;
  for (const core::Tag& t : tags)
    if (t.pinned) out.push_back(t);
  return window::sorted_tags(std::move(out));
}

core::TagColor pinned_tag_color(const state::TagColorMap& colors, const core::Tag& tag) {
  // An entry in the colour map wins over the tag's own colour; the map may be null or lack the
  // tag.
  if (colors)
    if (auto found = colors->find(tag.id); found != colors->end()) return found->second.color;
  return core::shown_tag_color(tag);
}

void click_pinned_tag(const SidebarTagsContext& c, const core::TagId& tag) {
  const View current = c.app.nav.current_view.get_untracked();
  // A click on the tag already on show changes nothing, so it cannot overwrite the view to go back
  // to.
  if (current == View::Tag && c.app.subject.selected_tag.get_untracked() == tag) return;
  // Moving from tag to tag keeps the view from before the first one: after Overview, tag A, tag B,
  // going back leads to Overview and not to A. It is worked out now, before the switch changes the
  // current view.
  const View back =
      current == View::Tag ? c.app.nav.previous_view.get_untracked().value_or(View::Overview) : current;
  c.pending_nav.set(state::SidebarSelection{state::SidebarSelection::Kind::Tag, View::Overview, tag.str()});
  // Captures by value, because the step runs after this call has returned and its reference
  // arguments may be gone.
  later(c, [c, tag, back] {
    // One batch, so observers do not see the new view with the old tag, or the pending mark
    // cleared before the switch.
    reactive::batch([&] {
      c.app.nav.previous_view.set(back);
      c.app.subject.selected_tag.set(tag);
      window::switch_view(c.app.nav, View::Tag);
      c.pending_nav.set(std::nullopt);
    });
  });
}

bool pinned_tag_active(const SidebarTagsContext& c, const core::TagId& tag) {
  // The tracked reads make the caller update on changes. While something is pending it alone
  // decides, so the old tag loses its highlight at the click, before the view has switched.
  const std::optional<state::SidebarSelection> pending = c.pending_nav.get();
  if (!pending)
    return c.app.nav.current_view.get() == state::View::Tag && c.app.subject.selected_tag.get() == tag;
  return pending->kind == state::SidebarSelection::Kind::Tag && pending->key == tag.str();
}

// Swaps the tag with the one `step` places away: B in [A, B, C] with step -1 gives [B, A, C]. A
// tag that is not listed, or a step past either end, gives none.
std::optional<std::vector<core::TagId>> moved_order(const std::vector<core::TagId>& shown,
                                                    const core::TagId& tag, int step) {
  const auto at = std::find(shown.begin(), shown.end(), tag);
  if (at == shown.end()) return std::nullopt;
  // Signed, so that index 0 with step -1 becomes -1 and fails the range check instead of wrapping
  // to a huge value.
  const auto index = static_cast<std::ptrdiff_t>(at - shown.begin());
  const std::ptrdiff_t other = index + step;
  if (other < 0 || other >= static_cast<std::ptrdiff_t>(shown.size())) return std::nullopt;
  std::vector<core::TagId> order = shown;
  std::swap(order[static_cast<size_t>(index)], order[static_cast<size_t>(other)]);
  return order;
}

// The handlers keep copies of the tag and of the shown order, so a move is reckoned from the order
// at the time the menu was built.
std::vector<state::ContextMenuItem> pinned_tag_menu(const SidebarTagsContext& c, const core::Tag& tag,
                                                    const std::vector<core::TagId>& shown) {
  std::vector<state::ContextMenuItem> items;
  items.push_back(state::menu_entry("Rename", [c, tag] { begin_rename(c, tag); }));
  items.push_back(state::menu_entry("Add note", [s = c.app, id = tag.id] { add_tag_note(s, id); }));
  items.push_back(state::menu_entry("Unpin", [c, id = tag.id] {
    send(c, state::tag_edit::SetPinned{id, false});
  }));
  const bool first = !shown.empty() && shown.front() == tag.id;
  const bool last = !shown.empty() && shown.back() == tag.id;
  // The first tag gets no "Move up" and the last no "Move down"; a lone tag is both and gets
  // neither.
  for (const int step : {-1, 1}) {
    if ((step < 0 && first) || (step > 0 && last)) continue;
    items.push_back(state::menu_entry(step < 0 ? "Move up" : "Move down", [c, shown, id = tag.id, step] {
      // Sends the whole new order, not the step.
      if (auto order = moved_order(shown, id, step)) send(c, state::tag_edit::Reorder{std::move(*order)});
    }));
  }
  items.push_back(state::menu_entry("Delete", [s = c.app, tag] { request_tag_delete(s, tag); }));
  return items;
}

void begin_rename(const SidebarTagsContext& c, const core::Tag& tag) {
  // Batched, so the rename field does not appear with the text or refusal of an earlier rename.
  reactive::batch([&] {
    c.rename_text.set(tag.name);
    c.rename_refusal.set(std::nullopt);
    c.renaming.set(tag.id);
  });
}

void commit_rename(const SidebarTagsContext& c, const core::TagId& tag) {
  // A commit that comes after the rename has ended, or for another tag, does nothing, so one
  // rename is not sent twice.
  if (c.renaming.get_untracked() != tag) return;
  const std::string typed = c.rename_text.get_untracked();
  // A refused name stays in the field to be mended; a blank one ends the rename.
  if (!blank_tag_name(typed)) {
    const auto refusal = c.app.subject.tags.with_untracked(
        [&](const std::vector<core::Tag>& tags) { return tag_name_refusal(typed, tags, tag); });
    if (refusal) {
      // Returns with the rename still open, so the next commit checks the text again.
      c.rename_refusal.set(core::unicode::capitalize_first(*refusal) + ".");
      return;
    }
  }
  auto name = core::tag::normalize_name(typed);
  reactive::batch([&] {
    c.rename_refusal.set(std::nullopt);
    c.renaming.set(std::nullopt);
  });
  // The field is already closed here; a name that does not normalize is not sent and the tag keeps
  // its old one.
  if (name.ok()) send(c, state::tag_edit::Rename{tag, std::move(name.value())});
}

void cancel_rename(const SidebarTagsContext& c, const core::TagId& tag) {
  // A late cancel for one tag must not close the field of another. The typed text may stay behind,
  // as begin_rename overwrites it.
  if (c.renaming.get_untracked() != tag) return;
  reactive::batch([&] {
    c.rename_refusal.set(std::nullopt);
    c.renaming.set(std::nullopt);
  });
}

theme::StyleRecord no_pinned_tags_style() {
  // One copy of the theme serves both the size and the colour.
  const theme::Theme t = theme::current();
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.set_padding(16, 6);
  s.font_size = theme::scaled_size(t, t.fonts.size_caption);
  s.color = theme::color(t, theme::ThemeToken::TextSecondary);
  return s;
}

theme::StyleRecord rename_refusal_style() {
  theme::StyleRecord s = theme::refusal_line_style();
  // The same 16 px side inset as the rename row, so the refusal lines up with the field.
  s.set_padding(16, 2);
  return s;
}

theme::StyleRecord rename_row_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.min_height = theme::Length::px(28);
  s.set_padding(16, 2);
  s.align_items = theme::AlignItems::Center;
  return s;
}

}  // namespace vek::app::tags
