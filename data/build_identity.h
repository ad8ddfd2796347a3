#pragma once
// Which build of the program is running: the linker's build id of the executable, so that
// what one build worked out and kept is not taken by another, whose derivations may differ.

#include <string>

namespace vek::data {

// The executable's GNU build id in hex; empty when it carries none.
const std::string& build_identity();

}  // namespace vek::data
