#pragma once
// The overview's listing derivations that would not fit a frame on the window's thread:
// the activity card's filter and order over every transaction, and the tags card's rows.
// Each gathers its inputs on the window's thread, computes on a worker and publishes a
// changed answer alone; until the first answer the output holds null (the card's loading
// look). Like the performance derivations, they stop while the Overview is hidden.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/logic/pages/overview_grid/derivation.h"
#include "app/logic/pages/overview_grid/tags_widget.h"

namespace vek::app::overview_grid {

// --- activity -------------------------------------------------------------------------

// What the order reads of one transaction row, gathered on the window's thread.
struct ActivityEntry {
  uint32_t index = 0;  // the row's place in the list
  int32_t day = 0;     // its trade date
  char code = 'C';     // its type code
  bool sweep = false;
};
std::vector<ActivityEntry> activity_entries(std::span<const state::TransactionRow> rows);
// The places of the rows the card lists, in its order: sweeps dropped; with types, only
// rows whose code is one of them; newest trade date first, equal dates in list order.
std::vector<uint32_t> activity_order(std::vector<ActivityEntry> entries, std::span<const std::string> types);

// The card's rows as places in the state's transaction rows. Each request has its own
// revision, so rows that changed in place (same order, new texts) still build anew.
struct ActivityOrder {
  std::vector<uint32_t> rows;
  uint64_t revision = 0;
  friend bool operator==(const ActivityOrder&, const ActivityOrder&) = default;
};
using ActivityOrderHandle = std::shared_ptr<const ActivityOrder>;

// Orders the rows again after the transaction rows or the amounts mask changed (the mask
// is baked into a row's description); showing the page again asks nothing new.
void activity_order_effect(const OverviewCtx& ctx, std::vector<std::string> types,
                           reactive::Signal<ActivityOrderHandle> out, performance::Runner run = {});

// --- tags -----------------------------------------------------------------------------

// What the tag rows read, copied on the window's thread.
struct TagListRequest {
  std::vector<core::Tag> tags;
  state::TagMemberMap members;
  std::vector<state::PositionRow> positions;
  tags::QuoteRows quotes;
  state::TagColorMap colours;
  core::Currency base = core::Currency::USD;
  core::theme::ThemeKind theme = core::theme::ThemeKind::Dark;
};
TagListRequest tag_list_request(const state::AppState& s);

// The held tags' rows sorted as asked, and the largest day change their bars share.
struct TagListResult {
  std::vector<TagListRow> rows;
  double largest_change = 0.01;
  friend bool operator==(const TagListResult&, const TagListResult&) = default;
};
using TagListHandle = std::shared_ptr<const TagListResult>;
TagListResult tag_list_result(const TagListRequest& in, std::string_view sort);

// Builds the rows again whenever the tags, their members or colours, the holdings, the
// base or the theme move.
void tag_rows_effect(const OverviewCtx& ctx, std::string sort, reactive::Signal<TagListHandle> out,
                     performance::Runner run = {});

}  // namespace vek::app::overview_grid
