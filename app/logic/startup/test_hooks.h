#pragma once
// Switches that let tests drive the real binary from outside. Each is read from the
// environment and does nothing when its variable is absent.

#include <chrono>
#include <optional>
#include <string_view>

namespace vek::app::startup::test_hooks {

// Any value: once the main window is up, quit as the menu's Quit does.
inline constexpr const char* kQuitWhenShown = "VEK_TEST_QUIT_WHEN_SHOWN";

// The name of a start-up step: just before it, say "test hold: <step>" on standard error
// and wait for a quit signal (at most a minute), so a test can send one at a known point.
inline constexpr const char* kHoldBefore = "VEK_TEST_HOLD_BEFORE";

// log2 of scrypt's N for the passphrase files of this run, instead of the factor measured to
// take a second: tests seal and open many times and never check the cost itself.
inline constexpr const char* kScryptWorkFactor = "VEK_TEST_SCRYPT_WORK_FACTOR";

// Milliseconds: the database's wait for another connection's lock, a note's autosave and
// the retry of a failed save all take this long instead of seconds, for tests that hold a
// lock or refuse a file and check what the window does meanwhile. "<ms>,<retry ms>" gives
// the retry a wait of its own, for a test whose retry must come after something slower.
// Absent: the defaults.
inline constexpr const char* kShortSaveWaits = "VEK_TEST_SHORT_SAVE_WAITS_MS";

// Milliseconds: how long the window's writes wait out another program's hold on the
// database before they are refused, instead of the default 20 s, for tests that hold a lock
// past the wait and check what the window does with the refusal. Absent: the default.
inline constexpr const char* kHeldRetry = "VEK_TEST_HELD_RETRY_MS";

// A provider ("import") or one member of it ("import.commit_import"): start-up checks the
// window's callbacks as if it had left that out.
inline constexpr const char* kLeaveOutCallbacks = "VEK_TEST_LEAVE_OUT_CALLBACKS";

bool quit_when_shown();
// The value of kLeaveOutCallbacks; only in a build with the tests.
std::string_view leave_out_callbacks();
// Pins the factor of kScryptWorkFactor when it holds a number; only in a build with the tests.
void pin_scrypt_work_factor();
// Pins the waits of kShortSaveWaits, or puts back the defaults when it holds no number, as
// each start of a process that starts several times must; only in a build with the tests.
void pin_save_waits();
void hold_before(std::string_view step);
// The wait of kHeldRetry when it holds a number; none otherwise and in a build without the tests.
std::optional<std::chrono::milliseconds> held_retry_for();

}  // namespace vek::app::startup::test_hooks
