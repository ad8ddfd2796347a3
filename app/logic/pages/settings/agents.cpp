/*
 * Supplies the settings page for agents with its paths, texts and writes, mostly through free
 * functions that work on what they are handed. An executable path goes through bridge_location and
 * a socket through socket_to_name, and registration_command joins both into one line. An export
 * runs from the folder choice through write_skills, and only a complete success reaches the status
 * signal and the writer. Server state is pulled, not pushed: refresh_activity_feed copies
 * snapshots into the signals made by make_activity_feed. Switch values carry no key of their own
 * here and are matched to kCapabilities by position.
 */
#include "app/logic/pages/settings/agents.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <system_error>

#include "agent/bridge/agent_dir.h"
#include "app/logic/kit/toast/toast.h"
#include "core/spoken_list.h"
#include "data/dirs.h"
#include "data/held_folder.h"
#include "reactive/set_if_changed.h"

namespace vek::app::settings {

namespace {
// The order is a contract: capabilities_summary pairs entry i with on[i], and run_agents_inputs
// fills its array of signals in this same order. Moving a row here alone would put one switch's
// title beside another's value.
constexpr std::array<CapabilitySpec, 5> kCapabilities = {{
    {"Portfolio read", "", "agent.cap.read_portfolio"},
    {"Market research", "", "agent.cap.research"},
    {"Notes", "", "agent.cap.notes"},
    {"Tags", "", "agent.cap.tags"},
    {"App control", "Navigate views and adjust UI preferences in the running app.", "agent.cap.app"},
}};
}  // namespace

// Reads the link that Linux keeps for the running process. The error_code overload turns a failed
// read into nullopt instead of an exception.
std::optional<std::filesystem::path> running_executable() {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || p.empty()) return std::nullopt;
  return p;
}

// Follows symbolic links, so a link to a relay counts as one. An error, such as a folder that
// cannot be searched, reads as "not there" and does not throw.
bool relay_file_exists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

BridgeLocation bridge_location(const std::optional<std::filesystem::path>& executable,
                               const FileExists& exists) {
  // A bare "vek" has no parent path, and "/" is its own parent; neither names a folder to look in,
  // so both give the bare name marked unresolved.
  if (!executable || executable->empty() || !executable->has_parent_path() ||
      executable->parent_path() == *executable)
    return {std::string(kBridgeName), true};
  const std::filesystem::path folder = executable->parent_path();
  const std::filesystem::path beside = folder / kBridgeName;
  // The neighbour is tried first, so it wins even when a build tree's relay exists too. An empty
  // `exists` finds nothing and leads to the last return.
  if (exists && exists(beside)) return {beside.string(), false};
  // A build tree keeps the window in app/ and the relay in mcp/.
  if (folder.filename() == "app" && folder.has_parent_path()) {
    // For /src/build/app/vek the folder is /src/build/app, so this tries /src/build/mcp/vek-mcp.
    const std::filesystem::path built = folder.parent_path() / "mcp" / kBridgeName;
    if (exists && exists(built)) return {built.string(), false};
  }
  // Nothing was found, yet the folder is known, so the path is still given and `unresolved` stays
  // false.
  return {beside.string(), false};
}

std::optional<std::filesystem::path> socket_to_name(const data::Env& env) {
  const auto data_dir = data::paths::data_dir(env);
  if (!data_dir) return std::nullopt;
  // Both sides of the comparison below go through normal_path, so two spellings of one folder do
  // not count as different. If the platform has no data folder to compare with, the socket is
  // named.
  const std::filesystem::path here = data::held_folder::normal_path(data::held_folder::shown(*data_dir));
  if (const auto platform = data::paths::platform_data_dir(env);
      platform && data::held_folder::normal_path(*platform) == here)
    return std::nullopt;
  return agent::bridge::agent_paths(here).socket;
}

namespace {
// As a POSIX shell reads it back: bare when every byte is one no shell treats specially.
std::string shell_word(const std::string& text) {
  // strchr also matches the terminating zero, so a zero byte has to be ruled out first. Taking the
  // byte as unsigned char keeps isalnum defined for values above 127. Empty text is not plain,
  // because a bare empty word would vanish from the command; it becomes ''.
  const bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
    return c != 0 && (std::isalnum(c) || std::strchr("/._-+:@%,=", c) != nullptr);
  });
  if (plain) return text;
  std::string out = "'";
  // A single quote cannot be escaped inside single quotes, so the quoting is closed, an escaped
  // quote added and the quoting opened again: it's becomes 'it'\''s'.
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}
}  // namespace

