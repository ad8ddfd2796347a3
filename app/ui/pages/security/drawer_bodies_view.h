#pragma once
// The drawer's two bodies under its header rows: the shared sections, then either the
// holding's snapshots or its dividends (the holdings drawer), or, while the security is
// held, its lots and dividends (the security drawer); and the notes block of the sections.

#include <QWidget>
#include <optional>
#include <string>

#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/pages/security/drawer_sections_view.h"

namespace vek::app::ui::security {

// The notes linked to the ticker, "Add note" below them; null while no note links to it.
QWidget* notes_section(const state::AppState& s, const std::optional<std::string>& ticker);

// Not ready: a 180 px loading bar only. Ready: the sections, then the snapshot slot and the
// dividends slot, both following the snapshot flag.
ui::toolkit::View* drawer_body_with_snapshots(const state::AppState& s, const DrawerInputs& in, bool ready);
// Not ready: the loading bar. Ready: the sections, then the lots slot.
ui::toolkit::View* drawer_body_with_lots(const state::AppState& s, const DrawerInputs& in, bool ready);

// The dividends section while the snapshot block is off and the setting allows it; else empty.
QWidget* drawer_dividends_slot(bool snapshot_mode, const state::Signal<app::security::DrawerHolding>& holding,
                               bool dividends_switch);
// Held: the lots panel over the lots list, then the dividends section; else empty.
QWidget* drawer_lots_slot(bool held, const state::Signal<core::LotMethod>& method,
                          const state::Signal<app::security::DrawerHolding>& holding);

}  // namespace vek::app::ui::security
