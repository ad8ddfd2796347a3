#pragma once
// A 64-bit hash of what a portfolio snapshot holds, worked out where the snapshot is built:
// two builds that hold the same give the same digest, so an unchanged build is left out
// before it reaches the window, and the window tells a changed one from the one it shows
// without comparing them field by field on its thread. Every member of every record is fed
// (each record is unpacked whole, so a member added later fails to compile here until it is
// fed), the build's own stamps aside: when it began (`tag_writes_stored`, `notes_read_at`)
// and the digests themselves.

#include <cstdint>

#include "app/logic/window/state/portfolio_snapshot.h"

namespace vek::app::state {

// Each digest never 0, which is a snapshot made without them (by hand, in a test).
SnapshotDigests snapshot_digests(const PortfolioSnapshot& snapshot);

}  // namespace vek::app::state
