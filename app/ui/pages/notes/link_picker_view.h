#pragma once
// The link picker: the search field above the scrolled rows (a kind mark or colour dot, the
// label, the kind), "No matches" while there are none; the field takes the focus a moment
// after opening. Its state lives in the view's scope and goes when the popover closes. The
// openers give it a popover 280 wide, or a 340 px card in the properties panel.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "app/logic/pages/notes/link_picker.h"
#include "app/logic/window/state/portfolio_state.h"
#include "app/logic/window/state/shared_handles.h"
#include "app/logic/window/state/subject_state.h"
#include "app/ui/kit/toolkit/overlay_host.h"

namespace vek::app::ui::notes {

struct LinkPickerView {
  QWidget* view = nullptr;
  app::notes::LinkPicker state;
};
// The picker built from the inputs, with its state (for the openers' tests and pictures).
LinkPickerView link_picker_view(app::notes::LinkPickerInputs inputs);
QWidget* link_picker(app::notes::LinkPickerInputs inputs);
// The picker in a container 340 px wide.
QWidget* link_picker_card(app::notes::LinkPickerInputs inputs);

// What every opener shares: the window's search services, tags, holdings rows and timer.
struct LinkPickerSources {
  window::SymbolSearchServices services;
  reactive::Signal<std::vector<core::Tag>> tags;
  reactive::Signal<state::HoldingRows> holding_rows;
  std::shared_ptr<app::animation::Scheduler> scheduler;      // none: the window's
  reactive::Signal<std::vector<core::Security>> securities;  // every stored one
};
LinkPickerSources link_picker_sources(const state::PortfolioState& portfolio,
                                      const state::SubjectState& subject, const state::SharedHandles& shared);

// A popover's content builder: the picker whose pick adds the link to `links` (never twice)
// and whose close is the popover's. The panel form wraps it in the 340 px card.
using PopoverContent = std::function<QWidget*(std::function<void()> close)>;
PopoverContent open_link_picker(LinkPickerSources sources, app::notes::LinkList links);
PopoverContent open_link_picker_panel(LinkPickerSources sources, app::notes::LinkList links);

// Opens the picker's popover at the add-link control, or closes it when it is open: 280
// wide, or 340 for the properties panel.
void toggle_link_picker(QWidget* anchor, reactive::Signal<std::optional<toolkit::OverlayId>> open,
                        LinkPickerSources sources, app::notes::LinkList links, bool panel);

}  // namespace vek::app::ui::notes
