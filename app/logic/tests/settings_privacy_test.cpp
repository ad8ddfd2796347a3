/*
 * Checks the privacy section's texts, its reset dialog and its encryption switch without building
 * any window. The text tests hand status records to pure functions and compare the wording. The
 * dialog tests drive the click and cancel handlers over signals the fixture creates, with a
 * counter standing in for the real deletion. The switch test relays a boolean signal to a callback
 * and records the values it receives. Signals are created inside a reactive scope, which each of
 * these tests disposes at its end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/logic/pages/settings/live_sync.h"
#include "app/logic/pages/settings/privacy.h"
#include "reactive/reactive.h"

namespace vek::app::settings {
namespace {
namespace settings_privacy_test {

using Kind = state::EncryptionStatus::Kind;

TEST(SettingsPrivacy, StatusTextsAndExplanations) {
  struct Case {
    state::EncryptionStatus status;
    const char* label;
    const char* explanation;
  };
  // The reason goes into the sentence as it stands. An empty one therefore leaves "this session:
  // ." in the text, and the last case pins exactly that.
  const Case cases[] = {
      {{Kind::On, ""},
       "On",
       "The database file is encrypted at rest with a key stored in the OS keychain. While Vek is running it "
       "is "
       "decrypted on disk and it re-encrypts when you quit. Toggle changes apply at the next quit."},
      {{Kind::Off, ""},
       "Off",
       "The database is stored unencrypted on this machine. Turning encryption on takes effect the next time "
       "you "
       "quit Vek."},
      {{Kind::OffByOverride, ""},
       "Off (session override)",
       "A startup override on this machine keeps the database unencrypted for this session. The saved "
       "setting "
       "still applies wherever the override is absent."},
      {{Kind::Unavailable, "no Secret Service"},
       "Unavailable",
       "Encryption is unavailable this session: no Secret Service. The database stays unencrypted until the "
       "OS "
       "keychain can supply a key."},
      {{Kind::Unavailable, ""},
       "Unavailable",
       "Encryption is unavailable this session: . The database stays unencrypted until the OS keychain can "
       "supply "
       "a key."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(encryption_status_label(c.status), c.label);
    EXPECT_EQ(encryption_description(c.status), c.explanation);
  }
}

// "On" says where the key really is.
TEST(SettingsPrivacy, TheOnExplanationSaysWhereTheKeyIs) {
  using Place = state::EncryptionStatus::KeyPlace;
  struct Case {
    Place place;
    std::string folder;
    std::string says;
  };
  // The folder is set only for the key file, because that is the one wording that quotes a path.
  const Case cases[] = {
      {Place::Keychain, "", "with a key stored in the OS keychain."},
      {Place::KeyFile, "/home/me/.local/share/vek/keyring",
       "with a key kept in a file in /home/me/.local/share/vek/keyring, readable only by you. Back up that "
       "folder with vek.db.age."},
      {Place::Passphrase, "", "with your passphrase (VEK_ENCRYPTION_PASSPHRASE), which Vek does not store"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    state::EncryptionStatus status{Kind::On, ""};
    status.key_place = c.place;
    status.key_folder = c.folder;
    const std::string text = encryption_description(status);
    EXPECT_NE(text.find(c.says), std::string::npos) << text;
    // Checked both ways: the word "keychain" has to appear for Place::Keychain and has to be
    // absent for the other two places, so a text cannot name the wrong store.
    EXPECT_EQ(text.find("keychain") != std::string::npos, c.place == Place::Keychain) << text;
    EXPECT_TRUE(text.ends_with("it re-encrypts when you quit. Toggle changes apply at the next quit."));
  }
}

// Puts the dialog in its opened state with an empty word and no reset running. Each test then
// calls the handlers directly and reads the signals back.
class SettingsResetDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    scope = reactive::Scope::root().child();
    scope.run([&] {
      reset.confirm_text = reactive::create_signal(std::string());
      reset.open = reactive::create_signal(true);
      reset.in_progress = reactive::create_signal(false);
    });
    // The action only counts. Any change to in_progress seen in these tests therefore comes from
    // the click handler and not from the reset itself.
    reset.reset_action = std::make_shared<const std::function<void()>>([this] { ++starts; });
  }
  void TearDown() override { scope.dispose(); }
  reactive::Scope scope;
  ResetAllDataState reset;
  int starts = 0;
};

TEST_F(SettingsResetDialog, OnlyTheExactWordEnablesAndTwoClicksStartOneReset) {
  // The match is exact in case and in spaces: "RESET " is refused just as "reset" is. The click
  // handler is called as well, since it has to refuse by itself and not rely on a disabled button.
  for (const char* word : {"reset", "Reset", "RESET ", " RESET", "RESE", ""}) {
    SCOPED_TRACE(word);
    EXPECT_TRUE(reset_confirm_disabled(word, false));
    reset.confirm_text.set(word);
    reset_confirm_click(reset);
    EXPECT_EQ(starts, 0);
  }
  EXPECT_FALSE(reset_confirm_disabled("RESET", false));
  // The right word is not enough while a reset is running.
  EXPECT_TRUE(reset_confirm_disabled("RESET", true));
  reset.confirm_text.set("RESET");
  // The first click raises in_progress and starts the action. The second finds in_progress raised
  // and does nothing, so starts stays at 1.
  reset_confirm_click(reset);
  reset_confirm_click(reset);
  EXPECT_EQ(starts, 1);
  EXPECT_TRUE(reset.in_progress.get_untracked());
  EXPECT_EQ(reset_confirm_label(true), "Deleting...");
  EXPECT_EQ(reset_confirm_label(false), "Yes, delete everything");
}

TEST_F(SettingsResetDialog, CancelClosesWhileDeletingAndNoActionChangesNothing) {
  reset.confirm_text.set("RESET");
  reset_confirm_click(reset);
  reset_dialog_cancel(reset);
  EXPECT_FALSE(reset.open.get_untracked());
  EXPECT_EQ(reset.confirm_text.get_untracked(), "");
  EXPECT_TRUE(reset.in_progress.get_untracked());  // the reset goes on

  // Copying the state copies handles to the same signals, so only the action differs between
  // `none` and `reset`.
  ResetAllDataState none = reset;
  none.reset_action = nullptr;
  // The first click left this raised. It has to be lowered here, or the next click would be
  // refused for a running reset and the missing action would go untested.
  none.in_progress.set(false);
  none.confirm_text.set("RESET");
  reset_confirm_click(none);
  EXPECT_FALSE(none.in_progress.get_untracked());
  EXPECT_EQ(reset_confirm_label(none.in_progress.get_untracked()), "Yes, delete everything");
}

TEST(SettingsPrivacySwitch, NoHandlerNoRelayAndEachLaterFlipCallsIt) {
  auto scope = reactive::Scope::root().child();
  std::vector<bool> calls;
  auto on = scope.run([] { return reactive::create_signal(true); });
  scope.run([&] {
    // A null handler is accepted. The flips below also pass through this signal and must not try
    // to call it.
    install_encryption_relay(on, nullptr);
    install_encryption_relay(
        on, std::make_shared<const std::function<void(bool)>>([&](bool value) { calls.push_back(value); }));
  });
  EXPECT_TRUE(calls.empty());  // the first run only records
  // The relay recorded true at installation, so false is a change and is passed on, and the return
  // to true is another: the calls are {false, true}.
  on.set(false);
  on.set(true);
  EXPECT_EQ(calls, (std::vector<bool>{false, true}));
  scope.dispose();
}

}  // namespace settings_privacy_test
}  // namespace
}  // namespace vek::app::settings
