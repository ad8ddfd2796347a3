#pragma once
// The tag page's members table: a header and one row per member in up to thirteen columns,
// fitted to its card's width (`members_fit`): columns as wide as their texts need, the least
// needed leaving a narrow card. A click on a row opens that member; the list keys move an
// independent selection while the Tag page is current.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/components/table/nav.h"
#include "app/logic/kit/state/view.h"
#include "app/logic/pages/tags/modules/members_table.h"
#include "app/logic/window/state/market_data.h"
#include "app/logic/window/state/records.h"
#include "app/logic/window/tags/member_rows.h"
#include "app/ui/kit/toolkit/view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::tags {

struct MembersTableInputs {
  std::vector<app::tags::MemberRow> rows;
  std::map<std::string, state::SharedSeries> series;  // by security id
  app::tags::CompanyOverviews overviews;
  app::tags::QuoteRows quotes;
  reactive::Signal<std::optional<state::SecurityTarget>> open_member;
  reactive::Signal<std::optional<size_t>> selected;
  std::optional<app::components::table::NavSlot> nav_slot;  // none: no keyboard
  reactive::Signal<state::View> current_view;
  bool over_turns = false;  // the first rows at once, the rest at a later turn of the event loop
};

QWidget* members_table(const MembersTableInputs& in);
// The cells follow `fit`: their widths, and whether their column shows.
ui::toolkit::View* members_header_cell(size_t column, const reactive::Signal<app::tags::MembersFit>& fit);
ui::toolkit::View* members_table_row(const app::tags::MemberStats& stats, const app::tags::MemberRow& row,
                                     const state::SharedSeries& series, size_t index,
                                     const reactive::Signal<app::tags::MembersFit>& fit,
                                     const reactive::Signal<std::optional<size_t>>& selected,
                                     const reactive::Signal<std::optional<state::SecurityTarget>>& open);
ui::toolkit::View* members_value_cell(const std::string& text, core::theme::Color colour, size_t column,
                                      const reactive::Signal<app::tags::MembersFit>& fit);

}  // namespace vek::app::ui::tags
