/*
 * Parses the field's text into a day, opens a month calendar on it and hands a picked day to the
 * handler that writes it back and closes.
 */
#include "app/ui/pages/notes/date_field_calendar_view.h"

#include <utility>

#include "app/logic/kit/components/month_grid.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/pages/notes/note_handlers.h"
#include "app/ui/kit/components/month_calendar.h"

namespace vek::app::ui::notes {

QWidget* date_field_calendar(reactive::Signal<std::string> text, std::function<void()> close) {
  // Read once and untracked, so typing does not rebuild an open calendar.
  const std::string typed = text.is_alive() ? text.get_untracked() : std::string();
  const core::Date day = app::notes::calendar_date(typed, ui_context::today());
  return components::month_calendar(day, day, [text, close = std::move(close)](core::Date picked) {
    app::components::write_picked_date(text, close, picked);
  });
}

}  // namespace vek::app::ui::notes
