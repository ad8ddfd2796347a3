/*
 * Turns the actions of a tag list into single edits handed to one launcher, and builds the texts
 * and style records that go with them. The page's signals carry the state from one call to the
 * next: a rename is committed only while its tag is still the rename target, and a commit onto a
 * taken name leaves a merge request for the confirm or cancel step to clear. Rename mode and an
 * open palette shut each other out, as starting either ends the other. The action functions read
 * signals untracked, so calling them subscribes nothing.
 */
#include "app/logic/pages/settings/tags.h"

#include <utility>

#include "app/logic/kit/components/entry.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/scaled_text.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/settings/accounts.h"
#include "app/logic/window/display/tag_helpers.h"
#include "app/logic/window/tags/tag_state.h"
#include "core/name_rule.h"
#include "core/tag_colors.h"
#include "core/unicode.h"

namespace vek::app::settings {

namespace {
using theme::AlignItems;
using theme::Length;
using theme::StyleRecord;
using T = core::theme::ThemeToken;

// The zero minimum width lets the line become narrower than its content, which a long name needs
// in order to be cut short instead of widening the page.
StyleRecord full_line(double gap) {
  StyleRecord s;
  s.width = Length::percent(100);
  s.min_width = Length::px(0);
  s.align_items = AlignItems::Center;
  s.row_gap = gap;
  s.column_gap = gap;
  return s;
}

// A radius of half the side makes the square round: 18 gives 9. Without the zero shrink a crowded
// line could squeeze the width alone and leave an oval.
StyleRecord circle(double size, core::TagColor color) {
  StyleRecord s;
  s.width = Length::px(size);
  s.height = Length::px(size);
  s.radius = size / 2;
  s.flex_shrink = 0;
  s.background = theme::tag_color(color);
  return s;
}

std::string curly_quoted(std::string_view name) { return "\u201c" + std::string(name) + "\u201d"; }
}  // namespace

TagsInputs run_tags_inputs(const state::NavigationState& nav, const state::KeymapState& keys,
                           const state::SubjectState& subject, const state::SharedHandles* shared) {
  TagsInputs in;
  in.tags = subject.tags;
  in.members = subject.tag_members;
  in.pending_delete = nav.delete_tag_confirmation;
  in.keymap = keys.keymap;
  // Tests the handle and the callable inside it, so any `edit` that is not null can be called. The
  // functions below rely on this and check the handle only.
  if (shared && shared->callbacks.jobs.tags.tag_mutation && *shared->callbacks.jobs.tags.tag_mutation)
    in.edit = shared->callbacks.jobs.tags.tag_mutation;
  return in;
}

// The initialisers follow the field order of TagsPageState. The rename and palette targets share
// one type, as do the two texts, so swapping them would still compile.
TagsPageState create_tags_page_state() {
  return {reactive::create_signal(std::string()),
          reactive::create_signal(std::optional<std::string>()),
          reactive::create_signal(std::optional<core::TagId>()),
          reactive::create_signal(std::string()),
          reactive::create_signal(std::optional<core::TagId>()),
          reactive::create_signal(std::optional<MergeRequest>()),
          reactive::create_signal(false)};
}

// A null map, a tag without an entry and an entry with a null list all count as 0.
size_t member_count(const state::TagMemberMap& members, const core::TagId& tag) {
  if (!members) return 0;
  const auto found = members->find(tag);
  return found == members->end() || !found->second ? 0 : found->second->size();
}

std::string member_count_text(size_t count) {
  return std::to_string(count) + (count == 1 ? " member" : " members");
}

std::string tags_empty_text(const std::shared_ptr<const core::keymap::Keymap>& keymap) {
  std::optional<std::string> shortcut;
  if (keymap) {
    shortcut = keymap::shortcut_for_action(
        core::keymap::KeymapAction::plain(core::keymap::KeymapAction::Kind::OpenTagPicker), keymap->bindings);
  }
  // Reached both without a keymap and with one that has no shortcut for the picker.
  if (!shortcut) return "No tags yet. Create one above.";
  return "No tags yet. Create one above, or press `" + *shortcut + "` on any security.";
}

void create_tag(const TagsPageState& page, std::span<const core::Tag> tags, const TagEditAction& edit) {
  const std::string typed = page.new_text.get_untracked();
  // Tested before the refusal, so pressing Enter in an empty field returns without setting a
  // message.
  if (tags::blank_tag_name(typed)) return;
  // `tags::` still finds the namespace although a parameter is called `tags`, because lookup
  // before `::` passes over variables.
  if (auto refusal = tags::tag_name_refusal(typed, tags)) {
    page.create_refusal.set(core::unicode::capitalize_first(*refusal) + ".");
    return;
  }
  auto name = core::tag::normalize_name(typed);
  if (!name || !edit) return;
  (*edit)(state::tag_edit::Create{std::move(*name), std::nullopt, {}});
  // Cleared only after the edit has been handed over; each earlier return leaves the typed text in
  // the field.
  page.new_text.set(std::string());
}

void start_rename(const TagsPageState& page, const core::Tag& tag) {
  // Batched so that watchers see the three changes as one, and never the new target with the text
  // of the tag renamed before.
  reactive::batch([&] {
    page.rename_text.set(tag.name);
    page.rename_target.set(tag.id);
    page.palette_target.set(std::nullopt);
  });
}

// The field's text is left as it is, since start_rename overwrites it before the next use.
void cancel_rename(const TagsPageState& page) { page.rename_target.set(std::nullopt); }

void commit_tag_rename(const TagsPageState& page, const core::Tag& tag, const std::vector<core::Tag>& tags,
                       const TagEditAction& edit) {
  // An empty target never equals a tag's id, so this one test covers both no rename at all and a
  // rename of another tag.
  if (page.rename_target.get_untracked() != std::optional<core::TagId>(tag.id)) return;
  const auto name = core::tag::normalize_name(page.rename_text.get_untracked());
  // A refused name stays in the field to be mended; a blank one ends the rename.
  if (tags::tell_refused_tag_name("Tag not renamed", name)) return;
  // Cleared before anything is sent: if the field then loses focus and commits again, that second
  // call stops at the guard above instead of sending the edit twice.
  page.rename_target.set(std::nullopt);
  if (!name) return;
  for (const core::Tag& other : tags) {
    // Skipping the tag's own id lets "energy" become "Energy" as a plain rename; otherwise the tag
    // would be asked to merge with itself.
    if (other.id == tag.id || !core::name_rule::same(other.name, *name)) continue;
    // The renamed tag is the source, so it is the one that disappears if the merge is confirmed.
    // No rename is sent on this path.
    page.merge.set(MergeRequest{tag.id, tag.name, other.id, other.name});
    return;
  }
  if (edit) (*edit)(state::tag_edit::Rename{tag.id, *name});
}

components::EventFlow rename_keys(const keymap::KeyPress& press, const std::function<void()>& commit,
                                  const TagsPageState& page) {
  // The page is captured by copy, so the callback does not depend on how long the caller's
  // reference lives.
  return components::enter_escape_key(press, commit, [page] { cancel_rename(page); });
}

void toggle_palette(const TagsPageState& page, const core::TagId& tag) {
  reactive::batch([&] {
    // With A open, a call for A clears the target, while a call for B replaces it, which closes A
    // because there is only one target.
    const bool open = page.palette_target.get_untracked() == std::optional<core::TagId>(tag);
    page.palette_target.set(open ? std::nullopt : std::optional<core::TagId>(tag));
    page.rename_target.set(std::nullopt);
  });
}

void pick_tag_color(const TagsPageState& page, const core::TagId& tag, std::optional<core::TagColor> color,
                    const TagEditAction& edit) {
  if (edit) (*edit)(state::tag_edit::Recolor{tag, color});
  // Cleared without comparing it with `tag`, so whichever palette is open closes.
  page.palette_target.set(std::nullopt);
}

components::EventFlow tag_pin_entry_action(const TagsPageState& page, const core::Tag& tag,
                                           const TagEditAction& edit) {
  // The new flag comes from the tag passed in, so a caller must pass the current record: an old
  // copy would send the same value again.
  if (edit) (*edit)(state::tag_edit::SetPinned{tag.id, !tag.pinned});
  page.palette_target.set(std::nullopt);
  return components::EventFlow::Stop;
}

void request_delete(const reactive::Signal<std::optional<state::DeleteTagConfirmation>>& pending,
                    const core::Tag& tag, size_t members) {
  // The count is taken as given, not looked up here, so the caller must work it out for this same
  // tag. A request already pending is replaced.
  pending.set(state::DeleteTagConfirmation{tag.id, tag.name, members});
}

std::string merge_question(const MergeRequest& merge) {
  return "Merge " + curly_quoted(merge.source_name) + " into " + curly_quoted(merge.target_name) + "?";
}

std::string merge_explanation(const MergeRequest& merge) {
  return "A tag named " + curly_quoted(merge.target_name) +
         " already exists. Merging moves every membership of " + curly_quoted(merge.source_name) +
         " into it and deletes " + curly_quoted(merge.source_name) + ". Securities are never deleted.";
}

void confirm_merge(const TagsPageState& page, const TagEditAction& edit) {
  const std::optional<MergeRequest> merge = page.merge.get_untracked();
  // The edit takes the target first, the reverse of MergeRequest's order. Both ids have the same
  // type, so a mix-up would compile and delete the wrong tag. An empty request sends nothing, so a
  // repeated confirm has no effect.
  if (merge && edit) (*edit)(state::tag_edit::Merge{merge->target_id, merge->source_id});
  page.merge.set(std::nullopt);
}

void cancel_merge(const TagsPageState& page) { page.merge.set(std::nullopt); }

// ---- Looks ----

theme::StyleRecord tags_page_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.min_width = Length::px(0);
  s.row_gap = 12;
  s.column_gap = 12;
  return s;
}

