/*
 * Scrolls a band into view by its nearer edge: offset 100, height 50, band 140 to 160 gives 110.
 */
#include "app/logic/kit/components/table/reveal.h"

namespace vek::app::components::table {

double reveal_offset(double offset, double height, double top, double bottom) {
  if (top < offset || bottom - top > height) return top;
  if (bottom > offset + height) return bottom - height;
  return offset;
}

}  // namespace vek::app::components::table