std::string registration_command(std::string_view bridge_path,
                                 const std::optional<std::filesystem::path>& socket) {
  std::string out = std::string(kRegisterPrefix) + std::string(bridge_path);
  if (socket) out += " --socket " + shell_word(socket->string());
  return out;
}

std::span<const CapabilitySpec> capability_specs() { return kCapabilities; }

std::string capabilities_summary(bool access, std::span<const bool> on) {
  if (!access) return "Access is off: no agent can connect.";
  std::vector<std::string_view> shown_on;
  std::vector<std::string_view> shown_off;
  // Stops at the shorter of the two lists; a capability without a value in `on` appears under
  // neither "On" nor "Off".
  for (size_t i = 0; i < kCapabilities.size() && i < on.size(); ++i)
    (on[i] ? shown_on : shown_off).push_back(kCapabilities[i].title);
  if (shown_on.empty()) return "Every capability is off: a connected agent can use no tool.";
  if (shown_off.empty()) return "On: " + core::spoken_list(shown_on) + ".";
  return "On: " + core::spoken_list(shown_on) + ". Off: " + core::spoken_list(shown_off) + ".";
}

void persist_on_change(reactive::Signal<bool> value, std::string key, state::SettingSaver writer) {
  if (!writer) return;
  // Held through a pointer because the effect's lambda is not mutable and its captures are const.
  // The empty optional tells the first run from later ones, which a plain bool could not do.
  auto seen = std::make_shared<std::optional<bool>>();
  reactive::create_effect([value, key = std::move(key), writer, seen] {
    // Read through get() on every run, before any return, so that the effect stays subscribed to
    // the switch.
    const bool now = value.get();
    if (!*seen) {
      *seen = now;
      return;
    }
    // A notification without a real change stores nothing: after a start at true, setting true
    // again is ignored and setting false writes "false".
    if (**seen == now) return;
    *seen = now;
    (*writer)(key, now ? "true" : "false");
  });
}

std::string skill_file_text(const agent::tools::SkillDef& skill, std::string_view version) {
  std::string out = "---\nname: ";
  out += skill.name;
  out += "\ndescription: ";
  out += skill.description;
  out += '\n';
  if (!skill.arguments.empty()) out += "arguments:\n";
  for (const agent::tools::SkillArg& a : skill.arguments) {
    out += "  - name: ";
    out += a.name;
    out += "\n    description: ";
    out += a.description;
    out += "\n    required: ";
    out += a.required ? "true" : "false";
    out += "\n    example: ";
    out += a.example;
    out += '\n';
  }
  out += "vek_version: ";
  out += version;
  out += "\n---\n\n# ";
  out += skill.title;
  out += "\n\n";
  out += skill.template_text;
  // `out` always holds the front matter by now, so back() is valid even with an empty template.
  if (out.back() != '\n') out += '\n';
  return out;
}

std::string prompt_command_text(std::string_view name) { return "/" + std::string(name); }

std::string skills_export_status(const std::optional<state::SkillsExport>& exported,
                                 std::string_view running) {
  if (!exported) return {};
  // The versions are compared as text for equality only, so an export from a newer build also gets
  // the long form.
  if (exported->version == running) return "Exported to " + exported->folder;
  return "Exported to " + exported->folder + " from Vek " + exported->version + "; this build is " +
         std::string(running) + ". Re-export to update.";
}

Result<SkillsWritten, data::private_file::OsError> write_skills(
    const std::filesystem::path& chosen, std::span<const agent::tools::SkillDef> skills) {
  SkillsWritten written{chosen / kSkillsFolder, 0};
  for (const agent::tools::SkillDef& skill : skills) {
    const std::filesystem::path folder = written.folder / skill.name;
    std::error_code ec;
    // Folders that already exist are no error here, which lets a repeated export write over the
    // earlier one.
    std::filesystem::create_directories(folder, ec);
    if (ec) return Err(data::private_file::OsError{ec.value(), ec.message()});
    const std::filesystem::path target = folder / kSkillFile;
    std::filesystem::path temp = target;
    // The temporary file shares the target's folder, since a rename cannot cross file systems; the
    // process id keeps two running instances from using the same name.
    temp += ".tmp-" + std::to_string(::getpid());
    auto wrote = data::private_file::replace(target, temp, skill_file_text(skill));
    // Skills written before the failing one stay on disk; there is no rollback.
    if (!wrote) return Err(data::private_file::OsError{wrote.error().code, wrote.error().message});
    ++written.files;
  }
  return written;
}

