#include "app/logic/kit/components/colour_row.h"

namespace vek::app::components {}  // namespace vek::app::components
