#pragma once
// The sign rule for the shares of an imported row, which the commit stores and the review
// shows alike.

#include "core/import.h"

namespace vek::data::import_commit {

using core::import::stored_quantity;

}  // namespace vek::data::import_commit
