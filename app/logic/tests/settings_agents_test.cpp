// The AI Agents page's workings without a display: the bridge path and its command, the
// capability write-back, the skills files and their export, the activity snapshot, and the
// writer's one-key-at-a-time order.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/logic/pages/settings/agents.h"
#include "app/logic/pages/settings/labels.h"
#include "app/logic/pages/settings/notes_vault.h"
#include "app/logic/pages/settings/pages.h"
#include "app/logic/pages/settings/risk_inputs.h"
#include "app/logic/services/launchers/key_strand.h"
#include "app/logic/tests/toast_fixture.h"
#include "app/logic/window/effects/service_effects.h"
#include "data/dirs.h"
#include "data/held_folder.h"
#include "data/tests/temp_dir.h"
#include "data/unique_fd.h"
#include "reactive/reactive.h"

namespace vek::app {
namespace {

namespace fs = std::filesystem;
using agent::tools::SkillArg;
using agent::tools::SkillDef;

// Reads in binary so the text compares byte for byte with what an export wrote. A file that cannot
// be opened gives an empty string, so a missing file shows up as a failed comparison instead of an
// exception.
std::string agents_read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Gives each test its own folder on disk and its own reactive scope. Tests create their signals
// inside scope.run, and TearDown disposes that scope after the folder is gone.
class AgentsSectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scope = reactive::Scope::root().child();
    // Toasts wait in a queue the tests share, and several tests expect exactly one. Emptying it
    // first keeps a toast left by an earlier test out of those counts.
    testing::drain_toasts();
    // The process id keeps parallel test processes apart and the test name keeps the tests of one
    // process apart. The remove_all that follows clears what an interrupted run with the same id
    // may have left.
    dir = fs::temp_directory_path() / ("vek-agents-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    fs::remove_all(dir);
    scope.dispose();
  }
  reactive::Scope scope;
  fs::path dir;
};

// Checks the path worked out from the executable alone. A full path such as /opt/vek/bin/vek gives
// its neighbour /opt/vek/bin/vek-mcp. With no executable, an empty path, the root or a bare "vek"
// there is no folder to put in front, so the answer is the plain name vek-mcp with the second
// member of BridgeLocation set to true.
TEST(AgentsBridge, ThePathSitsBesideTheExecutableAndTheCommandKeepsItAsItIs) {
  struct Case {
    std::optional<fs::path> exe;
    settings::BridgeLocation where;
  };
  const Case cases[] = {
      {fs::path("/opt/vek/bin/vek"), {"/opt/vek/bin/vek-mcp", false}},
      {fs::path("/home/a b/Vek app/vek"), {"/home/a b/Vek app/vek-mcp", false}},
      {std::nullopt, {"vek-mcp", true}},
      {fs::path(""), {"vek-mcp", true}},
      {fs::path("/"), {"vek-mcp", true}},
      {fs::path("vek"), {"vek-mcp", true}},
  };
  // Stands in for the look at the disk and says no file exists, so the results rest on the
  // executable's path and not on what the test machine has installed.
  const auto nothing = [](const fs::path&) { return false; };
  for (const Case& c : cases)
    EXPECT_EQ(settings::bridge_location(c.exe, nothing), c.where) << (c.exe ? c.exe->string() : "none");
  EXPECT_EQ(settings::registration_command("/home/a b/Vek app/vek-mcp"),
            "claude mcp add vek -- /home/a b/Vek app/vek-mcp");
  EXPECT_EQ(settings::registration_command("vek-mcp"), "claude mcp add vek -- vek-mcp");
  // Asks about the test process itself, whose name and place vary, so only the presence of an
  // answer and its being absolute can be checked.
  const auto running = settings::running_executable();
  ASSERT_TRUE(running);
  EXPECT_TRUE(running->is_absolute());
}

// Builds an environment that answers only from the given map, so the real variables of the test
// machine cannot change a result. A name not in the map gives nullopt, which is different from a
// variable set to empty text. The map is moved into the lambda, so the Env stays valid after the
// caller's argument is gone.
data::Env agents_env(std::map<std::string, std::string> vars) {
  data::Env env;
  env.var = [vars = std::move(vars)](std::string_view name) -> std::optional<std::string> {
    auto it = vars.find(std::string(name));
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
  // A fixed home, so the default data folder comes out as /home/pat/.local/share/vek whoever runs
  // the tests. The cases below rely on that path.
  env.user_db_home = [] { return std::optional<std::string>("/home/pat"); };
  return env;
}

// What a shell gives the relay for the command's words after the relay's path.
std::string agents_shell_reads(const std::string& words) {
  // printf repeats its format for each argument, so every word the shell sees comes out on its own
  // line. A path split at a blank would therefore show as an extra line.
  const std::string line = "printf '%s\\n' " + words;
  // Two shells read this text: popen starts one, and that one runs sh -c. The quoting is for the
  // outer shell only, so the inner one gets the words exactly as a user would paste them.
  FILE* pipe = ::popen(("sh -c " + data::testing::shell_quote(line)).c_str(), "r");
  if (!pipe) return "(no shell)";
  std::string out;
  char buf[256];
  while (size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  ::pclose(pipe);
  return out;
}

// An agent host starts the relay without Vek's environment: the relay looks for the
// platform's data folder, so the command names the socket of any other folder.
TEST(AgentsBridge, TheCommandNamesTheSocketOfAFolderTheRelayWouldNotFind) {
  struct Case {
    std::map<std::string, std::string> vars;
    std::optional<fs::path> socket;
  };
  // No socket is expected where the folder in use is the one the relay works out itself, and that
  // comparison takes XDG_DATA_HOME into account. The trailing slash in the third case does not
  // make the folder a different one. In the last case VEK_DATA_DIR is the usual place under the
  // home, yet XDG_DATA_HOME moves the platform's folder under /home/pat/data, so the two differ
  // and the socket must be named.
  const std::vector<Case> cases = {
      {{}, std::nullopt},
      {{{"XDG_DATA_HOME", "/home/pat/data"}}, std::nullopt},
      {{{"VEK_DATA_DIR", "/home/pat/.local/share/vek/"}}, std::nullopt},
      {{{"VEK_DATA_DIR", "/srv/books"}}, fs::path("/srv/books/agent/agent.sock")},
      {{{"VEK_DATA_DIR", "/srv/books"}, {"XDG_DATA_HOME", "/srv"}}, fs::path("/srv/books/agent/agent.sock")},
      {{{"VEK_DATA_DIR", "/home/pat/.local/share/vek"}, {"XDG_DATA_HOME", "/home/pat/data"}},
       fs::path("/home/pat/.local/share/vek/agent/agent.sock")},
  };
  for (const Case& c : cases) {
    // Only a label for a failed case. The contains check comes first because at() throws on a
    // missing key, and two cases have no VEK_DATA_DIR.
    const auto vars = c.vars.contains("VEK_DATA_DIR") ? c.vars.at("VEK_DATA_DIR") : std::string("(none)");
    EXPECT_EQ(settings::socket_to_name(agents_env(c.vars)), c.socket) << vars;
  }
  EXPECT_EQ(settings::registration_command("/opt/vek/vek-mcp", fs::path("/srv/books/agent/agent.sock")),
            "claude mcp add vek -- /opt/vek/vek-mcp --socket /srv/books/agent/agent.sock");
  EXPECT_EQ(settings::registration_command("/opt/vek/vek-mcp", std::nullopt),
            "claude mcp add vek -- /opt/vek/vek-mcp");

  // A socket under a folder with blanks, quotes or a dollar reaches the relay as one word.
  for (const std::string folder : {"/srv/my books", "/srv/Pat's $HOME", "/srv/a\\b`c`"}) {
    const fs::path socket = fs::path(folder) / "agent" / "agent.sock";
    const std::string command = settings::registration_command("/opt/vek/vek-mcp", socket);
    // The fixed start of the command is cut off before the shell reads the rest, so the output
    // holds only the words meant for the relay. The assertion on it must stop the test, since
    // substr would otherwise cut at the wrong place or throw on a shorter command.
    const std::string head = "claude mcp add vek -- /opt/vek/vek-mcp ";
    ASSERT_TRUE(command.starts_with(head)) << command;
    // Exactly two lines are right: the option and the whole path. For "/srv/my books" an unquoted
    // path would give three, $HOME would be replaced by its value, and the backticks would run a
    // command.
    EXPECT_EQ(agents_shell_reads(command.substr(head.size())), "--socket\n" + socket.string() + "\n")
        << command;
  }
}

// A data folder the run holds open by its descriptor, as a started run does.
struct HeldDataFolder {
  // The order of these members matters, as each is initialised from those above it: the path needs
  // the temporary folder, the directory must be made before it is opened, and the descriptor must
  // be open before the folder is held. Destruction runs the other way, so the hold and the
  // descriptor go before the temporary folder is removed.
  data::testing::TempDir tmp;
  fs::path named = tmp / "data";
  bool made = fs::create_directory(named);
  data::UniqueFd fd{::open(named.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  // Must stay above held: open_held() writes the failure text here while held is being
  // initialised, and a string declared later would not be constructed yet.
  std::string error;
  std::shared_ptr<const data::held_folder::HeldFolder> held = open_held();

 private:
  std::shared_ptr<const data::held_folder::HeldFolder> open_held() {
    // A failure gives a null held and leaves its text in error. Tests assert on held first and
    // print that text, as a constructor has no result to return.
    auto opened = data::held_folder::HeldFolder::open(fd.get(), named);
    if (opened) return *opened;
    error = opened.error().fmt();
    return nullptr;
  }
};

// A folder moved while Vek runs keeps its socket where the folder went: the command names
// that place, never the path the folder left.
TEST(AgentsBridge, TheCommandNamesTheSocketWhereAMovedFolderIsNow) {
  HeldDataFolder folder;
  ASSERT_TRUE(folder.held) << folder.error;
  // socket_to_name gets only env, and env keeps the old path through the whole test. The hold is
  // what ties the run to the opened folder, so it has to live until the last call.
  const data::paths::DataDirHold hold(folder.held);
  const data::Env env = agents_env({{"VEK_DATA_DIR", folder.named.string()}});

  EXPECT_EQ(settings::socket_to_name(env), folder.named / "agent" / "agent.sock");
  const fs::path moved = folder.tmp / "moved";
  fs::rename(folder.named, moved);
  EXPECT_EQ(settings::socket_to_name(env), moved / "agent" / "agent.sock");
  fs::create_directory(folder.named);  // another folder at the path takes nothing of this run
  EXPECT_EQ(settings::socket_to_name(env), moved / "agent" / "agent.sock");
}

// The classifications file's line on Settings › Allocation names the file where the held
// folder is, where it read /proc/self/fd/<n>/config/classifications.toml.
TEST(SettingsPaths, TheClassificationsLineNamesTheFileWhereTheFolderIs) {
  HeldDataFolder folder;
  ASSERT_TRUE(folder.held) << folder.error;
  // Built from the held folder's root and not from its name. Neither config nor the file is ever
  // created here, so the shown text must come out right for a file that does not exist.
  const auto path = settings::classifications_path(folder.held->root() / "config");
  ASSERT_TRUE(path);
  // Without this check the text comparison below could pass for an ordinary path, which would
  // prove nothing about turning a path through the descriptor into a readable one.
  ASSERT_TRUE(data::held_folder::through_held(path->string())) << "the run reaches it through the fd";
  EXPECT_EQ(settings::classifications_path_text(path),
            (folder.named / "config" / "classifications.toml").string());
  const fs::path moved = folder.tmp / "moved";
  fs::rename(folder.named, moved);
  // The same path value is used as before the rename. Only the text made from it changes, so the
  // place is looked up at each call.
  EXPECT_EQ(settings::classifications_path_text(path), (moved / "config" / "classifications.toml").string());
}

// Settings › Notes names the vault where the moved data folder is now, and a blank field
// still names the vault in use, so Move has nothing to do; where it named the folder at the
// path the data folder left, and Move took every note there, making that folder again.
// Settings › Search names the index there too.
TEST(SettingsPaths, TheNotesAndSearchSectionsNameTheirFoldersWhereTheDataFolderIs) {
  HeldDataFolder folder;
  ASSERT_TRUE(folder.held) << folder.error;
  fs::create_directory(folder.named / "notes");
  const data::paths::DataDirHold hold(folder.held);
  const data::Env env = agents_env({{"VEK_DATA_DIR", folder.named.string()}});
  // Taken once, before the move, and used in both rounds below, so the inputs themselves must stay
  // good when the folder changes place.
  const settings::NotesInputs in = settings::run_notes_inputs(nullptr, env);
  // Written through the held root, so this string points to the same vault before and after the
  // rename while the readable paths change.
  const std::string in_use = (folder.held->root() / "notes").string();

  const fs::path moved = folder.tmp / "moved";
  // The first round checks the folder at its starting place. The second renames it and then
  // expects the same answers under the new path.
  for (const fs::path& at : {folder.named, moved}) {
    if (at == moved) fs::rename(folder.named, moved);
    SCOPED_TRACE(at.string());
    EXPECT_EQ(settings::shown_vault_path(in.data_dir, ""), (at / "notes").string());
    // A field of blanks alone counts as empty, so it gives the default vault's attachments folder.
    EXPECT_EQ(settings::shown_attachments_path(in.data_dir, "  "), (at / "notes" / "attachments").string());
    EXPECT_TRUE(settings::vault_move_disabled(in.data_dir, "", in_use))
        << "the blank field names the vault in use";
    // The counterpart of the check above: a different folder is a real move, so the button must
    // stay usable.
    EXPECT_FALSE(settings::vault_move_disabled(in.data_dir, (folder.tmp / "elsewhere").string(), in_use));
    EXPECT_EQ(settings::index_location_text(true, settings::search_data_dir(env)), (at / "index").string());
  }
  // Nothing asked for above may have made a folder again at the path that was left.
  EXPECT_FALSE(fs::exists(folder.named));
}

// The relay shown is one that is there: an installed one beside Vek first, else the one a
// build tree makes in mcp/ next to app/ (a path beside app/vek there names nothing).
TEST(AgentsBridge, TheRelayShownIsTheOneOnDisk) {
  // Here bridge_location gets no second argument and so looks at the real disk. The tree holds a
  // build layout, with app and mcp side by side, and an installed layout in opt.
  const fs::path root = fs::temp_directory_path() / ("vek-relay-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "build" / "app");
  fs::create_directories(root / "build" / "mcp");
  fs::create_directories(root / "opt");
  // The temporary stream closes at the end of the statement, so the file is there for the next
  // lookup. It gets no execute permission, so being found does not depend on that.
  const auto touch = [](const fs::path& p) { std::ofstream(p) << "#!/bin/sh\n"; };
  touch(root / "build" / "mcp" / "vek-mcp");
  touch(root / "opt" / "vek-mcp");
  // Nothing named vek-mcp lies in build/app yet, so the search goes up one level and into mcp.
  EXPECT_EQ(settings::bridge_location(root / "build" / "app" / "vek").path,
            (root / "build" / "mcp" / "vek-mcp").string());
  EXPECT_EQ(settings::bridge_location(root / "opt" / "vek").path, (root / "opt" / "vek-mcp").string());
  touch(root / "build" / "app" / "vek-mcp");  // installed beside wins
  EXPECT_EQ(settings::bridge_location(root / "build" / "app" / "vek").path,
            (root / "build" / "app" / "vek-mcp").string());
  // Nothing on disk: the place beside the executable, as before.
  EXPECT_EQ(settings::bridge_location(root / "none" / "vek").path, (root / "none" / "vek-mcp").string());
  // A folder named like the relay is not it.
  fs::create_directories(root / "dir" / "app");
  fs::create_directories(root / "dir" / "mcp" / "vek-mcp");
  // The folder in mcp is passed over, and as no file is left to choose, the answer is the path
  // beside the executable although nothing is there either.
  EXPECT_EQ(settings::bridge_location(root / "dir" / "app" / "vek").path,
            (root / "dir" / "app" / "vek-mcp").string());
  EXPECT_EQ(settings::registration_command(settings::bridge_location(root / "build" / "app" / "vek").path),
            "claude mcp add vek -- " + (root / "build" / "app" / "vek-mcp").string());
  fs::remove_all(root);
}

TEST_F(AgentsSectionTest, ASwitchWritesOnlyItsChangesInOrderAndNothingWithoutAWriter) {
  std::vector<std::pair<std::string, std::string>> writes;
  // The writer is a shared pointer to a function, so a null one can mean that settings are not
  // stored. This one refers to the local list, which must outlive each change made below.
  state::SettingSaver writer =
      std::make_shared<const std::function<void(const std::string&, const std::string&)>>(
          [&](const std::string& k, const std::string& v) { writes.emplace_back(k, v); });
  auto on = scope.run([] { return reactive::create_signal(true); });
  auto unwritten = scope.run([] { return reactive::create_signal(false); });
  scope.run([&] {
    settings::persist_on_change(on, "agent.cap.notes", writer);
    settings::persist_on_change(unwritten, "agent.cap.tags", nullptr);
  });
  EXPECT_TRUE(writes.empty()) << "building writes nothing";
  on.set(false);
  // Setting the value it already has must not write again. The signal starts as true, so the
  // sequence false, false, true makes two writes: "false" and then "true".
  on.set(false);
  on.set(true);
  // This signal was bound with a null writer, so its change must pass without a row and without a
  // crash.
  unwritten.set(true);
  using W = std::pair<std::string, std::string>;
  EXPECT_EQ(writes, (std::vector<W>{{"agent.cap.notes", "false"}, {"agent.cap.notes", "true"}}));

  const auto specs = settings::capability_specs();
  // Stops the test on a wrong count, since the checks below index up to specs[4].
  ASSERT_EQ(specs.size(), 5u);
  std::vector<std::string> titles;
  for (const auto& s : specs) titles.emplace_back(s.title);
  EXPECT_EQ(titles,
            (std::vector<std::string>{"Portfolio read", "Market research", "Notes", "Tags", "App control"}));
  EXPECT_EQ(specs[4].key, "agent.cap.app");
  EXPECT_TRUE(specs[0].description.empty());
  EXPECT_FALSE(specs[4].description.empty());
  // Both conditions are needed: either one being false disables the switch.
  EXPECT_FALSE(settings::capability_toggle_enabled(true, false));
  EXPECT_FALSE(settings::capability_toggle_enabled(false, true));
  EXPECT_TRUE(settings::capability_toggle_enabled(true, true));
}

// Covers each form of the sentence. With access off the switches are not looked at, even with two
// of them on. A list joins its last two names with "and", a single name stands alone, and the
// "Off" part is dropped when nothing is off. With nothing on, a sentence of its own replaces both
// parts.
TEST(AgentsCapabilities, TheSummarySaysWhatIsOnInTheSwitchesOrder) {
  const struct {
    bool access;
    std::array<bool, 5> on;
    std::string_view said;
  } cases[] = {
      {false, {true, true, false, false, false}, "Access is off: no agent can connect."},
      {true,
       {true, true, false, false, false},
       "On: Portfolio read and Market research. Off: Notes, Tags and App control."},
      {true,
       {false, false, true, false, false},
       "On: Notes. Off: Portfolio read, Market research, Tags and App control."},
      {true,
       {true, true, true, true, true},
       "On: Portfolio read, Market research, Notes, Tags and App control."},
      {true,
       {false, false, false, false, false},
       "Every capability is off: a connected agent can use no tool."},
  };
  for (const auto& c : cases) EXPECT_EQ(settings::capabilities_summary(c.access, c.on), c.said);

  // The first grant's defaults name the page's switches in the page's order.
  const auto specs = settings::capability_specs();
  // Compared position by position, so reordering one of the two lists without the other fails here
  // even if both hold the same keys.
  for (size_t i = 0; i < specs.size(); ++i) EXPECT_EQ(specs[i].key, window::kAgentCapabilityDefaults[i].key);
}

TEST(AgentsSkills, TheFileHasArgumentsOnlyWhenThereAreSomeAndEndsInALineFeed) {
  // An empty argument list must leave out the "arguments:" line altogether. The {{symbol}}
  // placeholder in the body is written as it is, not filled in.
  const SkillDef bare{"quick-look", "Quick look", "A short look.", {}, "Look at {{symbol}}"};
  EXPECT_EQ(settings::skill_file_text(bare),
            "---\nname: quick-look\ndescription: A short look.\nvek_version: 0.3.0\n---\n\n# Quick look\n\n"
            "Look at {{symbol}}\n");
  static const SkillArg args[] = {{"symbol", "The ticker", "", "AAPL", true},
                                  {"years", "How far back", "5", "3", false}};
  // This body already ends in a line feed and the one above does not, yet both files end in
  // exactly one.
  const SkillDef two{"deep", "Deep dive", "Everything.", args, "Body\n"};
  const std::string text = settings::skill_file_text(two);
  EXPECT_EQ(text,
            "---\nname: deep\ndescription: Everything.\narguments:\n"
            "  - name: symbol\n    description: The ticker\n    required: true\n    example: AAPL\n"
            "  - name: years\n    description: How far back\n    required: false\n    example: 3\n"
            "vek_version: 0.3.0\n---\n\n# Deep dive\n\nBody\n");
  // The third value of an argument, "5" for years, stays out of the file; the 3 that appears there
  // is the example.
  EXPECT_EQ(text.find("default"), std::string::npos);
  EXPECT_EQ(settings::prompt_command_text("company-dossier"), "/company-dossier");

  EXPECT_EQ(settings::skills_export_status(std::nullopt), "");
  // The stored version decides the text. When it equals this build's 0.3.0 only the folder is
  // named; an export from 0.2.9 also names both versions and suggests exporting again.
  EXPECT_EQ(settings::skills_export_status(state::SkillsExport{"/tmp/x/vek-skills", "0.3.0"}),
            "Exported to /tmp/x/vek-skills");
  EXPECT_EQ(settings::skills_export_status(state::SkillsExport{"/tmp/x/vek-skills", "0.2.9"}),
            "Exported to /tmp/x/vek-skills from Vek 0.2.9; this build is 0.3.0. Re-export to update.");
}

TEST_F(AgentsSectionTest, AnExportWritesEverySkillReplacesItsFilesAndKeepsOthers) {
  std::vector<std::pair<std::string, std::string>> writes;
  state::SettingSaver writer =
      std::make_shared<const std::function<void(const std::string&, const std::string&)>>(
          [&](const std::string& k, const std::string& v) { writes.emplace_back(k, v); });
  auto status = scope.run([] { return reactive::create_signal(std::optional<state::SkillsExport>()); });

  // The first argument is the folder chooser, and nullopt is a cancelled choice. It must leave the
  // status, the rows and the toasts untouched.
  settings::export_skills([] { return std::nullopt; }, writer, status);
  EXPECT_FALSE(status.get_untracked()) << "a cancelled choice does nothing";
  EXPECT_TRUE(testing::drain_toasts().empty());

  settings::export_skills([&] { return std::optional<fs::path>(dir); }, writer, status);
  const fs::path skills = dir / "vek-skills";
  size_t files = 0;
  for (const auto& s : agent::tools::kSkills) {
    ASSERT_TRUE(fs::exists(skills / s.name / "SKILL.md")) << s.name;
    // Compares with the same function that makes the text, so this checks that it reached the disk
    // whole; the exact wording is pinned by the skill file test above.
    EXPECT_EQ(agents_read_file(skills / s.name / "SKILL.md"), settings::skill_file_text(s));
    ++files;
  }
  EXPECT_EQ(files, 8u);
  EXPECT_EQ(status.get_untracked(), (state::SkillsExport{skills.string(), "0.3.0"}));
  using W = std::pair<std::string, std::string>;
  // The folder stored is the vek-skills one made inside the chosen folder, not the choice itself,
  // and its row comes before the version's.
  EXPECT_EQ(writes, (std::vector<W>{{"agent.skills.export_dir", skills.string()},
                                    {"agent.skills.export_version", "0.3.0"}}));
  auto toasts = testing::drain_toasts();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].title, "Skills exported");
  EXPECT_EQ(toasts[0].body, "8 skills written to " + skills.string());

  // A second export replaces each file and leaves the user's own files (and no temporary one).
  const fs::path first = skills / agent::tools::kSkills[0].name;
  { std::ofstream(first / "SKILL.md") << "stale"; }
  { std::ofstream(first / "notes.txt") << "mine"; }
  // A null writer still lets the files be written; only the settings rows are skipped, which the
  // count of two at the end confirms.
  settings::export_skills([&] { return std::optional<fs::path>(dir); }, nullptr, status);
  EXPECT_EQ(agents_read_file(first / "SKILL.md"), settings::skill_file_text(agent::tools::kSkills[0]));
  EXPECT_EQ(agents_read_file(first / "notes.txt"), "mine");
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(first)) ++entries;
  // SKILL.md and notes.txt. A temporary file left by the replacement would make it three.
  EXPECT_EQ(entries, 2u);
  EXPECT_EQ(writes.size(), 2u) << "no writer, no rows";
  testing::drain_toasts();
}

TEST_F(AgentsSectionTest, AnUnwritableDestinationFailsTheExportAndChangesNothingElse) {
  // A file where the folder should be: even root cannot make folders inside it.
  const fs::path blocked = dir / "not-a-folder";
  { std::ofstream(blocked) << "x"; }
  // Starts from an earlier export, so the test can tell a status that was kept from one that was
  // cleared or overwritten by the failed attempt.
  auto status = scope.run([] {
    return reactive::create_signal(std::optional<state::SkillsExport>(state::SkillsExport{"/old", "0.2.0"}));
  });
  int writes = 0;
  state::SettingSaver writer =
      std::make_shared<const std::function<void(const std::string&, const std::string&)>>(
          [&](const std::string&, const std::string&) { ++writes; });
  settings::export_skills([&] { return std::optional<fs::path>(blocked); }, writer, status);
  EXPECT_EQ(status.get_untracked(), (state::SkillsExport{"/old", "0.2.0"}));
  EXPECT_EQ(writes, 0);
  // The file in the way belongs to the user, so the export must not remove or replace it to make
  // room.
  EXPECT_EQ(agents_read_file(blocked), "x");
  auto toasts = testing::drain_toasts();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].title, "Export failed");
  EXPECT_EQ(toasts[0].kind, toast::ToastKind::Error);
  EXPECT_TRUE(toasts[0].body && !toasts[0].body->empty());
}

TEST_F(AgentsSectionTest, AFailedFileWriteLeavesNoCutOffSkill) {
  // A folder where the skill file should be: the rename fails, and no temporary is left.
  const SkillDef one{"blocked", "Blocked", "x", {}, "body"};
  // SKILL.md is made as a folder with something inside, and a file cannot be renamed over a
  // folder. This makes the last step of the write fail whatever the user's permissions.
  fs::create_directories(dir / "vek-skills" / "blocked" / "SKILL.md" / "inside");
  auto written = settings::write_skills(dir, std::span<const SkillDef>(&one, 1));
  ASSERT_FALSE(written);
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir / "vek-skills" / "blocked")) ++entries;
  // The one entry is the SKILL.md folder itself; a forgotten temporary file would be a second.
  EXPECT_EQ(entries, 1u);
}

