// The agent server as the application runs it: the full start prepares the folder and
// the supervisor, the switch starts and stops the server, and the quit removes the socket.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/logic/services/agent_bridge/agent_bridge.h"
#include "app/logic/services/vault/notes_vault.h"
#include "app/logic/services/vault/vault_tasks.h"
#include "app/logic/services/wiring/window_wiring.h"
#include "app/logic/startup/startup.h"
#include "app/logic/tests/agent_socket_client.h"
#include "app/logic/tests/startup_fakes.h"
#include "data/repo/repository.h"
#include "data/repo/settings.h"
#include "log/log.h"

namespace vek::app::services {
namespace {

namespace fs = std::filesystem;
using testing::answers_at;
using testing::initialize_at;
using testing::TempHome;
// Upper bound for the waits on the server's listening state and for the loop that polls
// list_notes. That loop ends as soon as the note appears, so it uses the full time only when
// something has failed.
constexpr auto kDeadline = std::chrono::seconds(30);

// Uses lstat, so a symlink would report its own mode and not that of its target. The mask drops
// the file type but keeps the setuid, setgid and sticky bits, so a comparison with 0700 also fails
// when one of those is set. If lstat fails, the zeroed struct makes this return 0.
mode_t perms_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

// What the run logged, for a failure message: the cause of a server that never came up.
std::string logged(const vek::log::Capture& cap) {
  std::string out;
  for (const auto& r : cap.records()) out += "\n  " + r.target + ": " + r.message;
  return out;
}

// Waits until the published presence says what the caller wants, or the deadline passes. The tests
// call it after each switch change and before they touch the socket, because a client that
// connects too early gets an empty answer.
bool listening(startup::StartupContext& c, bool want) {
  return c.agent->presence->wait_for([want](const auto& p) { return p.listening == want; }, kDeadline);
}

TEST(AgentStartup, TheSwitchStartsAndStopsTheServerAndTheQuitRemovesTheSocket) {
  TempHome home;
  // Left open by an earlier run: closed again.
  fs::create_directories(home.data_dir() / "agent");
  // Set explicitly so the starting mode doesn't depend on the umask. The 0700 seen inside the loop
  // then shows that the start tightened a folder that already existed.
  fs::permissions(home.data_dir() / "agent", fs::perms(0755));
  const fs::path socket = home.data_dir() / "agent" / "agent.sock";
  // The hook is only stored here and runs later, inside startup::run. A failed ASSERT in it leaves
  // just the lambda, so the run still goes through its normal quit and the checks after it are
  // made as well.
  home.host.during_loop = [&](startup::StartupContext& c) {
    ASSERT_NE(c.agent, nullptr);
    EXPECT_EQ(perms_of(home.data_dir() / "agent"), 0700u);
    EXPECT_FALSE(c.agent->presence->snapshot().listening);  // nothing stored: access is off
    c.agent->access.send(true);
    ASSERT_TRUE(listening(c, true));
    EXPECT_EQ(perms_of(socket), 0600u);
    EXPECT_NE(initialize_at(socket).find(R"("serverInfo":{"name":"vek-agent")"), std::string::npos);
    c.agent->access.send(false);
    // Without this wait the next one, for true, could be met by the listening state from before
    // the stop.
    ASSERT_TRUE(listening(c, false));
    // Started again only once the stop has finished.
    c.agent->access.send(true);
    // The loop ends with the server still up, so the missing socket checked after the run is the
    // work of the quit and not of the switch.
    ASSERT_TRUE(listening(c, true));
  };
  startup::StartupContext ctx;
  ASSERT_EQ(startup::run(home.platform(), ctx), 0);
  // Had the loop never run, the assertions in the hook would have been skipped unnoticed.
  EXPECT_EQ(home.host.runs, 1);
  EXPECT_FALSE(fs::exists(socket));
  EXPECT_FALSE(ctx.agent->slot->running());
}

TEST(AgentStartup, AccessStoredOnServesFromTheStart) {
  TempHome home;
  vek::log::Capture cap;
  home.env.set("VEK_ENCRYPTION", "off");
  {
    // The first run only stores the setting, through the pool of the live context. Its scope ends
    // before the second run begins, and the shared home carries the database over. The second run
    // touches no switch, so its server can only come from the stored value.
    startup::StartupContext first;
    home.host.during_loop = [](startup::StartupContext& c) {
      vek::data::SqliteRepository repo(c.db_pool);
      ASSERT_TRUE(vek::data::repo::set_setting(repo, "agent.enabled", "true").ok());
    };
    ASSERT_EQ(startup::run(home.platform(), first), 0) << logged(cap);
  }
  home.host.during_loop = [&](startup::StartupContext& c) {
    ASSERT_NE(c.agent, nullptr) << logged(cap);
    ASSERT_TRUE(listening(c, true)) << logged(cap);
    EXPECT_FALSE(initialize_at(home.data_dir() / "agent" / "agent.sock").empty()) << logged(cap);
  };
  startup::StartupContext second;
  ASSERT_EQ(startup::run(home.platform(), second), 0) << logged(cap);
}

TEST(AgentStartup, LiveResearchIsRefusedWhileTheWindowReadsOffline) {
  TempHome home;
  vek::log::Capture cap;
  home.host.during_loop = [&](startup::StartupContext& c) {
    ASSERT_NE(c.agent, nullptr);
    const state::AppState& s = *c.window->state;
    // The offline state is in place before access is switched on, so no call can arrive ahead of
    // it. Research is allowed as well, which leaves the network state as the reason for the
    // refusal.
    s.status.network_state.set(window::kNetworkOffline);
    s.agent.cap_research.set(true);
    s.agent.enabled.set(true);
    ASSERT_TRUE(listening(c, true)) << logged(cap);
    const auto answers =
        answers_at(home.data_dir() / "agent" / "agent.sock",
                   {R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"get_quote",)"
                    R"("arguments":{"tickers":["VTI"],"refresh":true}}})"});
    // The reply to initialize is already dropped, so one line sent gives one answer. A size of 0
    // means the connection failed; a server that fell silent still yields one empty string, which
    // the next check catches.
    ASSERT_EQ(answers.size(), 1u) << logged(cap);
    EXPECT_NE(answers[0].find("Vek reports the machine is offline"), std::string::npos) << answers[0];
  };
  startup::StartupContext ctx;
  ASSERT_EQ(startup::run(home.platform(), ctx), 0);
}

// Binary mode keeps the bytes as they are on disk for the comparison with the body. A file that
// can't be opened reads as an empty string.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A note file longer than the stored body reaches the agent cut and marked so, and the
// agent's body save, which would replace the file with the cut text, is refused.
TEST(AgentStartup, AnAgentNeverCutsALongNoteFile) {
  TempHome home;
  vek::log::Capture cap;
  const fs::path vault = notes_vault_dir_in(home.data_dir());
  fs::create_directories(vault);
  std::string body;
  for (int i = 0; body.size() < 90'000; ++i) body += "line " + std::to_string(i) + "\n";
  const std::string file = "---\nvek_id: ue-long\ntitle: Long\ndate: 2024-03-05\n---\n" + body;
  // The temporary stream closes at the end of the statement, so the whole file is on disk before
  // the run starts. The vek_id in its header is the id the tool calls use below.
  std::ofstream(vault / "Long.md", std::ios::binary) << file;

  home.host.during_loop = [&](startup::StartupContext& c) {
    const state::AppState& s = *c.window->state;
    s.agent.cap_notes.set(true);
    s.agent.enabled.set(true);
    ASSERT_TRUE(listening(c, true)) << logged(cap);
    const fs::path socket = home.data_dir() / "agent" / "agent.sock";
    const std::string list =
        R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"list_notes","arguments":{}}})";
    // The start-up pass that takes the file in, which this host's loop never runs.
    ASSERT_NE(c.repository->vault(), nullptr);
    (void)startup::reconcile_vault_at_start(c.repository->vault(), *c.repository);
    std::string listed;
    const auto until = std::chrono::steady_clock::now() + kDeadline;
    // Each round opens a new connection with its own initialize. If the connection fails the
    // answer list is empty and at(0) throws, which ends the test at once; a note that never shows
    // up ends the loop at the deadline.
    while (listed.find("ue-long") == std::string::npos && std::chrono::steady_clock::now() < until)
      listed = answers_at(socket, {list}).at(0);
    // The length is that of the full body, here 90000, and not of the cut text that comes with it.
    for (const std::string& want : std::vector<std::string>{
             R"("body_truncated":true)", R"("body_length":)" + std::to_string(body.size())})
      EXPECT_NE(listed.find(want), std::string::npos) << want << " in " << listed.substr(0, 300);

