/*
 * Owns the process-wide size cell, built on first use with both sides zero.
 */
#include "app/logic/main/window.h"

namespace vek::app::main {

WindowSizeCell& window_size() {
  static WindowSizeCell cell;
  return cell;
}

}  // namespace vek::app::main