TEST_F(AgentsSectionTest, TheSnapshotShowsTheNewestTwentyAndTheServersState) {
  auto feed = scope.run([] { return settings::make_activity_feed(); });
  // With neither a server nor a log the refresh must still work and give the resting state: not
  // listening, no sessions, no events.
  settings::refresh_activity_feed(feed, nullptr, nullptr);
  EXPECT_FALSE(feed.listening.get_untracked());
  EXPECT_EQ(feed.sessions.get_untracked(), 0u);
  EXPECT_TRUE(feed.events.get_untracked().empty());
  // The session count is ignored while the server is not listening, so 3 does not appear in the
  // text.
  EXPECT_EQ(settings::agent_server_status_text(false, 3), "Not listening");

  agent::socket::AgentPresence presence;
  presence.start_listening();
  agent::ActivityLog log;
  settings::refresh_activity_feed(feed, &presence, &log);
  EXPECT_EQ(settings::agent_server_status_text(feed.listening.get_untracked(), feed.sessions.get_untracked()),
            "Listening, 0 sessions");
  EXPECT_TRUE(feed.events.get_untracked().empty());
  EXPECT_EQ(settings::agent_server_status_text(true, 1), "Listening, 1 session");

  // Pushes tool-0 to tool-24, five more than the feed shows. Newest first, the twenty kept run
  // from tool-24 down to tool-5.
  for (int i = 0; i < 25; ++i) log.push({"tool-" + std::to_string(i), "ok", static_cast<uint64_t>(i), {}});
  settings::refresh_activity_feed(feed, &presence, &log);
  const auto& events = feed.events.get_untracked();
  ASSERT_EQ(events.size(), 20u);
  EXPECT_EQ(events.front().tool, "tool-24");
  EXPECT_EQ(events.back().tool, "tool-5");
  // The feed holds a snapshot from the last refresh, so an event added to the log afterwards does
  // not reach the page by itself.
  log.push({"later", "ok", 1, {}});
  EXPECT_EQ(feed.events.get_untracked().front().tool, "tool-24") << "nothing moves without a refresh";
}

