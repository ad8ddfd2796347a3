#include "app/logic/pages/notes/link_picker_rows.h"

namespace vek::app::notes {

components::EventFlow link_row_click(const core::NoteLinkTarget& target,
                                     const std::function<void(core::NoteLinkTarget)>& choose,
                                     const std::function<void()>& close) {
  if (choose) choose(core::NoteLinkTarget(target));
  if (close) close();
  return components::EventFlow::Stop;
}

components::EventFlow link_row_hover(reactive::Signal<size_t> highlighted, size_t index) {
  if (highlighted.get_untracked() != index) highlighted.set(index);
  return components::EventFlow::Continue;
}

}  // namespace vek::app::notes
