#pragma once
// CSV exports chosen from a table's menu and the tag page: the save dialog, the write, and
// the toasts and log lines of each outcome. The chosen file is replaced only once the new
// text is fully on disk, so a failed export leaves the old file as it was.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/platform/file_chooser.h"
#include "core/config/config.h"
#include "core/result.h"

namespace vek::app::csv_export {

struct ExportFile {
  std::string default_name;
  std::string text;
};

struct ExportRequest {
  std::string label;                                   // names what is exported in messages
  std::function<std::optional<ExportFile>()> produce;  // none: nothing to export
};

struct WriteFailure {
  std::string message;  // the operating system's text
};

// A text field (a name, a symbol, a memo: words that may have come from a statement file).
// One a spreadsheet would run as a formula, starting with "=", "+", "-", "@", a tab or a
// carriage return, is written after a single quote; then, as escape_number_field does,
// one holding a comma, a double quote, a line feed or a carriage return is quoted.
std::string escape_field(std::string_view field);

// A number the system formatted itself ("-2%", "1,234.50"): quoted when it holds a comma,
// a double quote, a line feed or a carriage return, inner quotes doubled; never prefixed,
// so a negative stays a number.
std::string escape_number_field(std::string_view field);

// The last component of the path, or "file" when it has none.
std::string message_file_name(const std::filesystem::path& path);

// Writes a temporary file beside the target, flushes it and renames it over the target.
Result<Unit, WriteFailure> write_replacing(const std::filesystem::path& target, std::string_view text);

void run_export(const ExportRequest& request, platform::FileChooser& chooser,
                const core::config::LayeredConfig& config);

// One row of a tag's members table, in column order.
struct MemberRow {
  std::string ticker;
  std::string name;
  std::string last_price;
  std::string day_change;
  std::string quantity;
  std::string market_value;
};

std::string members_csv(const std::vector<MemberRow>& rows);
// "tag-members-YYYY-MM-DD.csv" with today's local date.
std::string members_file_name(std::chrono::year_month_day today);

void export_members_csv(const std::vector<MemberRow>& rows, platform::FileChooser& chooser,
                        const core::config::LayeredConfig& config, std::chrono::year_month_day today);

// A piece of a suggested file name taken from market data (a symbol): "/", "\\", control
// characters and a leading "." become "-", so the name stays one plain file in the chosen
// folder ("BRK/B" gives "BRK-B").
std::string file_name_part(std::string_view text);

}  // namespace vek::app::csv_export
