/*
 * Saves the tag dialog's form, looks after what was typed when the app quits, and styles the
 * dialog. save_tag_dialog reads the form from the page's signals, checks the name against the
 * other tags, sends the edits through the launcher and closes the dialog. tag_dialog_at_quit wraps
 * that same function in callbacks, so a quit and the Save button follow one rule. The two meet in
 * dialog_refusal: a refused save writes the reason there, and the held callback builds its line
 * from it, so it has to run after the save.
 */
#include "app/logic/pages/tags/tag_dialog.h"

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "core/name_rule.h"
#include "core/unicode.h"

namespace vek::app::tags {

std::string_view tag_dialog_title(const std::optional<core::Tag>& editing) {
  return editing ? "Edit tag" : "New tag";
}

bool save_tag_dialog(const TagsPageState& page, std::span<const core::Tag> tags,
                     const TagEditLauncher& edit) {
  namespace e = state::tag_edit;
  // The form is read untracked, so saving does not subscribe the running scope to the fields.
  const std::string typed = page.dialog_name.get_untracked();
  const std::optional<core::Tag> editing = page.dialog_editing.get_untracked();
  // The edited tag's id goes along so that its own name does not count as taken; otherwise
  // changing just the colour would be refused as a duplicate.
  if (auto refusal = tag_name_refusal(typed, tags, editing ? std::optional(editing->id) : std::nullopt)) {
    // The dialog stays open with what was typed.
    page.dialog_refusal.set(core::unicode::capitalize_first(*refusal) + ".");
    return false;
  }
  auto name = core::tag::normalize_name(typed);
  if (!name) return false;
  // Clears the reason of an earlier refused attempt, so it does not outlive the save that
  // succeeded.
  page.dialog_refusal.set(std::nullopt);
  const std::optional<core::TagColor> color = page.dialog_color.get_untracked();
  if (edit) {
    if (const std::optional<core::Tag>& tag = editing; !tag) {
      (*edit)(e::Create{*name, color, {}});
    } else {
      // The two edits are independent. A red "Tech" saved as a blue "Energy" sends a rename and
      // then a recolour, while a new colour alone sends just the recolour. Both go by id, so the
      // recolour still finds its tag after the rename.
      if (!core::name_rule::same(tag->name, *name)) (*edit)(e::Rename{tag->id, *name});
      // No colour stands for the automatic one, so going from red to Auto also differs and sends a
      // recolour without a colour.
      if (tag->color != color) (*edit)(e::Recolor{tag->id, color});
    }
  }
  page.dialog_open.set(false);
  return true;
}

state::TypedAtQuit tag_dialog_at_quit(const TagsPageState& page, state::Signal<std::vector<core::Tag>> tags,
                                      const TagEditLauncher& edit) {
  state::TypedAtQuit out;
  out.what = "tag name";
  out.typed = [page] {
    // The signal may be gone by the time the app quits, so it is checked before it is read.
    if (!page.dialog_open.is_alive() || !page.dialog_open.get_untracked()) return false;
    const std::string name = page.dialog_name.get_untracked();
    const std::optional<core::Tag> editing = page.dialog_editing.get_untracked();
    // For a new tag just the name counts: a picked colour with a blank name is not worth holding a
    // quit for.
    if (!editing) return !core::unicode::trim(name).empty();
    // The name is compared exactly as typed, so even a change of letter case counts as something
    // to save.
    return name != editing->name || page.dialog_color.get_untracked() != editing->color;
  };
  out.save = [page, tags, edit] {
    // Without the tag list the name cannot be checked for duplicates, so the save reports failure.
    if (!tags.is_alive()) return false;
    return tags.with_untracked(
        [&](const std::vector<core::Tag>& all) { return save_tag_dialog(page, all, edit); });
  };
  out.held = [page] { page.dialog_refusal.set(state::quit_held_line(page.dialog_refusal.get_untracked())); };
  return out;
}

namespace {
using core::theme::ThemeToken;
using theme::Length;
using theme::StyleRecord;

StyleRecord gapped_row(double gap) {
  StyleRecord s;
  s.width = Length::percent(100);
  s.row_gap = gap;
  s.column_gap = gap;
  s.align_items = theme::AlignItems::Center;
  return s;
}
}  // namespace

theme::StyleRecord tag_dialog_form_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.row_gap = 12;
  s.column_gap = 12;
  return s;
}

theme::StyleRecord tag_dialog_label_style() {
  const core::theme::Theme t = theme::current();
  theme::StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_caption);
  s.font_weight = t.fonts.weight_emphasis;
  s.color = theme::color(t, core::theme::ThemeToken::TextSecondary);
  return s;
}

theme::StyleRecord tag_dialog_input_style() {
  using core::theme::ThemeToken;
  const core::theme::Theme t = theme::current();
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.padding = theme::Edges{10, 10, 10, 10};
  s.font_size = theme::scaled_size(t, t.fonts.size_body);
  s.background = theme::color(t, ThemeToken::BgElevated);
  s.color = theme::color(t, ThemeToken::TextPrimary);
  s.set_border(1, theme::color(t, ThemeToken::BorderSubtle));
  s.radius = 6;
  theme::StyleRecord& focus = s.focus.edit();
  // The border stays 1 px wide and changes just its colour, so the field does not shift when
  // focused; the outline is turned off to leave a single ring.
  focus.set_border(1, theme::color(t, ThemeToken::BorderFocus));
  focus.outline_width = 0;
  return s;
}

theme::StyleRecord tag_dialog_color_row_style() { return gapped_row(12); }

theme::StyleRecord tag_dialog_swatches_style() {
  theme::StyleRecord s = gapped_row(8);
  // Drops the full width that gapped_row sets, so the swatches can share their line with other
  // items and wrap when room runs out.
  s.width.reset();
  s.flex_wrap = theme::FlexWrap::Wrap;
  return s;
}

theme::StyleRecord tag_swatch_style(core::TagColor color, bool chosen) {
  using core::theme::ThemeToken;
  theme::StyleRecord s;
  s.width = theme::Length::px(22);
  s.height = theme::Length::px(22);
  s.flex_shrink = 0;
  s.radius = 11;
  s.background = theme::tag_color(color);
  s.cursor = theme::Cursor::Pointer;
  if (chosen) {
    s.set_border(2, theme::color(ThemeToken::TextPrimary));
  } else {
    // The invisible border is as wide as the chosen one, so choosing or hovering a swatch does not
    // change its size or move its neighbours.
    s.set_border(2, core::theme::Color{0, 0, 0, 0});
    s.hover.edit().set_border(2, theme::color(ThemeToken::TextSecondary));
  }
  return s;
}

theme::StyleRecord auto_chip_style(bool chosen) {
  using core::theme::ThemeToken;
  const core::theme::Theme t = theme::current();
  theme::StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_caption);
  s.color = theme::color(t, ThemeToken::TextSecondary);
  s.padding = theme::Edges{3, 8, 3, 8};
  s.set_border(1, theme::color(t, chosen ? ThemeToken::TextPrimary : ThemeToken::BorderSubtle));
  s.radius = 11;
  s.cursor = theme::Cursor::Pointer;
  s.flex_shrink = 0;
  s.hover.edit().background = theme::color(t, ThemeToken::BgHover);
  return s;
}

theme::StyleRecord tag_dialog_buttons_style() { return gapped_row(8); }

}  // namespace vek::app::tags
