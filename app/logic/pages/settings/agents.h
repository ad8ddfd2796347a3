#pragma once
// What the AI Agents page of the settings window works with: where the bridge program
// lies and the command that registers it, the five capability switches and the write-back
// of a switch, the skills export (one SKILL.md per prompt of the agent's table) with its
// status line, and the snapshot of the agent server's state and recent activity that the
// page reads when it is built, on Refresh and each second while it shows. Nothing here goes
// through the settings draft.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "agent/activity.h"
#include "agent/socket/presence.h"
#include "agent/tools/skills.h"
#include "app/logic/kit/platform/clipboard.h"
#include "app/logic/kit/platform/file_chooser.h"
#include "app/logic/window/state/agent_state.h"
#include "app/logic/window/state/job_slots.h"
#include "app/logic/window/state/records.h"
#include "app/logic/window/state/shared_handles.h"
#include "core/result.h"
#include "core/theme/token.h"
#include "data/env.h"
#include "data/private_file.h"
#include "reactive/reactive.h"

namespace vek::app::settings {

// --- connecting an agent ----------------------------------------------------------------

inline constexpr std::string_view kBridgeName = "vek-mcp";
inline constexpr std::string_view kRegisterPrefix = "claude mcp add vek -- ";
inline constexpr std::string_view kBridgeUnresolvedNote =
    "Could not resolve the running executable's directory; the binary sits next to the Vek executable.";

struct BridgeLocation {
  std::string path;         // shown as it is
  bool unresolved = false;  // the executable gave no folder: the bare name
  friend bool operator==(const BridgeLocation&, const BridgeLocation&) = default;
};
// The running executable as the system reports it; none when it cannot say.
std::optional<std::filesystem::path> running_executable();
// Whether a relay stands at that path (a regular file); the disk by default.
using FileExists = std::function<bool(const std::filesystem::path&)>;
bool relay_file_exists(const std::filesystem::path& path);
// The relay that is there: "vek-mcp" beside the executable (an installed Vek), else the
// build tree's "mcp/vek-mcp" beside the executable's "app" folder; with neither on disk,
// the path beside the executable. The bare name without an executable or a folder.
BridgeLocation bridge_location(const std::optional<std::filesystem::path>& executable,
                               const FileExists& exists = relay_file_exists);
// The socket the command must name, written from the data folder's place now; none when the
// relay's own lookup finds it (the platform's data folder at its path). A folder named by
// VEK_DATA_DIR, or one moved while Vek runs, is one an agent host's relay cannot find.
std::optional<std::filesystem::path> socket_to_name(const data::Env& env = data::Env::process());
// The prefix and the path as it is: unquoted, so a path with spaces keeps them; then
// "--socket" and the socket, quoted for the shell where it needs it.
std::string registration_command(std::string_view bridge_path,
                                 const std::optional<std::filesystem::path>& socket = std::nullopt);

// --- capabilities -----------------------------------------------------------------------

struct CapabilitySpec {
  std::string_view title;
  std::string_view description;  // empty: none shown
  std::string_view key;
};
// "Portfolio read", "Market research", "Notes", "Tags", "App control", in that order.
std::span<const CapabilitySpec> capability_specs();
// What an agent may use now, said under the switches: "On: Portfolio read and Market
// research. Off: Notes, Tags and App control."; with access off, that no
// agent can connect.
std::string capabilities_summary(bool access, std::span<const bool> on);
// A switch takes clicks only with a writer and while access is on.
inline bool capability_toggle_enabled(bool has_writer, bool access_on) { return has_writer && access_on; }

// Writes "true" or "false" under the key each time the switch changes after its first
// value (building writes nothing); installs nothing without a writer. Lives with the
// current scope.
void persist_on_change(reactive::Signal<bool> value, std::string key, state::SettingSaver writer);

// --- skills -----------------------------------------------------------------------------

inline constexpr std::string_view kSkillsVersion = "0.3.0";
inline constexpr std::string_view kSkillsFolder = "vek-skills";
inline constexpr std::string_view kSkillFile = "SKILL.md";
inline constexpr std::string_view kExportDirKey = "agent.skills.export_dir";
inline constexpr std::string_view kExportVersionKey = "agent.skills.export_version";
inline constexpr std::string_view kExportPanelTitle = "Export Vek Skills";
inline constexpr std::string_view kPromptsNote =
    "Connected agents see these as prompts (for example /vek:company-dossier). Export writes them as Agent "
    "Skills folders for clients that keep skills on disk.";

// The front matter (no default lines, "arguments:" only with arguments), the title and the
// template as it is, ending in a line feed.
std::string skill_file_text(const agent::tools::SkillDef& skill, std::string_view version = kSkillsVersion);
// "/" and the prompt's name.
std::string prompt_command_text(std::string_view name);
// Empty without an export; "Exported to {}" from this version; otherwise the long form
// naming both versions and asking for a new export.
std::string skills_export_status(const std::optional<state::SkillsExport>& exported,
                                 std::string_view running = kSkillsVersion);

struct SkillsWritten {
  std::filesystem::path folder;  // the "vek-skills" folder
  size_t files = 0;
};
// One folder per skill under `chosen`/vek-skills, each SKILL.md written to a temporary file
// beside it and renamed into place, so a failure never leaves a cut-off file; other files
// in those folders stay. The first failure ends the export with the system's error.
Result<SkillsWritten, data::private_file::OsError> write_skills(
    const std::filesystem::path& chosen, std::span<const agent::tools::SkillDef> skills);
// The export as the page's button runs it: asks `choose_folder` (none: cancelled, nothing
// happens), writes the skills, then sets the status, stores both rows through the writer
// (when there is one) and raises "Skills exported"; a failure raises "Export failed" with
// the error and changes nothing else.
void export_skills(const std::function<std::optional<std::filesystem::path>()>& choose_folder,
                   const state::SettingSaver& writer,
                   reactive::Signal<std::optional<state::SkillsExport>> status);

// --- status and activity ----------------------------------------------------------------

inline constexpr size_t kActivityShown = 20;
// How often the shown Status block reads the server again.
inline constexpr int kStatusPollMs = 1000;
inline constexpr std::string_view kNoActivityText = "No agent activity yet.";

struct ActivityFeed {
  reactive::Signal<bool> listening;
  reactive::Signal<uint64_t> sessions;
  reactive::Signal<std::vector<agent::ActivityEvent>> events;  // newest first
};
// The block's three signals, made in the current scope: not listening, no session, no event.
ActivityFeed make_activity_feed();
// Copies the server's state, then the log's newest 20 events (newest first), each under its
// own lock only while copying; a part whose record is absent is left as it is. A signal is
// written only when its value changed, so reading again and again rebuilds nothing.
void refresh_activity_feed(const ActivityFeed& feed, const agent::socket::AgentPresence* presence,
                           const agent::ActivityLog* log);
// "Listening, 1 session", "Listening, {} sessions", "Not listening".
std::string agent_server_status_text(bool listening, uint64_t sessions);

// One event's cells: local "%H:%M:%S", the tool, the outcome, "{} ms".
struct ActivityRowTexts {
  std::string time;
  std::string tool;
  std::string outcome;
  std::string duration;
  friend bool operator==(const ActivityRowTexts&, const ActivityRowTexts&) = default;
};
ActivityRowTexts activity_row_texts(const agent::ActivityEvent& event);
// Each cell's colour: the time secondary, the tool primary, the outcome secondary unless it
// is an error ("error:…"), which takes the loss colour, the duration tertiary.
enum class ActivityCell : uint8_t { Time, Tool, Outcome, Duration };
core::theme::ThemeToken activity_cell_tone(ActivityCell cell, std::string_view outcome);

// --- the page's inputs ------------------------------------------------------------------

inline constexpr std::string_view kAccessNote =
    "Lets a locally connected agent, such as Claude Code via MCP, read your portfolio, run market research, "
    "and "
    "write notes, scoped to the capabilities below.";

// The window's handles the page reads when it is built.
struct AgentsInputs {
  reactive::Signal<bool> access;  // "agent.enabled"
  // In the order of `capability_specs`.
  std::array<reactive::Signal<bool>, 5> capabilities;
  state::SettingSaver writer;  // null: every switch is disabled
  reactive::Signal<std::optional<state::SkillsExport>> skills_export;
  std::shared_ptr<platform::FileChooser> file_chooser;  // null: the export does nothing
  std::shared_ptr<const agent::socket::AgentPresence> presence;
  std::shared_ptr<const agent::ActivityLog> activity;
  std::optional<std::filesystem::path> executable;
  // What the command names (socket_to_name), read again each time the window shows another
  // page, as the data folder may move meanwhile; null: none.
  std::function<std::optional<std::filesystem::path>()> socket;
  reactive::Signal<state::View> current_view;
  std::shared_ptr<platform::Clipboard> clipboard;  // null: the system's
};
AgentsInputs run_agents_inputs(const state::AgentState& agent, reactive::Signal<state::View> current_view,
                               const state::SharedHandles* shared);
// The "Export Vek Skills" folder panel of the chooser; none without a chooser.
std::optional<std::filesystem::path> choose_skills_folder(platform::FileChooser* chooser);

}  // namespace vek::app::settings
