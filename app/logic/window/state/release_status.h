#pragma once
// What the release check found and how far the in-app update has come.

#include <cstdint>
#include <string>

namespace vek::app::state {

// What a release check found: the offered version, how it stands to this build (0 up to
// date, 1 an update is available, 2 an update is required) and when it was looked at.
struct ReleaseDetails {
  std::string version;
  std::string notes;
  bool notify = false;
  uint8_t outcome = 1;
  std::string checked_at{};  // local, "2026-03-01 09:05"
  friend bool operator==(const ReleaseDetails&, const ReleaseDetails&) = default;
};

// The in-app update's phase; the phase's number is the window's update flow state.
struct UpdateProgress {
  enum class Phase : uint8_t { Idle, Preparing, Downloading, Verifying, Ready, Failed };
  Phase phase = Phase::Idle;
  std::string message{};      // Failed only
  uint64_t downloaded = 0;    // Downloading only
  uint64_t total = 0;         // Downloading only
  std::string bundle_path{};  // Ready only: the installed folder to relaunch
  friend bool operator==(const UpdateProgress&, const UpdateProgress&) = default;
};

}  // namespace vek::app::state
