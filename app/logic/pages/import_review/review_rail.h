#pragma once
// The review rail: the FILE, ACCOUNTS, SECURITIES and SKIPPED sections of a staged or
// committed import stacked in one column, each under its titled header; the read-only
// review lists every decision as a line of text instead of its controls.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/theme/style_record.h"
#include "core/import.h"

namespace vek::app::import_review {

inline constexpr std::string_view kFileSection = "FILE";
inline constexpr std::string_view kAccountsSection = "ACCOUNTS";
inline constexpr std::string_view kSecuritiesSection = "SECURITIES";
inline constexpr std::string_view kSkippedSection = "SKIPPED";
inline constexpr std::string_view kNoAccountsText = "This file names no account.";

// The ACCOUNTS section builds its cards over frames, so a statement of many accounts keeps
// each frame within budget: each frame adds cards in order until it has spent this long on
// them (at least one a frame), leaving the rest of the frame to layout and painting.
inline constexpr std::chrono::microseconds kAccountCardsBudget{2000};

// The number of statement accounts, excluded rows or not: "0", "12".
std::string accounts_count_text(const core::import::ImportPlan& plan);
// "{key} → {name}" per statement account, in plan order: the first stored account of the
// chosen id by name (the id itself when none has it), or new account "{name}"; then
// "{key}: {warning}" for each of its figures that did not read.
std::vector<std::string> read_only_account_lines(const core::import::ImportPlan& plan);

// Looks: the rail's column (24 between sections and below the last), a section's column,
// its header row (title and count 8 apart, 8 above the body), a read-only line, and the
// column of account cards (8 apart). The header and the lines sit at the cards' inset.
theme::StyleRecord rail_style();
theme::StyleRecord rail_section_style();
theme::StyleRecord rail_header_style();
theme::StyleRecord text_line_style();
theme::StyleRecord rail_rows_style();

}  // namespace vek::app::import_review
