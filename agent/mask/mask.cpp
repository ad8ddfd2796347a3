#include "agent/mask/mask.h"

namespace vek::agent::mask {

void flush_digit_run(std::string& out, std::string& run) {
  if (run.size() <= 4) {
    out += run;
  } else {
    out += "****";
    out.append(run, run.size() - 4, 4);
  }
  run.clear();
}

std::string mask_digit_runs(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::string run;
  // Byte by byte: only ASCII digits count, and no byte of a multi-byte character is one.
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      run.push_back(c);
      continue;
    }
    flush_digit_run(out, run);
    out.push_back(c);
  }
  flush_digit_run(out, run);
  return out;
}

}  // namespace vek::agent::mask
