/*
 * Settles what happens to a dialog's typed text at a quit through the callbacks of TypedAtQuit:
 * typed_holds_quit can stop the quit, while keep_typed_at_quit makes a last save and logs a
 * refusal.
 */
#include "app/logic/kit/state/typed_at_quit.h"

#include "log/log.h"

namespace vek::app::state {

namespace {
constexpr std::string_view kLogTarget = "vek::views::quit";

// An empty std::function throws when called, so a missing callback counts as nothing typed.
bool has_typed(const TypedAtQuit& work) { return work.typed && work.typed(); }
}  // namespace

// "Name is taken " becomes "Name is taken." followed by the fixed line; no reason leaves the fixed
// line alone.
std::string quit_held_line(const std::optional<std::string>& why) {
  std::string out = why.value_or(std::string());
  while (!out.empty() && out.back() == ' ') out.pop_back();
  if (!out.empty() && out.back() != '.' && out.back() != '!' && out.back() != '?') out += '.';
  if (!out.empty()) out += ' ';
  return out + std::string(kDialogQuitHeldLine);
}

bool typed_holds_quit(const TypedAtQuit& work) {
  if (!has_typed(work)) return false;
  // A missing save counts as a refusal here, so the quit is held.
  if (work.save && work.save()) return false;
  if (work.held) work.held();
  return true;
}

bool keep_typed_at_quit(const TypedAtQuit& work) {
  if (!has_typed(work)) return true;
  if (work.save && work.save()) return true;
  vek::log::warn(kLogTarget, "typed " + work.what + " not stored at quit: the dialog refused it");
  return false;
}

}  // namespace vek::app::state
