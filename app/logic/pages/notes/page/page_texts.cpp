/*
 * Turns a note's title and save status into the texts of the header and status bar, keeping no
 * state. Both path texts derive the file name from the title, so they follow it as typed.
 */
#include "app/logic/pages/notes/page/page_texts.h"

#include "data/held_folder.h"

#include <chrono>

#include "core/note_file.h"

namespace vek::app::notes {

namespace {
// Empty text counts as blank too, since the search finds nothing. Only these six ASCII characters
// are white space here.
bool blank_text(std::string_view text) {
  return text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos;
}

std::string file_name(std::string_view title) { return core::note_file::file_name_for_title(title) + ".md"; }
}  // namespace

std::string header_title_text(std::string_view title) {
  return blank_text(title) ? std::string("Untitled") : std::string(title);
}

std::string header_path_text(std::string_view title) {
  if (blank_text(title)) return {};
  return "notes/" + file_name(title);
}

std::string status_path_text(std::string_view title, const std::optional<std::filesystem::path>& vault,
                             const std::optional<std::string>& home) {
  if (blank_text(title)) return {};
  const std::string name = file_name(title);
  if (!vault) return name;
  // The place the person finds it at, also when the data folder is held through its descriptor.
  const std::string path = data::held_folder::shown(*vault / name);
  if (!home || home->empty()) return path;
  // Trailing slashes are dropped first, so "/home/u/" and "/home/u" match alike; a lone "/" is
  // kept.
  std::string_view prefix = *home;
  while (prefix.size() > 1 && prefix.back() == '/') prefix.remove_suffix(1);
  if (path.compare(0, prefix.size(), prefix) != 0) return path;
  // "/home/u" is not the home of "/home/u2/…".
  if (path.size() > prefix.size() && path[prefix.size()] != '/' && prefix != "/") return path;
  // With home "/home/u", "/home/u/v/a.md" becomes "~/v/a.md". A root home cuts nothing, as its
  // slash is the separator: "/v/a.md" gives "~/v/a.md".
  return "~" + path.substr(prefix == "/" ? 0 : prefix.size());
}

std::string save_status_text(const status::SaveStatus& status, core::Instant now) {
  using Phase = status::SaveStatus::Phase;
  switch (status.phase) {
    case Phase::Idle: return {};
    case Phase::Saving: return "Saving\u2026";
    case Phase::NotSaved: return "Not saved \u00b7 " + status.detail;
    case Phase::Reloaded: return "Reloaded \u00b7 " + status.detail;
    case Phase::Saved: break;
  }
  // A missing save time counts as now and reads "Saved 0 s ago".
  const auto saved_at = status.saved_at.value_or(now);
  const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(now - saved_at).count();
  if (elapsed < 60) return "Saved " + std::to_string(elapsed < 0 ? 0 : elapsed) + " s ago";
  if (elapsed >= 3600) return "Saved \u00b7 " + status.detail;
  // Whole minutes, rounded down: 119 seconds gives 1 and 3599 gives 59.
  return "Saved " + std::to_string(elapsed / 60) + " min ago";
}

std::string_view editing_mode_text(bool reading_view) {
  return reading_view ? "Reading view" : "Live preview";
}

std::string_view readable_width_hint(bool on) { return on ? "on" : "off"; }

}  // namespace vek::app::notes
