#pragma once
// A block's run flattened into styled stretches, and a stretch cut into the words the
// reading view lays out one by one (each word its own hover and click target).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/markdown/block_tree.h"

namespace vek::app::markdown {

struct MdRun {
  std::string text;
  std::optional<std::string> link;  // the innermost enclosing link's destination
  bool bold = false;
  bool italic = false;
  bool code = false;
  friend bool operator==(const MdRun&, const MdRun&) = default;
};

// Depth first; strong sets bold, emphasis italic, a link its destination.
std::vector<MdRun> flatten_inlines(const MdInlines& run,
                                   const std::optional<std::string>& link = std::nullopt, bool bold = false,
                                   bool italic = false);

// A tab, line feed or space ends a word and stands in it as one space; every other
// character (a no-break space too) belongs to the word. Empty words are dropped, so two
// spaces give "a " and " ".
std::vector<std::string> split_words(std::string_view text);

// The marker of an item: "•", or its number counted from the list's own start and a full stop.
std::string list_marker(bool ordered, size_t index, uint32_t start = 1);

}  // namespace vek::app::markdown
