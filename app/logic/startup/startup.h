#pragma once
// The application's entry: the ordered start-up on the main thread, the event loop, and
// the shutdown after it, as a list of named steps.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/logic/kit/toast/keychain_toast.h"
#include "app/logic/services/background/markers.h"
#include "app/logic/startup/network.h"
#include "app/logic/startup/shutdown.h"
#include "app/logic/support/dotenv.h"
#include "app/logic/support/set_once.h"
#include "app/logic/window/state/callback_slots.h"
#include "core/result.h"
#include "data/at_rest.h"
#include "data/clock.h"
#include "data/dirs.h"
#include "data/env.h"
#include "data/held_folder.h"
#include "data/net/environment.h"
#include "data/runtime.h"

namespace vek::data::keychain {
class KeyStore;
}
namespace vek::data::sql {
class Pool;
}
namespace vek::data::at_rest {
struct AtRestHandle;
struct AtRestKey;
struct KeySource;
}  // namespace vek::data::at_rest
namespace vek::data {
struct DataError;
class SqliteRepository;
}  // namespace vek::data
namespace vek::data::search {
class Index;
}
namespace vek::data::folder_note {
class Keeper;
}
namespace vek::data::history {
class SparklineCache;
}
namespace vek::data::yahoo {
class YahooClient;
}
namespace vek::data::sync_fundamentals {
struct FundamentalsSources;
}
namespace vek::app::agent_bridge {
class AgentWiring;
}
namespace vek::app::animation {
class Scheduler;
class ReduceMotionProbe;
}  // namespace vek::app::animation
namespace vek::app::platform {
class FileChooser;
}

namespace vek::app::services {
struct WindowWiring;
class PendingWrites;
struct StartupTaskContext;
struct ReleaseCheckInputs;
struct UpdateInstallInputs;
struct BrokerageInputs;
}  // namespace vek::app::services
namespace vek::app::startup {

inline constexpr int kMissingCallbacksStatus = 70;

// The button of a question that Return presses: the cancel one where confirming starts Vek on
// an empty folder or database, so that a hurried Return leaves every file as it is.
enum class AskDefault : uint8_t { Confirm, Cancel };

// Native alerts shown before the window exists.
class Alerts {
 public:
  virtual ~Alerts() = default;
  // Error level, one OK button; returns when dismissed.
  virtual void error(const std::string& title, const std::string& body) = 0;
  // Information level, one OK button: nothing failed, the person is told why the start ends.
  virtual void notice(const std::string& title, const std::string& body) { error(title, body); }
  // Warning level, two buttons; answers the label of the pressed one, or "" when the alert
  // was closed without a choice. `preset` is the button Return presses.
  virtual std::string ask(const std::string& title, const std::string& text, const std::string& confirm,
                          const std::string& cancel, AskDefault preset) = 0;
};

struct StartupContext;

// The GUI toolkit as the entry sees it.
class WindowHost {
 public:
  virtual ~WindowHost() = default;
  // Creates the application object and its event loop; a second creation in one process
  // panics with "can't start the event loop".
  virtual void create_application() = 0;
  // Opens the main window and runs the event loop until the application quits.
  // `will_terminate` is called when the application announces that it will terminate.
  virtual void run(StartupContext& ctx, const std::function<void()>& will_terminate) = 0;
  // Runs `work` (a passphrase's key derivation and what it opens, seconds of scrypt) on a
  // thread of its own and returns once it is done. A host with a screen shows that the data
  // is being unlocked meanwhile and keeps its event loop turning.
  virtual void while_unlocking(const std::function<void()>& work);
};

// Process-wide effects that tests replace: a test process runs the sequence many times.
struct Platform {
  Alerts* alerts = nullptr;
  WindowHost* host = nullptr;
  // Where `.env` is looked for (and its ancestors).
  std::filesystem::path working_dir;
  // What the folder rules read (the home directory, VEK_DATA_DIR, XDG_DATA_HOME).
  data::Env env = data::Env::process();
  // Makes SIGTERM, SIGINT and SIGHUP ask for a quit instead of ending the process.
  std::function<void()> catch_quit_signals;
  // Asks the session bus for an answer, with a bounded wait that a quit cuts short; one that
  // stays silent is not used again this run.
  std::function<void()> probe_session_bus;
  // Installs the log subscriber; false when one was installed before.
  std::function<bool(bool colour, const char* filter_value)> install_logging;
  // Installs the crash log handlers with the folder of crashes.log (none: no file).
  std::function<void(std::optional<std::filesystem::path> crash_dir)> install_panic_hook;
  size_t runtime_workers = 0;  // 0: one per processor
  // Where the key of the encrypted files comes from (the passphrase variable, the user's
  // key store), made when first needed, after the environment is final.
  std::function<data::at_rest::KeySource()> key_source;
  // Takes the encryption passphrase out of the environment once it is final, so no child
  // process inherits it.
  std::function<void()> capture_passphrase;
  // Opens the process-wide secrets store; its key is asked for when first needed.
  std::function<vek::Result<vek::Unit, data::DataError>(
      const std::filesystem::path&, data::at_rest::KeyResolver, std::shared_ptr<data::keychain::KeyStore>)>
      open_secrets;
  // Where the network clients go; none: the production hosts.
  std::function<data::net::NetEnvironment()> net_environment;
  // The build's brokerage client defaults; empty ones are not applied.
  std::string build_snaptrade_client_id;
  std::string build_snaptrade_consumer_key;
  // False: the background loop counts its wakes and runs no cycle.
  bool run_background = true;
  // The start-up tasks (the first portfolio load, the notes vault, the index seeding),
  // run from the given context; empty: none plug in yet.
  std::function<void(const services::StartupTaskContext&)> startup_tasks;
  // The self-update's release check and installation, started on the runtime; empty ones
  // are not started. The check runs while the window keeps what it gives back.
  std::function<std::shared_ptr<void>(const services::ReleaseCheckInputs&)> start_release_check;
  std::function<void(const services::UpdateInstallInputs&)> start_update_install;
  // The brokerage's connection and resync actions with its scheduler and registration
  // check, started on the full start once the account actions are in; empty: the run has
  // no brokerage.
  std::function<std::optional<state::BrokerageSlots>(const services::BrokerageInputs&)> start_brokerage;
  // One installation per flag; null: the process's.
  std::shared_ptr<std::atomic<bool>> update_started;
  // What the window's effects need of the toolkit: its one-shot timers (null: none tick),
  // dropping the keyboard focus on a page switch (empty: nothing), the desktop's
  // reduce-motion flag (null: off), the file dialogs of the workspace export and
  // import (null: neither is offered) and the clock the views read (null: the system's).
  std::shared_ptr<animation::Scheduler> scheduler;
  std::function<void()> clear_focus;
  std::shared_ptr<const animation::ReduceMotionProbe> reduce_motion;
  std::shared_ptr<platform::FileChooser> file_chooser;
  std::shared_ptr<const data::Clock> view_clock;
  // Ends the process once the window's quit has run the shutdown steps, before the window
  // and the state behind it are torn down: at the largest portfolio that teardown took a
  // fifth of a second, and the process end frees all of it anyway. Empty: the run returns
  // as usual (a test process goes on).
  std::function<void()> end_after_shutdown;

