#pragma once
// The question a note dialog asks before it drops typed work: shown in place of the dialog's
// buttons, it takes the keyboard's focus on "Keep editing", so a key pressed again (a space
// meant for the body) keeps what was typed; "Discard" closes. The one way such a dialog is
// asked to close goes through `may_close`.

#include <functional>
#include <memory>
#include <string_view>

#include "app/ui/kit/toolkit/view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::notes {

struct DiscardQuestion {
  toolkit::View* view = nullptr;  // laid out while the question shows
  // Laid out while it does not: the buttons the question stands in for.
  std::function<void(toolkit::View*)> hide_while_asking;
  // Nothing edited: true, the dialog may close. Else the question opens (or, open, is
  // answered "Keep editing") and the answer is false.
  std::function<bool()> may_close;
  // Closes as Cancel does: through the question when there is typed work.
  std::function<void()> cancel;
};

// `name` prefixes the controls' object names ("note", "capture"); `discard` closes the
// dialog without a question.
DiscardQuestion discard_question(std::string_view name, std::string_view question,
                                 reactive::Signal<bool> asking, std::function<bool()> edited,
                                 std::function<void()> discard);

}  // namespace vek::app::ui::notes
