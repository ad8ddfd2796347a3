#pragma once
// One RGBA colour of eight bits per channel; a = 255 is opaque.

#include <cstdint>

namespace vek::core::theme {

struct Color {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = 255;

  friend constexpr bool operator==(const Color&, const Color&) = default;
};

// From 0xRRGGBBAA, the way colours are usually written down.
constexpr Color rgba(uint32_t rrggbbaa) {
  return Color{static_cast<uint8_t>(rrggbbaa >> 24), static_cast<uint8_t>(rrggbbaa >> 16),
               static_cast<uint8_t>(rrggbbaa >> 8), static_cast<uint8_t>(rrggbbaa)};
}

}  // namespace vek::core::theme
