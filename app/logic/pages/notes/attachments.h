#pragma once
// Adding attachments to the note being edited: a file copied into the vault's folder for
// the note (never over an existing file), or a web address; and opening one, a file only
// inside the vault.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/note.h"
#include "reactive/reactive.h"

namespace vek::app::platform {
class FileChooser;
class Opener;
}  // namespace vek::app::platform

namespace vek::app::notes {

using VaultDir = std::function<std::optional<std::filesystem::path>()>;

inline constexpr std::string_view kNoNotesFolder = "no notes folder available";
inline constexpr std::string_view kNotRegularFile = "not a regular file";
inline constexpr std::string_view kUrlHint = "Enter a web address like example.com or https://example.com";

// The editor's attachment state the two add actions work on, read afresh on each click.
struct AttachmentEdit {
  std::string note_id;
  reactive::Signal<std::vector<core::NoteAttachment>> attachments;
  reactive::Signal<std::optional<std::string>> error;  // the line under the attachments
  reactive::Signal<std::string> url_text;
  reactive::Signal<bool> url_field_open;
};

// The name a copy takes when `name` is taken: "a-2.pdf", "a-3.pdf", "notes-2".
std::string numbered_name(std::string_view name, unsigned n);

// Asks for one file and copies it to <vault>/attachments/<note>/ under the first free
// name; appends it on success, sets the error line on failure, and does nothing when
// the dialog is cancelled.
void attach_file(const AttachmentEdit& edit, platform::FileChooser& chooser, const VaultDir& vault);

// The typed address as it is stored ("https://" added to a bare domain, the scheme
// lower-cased), or none when it is not a web address.
std::optional<std::string> normalize_web_address(std::string_view typed);

// Appends the typed address and closes the field, or shows the hint and keeps the text.
void add_url_attachment(const AttachmentEdit& edit);

// What a chip or row names an attachment by: its title when it has one (even empty), else
// the file's last path segment or the address's host.
std::string attachment_display_name(const core::NoteAttachment& attachment);
// The kind mark: a glyph in chips, a badge in rows.
std::string_view attachment_glyph(core::NoteAttachmentKind kind);  // "▣" file, "▢" url
std::string_view attachment_badge(core::NoteAttachmentKind kind);  // "FILE", "URL"
// Drops every record with the id, the others kept in order.
void remove_attachment(const reactive::Signal<std::vector<core::NoteAttachment>>& list,
                       const core::AttachmentId& id);

// A file target inside the vault: root, "." and ".." parts are dropped.
std::filesystem::path vault_path(const std::filesystem::path& vault, std::string_view target);

// Opens an attachment off the window's thread: a web address through the opener's link
// check, a file inside the vault; without a vault a file opens nothing.
void open_attachment(std::shared_ptr<platform::Opener> opener, const VaultDir& vault, bool is_file,
                     std::string_view target);

}  // namespace vek::app::notes
