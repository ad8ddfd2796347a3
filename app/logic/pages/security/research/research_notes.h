#pragma once
// The company brief: a markdown summary of one security from what the window holds (the
// overview, the annual fundamentals, the positions, the activity and the filings), and the
// note the notes module's "Generate brief" stores it as. Pure builders; the clicks that
// use them live with the module's header.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/window/state/market_data.h"
#include "app/logic/window/state/portfolio_snapshot.h"
#include "app/logic/window/state/records.h"
#include "core/datetime.h"
#include "core/error.h"
#include "core/fundamentals/period.h"
#include "core/note.h"
#include "core/overview.h"
#include "core/result.h"
#include "data/repo/fundamentals.h"

namespace vek::app::state {
struct AppState;
}
namespace vek::data {
class Clock;
}

namespace vek::app::security::research_notes {

// Four display texts, used as they are: a position's account, shares, market value and
// cost basis, or a transaction's date, type, quantity and amount.
using BriefTableRow = std::array<std::string, 4>;

struct BriefInput {
  std::string symbol;
  core::Date generated_on{};
  const core::CompanyOverview* overview = nullptr;
  std::span<const core::FundamentalPeriod> periods;  // any order, both frequencies
  std::vector<BriefTableRow> positions;
  std::vector<BriefTableRow> activity;  // newest first
  std::span<const data::repo::Filing> filings;
};

std::string brief_markdown(const BriefInput& input);

// "164.00K", "1.23M"; below 1,000 the grouped integer. The unit is chosen on the count.
std::string employee_text(uint64_t employees);
// Rounded half to even to two places, trailing zeros dropped: 28.555 gives 28.56.
std::string ratio_text(const core::Decimal& value);

// The holdings rows of the symbol (ASCII case ignored), in row order.
std::vector<BriefTableRow> position_rows(std::span<const state::HoldingRow> rows, std::string_view symbol);
// The transaction rows of the symbol (ASCII case ignored), newest first, same days in order.
std::vector<BriefTableRow> activity_rows(std::span<const state::TransactionRow> rows,
                                         std::string_view symbol);

// The brief's note: the id and creation time of the first note titled exactly so, else
// `new_id` and `now`; dated `today`, linked to the security. The error's text when the
// note does not validate.
struct BriefNoteInput {
  std::string symbol;
  std::string body;
  core::Date today{};
  core::Instant now{};
  std::span<const core::UserEvent> notes;
  std::function<core::UserEventId()> new_id;
};
Result<core::UserEvent, core::CoreError> brief_note(const BriefNoteInput& input);

// The brief's input for the selection as the window holds it now: the overview, periods
// and filings under the upper-cased symbol, positions and activity matched ignoring ASCII
// case. None without a selection.
struct SelectedBrief {
  BriefInput input;  // points into the caches below
  // The overview with the multiples the page's key statistics show for it (its P/E, EV/EBITDA
  // and P/S as stated, the statements' where it states none), while the loaded research is
  // the selection's; else the stored one.
  std::shared_ptr<const core::CompanyOverview> shown;
  state::OverviewCache overviews;
  state::PeriodsCache periods;
  state::FilingsCache filings;
};
std::optional<SelectedBrief> brief_input_for_selected(const state::AppState& s, core::Date today);

// "+ Note": the security as the new note's preset link, no selected note, the new-note
// flag, then the Notes page. Nothing without a selection.
void new_note_for_security(const state::AppState& s);
// "Generate brief": builds the brief of the selection and hands its note to the note
// save; nothing without a save or a selection, a warning when the note does not validate.
void generate_brief(const state::AppState& s, const data::Clock& clock);

}  // namespace vek::app::security::research_notes
