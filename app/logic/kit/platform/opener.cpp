/*
 * Sorts a target into a URL or an absolute path and hands it to the opener. open_external moves
 * the work to a thread, open_url runs the check and the hand-over there, and check_target decides
 * by first character and scheme.
 */
#include "app/logic/kit/platform/opener.h"

#include <thread>

#include "log/log.h"

namespace vek::app::platform {
namespace {

constexpr std::string_view kLogTarget = "vek::views::components::browser";

// Plain ASCII ranges: no locale is involved and bytes above 127 match nothing.
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The scheme of a URL in the generic syntax (a letter, then letters, digits, "+", "-" or
// "."; then ":"), lowered; empty when the text does not start with one.
std::string scheme_of(std::string_view text) {
  if (text.empty() || !is_alpha(text[0])) return {};
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ':') {
      std::string out;
      for (char s : text.substr(0, i)) out.push_back(lower(s));
      return out;
    }
    // A character outside the scheme set before any ":" ends the search, so "see a:b" has no
    // scheme.
    if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return {};
  }
  return {};
}

}  // namespace

Result<OpenTarget, OpenError> check_target(std::string_view text) {
  if (text.empty()) return Err(OpenError{"empty target"});
  if (text.front() == '/') return OpenTarget{TargetKind::Path, std::string(text)};
  const std::string scheme = scheme_of(text);
  // The scheme is compared in lower case, but the target keeps its own spelling.
  if (scheme == "http" || scheme == "https" || scheme == "mailto")
    return OpenTarget{TargetKind::Url, std::string(text)};
  if (scheme.empty()) return Err(OpenError{"not a link or an absolute path"});
  return Err(OpenError{"links of scheme \"" + scheme + "\" are not opened"});
}

void open_url(Opener& opener, std::string target) {
  // The lambda folds a refusal and a failed open into one result for the single warning below.
  auto opened = [&]() -> Result<Unit, OpenError> {
    VEK_TRY(auto checked, check_target(target));
    return opener.open(checked);
  }();
  if (!opened) log::warn(kLogTarget, "failed to open url " + target + ": " + opened.error().message);
}

void open_external(std::shared_ptr<Opener> opener, std::string_view target) {
  // The text is copied before the thread starts, so the caller's view may end at once. The opener
  // must not be null.
  std::thread([opener = std::move(opener), copy = std::string(target)]() mutable {
    open_url(*opener, std::move(copy));
  }).detach();
}

}  // namespace vek::app::platform
