#pragma once
// The row of a security's tags, one chip per tag in its colour; a click on a chip hands
// the tag's id and name to the caller and goes no further.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/kit/tags/tag_chips.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::tags {

using TagChipClick =
    std::shared_ptr<const std::function<void(const std::string& id, const std::string& name)>>;

// One line for a table cell; wrapping where the chips sit in a pane of their own width, so
// a long list flows onto further lines instead of running past the pane's edge.
enum class TagChipsLine : uint8_t { One, Wrap };

// An empty list gives an empty view and drops the handler.
ui::toolkit::View* tag_chips(std::vector<app::tags::TagChip> chips, TagChipClick on_click,
                             TagChipsLine line = TagChipsLine::One);

// One line of at most `limit` chips and a "+N" chip for the others, whose tooltip names them.
ui::toolkit::View* tag_chip_line(std::vector<app::tags::TagChip> chips, TagChipClick on_click, size_t limit);

}  // namespace vek::app::ui::tags
