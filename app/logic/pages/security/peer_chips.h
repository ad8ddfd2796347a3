#pragma once
// The "✕" of a chip in the custom peer editor: the ticker leaves the subject's own list.

#include <map>
#include <string>

#include "app/logic/kit/components/handlers.h"
#include "app/logic/window/state/records.h"
#include "reactive/reactive.h"

namespace vek::app::security {}  // namespace vek::app::security
