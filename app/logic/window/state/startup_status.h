#pragma once
// How far the start-up has come, and the page of the onboarding overlay.

#include <cstdint>
#include <string>

namespace vek::app::state {

// The onboarding overlay's page: the nine tour steps are 0 to 8; 12 is never used.
enum class OnboardingPage : uint8_t {
  Navigation = 0,
  CommandPalette = 1,
  Research = 2,
  Charts = 3,
  Tags = 4,
  Overview = 5,
  Performance = 6,
  Holdings = 7,
  Privacy = 8,
  Welcome = 9,
  Connect = 10,
  Personalize = 11,
  Done = 13,
};

struct StartupState {
  enum class Phase : uint8_t { NotReported, DataLoaded, Complete, Failed };
  Phase phase = Phase::NotReported;
  // Why it failed, or why a start that finished has no first snapshot; else empty.
  std::string error;
  friend bool operator==(const StartupState&, const StartupState&) = default;
};

}  // namespace vek::app::state
