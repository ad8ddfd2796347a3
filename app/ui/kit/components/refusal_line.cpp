/*
 * Builds a label over a refusal, in two forms. The first shows a stored refusal and runs an effect
 * that empties it once the text changes; the second stores nothing and asks `why` again whenever
 * something it reads changes.
 */
#include "app/ui/kit/components/refusal_line.h"

#include <memory>
#include <utility>

#include "app/ui/kit/toolkit/bindings.h"

namespace vek::app::ui::components {

toolkit::TextLabel* refusal_line(reactive::Signal<std::optional<std::string>> refusal,
                                 reactive::Signal<std::string> text,
                                 std::function<app::theme::StyleRecord()> style, bool keeps_room) {
  auto* line = toolkit::label("", std::move(style));
  toolkit::bind_text(line, [refusal] { return refusal.get().value_or(std::string()); });
  // With `keeps_room` the line stays shown and merely reads empty.
  if (!keeps_room) toolkit::show_when(line, [refusal] { return refusal.get().has_value(); });
  line->scope().run([&] {
    // An effect runs once when created, and that run only subscribes to the text. Without the
    // flag, a refusal already set when the line is built would be wiped at once. The flag is
    // shared because the lambda's own captures are const.
    reactive::create_effect([refusal, text, first = std::make_shared<bool>(true)] {
      text.track();
      if (std::exchange(*first, false)) return;
      // The text stays the effect's only trigger: setting a refusal must not run it, or the
      // refusal would be cleared as soon as it appeared.
      reactive::untrack([&] {
        if (refusal.get_untracked()) refusal.set(std::nullopt);
      });
    });
  });
  return line;
}

toolkit::TextLabel* live_refusal_line(toolkit::View* parent, std::function<std::optional<std::string>()> why,
                                      std::function<app::theme::StyleRecord()> style) {
  auto* line = toolkit::label("", std::move(style));
  toolkit::bind_text(line, [why] { return why().value_or(std::string()); });
  parent->add(line);
  // After adding it: adding shows a child.
  toolkit::show_when(line, [why] { return why().has_value(); });
  return line;
}

}  // namespace vek::app::ui::components
