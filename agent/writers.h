#pragma once
// The host objects through which agents change notes and tags. The application supplies
// them (writing through its repository with the agent as actor and telling the window);
// the agent side sees only these operations.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agent/cancel.h"
#include "agent/reply.h"
#include "core/ids.h"
#include "core/note.h"
#include "core/records.h"

namespace vek::agent {

// Keeps a worked-out answer in the database under its key and the change stamp it was
// built at, in place of the one kept before; returns at once, the write happens on the
// host's runtime. Empty: nothing is kept across starts.
using KeepAnswerHook = std::function<void(std::string key, std::string stamp, std::vector<uint8_t> payload)>;

// The answer to a save over a note that another program changed after the agent read it.
inline AgentError note_changed_since_read(std::string_view id) {
  return AgentError{"note '" + std::string(id) +
                        "' was changed by another program after it was read, so nothing was saved: read it "
                        "again with `list_notes` and make the change over what it holds now",
                    false, ErrorCode::Conflict};
}

// The answer to a save over a note whose file another program edited since Vek last wrote or
// read it: the file's text is the note's now. `kept`: the agent's text reached the database
// first and is kept in that file of the notes folder.
inline AgentError note_file_changed_outside(std::string_view id, const std::optional<std::string>& kept) {
  std::string message = "the file of note '" + std::string(id) +
                        "' was edited by another program after the note was read, so nothing was saved "
                        "over it; its text is the note's now: read it again with `list_notes` and make the "
                        "change over what it holds now";
  if (kept) message += " (the text you sent is kept in \u201c" + *kept + "\u201d in the notes folder)";
  return AgentError{std::move(message), false, ErrorCode::Conflict};
}

class NoteWriter {
 public:
  virtual ~NoteWriter() = default;
  // Creates or replaces the note (with its file in the vault). `read`: the stored note the
  // change was made over; when the row holds other text since (another program wrote it),
  // nothing is written and the answer is note_changed_since_read; when the note's file was
  // edited outside, it is taken in and the answer is note_file_changed_outside.
  virtual void save_note(core::UserEvent note, std::optional<core::UserEvent> read, CancelToken cancel,
                         AgentReply<vek::Unit> reply) = 0;
  // not_found when no note has the id.
  virtual void delete_note(std::string id, CancelToken cancel, AgentReply<vek::Unit> reply) = 0;
  // The note file's path relative to the vault folder; none without a vault or a file.
  // Never waits on the database.
  virtual std::optional<std::string> note_path(std::string_view id) const = 0;
  // The length in characters of the note file's body when the stored body is that body cut
  // to the stored limit; none otherwise. Reads the file, never the database.
  virtual std::optional<uint64_t> cut_body_chars(const core::UserEvent& note) const = 0;
};

class TagWriter {
 public:
  virtual ~TagWriter() = default;
  virtual void create_tag(core::Tag tag, CancelToken cancel, AgentReply<vek::Unit> reply) = 0;
  virtual void rename_tag(std::string id, std::string new_name, CancelToken cancel,
                          AgentReply<vek::Unit> reply) = 0;
  // No colour: the automatic one.
  virtual void recolor_tag(std::string id, std::optional<core::TagColor> color, CancelToken cancel,
                           AgentReply<vek::Unit> reply) = 0;
  // No description: cleared.
  virtual void describe_tag(std::string id, std::optional<std::string> description, CancelToken cancel,
                            AgentReply<vek::Unit> reply) = 0;
  virtual void set_tag_pinned(std::string id, bool pinned, CancelToken cancel,
                              AgentReply<vek::Unit> reply) = 0;
  virtual void delete_tag(std::string id, CancelToken cancel, AgentReply<vek::Unit> reply) = 0;
  // True when the membership was added (false: it existed).
  virtual void add_tag_member(std::string tag_id, std::string security_id, std::string symbol,
                              CancelToken cancel, AgentReply<bool> reply) = 0;
  // True when a membership was removed.
  virtual void remove_tag_member(std::string tag_id, std::string security_id, CancelToken cancel,
                                 AgentReply<bool> reply) = 0;
};

}  // namespace vek::agent
