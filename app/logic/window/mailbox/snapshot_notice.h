#pragma once
// The notice that a portfolio build failed, as its teller and the window both name it.

#include <string_view>

namespace vek::app::window {

// The toast's subject: the window withdraws it when a build arrives.
inline constexpr std::string_view kSnapshotBuildFailedSubject = "portfolio-snapshot-build";

}  // namespace vek::app::window
