#pragma once
// How the gallery check's sheets are dealt out to its shards, so that each shard's share of
// the work (its sheets and the shared starts it pays for) comes out about the same.

#include <cstddef>
#include <string>
#include <vector>

#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

// What one shard takes, by the sheets' index: its sheets of their own in the table's order,
// then runs of shared-start sheets, each run in one start of its kind (one a theme and one
// more for the repeats), in the order they take their pictures.
struct Share {
  std::vector<size_t> own;
  std::vector<std::vector<size_t>> starts;
};
// Every shard's share; the same for any shard that asks.
std::vector<Share> deal_to_shards(const std::vector<Sheet>& sheets, size_t shards);

// The names the table of measured costs holds that no sheet has: a sheet renamed or gone.
std::vector<std::string> costs_without_a_sheet(const std::vector<Sheet>& sheets);

}  // namespace vek::app::ui::gallery
