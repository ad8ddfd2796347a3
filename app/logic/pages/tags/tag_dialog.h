#pragma once
// The tag dialog's save: the form becomes a create, or a rename and a recolour of the
// edited tag, sent to the window's tag edit launcher.

#include <optional>
#include <string_view>
#include <vector>

#include "app/logic/kit/state/typed_at_quit.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/pages/tags/handlers.h"
#include "app/logic/window/tags/tag_state.h"

namespace vek::app::tags {

// "New tag" or "Edit tag".
std::string_view tag_dialog_title(const std::optional<core::Tag>& editing);

// Save and Enter in the name field. A name the rule refuses or another of `tags` has
// changes nothing: the dialog stays open with what was typed and says why on the field's
// line (`dialog_refusal`). Otherwise the dialog closes, after sending a create for a new
// tag, or for an edited one a rename (unless only the letter case changed) and then a
// recolour (when the colour choice differs from the stored one). Without a launcher the
// dialog only closes. True when the dialog closed.
bool save_tag_dialog(const TagsPageState& page, std::span<const core::Tag> tags, const TagEditLauncher& edit);

// What a quit does with the open dialog: a new tag's typed name, or an edited tag's changed
// name or colour, is saved as Save saves it; a name Save refuses holds the quit, the
// dialog saying why and that the quit waited.
state::TypedAtQuit tag_dialog_at_quit(const TagsPageState& page, state::Signal<std::vector<core::Tag>> tags,
                                      const TagEditLauncher& edit);

inline constexpr double kTagDialogWidth = 420;
inline constexpr std::string_view kNameLabel = "Name";
inline constexpr std::string_view kNamePlaceholder = "Tag name";
inline constexpr std::string_view kColorLabel = "Color";
inline constexpr std::string_view kAutoLabel = "Auto";

// The swatches' colours, in their row's order.
inline constexpr core::TagColor kSwatchColors[] = {
    core::TagColor::Red,  core::TagColor::Orange, core::TagColor::Yellow, core::TagColor::Green,
    core::TagColor::Teal, core::TagColor::Blue,   core::TagColor::Purple, core::TagColor::Pink};

// The form: full width, 12 px between its lines.
theme::StyleRecord tag_dialog_form_style();
// "Name" and "Color": caption size, emphasis, tertiary.
theme::StyleRecord tag_dialog_label_style();
// The name field: full width, padding 10, body size, on BgElevated in a 1 px BorderSubtle
// border of radius 6, BorderFocus while focused.
theme::StyleRecord tag_dialog_input_style();
theme::StyleRecord tag_dialog_color_row_style();
theme::StyleRecord tag_dialog_swatches_style();
// A 22 px circle of the colour in a 2 px border: TextPrimary while chosen, else transparent
// and TextSecondary while hovered.
theme::StyleRecord tag_swatch_style(core::TagColor color, bool chosen);
// "Auto": a caption chip bordered TextPrimary while the colour is automatic.
theme::StyleRecord auto_chip_style(bool chosen);
theme::StyleRecord tag_dialog_buttons_style();

}  // namespace vek::app::tags
