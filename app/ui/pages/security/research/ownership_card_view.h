#pragma once
// The body of the ownership module: the breakdown tiles, the holders of the chosen kind,
// the short interest and the newest insider transactions, each as a titled block. Built
// once from its inputs; the module rebuilds it when any of them changes.

#include <optional>

#include "app/logic/kit/components/mini_table.h"
#include "app/logic/pages/security/research/ownership.h"
#include "app/ui/kit/toolkit/view.h"
#include "core/overview.h"

namespace vek::app::ui::security::research {

struct OwnershipCardInput {
  const core::CompanyOverview* overview = nullptr;                  // never null
  const app::security::research::HolderHistory* holders = nullptr;  // none: no stored history
  app::security::research::ShortSnapshots short_interest;
  app::security::research::HolderKind kind = app::security::research::HolderKind::Institution;
  std::optional<app::components::ContextMenuHost> table_context;
};

ui::toolkit::View* ownership_card(const OwnershipCardInput& input);
// The headline with the shares-short sparkline at its end and "since {}" below.
ui::toolkit::View* short_interest_block(const core::CompanyOverview& overview,
                                        app::security::research::ShortSnapshots snapshots);

}  // namespace vek::app::ui::security::research