theme::StyleRecord create_row_style() { return full_line(8); }

theme::StyleRecord tag_name_input_style() { return text_field_style({240, 120, 5, T::BorderSubtle, 6}); }

theme::StyleRecord accent_box_style() { return text_field_style({220, 100, 3, T::TextAccent, 4}); }

theme::StyleRecord danger_button_style(bool negative) {
  return caption_button_style(negative ? T::TextNegative : T::TextPrimary);
}

theme::StyleRecord tag_color_dot_style(core::TagColor color) { return circle(10, color); }

theme::StyleRecord tag_color_swatch_style(core::TagColor color) {
  StyleRecord s = circle(18, color);
  s.cursor = theme::Cursor::Pointer;
  s.hover.edit().set_border(2, theme::color(T::TextPrimary));
  return s;
}

theme::StyleRecord tag_row_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.min_width = Length::px(0);
  s.border_bottom = {1, theme::color(T::BorderSubtle)};
  return s;
}

theme::StyleRecord tag_header_style() {
  StyleRecord s = full_line(10);
  s.padding.top = 8;
  s.padding.bottom = 8;
  return s;
}

theme::StyleRecord tag_name_style() {
  const core::theme::Theme t = theme::current();
  StyleRecord s = theme::scaled_text(t, t.fonts.size_body, T::TextPrimary);
  s.font_weight = t.fonts.weight_strong;
  // Ellipsis, zero minimum width and shrinking work together: the name gives way in a tight
  // header, while the count next to it refuses to shrink and stays readable.
  s.text_overflow = theme::TextOverflow::Ellipsis;
  s.min_width = Length::px(0);
  s.flex_shrink = 1;
  return s;
}

