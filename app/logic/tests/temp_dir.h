#pragma once
// The data library's temporary test folder serves the application's tests too.

#include "data/tests/temp_dir.h"

namespace vek::app::testing {
using vek::data::testing::TempDir;
}  // namespace vek::app::testing
