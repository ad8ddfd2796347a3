// The chart workspace jobs and their hooks on a real database: what each reports (toasts,
// log lines, the mailbox), the export's file handling, the import's refusals, the
// dialogs the hooks ask before they start anything, and the order one workspace's writes
// run in.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "app/logic/services/jobs/workspace_jobs.h"
#include "app/logic/services/launchers/workspace_hooks.h"
#include "app/logic/support/config/config.h"
#include "app/logic/tests/write_jobs_fixture.h"
#include "core/chart/workspace_toml.h"
#include "data/repo/workspaces.h"

namespace vek::app::jobs {
namespace {

using namespace std::chrono_literals;
using toast::ToastKind;

// Builds a workspace of one pane with two horizontal drawings. The drawing ids are the same
// whatever workspace id is passed, so tests that count drawings expect two rows per stored
// workspace and can tell whether an import gave its copies new ids.
core::ChartWorkspace workspace(std::string id, std::string name) {
  core::ChartWorkspace ws;
  ws.id = core::WorkspaceId(std::move(id));
  ws.name = std::move(name);
  core::Pane pane;
  pane.symbols = {{core::PaneSubject::Kind::Ticker, "VTI"}};
  for (const char* d : {"d-1", "d-2"}) {
    core::Drawing drawing;
    drawing.kind = core::Drawing::Kind::Horizontal;
    drawing.id = core::DrawingId(d);
    drawing.y = core::Decimal(100);
    pane.drawings.push_back(drawing);
  }
  ws.panes = {pane};
  return ws;
}

// Reads in binary mode, so the bytes compare exactly as written. A file that can't be opened gives
// an empty string, so tests about absence ask the file system instead.
std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The parts of a toast the tests compare; the defaulted equality lets whole lists be checked at
// once, order included.
struct Seen {
  ToastKind kind;
  std::string title;
  std::optional<std::string> body;
  friend bool operator==(const Seen&, const Seen&) = default;
};

class WorkspaceJobs : public testing::WriteJobs {
 protected:
  // Takes the toasts out of the sink, so a second call returns only what was shown since the
  // first. A test that needs several checks on one batch has to keep the result in a local.
  std::vector<Seen> seen() {
    std::vector<Seen> out;
    for (auto& t : toasts_shown()) out.push_back({t.kind, t.title, t.body});
    return out;
  }
  // Writes through the repository directly, so no job, toast or hook is involved. Tests that go on
  // to compare the audit log clear it after this call. A failed assertion here leaves only this
  // helper; the test itself runs on.
  void store(const core::ChartWorkspace& ws) { ASSERT_TRUE(data::repo::save_workspace(*repo, ws).ok()); }
};

const Seen kSaveToast{ToastKind::Error, "Couldn't save chart layout",
                      "Recent changes may not survive a restart."};

// The jobs run directly on the test's thread, so their effects can be read without settling the
// runtime. A plain save and a delete leave an audit row of their own, while the audited saves
// leave just the events they were given: 1 + 1 + 2 + 1 = 5 rows, in the order written.
TEST_F(WorkspaceJobs, EachSaveStoresItsRowsAndAuditsAsItsStoreDoes) {
  workspace_save_job(env, workspace("ws-1", "One"));
  workspace_save_with_audit_job(env, workspace("ws-2", "Two"), "chart.layout_changed", "layout grid");
  workspace_save_with_audit_many_job(env, workspace("ws-3", "Three"),
                                     {{"chart.pane_added", "pane 2"}, {"chart.symbol_added", "QQQ"}});
  workspace_delete_job(env, core::WorkspaceId("ws-1"));
  EXPECT_EQ(lines("SELECT id, name FROM chart_workspaces ORDER BY id"),
            (std::vector<std::string>{"ws-2|Two", "ws-3|Three"}));
  EXPECT_EQ(audit(), (std::vector<std::string>{"sync|saved workspace ws-1",
                                               "chart.layout_changed|layout grid", "chart.pane_added|pane 2",
                                               "chart.symbol_added|QQQ", "delete|deleted workspace ws-1"}));
  EXPECT_TRUE(seen().empty());
  EXPECT_EQ(logged.records().size(), 0u);
}

// The three kinds of save log under their own names but share one toast limit, so three failures
// at the same instant show a single toast.
TEST_F(WorkspaceJobs, FailedSavesLogEachTimeAndShowOneToastPerTenSeconds) {
  refuse("chart_workspaces");
  const auto ws = workspace("ws-1", "One");
  workspace_save_job(env, ws);
  workspace_save_with_audit_job(env, ws, "chart.layout_changed", "x");
  workspace_save_with_audit_many_job(env, ws, {{"a", "b"}});
  EXPECT_EQ(logged.count("workspace save failed: refused"), 1u);
  EXPECT_EQ(logged.count("workspace save_with_audit failed: refused"), 1u);
  EXPECT_EQ(logged.count("workspace save_with_audit_many failed: refused"), 1u);
  EXPECT_EQ(seen(), std::vector<Seen>{kSaveToast});

  // At 9 s after the first toast a failure is still kept quiet, and at exactly 10 s one shows
  // again. The quiet failure at 9 s doesn't restart the wait, or the save one second later would
  // show nothing.
  clock->advance(9s);
  workspace_save_job(env, ws);
  EXPECT_TRUE(seen().empty());
  clock->advance(1s);
  workspace_save_job(env, ws);
  EXPECT_EQ(seen(), std::vector<Seen>{kSaveToast});
  // A refused save leaves no audit row either, not even for the variants that carry their own
  // events.
  EXPECT_TRUE(audit().empty());
}

TEST_F(WorkspaceJobs, AFailedDeleteIsOnlyLogged) {
  // ws-1 was not stored and the trigger stops only inserts, so it is the audit row of the delete
  // that fails, not the removal of the workspace.
  refuse("audit_log");
  workspace_delete_job(env, core::WorkspaceId("ws-1"));
  EXPECT_EQ(logged.count("workspace delete failed: refused"), 1u);
  EXPECT_TRUE(seen().empty());
}

TEST_F(WorkspaceJobs, ExportWritesTheDocumentAuditsFirstAndNamesTheFile) {
  const auto ws = workspace("ws-1", "One");
  store(ws);
  // Removes what storing the workspace put in the log, so the comparison below sees the export's
  // row alone.
  exec("DELETE FROM audit_log");
  const auto path = dir.path() / "report.toml";
  workspace_export_job(env, ws.id, path);
  // The expected text is made from the workspace in memory, while the job is given only its id, so
  // this also covers the trip through the database.
  EXPECT_EQ(read_file(path), core::workspace_toml::write(ws).value());
  EXPECT_EQ(audit(), std::vector<std::string>{"workspace.exported|exported workspace ws-1"});
  EXPECT_EQ(seen(), (std::vector<Seen>{{ToastKind::Success, "Workspace exported", "Saved to report.toml"}}));
  // No temporary file is left beside it.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST_F(WorkspaceJobs, ExportFailuresBeforeTheFileToastTheErrorAndWriteNothing) {
  const auto path = dir.path() / "out.toml";
  workspace_export_job(env, core::WorkspaceId("ws-none"), path);
  EXPECT_EQ(seen(), (std::vector<Seen>{{ToastKind::Error, "Export failed", "workspace not found: ws-none"}}));
  EXPECT_EQ(logged.count("workspace export failed: workspace not found: ws-none"), 1u);
  EXPECT_FALSE(std::filesystem::exists(path));

  store(workspace("ws-1", "One"));
  // The refusal starts only once ws-1 is stored, so this export finds its workspace and stops at
  // the audit insert. No file may exist afterwards, because the audit comes before the write.
  refuse("audit_log");
  workspace_export_job(env, core::WorkspaceId("ws-1"), path);
  EXPECT_EQ(seen(), (std::vector<Seen>{{ToastKind::Error, "Export failed", "refused"}}));
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(WorkspaceJobs, AnExportWhoseWriteFailsKeepsItsAuditAndTheOldFile) {
  store(workspace("ws-1", "One"));
  exec("DELETE FROM audit_log");
  const auto path = dir.path() / "kept.toml";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the job runs.
  std::ofstream(path) << "the user's own file";
  // The temporary file's place beside the target is taken by a folder, so the write fails
  // (permissions would not stop a test run with every right).
  std::filesystem::create_directories(path.string() + ".tmp." + std::to_string(::getpid()));
  workspace_export_job(env, core::WorkspaceId("ws-1"), path);

  EXPECT_EQ(read_file(path), "the user's own file");
  // The audit row was written before the file was tried and isn't taken back when the write fails,
  // so the log can name an export that produced no file.
  EXPECT_EQ(audit(), std::vector<std::string>{"workspace.exported|exported workspace ws-1"});
  auto shown = seen();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Export failed");
  // Only the fixed start is compared, since the rest of the message comes from the failure itself.
  EXPECT_TRUE(shown[0].body->starts_with("Couldn't write the file: ")) << *shown[0].body;
  EXPECT_EQ(logged.count("workspace export write failed: "), 1u);
}

// The file holds the same id and name as a workspace already stored, so both imports have to find
// a free name: first "X (copy)", then "X (copy 2)". The mailbox slot keeps one value, so the
// window would get only the later one, though it is woken twice.
TEST_F(WorkspaceJobs, ImportStoresANewWorkspaceAndPostsItForTheWindow) {
  store(workspace("ws-a", "X"));
  const auto file = dir.path() / "x.toml";
  std::ofstream(file) << core::workspace_toml::write(workspace("ws-a", "X")).value();

  workspace_import_job(env, file);
  workspace_import_job(env, file);

  auto first = box().workspace_import.take();  // the second replaced the first
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->name, "X (copy 2)");
  EXPECT_EQ(waker->wakes.load(), 2);
  // "X (copy 2)" sorts before "X (copy)" because a space comes before a closing parenthesis in
  // byte order.
  EXPECT_EQ(lines("SELECT name FROM chart_workspaces ORDER BY name"),
            (std::vector<std::string>{"X", "X (copy 2)", "X (copy)"}));
  // Six drawing rows more, none shared with the stored workspace.
  EXPECT_EQ(lines("SELECT COUNT(DISTINCT id), COUNT(*) FROM drawings"), std::vector<std::string>{"6|6"});
  EXPECT_TRUE(seen().empty());
}

TEST_F(WorkspaceJobs, ImportRefusesWhatItShouldNotReadWhole) {
  // Opening a pipe for reading normally blocks until a writer appears, so the job has to look at
  // the file type first, or this test would hang.
  const auto fifo = dir.path() / "pipe.toml";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto big = dir.path() / "big.toml";
  std::ofstream(big).put('#');
  // One byte is written and the file then stretched, which passes the 16 MiB limit without
  // producing 17 MiB of content.
  std::filesystem::resize_file(big, 17u * 1024 * 1024);
  const auto latin1 = dir.path() / "latin1.toml";
  // The byte e9 starts a longer UTF-8 sequence, but a quote follows it, so the text is invalid.
  // The garbage file below is valid UTF-8 with an unclosed array; it gets through reading and
  // fails in the parser, hence its different log text.
  std::ofstream(latin1) << "name = \"caf\xe9\"\n";
  const auto garbage = dir.path() / "garbage.toml";
  std::ofstream(garbage) << "panes = [";

  const struct {
    std::filesystem::path path;
    std::string logged;
  } cases[] = {
      {fifo, "workspace import read failed: not a regular file: " + fifo.string()},
      {big, "workspace import read failed: larger than 16 MiB: " + big.string()},
      {dir.path(), "workspace import read failed: not a regular file: " + dir.path().string()},
      {dir.path() / "missing.toml", "workspace import read failed: "},
      {latin1, "workspace import read failed: stream did not contain valid UTF-8"},
      {garbage, "workspace import failed: TOML deserialize: "},
  };
  for (const auto& c : cases) {
    // A capture for each case keeps the counts apart; the short text expected for the missing file
    // is also the start of other cases' messages.
    log::Capture capture;
    workspace_import_job(env, c.path);
    EXPECT_EQ(capture.count(c.logged), 1u) << c.path;
  }
  EXPECT_FALSE(box().workspace_import.pending());
  EXPECT_EQ(waker->wakes.load(), 0);
  EXPECT_TRUE(lines("SELECT id FROM chart_workspaces").empty());
  // Each refusal is told, not only logged.
  const std::vector<Seen> told = seen();
  // The clock never moves during these six refusals, yet six toasts are expected: import errors
  // don't share the ten-second limit of failed saves.
  ASSERT_EQ(told.size(), std::size(cases));
  for (const Seen& t : told) {
    EXPECT_EQ(t.kind, toast::ToastKind::Error);
    EXPECT_EQ(t.title, "Import failed");
  }
}

// A path ending in ".." or consisting of the root has no file name to show, so the whole path is
// used. A byte that isn't valid UTF-8 is shown as the replacement character, encoded as ef bf bd,
// so the toast text stays valid.
TEST(WorkspaceExportName, IsTheLastComponentElseTheWholePath) {
  EXPECT_EQ(export_display_name("/home/me/report.toml"), "report.toml");
  EXPECT_EQ(export_display_name("/home/me/.."), "/home/me/..");
  EXPECT_EQ(export_display_name("/"), "/");
  EXPECT_EQ(export_display_name("/tmp/caf\xe9.toml"), "caf\xef\xbf\xbd.toml");
}

// A chooser that answers as told and records what it was asked.
class FakeChooser final : public platform::FileChooser {
 public:
  // Answers without recording, so a hook that used this call instead of a panel would leave the
  // list of questions short.
  std::optional<std::filesystem::path> save_file(const std::string&) override { return std::nullopt; }
  std::optional<std::filesystem::path> save_panel(const platform::FilePanel& panel) override {
    asked.push_back(panel);
    return answer;
  }
  std::optional<std::filesystem::path> open_panel(const platform::FilePanel& panel) override {
    asked.push_back(panel);
    return answer;
  }
  // Empty stands for a cancelled dialog. The test keeps its own pointer to the chooser, so it can
  // change the answer after the hooks are installed.
  std::optional<std::filesystem::path> answer;
  // Save and open panels go into the same list, so their order shows which hook asked first.
  std::vector<platform::FilePanel> asked;
};

TEST_F(WorkspaceJobs, HooksAskForTheFileAndACancelStartsNothing) {
  store(workspace("ws-1", "One"));
  exec("DELETE FROM audit_log");
  auto chooser = std::make_shared<FakeChooser>();
  state::CallbackSlots callbacks;
  services::install_workspace_hooks(callbacks, {runtime->handle(), env, chooser});
  const state::JobSlots& slots = callbacks.jobs;

  (*slots.workspace_files.export_workspace)(core::WorkspaceId("ws-1"), "One.toml", "");
  (*slots.workspace_files.import_workspace)("/srv/exports");
  // Hooks may start work on the runtime's worker, so the checks that nothing happened mean
  // something only after this wait.
  settle();
  EXPECT_TRUE(audit().empty());
  EXPECT_TRUE(seen().empty());
  ASSERT_EQ(chooser->asked.size(), 2u);
  EXPECT_EQ(chooser->asked[0].title, "Export Workspace");
  EXPECT_EQ(chooser->asked[0].suggested_name, "One.toml");
  EXPECT_EQ(chooser->asked[0].start_folder, std::filesystem::path());
  EXPECT_EQ(chooser->asked[1].title, "Import Workspace");
  EXPECT_EQ(chooser->asked[1].start_folder, std::filesystem::path("/srv/exports"));
  EXPECT_EQ(chooser->asked[1].suggested_name, "");
  for (const auto& p : chooser->asked)
    EXPECT_EQ(p.filters, (std::vector<platform::FileFilter>{{"TOML", {"toml"}}}));

  // The same path serves as the export's target and then as the import's source, so the import
  // reads what the export has just written.
  chooser->answer = dir.path() / "One.toml";
  (*slots.workspace_files.export_workspace)(core::WorkspaceId("ws-1"), "One.toml", "");
  // The export has to be finished before the import is asked for, since that reads the exported
  // file.
  settle();
  (*slots.workspace_files.import_workspace)("");
  settle();
  EXPECT_EQ(lines("SELECT name FROM chart_workspaces ORDER BY name"),
            (std::vector<std::string>{"One", "One (copy)"}));
  EXPECT_TRUE(box().workspace_import.pending());
}

// The fixture's clock, except that the first wall() call waits until opened: a save reads
// it before it writes anything, so the first save is held while later ones may run.
class HoldFirstClock final : public data::Clock {
 public:
  explicit HoldFirstClock(std::shared_ptr<data::ManualClock> inner) : inner_(std::move(inner)) {}
  TimePoint now() const override { return inner_->now(); }
  // The first caller marks the hold as taken, wakes wait_held() and sleeps until open() is called.
  // The wait releases the mutex meanwhile, so open() and later callers can get in; those callers
  // find taken_ set and go straight to the inner clock.
  std::chrono::system_clock::time_point wall() const override {
    std::unique_lock lock(mu_);
    if (!taken_) {
      taken_ = true;
      cv_.notify_all();
      // Bounded, so a failing test cannot hang its worker.
      cv_.wait_for(lock, 30s, [&] { return open_; });
    }
    return inner_->wall();
  }
  data::Wake sleep_until(TimePoint until, const data::CancelToken* cancel = nullptr) const override {
    return inner_->sleep_until(until, cancel);
  }
  void call_at(asio::io_context& io, TimePoint until, std::function<void()> wake) const override {
    inner_->call_at(io, until, std::move(wake));
  }
  // Returns once some call is inside wall(), or after 30 s at the latest. It reports nothing about
  // which of the two happened.
  void wait_held() const {
    std::unique_lock lock(mu_);
    cv_.wait_for(lock, 30s, [&] { return taken_; });
  }
  void open() const {
    std::lock_guard lock(mu_);
    open_ = true;
    cv_.notify_all();
  }

