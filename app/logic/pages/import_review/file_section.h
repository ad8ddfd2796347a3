#pragma once
// The review rail's FILE section: the layout the reader recognised (a CSV file can switch
// to a hand-made column mapping), the rows read and skipped, the file's currency, the
// online look-up switch, and the column mapping panel. Applying a mapping or switching the
// look-up asks for the file to be read and planned again off the window's thread; the
// replacement staged import arrives through the mailbox.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/components/select.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/pages/import_review/review_state.h"
#include "core/import.h"

namespace vek::app::import_review {

inline constexpr std::string_view kDetectedLayout = "detected";
inline constexpr std::string_view kGenericLayout = "generic";
inline constexpr std::string_view kGenericLayoutLabel = "Generic (map columns)";
inline constexpr std::string_view kDefaultDateFormat = "%Y-%m-%d";
inline constexpr std::string_view kNoHeaderText = "This file's reader exposed no header row to map.";
inline constexpr std::string_view kNoRawTextText =
    "Vek keeps no raw text for this file, so its columns cannot be remapped.";
inline constexpr std::string_view kApplyMappingLabel = "Apply mapping";
inline constexpr std::string_view kLookUpLabel = "Look up new symbols online";
inline constexpr std::string_view kLookUpReadOnlyHint = "What this import ran with.";
inline constexpr std::string_view kLookUpFactLabel = "Online look-up";
inline constexpr std::string_view kLookUpOfflineHint =
    "Vek is offline, so unmatched symbols are classified from the file alone.";
inline constexpr std::string_view kLookUpHint =
    "Sends only the ticker or CUSIP to Yahoo Finance, never amounts or accounts.";

// An empty or "generic" layout.
bool layout_is_generic(std::string_view layout);
// The detected layout's name (unless generic), then "Generic (map columns)".
std::vector<components::SelectOption> layout_options(std::string_view layout);
// "42 read · 3 skipped", or "42 read" with nothing skipped: rows and holdings read.
std::string rows_fact_text(const core::ParsedStatement& statement);
// How the file's bytes were read, when that is worth saying: "Windows-1252 (the file is not
// UTF-8)", "UTF-8 · 2 bytes that are not text dropped"; empty for clean UTF-8.
std::string text_fact_text(const core::ParsedStatement& statement);
// The memos the name rule changed, one line each ("Memo of row 4 changed: it contains …"),
// the first five, then "and {n} more memos changed".
std::vector<std::string> cleaned_memo_lines(const core::ParsedStatement& statement);
// Whether the statement says its currency: an OFX or Interactive Brokers file, a table
// with a currency column, or one whose figures are all written in dollars. Any other table
// is read in the base currency.
bool currency_from_file(const core::import::ImportPlan& plan);
// "GBX (from file)", or "EUR (base currency; the file names none)"; an account whose own
// statement names another currency, and rows and holdings in a currency other than their
// account's, are told after it: "CAD (from file) · account US-2002 in USD · 3 rows in USD".
std::string currency_fact_text(const core::import::ImportPlan& plan);

// The eleven column targets, "Ignore" first.
const std::vector<components::SelectOption>& column_target_options();
// The plan's header row, else the statement header's columns, else none.
std::vector<std::string> header_cells(const core::import::ImportPlan& plan);
// The applied mapping's field naming the cell byte for byte (date first), else the target
// of the reader's field key at that position, else "ignore".
std::string initial_column_target(size_t position, std::string_view cell,
                                  const std::optional<core::CsvColumnMap>& applied,
                                  const std::optional<core::StatementHeader>& header);
// Why a typed date format reads no date: a directive the reader does not know, or no year,
// month or day among its directives. A format that reads no cell was passed over for the
// fixed formats, so "dd/mm/yyyy" read 03/04/2024 as 4 March. None for a blank one (the
// default) or one that can read a date.
std::optional<std::string> date_format_refusal(std::string_view format);
// The mapping of the columns' targets: the defaults, then each targeted column's trimmed
// header (a later column replaces an earlier one), the date format trimmed ("%Y-%m-%d" when
// blank). A default that names a column the person did not point at its field names no
// column. The map is marked reviewed: the reader reads only the columns it names.
core::CsvColumnMap column_map_from(const std::vector<std::string>& cells,
                                   const std::vector<std::string>& targets, std::string_view date_format);

// The look-up switch and the re-read request.
struct ReviewOptionsContext {
  bool read_only = false;
  SharedPlan plan;  // the plan shown; read-only, its recorded choice is shown
  ImportReviewState review;
};
// Read-only: what the plan ran with; offline: off; else the decisions' choice.
bool look_up_switch_state(const ReviewOptionsContext& ctx);
std::string_view look_up_hint(const ReviewOptionsContext& ctx);
// A committed import's look-up setting as a value: "On" or "Off".
std::string_view look_up_fact_text(bool on);
// Online and live only: flips the decision, then asks for a re-read.
void toggle_look_up_online(const ReviewOptionsContext& ctx);
// Nothing without a re-read callback or a staged import. A given mapping replaces the
// decisions' first; the request carries it (else the decisions' own), the look-up choice,
// and the staged plan, raw text and return view.
void request_replan(const ReviewOptionsContext& ctx, const std::optional<core::CsvColumnMap>& column_map,
                    bool remember);

// One build of the mapping panel's inputs, made in the current scope.
struct ColumnMappingState {
  std::vector<std::string> header_cells;
  std::vector<state::Signal<std::string>> targets;
  state::Signal<std::string> date_format;
  state::Signal<bool> remember;
  bool raw_text_kept = false;
  bool live = false;
  ReviewOptionsContext options;
};
ColumnMappingState column_mapping_state(const ReviewOptionsContext& ctx);
// Builds the mapping from the controls and asks for the re-read with "remember".
void apply_column_mapping(const ColumnMappingState& state);
// Apply is offered only for a live review whose raw text is kept and whose date format
// reads a date (tracked).
bool apply_enabled(const ColumnMappingState& state);
// Why Apply waits: the date format's refusal; none otherwise (the raw text's notice is a
// line of the panel).
std::optional<std::string> apply_refusal(const ColumnMappingState& state);

// Looks: the section's body, the file card's column and lines, the layout label, the
// mapping card, a column row and its header text, the date format field and the notices.
theme::StyleRecord file_section_style();
theme::StyleRecord file_card_column_style();
theme::StyleRecord file_line_style();
theme::StyleRecord mapping_card_style();
theme::StyleRecord mapping_rows_style();
theme::StyleRecord mapping_cell_style();
theme::StyleRecord mapping_label_style(bool tertiary);
theme::StyleRecord date_format_field_style();
theme::StyleRecord no_header_box_style();
// A caption line across the rail that wraps: the look-up hint and the mapping's notices.
theme::StyleRecord wrapped_caption_style(bool tertiary);
theme::StyleRecord look_up_column_style();

}  // namespace vek::app::import_review