  // The real process: logging to standard error, the crash log in the platform folder.
  static Platform process(Alerts& alerts, WindowHost& host);
};

enum class Mode { Full, Degraded };

// Which runs take a step.
enum class Applies {
  Always,
  WithDataDir,   // only when a data directory resolved
  FullOnly,      // only on the full start
  DegradedOnly,  // only on the degraded start
  Finally,       // every run, also one whose start-up a quit signal stopped
};

// What became of the data of a removed folder or database: copied out of the open database
// as soon as the removal is seen, and brought up to date at the quit.
struct RescueCell {
  std::mutex mu;
  // The first copy's folder, or why none could be made; a copy kept stays when a later one fails.
  std::optional<vek::Result<data::at_rest::Rescued, data::DataError>> outcome;
  std::string refresh_failed;  // why the latest copy did not replace the one kept; empty: it did
  std::string secrets_failed;  // why the broker credentials are not beside it; empty: they are, or none
  // Set once the database opens: what a copy made while Vek runs reads.
  std::weak_ptr<data::at_rest::AtRestHandle> handle;
  std::weak_ptr<data::sql::Pool> pool;
  // The database file opened (its device and inode count): another file put at its path is
  // not the run's database.
  std::optional<data::held_folder::FolderIdentity> db_file;
  bool db_replaced = false;  // another file was seen at the database's path
  bool startup_encryption = true;
  bool closing = false;     // the exit step has the handle: only it copies from here on
  int64_t audit_mark = -1;  // the audit log's last row in the copy kept
};
// Copies the open database out now, into the cell's folder when it has one, unless the cell
// is not armed yet or the exit began; true when a copy was kept.
bool rescue_while_running(RescueCell& cell);
// Once a copy was kept, brings it up to date when the audit log says something was changed
// since; true when it did.
bool refresh_rescue(RescueCell& cell);
// Where the database a run opened stands: still at its path, removed from it, or another
// file put there (a sync client restoring an old copy). `opened` none: not known, so ours.
enum class OpenedDatabase : uint8_t { AtItsPath, Removed, Replaced };
OpenedDatabase opened_database(const std::filesystem::path& db,
                               const std::optional<data::held_folder::FolderIdentity>& opened);

// What the entry owns for the whole run.
struct StartupContext {
  // The data folder this run holds, and the hold that sends every later path to it. First,
  // so they outlive whatever keeps a path through the folder.
  std::shared_ptr<const data::held_folder::HeldFolder> held_folder;
  data::paths::DataDirHold data_dir_hold;
  // The note, outside the folder, of which folder this run holds and where it went.
  std::shared_ptr<data::folder_note::Keeper> folder_keeper;
  bool folder_hold_ended = false;
  // Where the exit put the data of a held folder something removed, once it did.
  std::shared_ptr<RescueCell> rescued = std::make_shared<RescueCell>();
  std::chrono::steady_clock::time_point start;
  dotenv::Outcome dotenv;
  bool brokerage_credentials = false;
  std::optional<std::filesystem::path> data_dir;  // as the environment names it, for what is shown
  std::unique_ptr<data::Runtime> runtime;
  data::RuntimeHandle runtime_handle;
  // The degraded start shuts the runtime down on this thread; the shutdown joins it.
  std::jthread runtime_release;
  core::config::LayeredConfig config;
  core::config::StartupConfig startup;
  Mode mode = Mode::Full;
  std::shared_ptr<data::at_rest::KeySource> key_source;   // once a step needed it
  std::shared_ptr<data::at_rest::AtRestHandle> at_rest;   // after a successful preparation
  std::shared_ptr<data::at_rest::AtRestKey> secrets_key;  // the key of the secrets store, when resolved
  std::optional<toast::KeychainNotice> keychain_notice;   // what this run tells the window about the key
  // The key folder the key-file notice of this run names, once left: a data folder moved with
  // it in has the notice say its new place.
  std::shared_ptr<support::SetOnce<std::filesystem::path>> key_file_told =
      std::make_shared<support::SetOnce<std::filesystem::path>>();
  std::optional<toast::KeychainNotice> plaintext_notice;  // a plain database the last session left
  std::vector<toast::KeychainNotice> config_notices;      // configuration files that were not read
  std::shared_ptr<data::sql::Pool> db_pool;               // the open database; null on the degraded start
  // With the database: the repository (index and vault attached when they opened), the
  // symbol index (null when it could not open), whether its seeding waits for the
  // start-up tasks, and the sparkline cache every snapshot rebuild shares.
  std::shared_ptr<data::SqliteRepository> repository;
  std::shared_ptr<data::search::Index> symbol_index;
  bool index_seed_pending = false;
  std::shared_ptr<data::history::SparklineCache> sparkline_cache;
  NetworkSettings network;
  // Built with the database (null when it could not be built), published once into
  // `market_data`, which later steps and the window read.
  std::shared_ptr<data::yahoo::YahooClient> yahoo_client;
  std::shared_ptr<support::SetOnce<std::shared_ptr<data::yahoo::YahooClient>>> market_data =
      std::make_shared<support::SetOnce<std::shared_ptr<data::yahoo::YahooClient>>>();
  // The fundamentals clients: Yahoo's time series, with EDGAR when it could be built; null
  // when the Yahoo side could not be built (then nothing fetches fundamentals this run).
  std::shared_ptr<const data::sync_fundamentals::FundamentalsSources> fundamentals;
  // The pending exit job of the data at rest; made from `at_rest` when the window opens.
  std::function<void()> at_rest_exit_job;
  std::unique_ptr<ShutdownHolder> shutdown_holder;
  OnceCallback agent_stop;          // does nothing until the agent server runs
  OnceCallback keep_unsaved_notes;  // does nothing until the window's jobs exist
  // What the window's views keep of typed work as a quit begins; set while the window runs.
  OnceCallback keep_typed_work;
  std::shared_ptr<agent_bridge::AgentWiring> agent;  // the agent server's channels; null without one
  // The window state and what start-up wired to it; both starts build it.
  std::shared_ptr<services::WindowWiring> window;
  // The event loop has run: a quit signal no longer stops start-up.
  bool window_opened = false;
  // Set by a step that ends the process after an alert.
  std::optional<int> exit_status;
  // The window callbacks start-up left uninstalled ("import.commit_import"); in a debug
  // build any of them stops the start before the window, with kMissingCallbacksStatus.
  std::vector<std::string> missing_callbacks;
  // The names of the steps that ran, in order.
  std::vector<std::string_view> ran;
};

struct Step {
  std::string_view name;
  Applies applies;
  void (*run)(StartupContext&, const Platform&);
};

// Where the run reaches its data folder: through the held folder once it holds it, else
// the data directory's path. Only with a data directory.
std::filesystem::path data_root(const StartupContext& ctx);

// Every step from the process entry to the exit, in order.
const std::vector<Step>& steps();

// Runs the whole sequence and answers the process's exit status. A quit signal during
// start-up lets the step in progress finish, then only the shutdown runs.
int run(const Platform& platform, StartupContext& ctx);

struct KeyLocation;
// The unlock alert: an encrypted database that could not be unlocked, with advice for
// where this run's key is.
// `found` says what else the folder holds, in a paragraph of its own.
void show_unlock_failure(Alerts& alerts, const std::string& error_text, const KeyLocation& key,
                         const std::string& found = {});

// A start-up that ends before the window: removes the plaintext this run decrypted.
void end_start_early(StartupContext& ctx);

// Where notes of the data folders are kept: `folders` in the platform's state folder.
std::optional<std::filesystem::path> folder_notes_dir(const data::Env& env);
// After the exit step: the note of the held folder says where the data stays, and with
// `alerts`, a folder moved while the run went on is told to the person with where it is.
void end_folder_hold(StartupContext& ctx, Alerts* alerts);

// Waits for the window's writes still running (at most 5 s; null `writes`: none), checkpoints
// and closes the pool, then encrypts the database again, leaves it plain, or leaves it to
// another running instance.
// A database something removed meanwhile (its folder, or the file alone) first has its data
// copied out of the open database (data::at_rest::rescue_removed), the outcome put in `rescued`.
std::function<void()> at_rest_exit_job(std::shared_ptr<data::at_rest::AtRestHandle> handle,
                                       std::shared_ptr<data::sql::Pool> pool, bool startup_encryption,
                                       std::shared_ptr<services::PendingWrites> writes = nullptr,
                                       std::shared_ptr<RescueCell> rescued = nullptr);
// Under a passphrase, begins the exit seal's key derivation on a thread of its own unless it
// began beside the decrypt; returns at once. None without data at rest or a seal to make.
std::function<void()> seal_ahead_starter(const StartupContext& ctx, const Platform& platform);

// The platform's key source, made on first use.
const data::at_rest::KeySource& key_source(StartupContext& ctx, const Platform& platform);

// The keychain notice for the window, written once before the window exists.
support::SetOnce<toast::KeychainNotice>& keychain_notice();
// The notice of a plain database a stopped or crashed session left; set once.
support::SetOnce<toast::KeychainNotice>& plaintext_notice();
// The notices of configuration files start-up could not read; set once.
support::SetOnce<std::vector<toast::KeychainNotice>>& config_notices();

// Step bodies, one per phase file.
namespace steps_impl {
void take_start_instant(StartupContext&, const Platform&);
void catch_quit_signals(StartupContext&, const Platform&);
void load_dotenv(StartupContext&, const Platform&);
void default_brokerage_credentials(StartupContext&, const Platform&);
void install_logging(StartupContext&, const Platform&);
void install_panic_hook(StartupContext&, const Platform&);
void probe_session_bus(StartupContext&, const Platform&);
void create_application(StartupContext&, const Platform&);
void brokerage_credentials_flag(StartupContext&, const Platform&);
void resolve_data_dir(StartupContext&, const Platform&);
void build_runtime(StartupContext&, const Platform&);
void load_configuration(StartupContext&, const Platform&);
void choose_mode(StartupContext&, const Platform&);
void network_settings(StartupContext&, const Platform&);
void market_data_client(StartupContext&, const Platform&);
void filings_client(StartupContext&, const Platform&);
void start_agent_server(StartupContext&, const Platform&);
void prepare_at_rest(StartupContext&, const Platform&);
void recovery_prompt(StartupContext&, const Platform&);
void resolve_secrets_key(StartupContext&, const Platform&);
void open_secrets_store(StartupContext&, const Platform&);
void open_database(StartupContext&, const Platform&);
void degraded_start(StartupContext&, const Platform&);
void release_runtime(StartupContext&, const Platform&);
void start_background_and_state(StartupContext&, const Platform&);
void build_empty_state(StartupContext&, const Platform&);
void runtime_and_keymap(StartupContext&, const Platform&);
void read_startup_state(StartupContext&, const Platform&);
void load_chart_workspaces(StartupContext&, const Platform&);
void install_workspace_hooks(StartupContext&, const Platform&);
void apply_preferences(StartupContext&, const Platform&);
void install_window_effects(StartupContext&, const Platform&);
void saved_views_and_config_watcher(StartupContext&, const Platform&);
void restore_settings_preferences(StartupContext&, const Platform&);
void release_client_and_staging(StartupContext&, const Platform&);
void start_startup_tasks(StartupContext&, const Platform&);
void load_brokerage_registration(StartupContext&, const Platform&);
void install_account_actions(StartupContext&, const Platform&);
void install_window_services(StartupContext&, const Platform&);
void demo_and_statement_import(StartupContext&, const Platform&);
void check_callbacks(StartupContext&, const Platform&);
void open_window_and_run(StartupContext&, const Platform&);
void shutdown(StartupContext&, const Platform&);
}  // namespace steps_impl

}  // namespace vek::app::startup
