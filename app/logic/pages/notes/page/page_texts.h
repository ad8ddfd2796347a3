#pragma once
// The notes page's header and status bar texts: the breadcrumb title, the note's path in
// the vault, how long ago the note was saved, the editing mode and the key hints.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/logic/kit/status/status_text.h"
#include "core/datetime.h"

namespace vek::app::notes {

// The page's keys as the keymap binds them here, with what each does.
struct KeyHintText {
  std::string_view key;
  std::string_view what;
};
inline constexpr KeyHintText kPageKeyHints[] = {
    {"Ctrl+E", "reading view"}, {"Ctrl+\\", "list"}, {"Ctrl+L", "add link"}};
inline constexpr std::string_view kReadingViewHint = "Ctrl+E";

inline constexpr std::string_view kNoNoteTitle = "Select a note or create one";
inline constexpr std::string_view kNoNoteDetail =
    "Notes can link to securities, accounts, tags, or the whole portfolio.";

// The title as typed, or "Untitled" when it holds only white space.
std::string header_title_text(std::string_view title);
// "notes/{file stem}.md"; empty for a blank title.
std::string header_path_text(std::string_view title);
// The note's file in the vault with the home folder written "~" (only where the home folder
// ends at a "/" or at the end); the file name alone without a vault; empty for a blank title.
std::string status_path_text(std::string_view title, const std::optional<std::filesystem::path>& vault,
                             const std::optional<std::string>& home);
// "", "Saving…", "Saved {} s ago", "Saved {} min ago", then "Saved · {file}" from an hour on; a
// save time ahead of `now` reads 0 s.
std::string save_status_text(const status::SaveStatus& status, core::Instant now);
// "Reading view" or "Live preview".
std::string_view editing_mode_text(bool reading_view);
// "on" or "off".
std::string_view readable_width_hint(bool on);

}  // namespace vek::app::notes
