/*
 * Backs Env with the real environment and the system's user database, and checks bytes for UTF-8.
 * process() binds both lookups once, in a static shared by its callers. text() goes through
 * whichever lookup the Env holds, then drops a value that fails is_valid_utf8().
 */
#include "data/env.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace vek::data {

namespace {
namespace env_detail {

std::optional<std::string> process_var(std::string_view name) {
  const char* v = std::getenv(std::string(name).c_str());
  if (!v) return std::nullopt;
  return std::string(v);
}

std::optional<std::string> process_user_db_home() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system sets no limit, hence the fallback size.
  std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd pw{};
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &found) != 0 || !found || !found->pw_dir)
    return std::nullopt;
  // pw_dir points into buf, so it is copied out before buf goes.
  return std::string(found->pw_dir);
}

}  // namespace env_detail
}  // namespace

const Env& Env::process() {
  static const Env env{env_detail::process_var, env_detail::process_user_db_home};
  return env;
}

std::optional<std::string> Env::text(std::string_view name) const {
  if (!var) return std::nullopt;
  auto v = var(name);
  if (!v || !is_valid_utf8(*v)) return std::nullopt;
  return v;
}

bool is_valid_utf8(std::string_view s) {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len;
    char32_t cp;
    // C0 and C1 could only begin overlong forms, so two-byte sequences need no range check below.
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + len > n) return false;
    for (size_t k = 1; k < len; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // E0 80 80 decodes to 0 and ED A0 80 to 0xD800; both are refused here.
    if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
        (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
      return false;
    i += len;
  }
  return true;
}

}  // namespace vek::data
