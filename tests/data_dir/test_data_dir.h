#pragma once

#include <string>
#include <string_view>

// Paths a test executable needs (its data folder, the build folder, a program it starts). They
// are read from a file written beside the executable rather than compiled in, so every checkout
// compiles the tests alike and the compiler cache serves them all.
namespace vek::test {

// The path recorded under `key`; a missing key stops the test run with its name.
const std::string& recorded_path(std::string_view key);

inline const std::string& data_dir() { return recorded_path("data"); }

}  // namespace vek::test

#define VEK_TEST_DATA_DIR ::vek::test::data_dir()
