#pragma once
// The stored snapshot rows as the histories list them: an account's rows newest first
// (then by security id bytes), one holding's rows newest first, and the texts of their lines.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/logic/pages/accounts/dated_positions_state.h"
#include "data/repo/holding_snapshots.h"

namespace vek::app::accounts {

// The account's rows (its id matched byte for byte), newest first, then by security id.
std::vector<data::repo::HoldingSnapshot> account_snapshot_rows(
    const std::vector<data::repo::HoldingSnapshot>& snapshots, std::string_view account_id);

// The rows of the (account id, security id) target, newest first; none for no target.
std::vector<data::repo::HoldingSnapshot> holding_snapshots(
    const std::optional<std::pair<std::string, std::string>>& target,
    const std::vector<data::repo::HoldingSnapshot>& snapshots);

// Whether the id is the value-only row of an account: ":VALUE" as its last six bytes.
bool is_value_line(std::string_view security_id);

// "Jan 2, 2025".
std::string history_date_text(core::Date date);

// One history line: its date, its title, its amount (masked where an amount is).
struct SnapshotLineTexts {
  std::string date;
  std::string title;
  std::string amount;
};
SnapshotLineTexts snapshot_line_texts(const data::repo::HoldingSnapshot& row, const SecurityMap& securities);

// One row of the holding's table: "Mar 5, 2024", the quantity, the cost and the value ("—"
// without one), unmasked (the cells mask themselves).
struct HoldingSnapshotCells {
  std::string as_of;
  std::string quantity;
  std::string cost_basis;
  std::string value;
};
HoldingSnapshotCells holding_snapshot_cells(const data::repo::HoldingSnapshot& row);

inline constexpr std::string_view kSnapshotHistoryTitle = "SNAPSHOT HISTORY";
inline constexpr std::string_view kNoSavedPositions =
    "No saved positions yet. Enter a date and save to start the history.";
inline constexpr std::string_view kNoSnapshotsRecorded = "No snapshots recorded";

}  // namespace vek::app::accounts
