#pragma once
// The bytes of a file under this library's tests/data folder; empty when it cannot be read,
// which the test's own expectations then report.

#include <fstream>
#include <sstream>
#include <string>
#include "test_data_dir.h"

namespace vek::data::testing {

inline std::string test_data(const std::string& relative_path) {
  std::ifstream in(std::string(VEK_TEST_DATA_DIR) + "/" + relative_path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace vek::data::testing
