/*
 * Runs the bridge program as a child process and compares its output, error text and exit status
 * with what a host should see. A test usually makes a temporary folder, puts a Listener or nothing
 * at the socket path, fills a ChildSpec and calls run_program. The listener has to be bound before
 * the child starts, or the child finds nobody to connect to. Its take and idle belong after the
 * run, since both end the wait for a connection. The tests move from arguments and paths, through
 * answers given without the application, to live sessions and the address limit.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "data/at_rest.h"
#include "data/dirs.h"
#include "data/env.h"
#include "data/folder_note.h"
#include "data/tests/temp_dir.h"
#include "mcp/tests/child_process.h"

namespace vek::mcp {
namespace {

namespace fs = std::filesystem;
using data::testing::TempDir;
using testing::ChildRun;
using testing::ChildSpec;
using testing::Listener;

// The build supplies this path as a macro. run_program hands it to execve, which does not search
// PATH, so a bare program name would not do.
const std::string kProgram = VEK_MCP_PROGRAM;

// "{tmp}" in an argument or value stands for the test's folder.
std::string expand(std::string s, const fs::path& tmp) {
  // The search restarts from the front after each replacement, so it ends only if the folder's own
  // path does not contain the five-character marker.
  for (size_t at; (at = s.find("{tmp}")) != std::string::npos;) s.replace(at, 5, tmp.string());
  return s;
}

// The child resolves a relative socket path against its own working folder, while the listener is
// bound by the test process, which stays elsewhere. Joining with the child's folder makes both
// mean the same file: `rel/d/agent/agent.sock` becomes `<cwd>/rel/d/agent/agent.sock`.
fs::path absolute_in(const fs::path& p, const fs::path& cwd) { return p.is_absolute() ? p : cwd / p; }

// Where the application puts its socket for this environment: the data library's rule,
// with the real user database behind it.
fs::path app_socket(const std::map<std::string, std::string>& vars) {
  // The lookup keeps a reference to `vars`, so this Env must not outlive the call. The name is
  // copied into a string because the map's default comparison takes only its own key type.
  data::Env env{[&vars](std::string_view name) -> std::optional<std::string> {
                  auto it = vars.find(std::string(name));
                  if (it == vars.end()) return std::nullopt;
                  return it->second;
                },
                data::Env::process().user_db_home};
  auto dir = data::paths::data_dir(env);
  return (dir ? *dir : fs::path()) / "agent" / "agent.sock";
}

// `id` is pasted in as JSON text, not as a value, so a string id must bring its own quotes. The
// members are in sorted order and a single line feed ends the line; the tests compare the whole
// text, so a change of spacing or order fails them.
std::string answer_line(const std::string& id) {
  return R"({"error":{"code":-32000,"data":{"code":"app_unreachable"},"message":"Vek is not running or AI agent access is disabled. Open Vek and enable Settings -> AI Agents."},"id":)" +
         id + R"(,"jsonrpc":"2.0"})" + "\n";
}

struct PathCase {
  const char* name;
  std::vector<std::string> args;
  std::map<std::string, std::string> env;
  std::optional<std::string> reached;    // the path that must be reached; default: the app's
  std::optional<std::string> untouched;  // a listener nobody may reach; default: the app's
  bool version = false;
};

// The expected path comes from the data library through app_socket, not from the bridge's own
// rule. If one rule changes without the other, the child connects somewhere else and the listener
// reports no input.
TEST(BridgeArguments, EveryRowReachesTheSocketTheApplicationListensOn) {
  const std::string home = "{tmp}/home";
  // Rows that set HOME or XDG_DATA_HOME beside a stronger source often put a listener on the
  // losing path. For the row with the byte 0xFF, is_valid_utf8 finds no lead byte in it, so
  // default_socket_path moves on to HOME and gives `{tmp}/home/.local/share/vek/agent/agent.sock`.
  const std::vector<PathCase> cases = {
      {"--socket P --version prints the version and connects nowhere",
       {"--socket", "{tmp}/p.sock", "--version"},
       {{"VEK_DATA_DIR", "{tmp}/d"}},
       std::nullopt,
       "{tmp}/p.sock",
       true},
      {"--socket P",
       {"--socket", "{tmp}/p.sock"},
       {{"VEK_DATA_DIR", "{tmp}/d"}},
       "{tmp}/p.sock",
       std::nullopt},
      {"only the first --socket counts",
       {"--socket", "{tmp}/p.sock", "--socket", "{tmp}/q.sock"},
       {{"HOME", home}},
       "{tmp}/p.sock",
       "{tmp}/q.sock"},
      {"a lone --socket uses the default",
       {"--socket"},
       {{"VEK_DATA_DIR", "{tmp}/d"}},
       std::nullopt,
       std::nullopt},
      {"--socket=P is ignored",
       {"--socket={tmp}/p.sock"},
       {{"VEK_DATA_DIR", "{tmp}/d"}},
       std::nullopt,
       "{tmp}/p.sock"},
      {"unknown arguments are ignored",
       {"--stdio", "-v", "x", "--socket"},
       {{"VEK_DATA_DIR", "{tmp}/d"}},
       std::nullopt,
       std::nullopt},
      {"VEK_DATA_DIR wins over the home folders",
       {},
       {{"VEK_DATA_DIR", "{tmp}/d"}, {"HOME", home}, {"XDG_DATA_HOME", "{tmp}/xdg"}},
       std::nullopt,
       "{tmp}/xdg/vek/agent/agent.sock"},
      {"VEK_DATA_DIR empty: relative to the working folder",
       {},
       {{"VEK_DATA_DIR", ""}, {"HOME", home}},
       std::nullopt,
       "{tmp}/home/.local/share/vek/agent/agent.sock"},
      {"VEK_DATA_DIR relative", {}, {{"VEK_DATA_DIR", "rel/d"}, {"HOME", home}}, std::nullopt, std::nullopt},
      {"VEK_DATA_DIR not UTF-8 counts as unset",
       {},
       {{"VEK_DATA_DIR", "{tmp}/\xff"}, {"HOME", home}},
       std::nullopt,
       std::nullopt},
      {"VEK_DATA_DIR unset: the home folder", {}, {{"HOME", home}}, std::nullopt, std::nullopt},
      {"XDG_DATA_HOME absolute",
       {},
       {{"HOME", home}, {"XDG_DATA_HOME", "{tmp}/xdg"}},
       std::nullopt,
       "{tmp}/home/.local/share/vek/agent/agent.sock"},
      {"XDG_DATA_HOME relative is ignored",
       {},
       {{"HOME", home}, {"XDG_DATA_HOME", "xdg"}},
       std::nullopt,
       "{tmp}/xdg/vek/agent/agent.sock"},
      {"HOME empty: the user database gives the home",
       {},
       {{"HOME", ""}, {"XDG_DATA_HOME", "{tmp}/xdg"}},
       std::nullopt,
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder for each row keeps sockets and directories of an earlier row from deciding a
    // later one.
    TempDir tmp;
    const fs::path cwd = tmp / "cwd";
    fs::create_directories(cwd);
    ChildSpec spec;
    spec.cwd = cwd;
    for (const auto& a : c.args) spec.args.push_back(expand(a, tmp.path()));
    for (const auto& [k, v] : c.env) spec.env[k] = expand(v, tmp.path());
    // The second line is cut off and has no line feed. Comparing the whole input below therefore
    // also shows that an unfinished last line is delivered.
    spec.input = "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}\n{\"partial";

    // The expanded environment is used here, so app_socket judges the very values the child
    // receives.
    const fs::path app = absolute_in(app_socket(spec.env), cwd);
    const fs::path reached = c.reached ? fs::path(expand(*c.reached, tmp.path())) : app;
    // bind creates the socket file but not the folders above it.
    fs::create_directories(reached.parent_path());
    // A Listener binds in its constructor and cannot be copied, so the optional builds it in
    // place, and only for rows that name such a path. Other rows have just the one listener.
    std::optional<Listener> untouched;
    if (c.untouched) {
      const fs::path p = expand(*c.untouched, tmp.path());
      fs::create_directories(p.parent_path());
      untouched.emplace(p);
      ASSERT_TRUE(untouched->ok());
    }
    Listener target(reached);
    ASSERT_TRUE(target.ok()) << reached;

    ChildRun run = testing::run_program(kProgram, spec);
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    if (c.version) {
      EXPECT_EQ(run.out, "0.3.0\n");
      EXPECT_TRUE(target.idle());
    } else {
      EXPECT_EQ(run.out, "");
      // take gives nullopt when no connection was taken, and that never equals the input, so this
      // one comparison checks both the connection and the bytes.
      EXPECT_EQ(target.take(), spec.input);
    }
    if (untouched) {
      EXPECT_TRUE(untouched->idle());
    }
  }
}

TEST(BridgeArguments, VersionThatCannotBeWrittenIsAnInternalFailure) {
  ChildSpec spec;
  spec.args = {"--version"};
  // Opening /dev/full succeeds and writing to it fails with a full-disk error, so the child starts
  // normally and fails only at its output. The expected 101 also differs from 120 to 122, which
  // run_program uses when the child cannot be set up.
  spec.stdout_file = "/dev/full";
  ChildRun run = testing::run_program(kProgram, spec);
  EXPECT_EQ(run.status, 101);
  EXPECT_NE(run.err, "");
}

struct AnswerCase {
  const char* name;
  std::string input;
  std::string id;  // as it must appear in the answer
};

std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Nothing creates `none.sock`, so every row fails to connect and the answer is the only output.
// The failure shows in the exit status, while standard error stays empty.
TEST(BridgeUnreachable, AnswersTheFirstRequestByteForByte) {
  const std::string big_id = std::string(100, '7');
  // Inside a raw literal `\n` is a JSON escape of two characters; the separate "\n" literals are
  // the real line feeds that end a line. The object id shows that the id is written anew rather
  // than copied: its keys z, a, m come back as a, m, z, and the inner y, b as b, y.
  const std::vector<AnswerCase> cases = {
      {"numeric id",
       R"({"jsonrpc":"2.0","id":7,"method":"initialize"})"
       "\n",
       "7"},
      {"string id",
       R"({"jsonrpc":"2.0","id":"abc","method":"initialize"})"
       "\n",
       R"("abc")"},
      {"object id, members sorted",
       R"({"id":{"z":1,"a":[true,null,"é"],"m":{"y":0,"b":-1.5}}})"
       "\n",
       R"({"a":[true,null,"é"],"m":{"b":-1.5,"y":0},"z":1})"},
      {"null id",
       R"({"id":null})"
       "\n",
       "null"},
      {"escapes written back",
       R"({"id":"a\"b\\c\u0001\n/"})"
       "\n",
       R"("a\"b\\c\u0001\n/")"},
      {"only the first line counts",
       R"({"id":1})"
       "\n"
       R"({"id":2})"
       "\n",
       "1"},
      {"a last line without a line feed", R"({"id":3})", "3"},
      {"surrounding white space", " \t{\"id\":4} \r\n", "4"},
      {"not JSON", "hello\n", "null"},
      {"trailing characters",
       R"({"id":5} x)"
       "\n",
       "null"},
      {"a JSON value other than an object",
       R"([{"id":6}])"
       "\n",
       "null"},
      {"an object without id",
       R"({"jsonrpc":"2.0","method":"ping"})"
       "\n",
       "null"},
      {"invalid UTF-8", "{\"id\":8,\"x\":\"\xff\"}\n", "null"},
      {"a byte-order mark", "\xEF\xBB\xBF{\"id\":9}\n", "null"},
      {"empty input", "", "null"},
      {"an empty first line", "\n{\"id\":10}\n", "null"},
      {"nesting up to the limit is copied", "{\"id\":" + nested(127) + "}\n", nested(127)},
      {"nesting past the limit gives null", "{\"id\":" + nested(128) + "}\n", "null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    ChildSpec spec;
    spec.args = {"--socket", (tmp / "none.sock").string()};
    spec.input = c.input;
    ChildRun run = testing::run_program(kProgram, spec);
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.out, answer_line(c.id));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "");
  }
}

TEST(BridgeUnreachable, FirstLineIsReadUpTo16MiB) {
  // The limit is 16777216 bytes.
  const size_t limit = size_t{16} << 20;
  // The head has 16 bytes and the tail 3, so a line of exactly 16 MiB carries 16777197 filler
  // characters. A size below 19 would make the unsigned subtraction wrap.
  auto line_of = [](size_t size) {  // {"id":11,"pad":"xxx…"}\n, `size` bytes in all
    std::string head = R"({"id":11,"pad":")", tail = "\"}\n";
    return head + std::string(size - head.size() - tail.size(), 'x') + tail;
  };
  // The line feed counts towards the limit. The second row is equally valid JSON, but its line
  // feed is byte 16777217, so its id is not used. The child may stop reading such input early,
  // which run_program survives because it ignores SIGPIPE.
  const std::vector<AnswerCase> cases = {
      {"16 MiB with its line feed", line_of(limit), "11"},
      {"one byte more", line_of(limit + 1), "null"},
      {"no line feed within 16 MiB", std::string(limit + 100000, ' '), "null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    ChildSpec spec;
    spec.args = {"--socket", (tmp / "none.sock").string()};
    spec.input = c.input;
    ChildRun run = testing::run_program(kProgram, spec);
    EXPECT_EQ(run.out, answer_line(c.id));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "");
  }
}

TEST(BridgeUnreachable, SocketFilesThatDoNotAnswer) {
  TempDir tmp;
  // A socket file nobody listens on (its server has gone), and a regular file.
  const fs::path stale = tmp / "stale.sock";
  // bind leaves a file behind that closing the descriptor does not remove. With no listen call and
  // no open socket, a connection to that path is refused.
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, stale.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::close(fd);
  data::testing::write_bytes(tmp / "file.sock", "not a socket");

  // The three paths fail for different reasons, the last because even its folder is absent, yet
  // all must give the same answer with the id kept.
  for (const fs::path& p : {stale, tmp / "file.sock", tmp / "missing" / "agent.sock"}) {
    SCOPED_TRACE(p);
    ChildSpec spec;
    spec.args = {"--socket", p.string()};
    spec.input = "{\"id\":\"x\"}\n";
    ChildRun run = testing::run_program(kProgram, spec);
    EXPECT_EQ(run.out, answer_line("\"x\""));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "");
  }
}

// A running Vek behind the path is said as it stands, instead of "not running": its socket
// removed under it or its agent access off (its folder is locked, its note says which), or
// its folder moved from the path while it ran (the note says where). The locks and notes
// are the application's own.
TEST(BridgeUnreachable, ARunningVekWithoutItsSocketAtThePathIsSaidSo) {
  TempDir tmp;
  const fs::path data_dir = tmp / "data";
  const fs::path away = tmp / "moved away";
  const fs::path home = tmp / "home";
  fs::create_directories(data_dir / "agent");
  // This resolver has no key to give and returns an error whenever asked. The assertion on hold
  // below requires that the folder can be held all the same.
  const auto resolver = [] {
    return vek::Result<data::at_rest::AtRestKey, data::DataError>(Err(data::DataError::other("none")));
  };
  // Parsing with exceptions off turns bad output into a value that is no object. The raw output
  // then comes back in angle brackets, so a failed comparison shows what the child printed instead
  // of ending the test with an exception.
  const auto message_of = [&](const ChildRun& run) {
    const auto j = nlohmann::json::parse(run.out, nullptr, false);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "");
    if (!j.is_object() || !j.contains("error")) return std::string("<" + run.out + ">");
    EXPECT_EQ(j["error"]["data"]["code"], "app_unreachable");
    return j["error"]["message"].get<std::string>();
  };
  // Each call starts a new child with the same environment and no `--socket`, so only the state of
  // the folders differs between the questions. HOME has to be the home under which Keeper::take is
  // given its notes folder below.
  const auto ask = [&] {
    ChildSpec spec;
    spec.env = {{"HOME", home.string()}, {"VEK_DATA_DIR", data_dir.string()}};
    spec.input = "{\"id\":1}\n";
    return message_of(testing::run_program(kProgram, spec));
  };
  EXPECT_TRUE(ask().starts_with("Vek is not running or AI agent access is disabled"));
  {
    // The inner block bounds the lifetime of `held` and `kept`: both are gone before the last
    // question is asked.
    auto held = data::at_rest::hold(data_dir, resolver);
    ASSERT_TRUE(held.ok()) << held.error().fmt();
    // Held, without a note that tells access off from a socket removed.
    EXPECT_TRUE(ask().starts_with("Vek is not running or AI agent access is disabled"));
    auto kept = data::folder_note::Keeper::take(home / ".local" / "state" / "vek" / "folders", *held->held);
    ASSERT_TRUE(kept.ok()) << kept.error().fmt();
    EXPECT_TRUE(ask().starts_with("Vek is running on this data folder, but AI agent access is switched off"));
    (*kept)->agent_serving(true);
    EXPECT_TRUE(ask().starts_with("Vek is running on this data folder, but its agent socket is missing"));

    // The order matters. The folder moves, an empty one takes its old path, and only then does
    // follow look and report the move. The child still finds a data folder where its environment
    // points, but not the one in use, so the new place has to come from the note.
    fs::rename(data_dir, away);
    fs::create_directory(data_dir);
    ASSERT_EQ((*kept)->follow(*held->held), data::folder_note::Keeper::Change::Moved);
    const std::string said = ask();
    EXPECT_NE(said.find("was moved from " + data_dir.string() + " to " + away.string()), std::string::npos)
        << said;
    // The message must spell out an argument that reaches the moved socket. The folder's name
    // contains a space, so the path has to appear whole.
    EXPECT_NE(said.find("--socket " + (away / "agent" / "agent.sock").string()), std::string::npos) << said;
    (*kept)->finish(*held->held, true);
  }
  // That Vek has quit: nothing runs behind the path.
  EXPECT_TRUE(ask().starts_with("Vek is not running or AI agent access is disabled"));
}

// How a session ends. The host ending its input first is the normal end: what it sent is
// delivered, and answers the application sends after it still reach the host. The
// application ending the connection first (as at its session cap) is said on standard error
// and fails the program, whatever the host had done.
TEST(BridgeSession, AnswersAfterTheEndOfInputArriveAndALostConnectionIsSaid) {
  using Serve = Listener::Serve;
  const std::string request = R"({"jsonrpc":"2.0","id":1,"method":"tools/call"})"
                              "\n";
  const std::string answer = R"({"jsonrpc":"2.0","id":1,"result":{}})"
                             "\n";
  // `hold_input` keeps the child's standard input open until its output streams have closed, and
  // `said` tells whether the lost connection must be reported on standard error.
  struct Case {
    const char* name;
    Serve serve;
    bool hold_input;
    int status;
    std::string out;
    bool said;
  };
  // In the last row the listener reads up to the line feed, writes the answer and closes while the
  // input stays open. The child must pass the answer on and then exit with 1. Were it to wait for
  // the end of its input instead, run_program would kill it after 60 seconds and set `timed_out`.
  const std::vector<Case> cases = {
      {"the input ends, the answer comes after it", Serve::AnswerAfterTheEnd, false, 0, answer, false},
      {"the input ends, the application ends the session without an answer", Serve::ReadToEnd, false, 0, "",
       false},
      {"the application closes at once (the session cap), the input ended", Serve::CloseAtOnce, false, 1, "",
       true},
      {"the application closes at once, the input still open", Serve::CloseAtOnce, true, 1, "", true},
      {"the application answers and closes while the input is open", Serve::AnswerThenClose, true, 1, answer,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    Listener app(tmp / "app.sock", c.serve, answer);
    ASSERT_TRUE(app.ok());
    ChildSpec spec;
    spec.args = {"--socket", (tmp / "app.sock").string()};
    spec.input = request;
    spec.hold_input = c.hold_input;
    ChildRun run = testing::run_program(kProgram, spec);
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out, c.out);
    if (c.said) {
      EXPECT_TRUE(run.err.starts_with("vek-mcp: Vek ended the connection")) << run.err;
      EXPECT_NE(run.err.find("as many agent sessions as it allows"), std::string::npos) << run.err;
    } else {
      EXPECT_EQ(run.err, "");
    }
    // A listener that closes at once reads nothing, so its take would give an empty string and not
    // the request.
    if (c.serve != Serve::CloseAtOnce) {
      EXPECT_EQ(app.take(), request) << "delivered whole";
    }
  }
}

// Standard streams that are files, not pipes: the input is still delivered and the answers
// still written.
TEST(BridgeSession, InputAndOutputThatAreFiles) {
  TempDir tmp;
  const std::string request = "{\"id\":1}\n{\"id\":2}\n";
  // The listener writes only after it has seen the end of the input, so the child must signal that
  // end and go on reading the connection.
  Listener app(tmp / "app.sock", Listener::Serve::AnswerAfterTheEnd, "{\"id\":1,\"result\":{}}\n");
  ASSERT_TRUE(app.ok());
  // run_program opens the output file for writing without creating it; if it were missing, the
  // child would exit with 120 before the program ran.
  data::testing::write_bytes(tmp / "out.txt", "");
  ChildSpec spec;
  spec.args = {"--socket", (tmp / "app.sock").string()};
  spec.input = request;
  spec.stdout_file = tmp / "out.txt";
  ChildRun run = testing::run_program(kProgram, spec);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(data::testing::read_text(tmp / "out.txt"), "{\"id\":1,\"result\":{}}\n");
  EXPECT_EQ(app.take(), request);
}

TEST(BridgeSocketPath, LinuxAddressLimit) {
  TempDir tmp;
  // A 107-byte path fits the socket address with its NUL; one byte more must not be cut
  // down to the 107-byte name of a listening socket.
  const std::string dir = tmp.path().string() + "/";
  // The padding fills the name up to the limit: a folder prefix of 20 bytes gets 87 letters. The
  // prefix must not be longer than 107 bytes, or the unsigned difference wraps.
  const std::string fits = dir + std::string(107 - dir.size(), 'a');
  ASSERT_EQ(fits.size(), 107u);
  Listener listener(fits);
  ASSERT_TRUE(listener.ok());

  ChildSpec spec;
  spec.args = {"--socket", fits};
  spec.input = "{\"id\":1}\n";
  ChildRun run = testing::run_program(kProgram, spec);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  // take also sets the listener waiting again, so the same socket can watch the second run.
  EXPECT_EQ(listener.take(), spec.input);

  spec.args = {"--socket", fits + "a"};
  run = testing::run_program(kProgram, spec);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, answer_line("1"));
  EXPECT_EQ(run.err, "");
  // idle counts from the take above, so the first run's connection does not disturb it.
  EXPECT_TRUE(listener.idle());
}

}  // namespace
}  // namespace vek::mcp