void export_skills(const std::function<std::optional<std::filesystem::path>()>& choose_folder,
                   const state::SettingSaver& writer,
                   reactive::Signal<std::optional<state::SkillsExport>> status) {
  if (!choose_folder) return;
  const std::optional<std::filesystem::path> chosen = choose_folder();
  if (!chosen) return;
  auto written = write_skills(*chosen, agent::tools::kSkills);
  if (!written) {
    toast::push(toast::ToastKind::Error, "Export failed", written.error().message);
    return;
  }
  const std::string folder = written->folder.string();
  // Set even without a writer, in which case the new status is not handed on for storing.
  status.set(state::SkillsExport{folder, std::string(kSkillsVersion)});
  if (writer) {
    (*writer)(std::string(kExportDirKey), folder);
    (*writer)(std::string(kExportVersionKey), std::string(kSkillsVersion));
  }
  toast::push(toast::ToastKind::Success, "Skills exported",
              std::to_string(written->files) + " skills written to " + folder);
}

ActivityFeed make_activity_feed() {
  return {reactive::create_signal(false), reactive::create_signal(uint64_t{0}),
          reactive::create_signal(std::vector<agent::ActivityEvent>())};
}

void refresh_activity_feed(const ActivityFeed& feed, const agent::socket::AgentPresence* presence,
                           const agent::ActivityLog* log) {
  if (presence) {
    // Both values come from one snapshot, so the session count belongs to the same moment as the
    // listening flag.
    const agent::socket::PresenceState now = presence->snapshot();
    reactive::set_if_changed(feed.listening, now.listening);
    reactive::set_if_changed(feed.sessions, uint64_t{now.active});
  }
  if (log) {
    std::vector<agent::ActivityEvent> events = log->snapshot();
    // The log hands its events over oldest first. Reversing has to come before the cut: with 35
    // events, cutting first would keep the 20 oldest.
    std::reverse(events.begin(), events.end());
    if (events.size() > kActivityShown) events.resize(kActivityShown);
    reactive::set_if_changed(feed.events, std::move(events));
  }
}

std::string agent_server_status_text(bool listening, uint64_t sessions) {
  if (!listening) return "Not listening";
  return "Listening, " + std::to_string(sessions) + (sessions == 1 ? " session" : " sessions");
}

ActivityRowTexts activity_row_texts(const agent::ActivityEvent& event) {
  // to_time_t accepts only the system clock's own duration, so a time kept at another precision is
  // cast first.
  const std::time_t t = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(event.at));
  std::tm local{};
  localtime_r(&t, &local);
  char buf[16];
  // The text takes 8 characters and a terminator, which fits the 16 bytes; strftime returns the
  // length without the terminator.
  const size_t n = std::strftime(buf, sizeof buf, "%H:%M:%S", &local);
  return {std::string(buf, n), event.tool, event.outcome, std::to_string(event.duration_ms) + " ms"};
}

core::theme::ThemeToken activity_cell_tone(ActivityCell cell, std::string_view outcome) {
  using T = core::theme::ThemeToken;
  switch (cell) {
    case ActivityCell::Time: return T::TextSecondary;
    case ActivityCell::Tool: return T::TextPrimary;
    // Tests the bare prefix "error", with or without a colon after it.
    case ActivityCell::Outcome: return outcome.starts_with("error") ? T::TextNegative : T::TextSecondary;
    case ActivityCell::Duration: return T::TextTertiary;
  }
  return T::TextPrimary;
}

AgentsInputs run_agents_inputs(const state::AgentState& agent, reactive::Signal<state::View> current_view,
                               const state::SharedHandles* shared) {
  AgentsInputs in;
  in.access = agent.enabled;
  // Must follow the order of kCapabilities.
  in.capabilities = {agent.cap_read_portfolio, agent.cap_research, agent.cap_notes, agent.cap_tags,
                     agent.cap_app};
  in.skills_export = agent.skills_export;
  in.executable = running_executable();
  in.socket = [] { return socket_to_name(); };
  in.current_view = std::move(current_view);
  if (shared) {
    // A pointer to an empty function is treated as no writer. persist_on_change and export_skills
    // test only the pointer before calling through it, so they rely on this.
    if (const auto& writer = shared->callbacks.jobs.settings.persist_agent_setting; writer && *writer)
      in.writer = writer;
    in.file_chooser = shared->file_chooser;
    in.presence = shared->agent_presence;
    in.activity = shared->agent_activity;
  }
  return in;
}

// Without a chooser the result is the same nullopt that export_skills takes as a cancelled choice.
std::optional<std::filesystem::path> choose_skills_folder(platform::FileChooser* chooser) {
  if (!chooser) return std::nullopt;
  platform::FilePanel panel;
  panel.title = std::string(kExportPanelTitle);
  return chooser->folder_panel(panel);
}

}  // namespace vek::app::settings
