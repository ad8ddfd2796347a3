// The About section without a display: the updates card as one table over what the window
// knows, its click (one check for two quick clicks, offline, "Try again"), and the start-up
// switches through the draft.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/logic/pages/settings/about.h"
#include "app/logic/pages/settings/draft.h"
#include "app/logic/pages/settings/rows.h"
#include "app/logic/support/config/config.h"
#include "app/logic/support/panic_hook.h"
#include "app/logic/tests/settings_save.h"
#include "app/logic/tests/temp_dir.h"
#include "app/logic/window/display/display_text.h"
#include "core/config/config.h"
#include "data/net/environment.h"

namespace vek::app::settings {
namespace {
namespace about_section_test {

using Phase = UpdateProgress::Phase;
using T = core::theme::ThemeToken;

// Aggregate initialisation: the members left out keep their defaults, so a bare phase carries no
// message, no byte counts and no folder.
UpdateProgress phase(Phase p) { return UpdateProgress{p}; }
// Values go in by position: phase, message, bytes done, bytes total. The empty string holds the
// message's place so the two counts land in the right members. A fifth member, the installed
// folder, is filled in by the Ready cases.
UpdateProgress downloading(uint64_t done, uint64_t total) { return {Phase::Downloading, "", done, total}; }
UpdateProgress failed(std::string message) { return {Phase::Failed, std::move(message)}; }
// In the tables below outcome 0 reads as up to date, 1 as an available release and 2 as a required
// one. The check time is fixed so that "Last checked 2026-03-01 09:05" can be compared word for
// word.
ReleaseDetails release(std::string version, uint8_t outcome) {
  ReleaseDetails r;
  r.version = std::move(version);
  r.outcome = outcome;
  r.checked_at = "2026-03-01 09:05";
  return r;
}

// The expected sentence depends on whether this build has a web host to show, so it is worked out
// here instead of being written into the table. With no host the sentence ends after "Update
// failed."
std::string failure_notice() {
  const std::optional<std::string> host = window::shown_web_host(data::net::kWebHost);
  return host ? "Update failed. Get it from https://" + *host : std::string("Update failed.");
}

// Builds the layers from TOML text with no files involved. Text that does not parse leaves its
// layer empty and raises no failure here, so a mistyped case would behave like one with no
// settings at all.
core::config::LayeredConfig layers_of(const std::string& user, const std::string& local = {}) {
  core::config::LayeredConfig layers;
  if (auto u = core::config::parse_toml(user); u.ok()) layers.user = *u;
  if (auto l = core::config::parse_toml(local); l.ok()) layers.local = *l;
  return layers;
}

// A file that cannot be opened yields an empty string, because the iterators then meet the end at
// once. Check that the file exists where the difference matters.
std::string read_all(const std::filesystem::path& p) {
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace about_section_test
using namespace about_section_test;

// The card is drawn from plain values, so all six functions can be checked without signals or a
// window. Each row fills UpdateCardValues by position: progress, release, checking, message,
// offline.
TEST(UpdatesCard, EachStateShowsItsLinesButtonAndClick) {
  // The disabled flag and the click are listed separately because different functions decide them.
  // They have to agree: the rows with a disabled button are the ones whose click is Nothing.
  struct Case {
    const char* name;
    UpdateCardValues v;
    std::string status;
    T token;
    std::string checked;
    std::string button;
    bool disabled;
    UpdateClick click;
  };
  // Shared by the download rows, where the status keeps the warning colour from "Preparing update"
  // through to "Restart to update".
  const auto available = release("0.4.0", 1);
  // Percentages: 1536 of 3072 gives 50, a total of 0 gives 0 with no division, and 5000 of 3072 is
  // held at 100. A running check disables even an install button, though the label still names the
  // release. Being offline turns a Check click into Offline but leaves Install as it is. A failure
  // message takes the place of the last-checked time.
  const std::vector<Case> cases = {
      {"never checked",
       {},
       "Vek checks for updates automatically.",
       T::TextSecondary,
       "Not checked yet.",
       "Check for updates",
       false,
       UpdateClick::Check},
      {"checking",
       {phase(Phase::Idle), std::nullopt, true},
       "Checking for updates\u2026",
       T::TextSecondary,
       "Not checked yet.",
       "Checking\u2026",
       true,
       UpdateClick::Nothing},
      {"up to date",
       {phase(Phase::Idle), release("0.3.0", 0)},
       "Vek is up to date.",
       T::TextSecondary,
       "Last checked 2026-03-01 09:05",
       "Check for updates",
       false,
       UpdateClick::Check},
      {"available",
       {phase(Phase::Idle), available},
       "Vek 0.4.0 is available.",
       T::TextWarning,
       "Last checked 2026-03-01 09:05",
       "Update to 0.4.0",
       false,
       UpdateClick::Install},
      {"required",
       {phase(Phase::Idle), release("0.5.0", 2)},
       "Vek 0.5.0 is required \u2014 this build can no longer sync accounts.",
       T::TextNegative,
       "Last checked 2026-03-01 09:05",
       "Update to 0.5.0",
       false,
       UpdateClick::Install},
      {"available while a check runs",
       {phase(Phase::Idle), available, true},
       "Checking for updates\u2026",
       T::TextWarning,
       "Last checked 2026-03-01 09:05",
       "Update to 0.4.0",
       true,
       UpdateClick::Nothing},
      {"preparing",
       {phase(Phase::Preparing), available},
       "Preparing update",
       T::TextWarning,
       "Last checked 2026-03-01 09:05",
       "Preparing update",
       true,
       UpdateClick::Nothing},
      {"half downloaded",
       {downloading(1536, 3072), available},
       "Downloading update 50%",
       T::TextWarning,
       "Last checked 2026-03-01 09:05",
       "Downloading update 50%",
       true,
       UpdateClick::Nothing},
      {"total unknown",
       {downloading(1536, 0), available},
       "Downloading update 0%",
       T::TextWarning,
       "Last checked 2026-03-01 09:05",
       "Downloading update 0%",
       true,
       UpdateClick::Nothing},
      {"more than announced",
       {downloading(5000, 3072), available},
       "Downloading update 100%",
       T::TextWarning,
       "Last checked 2026-03-01 09:05",
       "Downloading update 100%",
       true,
       UpdateClick::Nothing},
      {"verifying",
       {phase(Phase::Verifying), available},
       "Verifying update",
       T::TextWarning,
       "Last checked 2026-03-01 09:05",
       "Verifying update",
       true,
       UpdateClick::Nothing},
      {"ready",
       {{Phase::Ready, "", 0, 0, "/opt/vek-0.4.0"}, available},
       "Restart to update",
       T::TextWarning,
       "Last checked 2026-03-01 09:05",
       "Restart to update",
       false,
       UpdateClick::Relaunch},
      {"failed, release known",
       {failed("The download was cut short."), available},
       failure_notice(),
       T::TextWarning,
       "The download was cut short.",
       "Try again",
       false,
       UpdateClick::Install},
      {"failed, nothing known",
       {failed("No key to verify with.")},
       failure_notice(),
       T::TextWarning,
       "No key to verify with.",
       "Try again",
       false,
       UpdateClick::Check},
      {"a check failed",
       {phase(Phase::Idle), std::nullopt, false, std::string("Could not reach the update service.")},
       "Vek checks for updates automatically.",
       T::TextSecondary,
       "Could not reach the update service.",
       "Check for updates",
       false,
       UpdateClick::Check},
      {"offline",
       {phase(Phase::Idle), release("0.3.0", 0), false, std::nullopt, true},
       "Vek is up to date.",
       T::TextSecondary,
       "Last checked 2026-03-01 09:05",
       "Check for updates",
       false,
       UpdateClick::Offline},
      {"offline with a release to install",
       {phase(Phase::Idle), available, false, std::nullopt, true},
       "Vek 0.4.0 is available.",
       T::TextWarning,
       "Last checked 2026-03-01 09:05",
       "Update to 0.4.0",
       false,
       UpdateClick::Install},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the row's name in
  // the output says which state broke.
  for (const Case& c : cases) {
    EXPECT_EQ(update_status_label(c.v), c.status) << c.name;
    EXPECT_EQ(update_status_token(c.v), c.token) << c.name;
    EXPECT_EQ(last_checked_label(c.v), c.checked) << c.name;
    EXPECT_EQ(update_button_label(c.v), c.button) << c.name;
    EXPECT_EQ(update_button_disabled(c.v), c.disabled) << c.name;
    EXPECT_EQ(update_click_kind(c.v), c.click) << c.name;
  }
}

// Wires the click to real signals and triggers, with counters standing in for the flows that would
// check and install. No flow runs here, so a test must write the answer itself, including setting
// checking back to false.
class UpdatesCardClick : public ::testing::Test {
 protected:
  void SetUp() override {
    panic_hook::set_main_thread();
    // A child scope gathers the signals and effects made below, so one dispose in TearDown ends
    // them together.
    scope = reactive::Scope::root().child();
    scope.run([&] {
      in.phase = reactive::create_signal(UpdateProgress{});
      in.release = reactive::create_signal(std::optional<ReleaseDetails>());
      in.checking = reactive::create_signal(false);
      in.message = reactive::create_signal(std::optional<std::string>());
      // Starts at 0, which does not count as offline: the first click test starts a check from
      // this state. The offline test uses 2 for offline and 1 for back online.
      in.network_state = reactive::create_signal(uint8_t{0});
      in.check = reactive::create_trigger();
      in.install = reactive::create_trigger();
      // Relaunching is a callback with an argument rather than a trigger, so the test can see
      // which folder was passed.
      in.relaunch = [this](const std::string& folder) { relaunched.push_back(folder); };
      // Tracking the trigger makes the effect run again each time it fires, which turns clicks
      // into a count.
      reactive::create_effect([this] {
        in.check.track();
        ++checks;
      });
      reactive::create_effect([this] {
        in.install.track();
        ++installs;
      });
    });
    // An effect also runs once when it is created, which already raised both counters. Without
    // this reset a single click would read as 2.
    checks = 0;
    installs = 0;
  }
  // The effects hold a pointer to this fixture, so they must be gone before it is destroyed.
  void TearDown() override { scope.dispose(); }

  reactive::Scope scope;
  UpdateCardInputs in;
  int checks = 0;
  int installs = 0;
  std::vector<std::string> relaunched;
};

TEST_F(UpdatesCardClick, TwoQuickClicksStartOneCheckAndTheFlowsAnswerEndsIt) {
  // Left over from an earlier failed check, to show that the next click removes it.
  in.message.set(std::string("Could not reach the update service. Try again in a moment."));
  update_button_click(in);
  EXPECT_EQ(checks, 1);
  // The click raises this flag itself, before any answer from the flow. That is what turns the
  // second click into Nothing, even if the button has not been redrawn yet.
  EXPECT_TRUE(in.checking.get_untracked());
  EXPECT_EQ(in.message.get_untracked(), std::nullopt) << "a new check clears the old notice";
  EXPECT_EQ(update_button_label(read_update_card_untracked(in)), "Checking\u2026");
  update_button_click(in);
  EXPECT_EQ(checks, 1) << "the second click before the repaint starts nothing";
  // The flow's answer: a release to install.
  reactive::batch([&] {
    // Both writes go in one batch so that no reader sees the check finished while the release is
    // still missing, which would briefly offer "Check for updates" again.
    in.checking.set(false);
    in.release.set(release("2.0.0", 1));
  });
  EXPECT_EQ(update_button_label(read_update_card_untracked(in)), "Update to 2.0.0");
  update_button_click(in);
  EXPECT_EQ(installs, 1) << "an available release installs without another check";
  EXPECT_EQ(checks, 1);
}

TEST_F(UpdatesCardClick, OfflineOnlySaysSoAndKeepsTheStatusLine) {
  // 2 is the offline state; the phase stays Idle and no release is known, so the click would
  // otherwise start a check.
  in.network_state.set(2);
  update_button_click(in);
  EXPECT_EQ(checks, 0);
  // Were the flag raised here, the button would stay on "Checking…", since no flow was started
  // that could lower it.
  EXPECT_FALSE(in.checking.get_untracked());
  const UpdateCardValues v = read_update_card_untracked(in);
  // The notice goes through the message signal, which the last-checked line shows in place of "Not
  // checked yet."; the status line does not read it.
  EXPECT_EQ(last_checked_label(v), "You appear to be offline.");
  EXPECT_EQ(update_status_label(v), "Vek checks for updates automatically.");
  // Back online, the next attempt clears the notice.
  in.network_state.set(1);
  update_button_click(in);
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(in.message.get_untracked(), std::nullopt);
}

TEST_F(UpdatesCardClick, TryAgainInstallsWhenAReleaseIsKnownElseChecks) {
  // The phase stays Failed for the whole test, so the known release is the one thing that decides
  // between the two clicks.
  in.phase.set(failed("The signature does not match."));
  update_button_click(in);
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(installs, 0);
  reactive::batch([&] {
    // The first click raised checking. Left true, it would make the second click do nothing and
    // hide the install.
    in.checking.set(false);
    in.release.set(release("0.4.0", 1));
  });
  update_button_click(in);
  EXPECT_EQ(installs, 1);
  EXPECT_EQ(checks, 1);
}

TEST_F(UpdatesCardClick, RestartRelaunchesIntoTheInstalledFolderAndBusyPhasesDoNothing) {
  // 10 of 100 bytes, a download in progress. Neither this phase nor Verifying may start a second
  // piece of work.
  in.phase.set(downloading(10, 100));
  update_button_click(in);
  in.phase.set(phase(Phase::Verifying));
  update_button_click(in);
  EXPECT_TRUE(relaunched.empty());
  // The counters can only grow from 0, so a sum of 0 means both are still 0.
  EXPECT_EQ(checks + installs, 0);
  in.phase.set(UpdateProgress{Phase::Ready, "", 0, 0, "/home/me/.local/share/vek/updates/0.4.0"});
  update_button_click(in);
  // Comparing the whole vector checks the count as well as the path: one relaunch, with the folder
  // passed on unchanged.
  EXPECT_EQ(relaunched, std::vector<std::string>{"/home/me/.local/share/vek/updates/0.4.0"});
}

// The branch taken depends on the host this build was made with, so a single run covers one of the
// two.
TEST(UpdatesCard, TheLinkAndNoteNameOurWebHostOnlyWhenTheBuildHasOne) {
  if (const std::optional<std::string> host = window::shown_web_host(data::net::kWebHost)) {
    EXPECT_EQ(download_link_text(), *host + "/download");
    EXPECT_NE(update_check_note().find("asks " + *host + " about once a day"), std::string::npos);
  } else {
    EXPECT_EQ(download_link_text(), "");
    EXPECT_NE(update_check_note().find("asks about once a day"), std::string::npos);
    // The .invalid domain is reserved and never resolves, so a host ending in it must not reach
    // the text people read.
    EXPECT_EQ(update_check_note().find(".invalid"), std::string::npos) << update_check_note();
  }
  // The version is written out here, so this line has to change along with the application's
  // version.
  EXPECT_EQ(version_line(), "Vek 0.3.0");
}

TEST(AboutSection, StartupSwitchesReadTheTableAndFallBackToOn) {
  struct Case {
    const char* name;
    core::config::LayeredConfig layers;
    bool snapshot, sync, seed;
  };
  // A local value beats the user's, key by key: in the third case the seed is off for the user and
  // on locally, so it reads on, while the snapshot keeps the user's false. A scalar where the
  // table should be, or the string "no" instead of a boolean, counts as unset and reads on.
  const Case cases[] = {
      {"no table", layers_of(""), true, true, true},
      {"a local false", layers_of("", "[startup]\ndefer_index_seed = false\n"), true, true, false},
      {"user off, local on",
       layers_of("[startup]\ndefer_snapshot_load = false\ndefer_index_seed = false\n",
                 "[startup]\ndefer_index_seed = true\n"),
       false, true, true},
      {"not a table", layers_of("startup = 3\n"), true, true, true},
      {"a wrong type", layers_of("[startup]\ndefer_sync_until_ready = \"no\"\n"), true, true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(startup_switch_on(c.layers, "startup.defer_snapshot_load"), c.snapshot) << c.name;
    EXPECT_EQ(startup_switch_on(c.layers, "startup.defer_sync_until_ready"), c.sync) << c.name;
    EXPECT_EQ(startup_switch_on(c.layers, "startup.defer_index_seed"), c.seed) << c.name;
  }
  // The source is found for each key, not for the table: one key set locally leaves its neighbour
  // at Default.
  const auto local = layers_of("", "[startup]\ndefer_index_seed = false\n");
  EXPECT_EQ(value_source(local, "startup.defer_index_seed"), ValueSource::Local);
  EXPECT_EQ(value_source(local, "startup.defer_snapshot_load"), ValueSource::Default);
}

class AboutDraft : public ::testing::Test {
 protected:
  void SetUp() override {
    panic_hook::set_main_thread();
    scope = reactive::Scope::root().child();
  }
  void TearDown() override { scope.dispose(); }
  // The three switches bound as the page binds them, over the folder's files.
  void build() {
    // Reads the folder afresh on each call and empties the list first, so the indexes keep
    // matching the order of startup_switches().
    scope.run([&] {
      const core::config::LayeredConfig layers = config::load_or_empty(dir.path());
      draft = create_draft();
      switches.clear();
      for (const StartupSwitch& s : startup_switches()) {
        // The same value starts the signal and serves as the draft's baseline. If the two
        // differed, the page would open with unsaved changes.
        const bool on = startup_switch_on(layers, s.key);
        auto value = reactive::create_signal(on);
        bind_switch(draft, value, on, s.key);
        // A signal is a handle, so setting this stored copy also reaches the draft bound above.
        switches.push_back(value);
      }
    });
  }
  testing::TempDir dir;
  reactive::Scope scope;
  SettingsDraft draft;
  std::vector<reactive::Signal<bool>> switches;
};

TEST_F(AboutDraft, OffAndOnAgainWritesNothingAndOffWritesFalseUnderTheKey) {
  build();
  switches[0].set(false);
  switches[0].set(true);
  // The draft compares the current value with the baseline and does not count edits, so going off
  // and on again ends with nothing to save.
  EXPECT_FALSE(has_unsaved_changes(draft));
  EXPECT_TRUE(save_into(draft, dir.path()).empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "user.toml")) << "nothing written";

  switches[0].set(false);
  EXPECT_TRUE(has_unsaved_changes(draft));
  EXPECT_TRUE(save_into(draft, dir.path()).empty());
  const std::string written = read_all(dir / "user.toml");
  EXPECT_NE(written.find("defer_snapshot_load = false"), std::string::npos) << written;
  // Just the changed key is written. Writing the untouched switches too would fix today's defaults
  // in the user's file.
  EXPECT_EQ(written.find("defer_index_seed"), std::string::npos) << written;
  // Loaded again from disk rather than read from the draft, so this covers the whole way from
  // switch to file to start-up value.
  const auto after = config::load_or_empty(dir.path());
  EXPECT_FALSE(startup_switch_on(after, "startup.defer_snapshot_load"));
  EXPECT_EQ(value_source(after, "startup.defer_snapshot_load"), ValueSource::User);
}

}  // namespace
}  // namespace vek::app::settings
