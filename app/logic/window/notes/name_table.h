#pragma once
// The id-to-name table that account link labels look names up in.

#include <string>
#include <utility>
#include <vector>

#include "core/records.h"
#include "reactive/reactive.h"

namespace vek::app::notes {

using NameTable = std::vector<std::pair<std::string, std::string>>;

// (id, name as the window shows it) of each account in order, the first of each id kept (ids
// compared byte for byte); empty when the signal is gone. A copy: later renames leave it as it
// is. An account without a nickname is named by its kind, so its chips are never blank.
NameTable name_table(const reactive::Signal<std::vector<core::Account>>& accounts);

}  // namespace vek::app::notes
