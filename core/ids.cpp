/*
 * Gives the text forms of the clock readings that go into minted ids, and the composed id of a
 * holding.
 */
#include "core/ids.h"

#include <chrono>

namespace vek::core {

namespace {
// Written by hand because std::to_string takes no 128-bit integer. The remainder yields the lowest
// digit first, so digits go in at the front: 42 gives "2", then "42".
std::string ids_u128_text(unsigned __int128 v) {
  if (v == 0) return "0";
  std::string out;
  while (v) {
    out.insert(out.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
    v /= 10;
  }
  return out;
}
}  // namespace

std::string ids::signed_nanos_now() {
  using namespace std::chrono;
  // system_clock counts nanoseconds in 64 bits here, so the reading always fits.
  const auto ns = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
  return std::to_string(static_cast<int64_t>(ns));
}

std::string ids::unsigned_nanos_now() {
  using namespace std::chrono;
  const auto ns = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
  if (ns < 0) return "0";  // a clock set before 1970
  return ids_u128_text(static_cast<unsigned __int128>(ns));
}

HoldingId holding_id(const AccountId& account, const SecurityId& security) {
  return HoldingId(account.str() + "-" + security.str());
}

}  // namespace vek::core
