#pragma once
// The tags as the window holds them in memory: membership both ways and the look of each
// tag. Each map is replaced whole on every change, so a reader may keep the one it got.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/ids.h"
#include "core/records.h"

namespace vek::app::state {

using TagMemberMap = std::shared_ptr<
    const std::unordered_map<core::TagId, std::shared_ptr<const std::vector<core::SecurityId>>>>;
using SymbolTagMap = std::shared_ptr<
    const std::unordered_map<core::SecurityId, std::shared_ptr<const std::vector<core::TagId>>>>;

struct TagLook {
  std::string name;
  core::TagColor color;
  friend bool operator==(const TagLook&, const TagLook&) = default;
};
using TagColorMap = std::shared_ptr<const std::unordered_map<core::TagId, TagLook>>;

}  // namespace vek::app::state
