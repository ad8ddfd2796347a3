#pragma once
// The body of the "Growth & Margins" module: the three margins as trend rows or one
// overlay chart, above the ratio table. Built once from its inputs; the module rebuilds it
// when any of them changes.

#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "app/logic/kit/components/mini_table.h"
#include "app/logic/kit/platform/clipboard.h"
#include "app/ui/kit/toolkit/view.h"
#include "core/fundamentals/fundamentals.h"
#include "core/fundamentals/growth.h"
#include "core/overview.h"

namespace vek::app::ui::security::research {

struct MarginsCardInput {
  std::span<const core::FundamentalPeriod> periods;
  const core::CompanyOverview* overview = nullptr;
  core::ValuationWindow window;
  core::Cadence cadence = core::Cadence::Annual;
  bool overlay = false;
  std::optional<app::components::ContextMenuHost> table_context;
  std::shared_ptr<app::platform::Clipboard> clipboard;  // none: the system clipboard
};

ui::toolkit::View* margins_card(const MarginsCardInput& input);

// One margin's row: swatch, label, area sparkline, latest value and change, with its summary
// as a tooltip after 220 ms or on a click.
ui::toolkit::View* margin_history_row(std::string_view label,
                                      std::span<const core::growth::DatedValue> points,
                                      core::theme::Color colour);

}  // namespace vek::app::ui::security::research
