#pragma once
// The Charts section without a display: its option lists, the values its rows start from
// and the drawings group's restore. Every row goes through the draft with preview; the chart
// pages read the keys when they build panes.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/components/select.h"
#include "app/logic/kit/platform/file_chooser.h"
#include "app/logic/pages/settings/draft.h"
#include "app/logic/support/config/config.h"
#include "app/logic/window/state/job_slots.h"
#include "core/config/config.h"
#include "reactive/reactive.h"

namespace vek::app::settings {

using Options = std::vector<components::SelectOption>;

const Options& chart_type_options();
// "Auto (use Default Chart Type)" and the eight chart types.
const Options& smart_default_options();
const Options& time_range_options();
const Options& layout_options();
const Options& broadcast_modifier_options();
const Options& short_range_cutoff_options();
const Options& baseline_anchor_options();
const Options& indicator_width_options();
const Options& sub_pane_height_options();
const Options& drawing_width_options();
const Options& snap_options();
const Options& drawing_text_size_options();

// A key read as text: its fallback when missing, unreadable or empty. Nothing is trimmed,
// nor checked against the offered values.
struct TextKey {
  std::string_view key;
  std::string_view fallback;
};
// The chart rows of the page, in order: type, range, layout, broadcast modifier, the three
// smart defaults, the cutoff, the baseline anchor, the panel width and the sub-pane height.
const std::vector<TextKey>& chart_text_keys();
std::string starting_text(const core::config::LayeredConfig& layers, const TextKey& key);
// A text that may be stored empty: the stored text, empty when missing or unreadable.
std::string starting_kept_text(const core::config::LayeredConfig& layers, std::string_view key);

inline constexpr std::string_view kExportFolderKey = config::kExportDirectoryKey;

inline constexpr std::string_view kDrawingColorKey = "charts.drawings.default_color";
inline constexpr std::string_view kDrawingWidthKey = "charts.drawings.default_width";
inline constexpr std::string_view kDrawingSnapKey = "charts.drawings.snap";
inline constexpr std::string_view kDrawingTextSizeKey = "charts.drawings.text_size_px";
inline constexpr std::string_view kFibLevelsKey = "charts.drawings.fib.levels";
inline constexpr std::string_view kDefaultFibLevels = "0.0,0.236,0.382,0.5,0.618,0.786,1.0";
inline constexpr double kDefaultDrawingWidth = 1.5;
inline constexpr double kDefaultDrawingTextSize = 12;

// The drawings group's six controls.
struct DrawingFields {
  reactive::Signal<std::string> color;
  reactive::Signal<std::string> width;  // one decimal, "1.5"
  reactive::Signal<std::string> snap;
  reactive::Signal<std::string> text_size;  // no decimals, "12"
  reactive::Signal<std::string> fib_levels;
  reactive::Signal<bool> extend;
};
// The colour and levels texts as a drawing reads them: blank (the default) or six hex
// digits; blank, or numbers between the commas. A text that does not read would have been
// saved and drawn in the accent, or its levels dropped unseen.
bool drawing_color_reads(std::string_view text);
bool fib_levels_read(std::string_view text);
// Why the field's text is not taken and what Save keeps instead; none while it reads.
std::optional<std::string> drawing_color_refusal(const SettingsDraft& draft, std::string_view text);
std::optional<std::string> fib_levels_refusal(const SettingsDraft& draft, std::string_view text);
// The six as the configuration holds them (signals of the current scope).
DrawingFields starting_drawings(const core::config::LayeredConfig& layers);
// The built-in values, set in the group's order like user edits, so the draft records,
// previews and can discard them.
void restore_drawing_defaults(const DrawingFields& fields);

// The folder box's text: the folder, or the system default's prompt when empty.
std::string export_folder_text(const std::string& folder);
// The "Choose Export Directory" panel; a picked folder becomes the field's text, a cancel
// (or no chooser) changes nothing.
void choose_export_folder(platform::FileChooser* chooser, reactive::Signal<std::string> folder);
// Hands the workspace's id, "<slug>.toml" and the folder text to the export job; nothing
// without one.
void export_saved_workspace(
    const state::Launcher<void(const core::WorkspaceId&, const std::string&, const std::string&)>& job,
    const data::repo::WorkspaceSummary& workspace, const std::string& folder);
// The import job with the folder text; nothing without one.
void import_saved_workspace(const state::Launcher<void(const std::string&)>& job, const std::string& folder);

// The smart-defaults note under the "Defaults" heading.
std::string_view smart_defaults_note();

}  // namespace vek::app::settings
