#pragma once
// The sign rule for the shares of an imported row, which the commit stores and the review
// shows alike.

#include "core/decimal.h"
#include "core/records.h"

namespace vek::data::import_commit {

// A sale's shares positive like a buy's (statements write them negative); only a
// transfer's sign says which way the shares moved.
inline core::Decimal stored_quantity(core::TransactionKind kind, const core::Decimal& quantity) {
  return kind == core::TransactionKind::Transfer ? quantity : quantity.abs();
}

}  // namespace vek::data::import_commit