theme::StyleRecord tag_count_style() {
  const core::theme::Theme t = theme::current();
  StyleRecord s = theme::scaled_text(t, t.fonts.size_caption, T::TextSecondary);
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord tag_palette_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = AlignItems::Center;
  s.row_gap = 12;
  s.column_gap = 12;
  s.padding.left = 20;
  s.padding.bottom = 10;
  return s;
}

theme::StyleRecord tag_swatches_style() {
  StyleRecord s;
  s.align_items = AlignItems::Center;
  s.row_gap = 8;
  s.column_gap = 8;
  return s;
}

theme::StyleRecord tags_empty_style() {
  const core::theme::Theme t = theme::current();
  StyleRecord s = theme::scaled_text(t, t.fonts.size_body, T::TextSecondary);
  s.padding.top = 12;
  s.padding.bottom = 12;
  s.text_overflow = theme::TextOverflow::Wrap;
  s.max_width = Length::px(560);
  return s;
}

theme::StyleRecord tags_intro_style() {
  StyleRecord s = theme::caption_secondary_style();
  s.text_overflow = theme::TextOverflow::Wrap;
  s.max_width = Length::px(560);
  return s;
}

// Shares its width limit with merge_explanation_style, so both paragraphs wrap at the same edge;
// the bottom padding is the space between them.
theme::StyleRecord merge_question_style() {
  const core::theme::Theme t = theme::current();
  StyleRecord s = theme::scaled_text(t, t.fonts.size_subtitle, T::TextPrimary);
  s.font_weight = t.fonts.weight_strong;
  s.padding.bottom = 8;
  s.text_overflow = theme::TextOverflow::Wrap;
  s.max_width = Length::px(kMergeTextWidth);
  return s;
}

theme::StyleRecord merge_explanation_style() {
  const core::theme::Theme t = theme::current();
  StyleRecord s = theme::scaled_text(t, t.fonts.size_body, T::TextSecondary);
  s.text_overflow = theme::TextOverflow::Wrap;
  s.max_width = Length::px(kMergeTextWidth);
  return s;
}

}  // namespace vek::app::settings