TEST(AgentsActivityRow, TimesAreLocalAndDurationsInMilliseconds) {
  ::setenv("TZ", "XST5", 1);  // five hours behind UTC, no zone files needed
  ::tzset();
  agent::ActivityEvent e{"get_holdings", "error:capability_disabled", 42, {}};
  // 15:04:05 UTC. In the zone set above, where a positive offset means west of Greenwich, that is
  // 10:04:05, the time expected in the row.
  e.at = std::chrono::sys_days{std::chrono::year{2026} / 1 / 15} + std::chrono::hours{15} +
         std::chrono::minutes{4} + std::chrono::seconds{5};
  EXPECT_EQ(settings::activity_row_texts(e),
            (settings::ActivityRowTexts{"10:04:05", "get_holdings", "error:capability_disabled", "42 ms"}));
  // An error's outcome stands apart in the loss colour; an ok one stays secondary.
  using T = core::theme::ThemeToken;
  using C = settings::ActivityCell;
  // Two different codes get the same colour, so the tone follows the error form of the outcome and
  // not one particular code.
  EXPECT_EQ(settings::activity_cell_tone(C::Outcome, "error:capability_disabled"), T::TextNegative);
  EXPECT_EQ(settings::activity_cell_tone(C::Outcome, "error:timeout"), T::TextNegative);
  EXPECT_EQ(settings::activity_cell_tone(C::Outcome, "ok"), T::TextSecondary);
  // The outcome is passed for every cell but colours only its own: the time and the tool of a
  // failed call keep their usual tones.
  EXPECT_EQ(settings::activity_cell_tone(C::Time, "error:timeout"), T::TextSecondary);
  EXPECT_EQ(settings::activity_cell_tone(C::Tool, "error:timeout"), T::TextPrimary);
  EXPECT_EQ(settings::activity_cell_tone(C::Duration, "ok"), T::TextTertiary);
  ::unsetenv("TZ");
  ::tzset();
}

