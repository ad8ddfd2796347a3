#pragma once
// Files that go through in pieces rather than whole: a source fills the span it is handed
// from the front and gives how many bytes it wrote (0 once it holds no more); a sink takes
// each piece of the output in order. Either may fail with an error of the age layer.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "data/age/error.h"

namespace vek::data::age {

using Source = std::function<AgeResult<size_t>(std::span<uint8_t>)>;
using Sink = std::function<AgeResult<Unit>(std::span<const uint8_t>)>;

// A source over bytes held in memory; it reads them through a cursor of its own.
Source span_source(std::span<const uint8_t> bytes);

// Fills `into` from the source until it is full or the source ends; gives how much it holds.
AgeResult<size_t> read_full(const Source& source, std::span<uint8_t> into);

}  // namespace vek::data::age
