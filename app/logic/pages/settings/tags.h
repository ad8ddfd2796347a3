#pragma once
// The Tags section without a display: what it reads of the window (the tags, their
// members, the tag edit launcher, the pending deletion, the keymap), the page's own
// signals, the steps of creating, renaming (a rename onto another tag's name asks to merge
// instead), recolouring, pinning and asking to delete a tag, and the looks of its pieces.
// The section never touches the draft: every change is one tag edit.

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/keymap/shortcuts.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/state/keymap_state.h"
#include "app/logic/window/state/navigation_state.h"
#include "app/logic/window/state/shared_handles.h"
#include "app/logic/window/state/subject_state.h"
#include "core/keymap/keymap.h"
#include "core/records.h"
#include "reactive/reactive.h"

namespace vek::app::settings {

using TagEditAction = state::Launcher<void(const state::TagMutation&)>;

// The window's handles the section reads and acts through.
struct TagsInputs {
  reactive::Signal<std::vector<core::Tag>> tags;
  reactive::Signal<state::TagMemberMap> members;
  TagEditAction edit;  // null: nothing is sent
  reactive::Signal<std::optional<state::DeleteTagConfirmation>> pending_delete;
  reactive::Signal<std::shared_ptr<const core::keymap::Keymap>> keymap;
};
TagsInputs run_tags_inputs(const state::NavigationState& nav, const state::KeymapState& keys,
                           const state::SubjectState& subject, const state::SharedHandles* shared);

// A rename onto another tag's name: the tag renamed (source) and the one holding the name.
struct MergeRequest {
  core::TagId source_id;
  std::string source_name;
  core::TagId target_id;
  std::string target_name;
  friend bool operator==(const MergeRequest&, const MergeRequest&) = default;
};

// The page's own state, made with each build: the new tag's text, the tag in rename mode
// and its field's text, the tag whose palette is open, and the merge the dialog asks about
// (`merge_open` follows it for the dialog host).
struct TagsPageState {
  reactive::Signal<std::string> new_text;
  // Why the name last created was refused, on the line below the field until it is edited.
  reactive::Signal<std::optional<std::string>> create_refusal;
  reactive::Signal<std::optional<core::TagId>> rename_target;
  reactive::Signal<std::string> rename_text;
  reactive::Signal<std::optional<core::TagId>> palette_target;
  reactive::Signal<std::optional<MergeRequest>> merge;
  reactive::Signal<bool> merge_open;
};
TagsPageState create_tags_page_state();

inline constexpr std::string_view kTagsHeading = "Tags";
inline constexpr std::string_view kTagsIntro =
    "Tags group securities across views. Pin a tag to show it in the sidebar.";
inline constexpr std::string_view kNewTagPlaceholder = "New tag name";
inline constexpr std::string_view kCreateTagButton = "Create tag";
inline constexpr std::string_view kAutoChip = "Auto";
inline constexpr std::string_view kMergeTitle = "Merge tags";
inline constexpr std::string_view kMergeConfirm = "Merge tags";
inline constexpr std::string_view kMergeCancel = "Cancel";

// The securities that carry the tag.
size_t member_count(const state::TagMemberMap& members, const core::TagId& tag);
// "1 member", "0 members", "2 members".
std::string member_count_text(size_t count);
// With the tag picker bound: "No tags yet. Create one above, or press `⌘T` on any
// security."; unbound: "No tags yet. Create one above.".
std::string tags_empty_text(const std::shared_ptr<const core::keymap::Keymap>& keymap);

// "Create tag" and Enter: a name that normalises to nothing, or no launcher, does nothing
// (the field keeps its text); a name the rule refuses or another of `tags` has keeps the
// text and says why (`create_refusal`); else the normalised name goes and the field empties.
void create_tag(const TagsPageState& page, std::span<const core::Tag> tags, const TagEditAction& edit);

// "Rename": the field starts on the name, this tag in rename mode, any palette closed.
void start_rename(const TagsPageState& page, const core::Tag& tag);
// Escape: rename mode ends, nothing is sent.
void cancel_rename(const TagsPageState& page);
// Enter and the field losing focus. Only while this tag is in rename mode (so the focus
// leaving a field that Escape or a commit removed commits nothing); rename mode ends first.
// A blank name sends nothing; a name another tag has (any case, one "#") asks to merge;
// else the normalised name goes as a rename.
void commit_tag_rename(const TagsPageState& page, const core::Tag& tag, const std::vector<core::Tag>& tags,
                       const TagEditAction& edit);
// Enter commits, Escape cancels; other keys go on to the field.
components::EventFlow rename_keys(const keymap::KeyPress& press, const std::function<void()>& commit,
                                  const TagsPageState& page);

// "Recolor": this tag's palette opens (closing another) or closes; rename mode ends.
void toggle_palette(const TagsPageState& page, const core::TagId& tag);
// A swatch (a colour) or "Auto" (none): sent as a recolour; the palette closes either way.
void pick_tag_color(const TagsPageState& page, const core::TagId& tag, std::optional<core::TagColor> color,
                    const TagEditAction& edit);
// "Pin" / "Unpin": the opposite of the flag goes when there is a launcher; then, either way,
// an open palette closes. The click stops there.
components::EventFlow tag_pin_entry_action(const TagsPageState& page, const core::Tag& tag,
                                           const TagEditAction& edit);
// "Delete": only asks; the window's confirmation deletes.
void request_delete(const reactive::Signal<std::optional<state::DeleteTagConfirmation>>& pending,
                    const core::Tag& tag, size_t members);

// The dialog's texts, with “ ” around the names.
std::string merge_question(const MergeRequest& merge);
std::string merge_explanation(const MergeRequest& merge);
// "Merge tags": the source's members move to the target; "Cancel" only closes.
void confirm_merge(const TagsPageState& page, const TagEditAction& edit);
void cancel_merge(const TagsPageState& page);

// ---- Looks ----

// The page: a full-width column, 12 px between children; the create row 8 apart, centred.
theme::StyleRecord tags_page_style();
theme::StyleRecord create_row_style();
// The new tag's field: 240 px, body size, padding 8 × 5, BorderSubtle, radius 6, BgElevated.
theme::StyleRecord tag_name_input_style();
// The rename field: 220 px, body size, padding 8 × 3, a TextAccent border, radius 4.
theme::StyleRecord accent_box_style();
// Caption size, padding 10 × 4, BorderSubtle, radius 6, BgSurface, BgHover on hover;
// TextNegative when flagged, else TextPrimary.
theme::StyleRecord danger_button_style(bool negative);
// A 10 px dot and an 18 px swatch (a TextPrimary border on hover) of the colour.
theme::StyleRecord tag_color_dot_style(core::TagColor color);
theme::StyleRecord tag_color_swatch_style(core::TagColor color);
// The row (a BorderSubtle line below), its header line (centred, 10 apart, 8 above and
// below), the name (body, strong), the count (caption, TextTertiary) and the palette line
// (20 px in, 10 below, 12 apart) with its swatches 8 apart.
theme::StyleRecord tag_row_style();
theme::StyleRecord tag_header_style();
theme::StyleRecord tag_name_style();
theme::StyleRecord tag_count_style();
theme::StyleRecord tag_palette_style();
theme::StyleRecord tag_swatches_style();
// The empty list's line: body size, TextSecondary, 12 px above and below; the note under
// the heading: caption size, TextTertiary. Both at most 560 px wide.
theme::StyleRecord tags_empty_style();
theme::StyleRecord tags_intro_style();
// The merge dialog's question (subtitle size, strong) and explanation (body, TextSecondary),
// at most as wide as the card's content, so they wrap to the lines they need there.
inline constexpr double kMergeTextWidth = 370;
theme::StyleRecord merge_question_style();
theme::StyleRecord merge_explanation_style();

}  // namespace vek::app::settings