 private:
  std::shared_ptr<data::ManualClock> inner_;
  mutable std::mutex mu_;
  // One condition variable serves both flags, so both sides use notify_all and each waiter checks
  // its own flag.
  mutable std::condition_variable cv_;
  // Never set back, so one clock holds exactly one call and a new test case needs a new clock. The
  // members are mutable because the overridden clock methods are const.
  mutable bool taken_ = false;
  mutable bool open_ = false;
};

TEST_F(WorkspaceJobs, OneWorkspacesWritesRunInTheOrderAskedOnSeveralWorkers) {
  using Step = std::function<void(state::JobSlots&)>;
  using Events = std::vector<data::repo::WorkspaceAuditEvent>;
  struct Case {
    const char* name;
    Step first;  // held in the store until the later steps have had a worker to run on
    std::vector<Step> later;
    // The rows visible while the first write is still blocked. An empty list shows that a later
    // write to the same workspace is waiting; "ws-2|Two" shows that another workspace's write got
    // through.
    std::vector<std::string> stored_while_held;
    std::vector<std::string> stored;
    // In order of writing, so "chart.b|other" ahead of "chart.a|first" shows that the other
    // workspace's save finished first.
    std::vector<std::string> audited;
  };
  const std::vector<Case> cases = {
      {"a later save stores its copy after the earlier one",
       [](auto& s) {
         (*s.workspaces.save_workspace_with_audit)(workspace("ws-1", "Old"), "chart.a", "first");
       },
       {[](auto& s) {
         (*s.workspaces.save_workspace_with_audit_many)(workspace("ws-1", "New"),
                                                        Events{{"chart.b", "second"}, {"chart.c", "third"}});
       }},
       {},
       {"ws-1|New"},
       {"chart.a|first", "chart.b|second", "chart.c|third"}},
      {"a delete runs after the save before it",
       [](auto& s) { (*s.workspaces.save_workspace)(workspace("ws-1", "Old")); },
       {[](auto& s) { (*s.workspaces.delete_workspace)(core::WorkspaceId("ws-1")); }},
       {},
       {},
       {"sync|saved workspace ws-1", "delete|deleted workspace ws-1"}},
      {"another workspace's save does not wait",
       [](auto& s) {
         (*s.workspaces.save_workspace_with_audit)(workspace("ws-1", "Old"), "chart.a", "first");
       },
       {[](auto& s) {
         (*s.workspaces.save_workspace_with_audit)(workspace("ws-2", "Two"), "chart.b", "other");
       }},
       {"ws-2|Two"},
       {"ws-1|Old", "ws-2|Two"},
       {"chart.b|other", "chart.a|first"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    exec("DELETE FROM chart_workspaces; DELETE FROM audit_log;");
    // The fixture's runtime has one worker, which the held save would occupy, so nothing else
    // could run and the order would prove nothing. The replacement is stored in the same member,
    // so settle() and TearDown act on it.
    runtime->shutdown();
    data::RuntimeOptions ro;
    ro.workers = 2;
    ro.clock = clock;
    runtime = std::move(data::Runtime::create(ro)).value();
    auto held = std::make_shared<HoldFirstClock>(clock);
    // Only this copy of the environment gets the holding clock; the runtime and the fixture keep
    // the plain manual one.
    jobs::JobEnv held_env = env;
    held_env.clock = held;
    state::CallbackSlots callbacks;
    // With a chooser: its absence would be logged.
    services::install_workspace_hooks(callbacks,
                                      {runtime->handle(), held_env, std::make_shared<FakeChooser>()});
    state::JobSlots& slots = callbacks.jobs;

    c.first(slots);
    // Without this wait a later step could reach the clock first and be the one held, which would
    // turn the order under test around.
    held->wait_held();
    for (const Step& step : c.later) step(slots);
    // The free worker runs whatever was started before this no-op.
    settle();
    EXPECT_EQ(lines("SELECT id, name FROM chart_workspaces ORDER BY id"), c.stored_while_held);
    held->open();
    // settle() alone isn't enough here: with two workers its no-op can finish on one while the
    // other is still writing. The loop therefore polls the audit log until the expected number of
    // rows is there, giving up after 30,000 sleeps of 1 ms, about 30 s.
    for (int i = 0; i < 30'000 && audit().size() < c.audited.size(); ++i) std::this_thread::sleep_for(1ms);
    settle();
    EXPECT_EQ(lines("SELECT id, name FROM chart_workspaces ORDER BY id"), c.stored);
    EXPECT_EQ(audit(), c.audited);
  }
  // Waiting behind another write is normal operation, so over the three cases it may cause neither
  // a toast nor a log line.
  EXPECT_TRUE(seen().empty());
  EXPECT_EQ(logged.records().size(), 0u);
}

TEST(WorkspaceExportDirectory, IsTheConfiguredTextOrEmpty) {
  // Fills the user layer alone, so the result depends only on the text given.
  auto config = [](std::string_view toml) {
    core::config::LayeredConfig c;
    c.user = core::config::parse_toml(toml).value();
    return c;
  };
  EXPECT_EQ(
      app::config::export_default_directory(config("[workspaces.export]\ndefault_directory = \"/srv/x\"\n")),
      "/srv/x");
  // A value of the wrong type isn't turned into text: the number 5 gives the same empty string as
  // a missing key, so a caller can't tell the two apart.
  EXPECT_EQ(app::config::export_default_directory(config("[workspaces.export]\ndefault_directory = 5\n")),
            "");
  EXPECT_EQ(app::config::export_default_directory(config("")), "");
}

}  // namespace
}  // namespace vek::app::jobs