TEST(AgentSettingWriter, OneKeysWritesKeepTheirOrderWhateverOrderWorkersRunIn) {
  std::vector<std::function<void()>> queued;
  std::vector<std::pair<std::string, std::string>> stored;
  // The runner only stores each worker, so nothing runs until the test calls it. This lets the
  // test choose the order that a thread pool would leave to chance.
  auto strands = std::make_shared<services::KeyStrands>(
      [&](std::function<void()> work) { queued.push_back(std::move(work)); });
  auto post = [&](const std::string& k, const std::string& v) {
    // The key and value are copied into the work because it runs after post has returned, when the
    // references may no longer be valid.
    strands->post(k, [&stored, k, v] { stored.emplace_back(k, v); });
  };
  post("agent.enabled", "true");
  post("agent.enabled", "false");
  post("agent.cap.tags", "true");
  post("agent.enabled", "true");
  // Four posts make two workers: the first "agent.enabled" starts one, "agent.cap.tags" starts the
  // other, and the later "agent.enabled" posts join the worker still waiting for that key.
  ASSERT_EQ(queued.size(), 2u) << "one worker per key";
  // The workers run in the reverse order of their start.
  queued[1]();
  queued[0]();
  using W = std::pair<std::string, std::string>;
  // The tags worker ran first, so its row leads. The other worker then stored all three of its
  // key's values in the order they were posted, so the last value stored is the last one chosen.
  EXPECT_EQ(stored, (std::vector<W>{{"agent.cap.tags", "true"},
                                    {"agent.enabled", "true"},
                                    {"agent.enabled", "false"},
                                    {"agent.enabled", "true"}}));
  post("agent.enabled", "false");
  // The first worker for this key has emptied its list and ended, so a new post must start another
  // or the value would never be stored.
  ASSERT_EQ(queued.size(), 3u) << "a finished key starts a new worker";
  queued[2]();
  EXPECT_EQ(stored.back(), (W{"agent.enabled", "false"}));
}

}  // namespace
}  // namespace vek::app