    // Both saves go over one connection. The first carries a body and must be refused; the second
    // changes only the colour and must pass, even right after the refusal.
    const auto answers = answers_at(
        socket, {R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"save_note","arguments":)"
                 R"({"note_id":"ue-long","body":"line 0\nedited\n"}}})",
                 R"({"jsonrpc":"2.0","id":4,"method":"tools/call","params":{"name":"save_note","arguments":)"
                 R"({"note_id":"ue-long","color":"blue"}}})"});
    ASSERT_EQ(answers.size(), 2u);
    // The tool's result is JSON inside a JSON string, so its quotes arrive escaped, and the raw
    // literal matches those backslashes as they are.
    EXPECT_NE(answers[0].find(R"(\"code\":\"conflict\")"), std::string::npos) << answers[0];
    EXPECT_NE(answers[0].find("omit `body` to change the other fields"), std::string::npos) << answers[0];
    EXPECT_NE(answers[1].find(R"(\"color\":\"blue\")"), std::string::npos) << answers[1].substr(0, 300);
    // The colour is in the file; the whole body still follows it.
    const std::string now = read_file(vault / "Long.md");
    EXPECT_NE(now.find("blue"), std::string::npos);
    // Only the end is compared, because the header has just gained the colour while the body must
    // match byte for byte.
    EXPECT_TRUE(now.ends_with(body)) << now.size();
  };
  startup::StartupContext ctx;
  ASSERT_EQ(startup::run(home.platform(), ctx), 0) << logged(cap);
}

TEST(AgentStartup, AFolderThatCannotBeMadeOursLeavesTheRunWithoutAServer) {
  TempHome home;
  fs::create_directories(home.data_dir());
  // A plain file under the folder's name keeps the directory from being created. The run must
  // still return 0, with no agent in its context.
  std::ofstream(home.data_dir() / "agent") << "not a folder";
  startup::StartupContext ctx;
  vek::log::Capture cap;
  ASSERT_EQ(startup::run(home.platform(), ctx), 0);
  EXPECT_EQ(ctx.agent, nullptr);
  EXPECT_EQ(cap.count("agent socket directory setup failed; agent server disabled: "), 1u);
  EXPECT_EQ(home.host.runs, 1);  // the window opens without it
}

}  // namespace
}  // namespace vek::app::services
