#pragma once
// The tags tools: save_tag creates or changes a tag and its members in one call, delete_tag
// removes one; every write goes through the application's tag writer, one at a time and
// without a transaction, so an error leaves the earlier writes stored.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "agent/cancel.h"
#include "agent/dto/tag.h"
#include "agent/readonly/access.h"
#include "agent/reply.h"
#include "agent/tools/params.h"
#include "agent/writers.h"
#include "core/datetime.h"

namespace vek::agent::tools {

struct SaveTagParams {
  std::optional<std::string> tag_id;
  std::optional<std::string> name;
  std::optional<std::string> color;
  std::optional<std::string> description;
  std::optional<bool> pinned;
  std::optional<std::vector<std::string>> add_members;
  std::optional<std::vector<std::string>> remove_members;

  static constexpr RecordInfo kRecord{"SaveTagParams", "vek_agent::tools::tags::SaveTagParams", ""};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("tag_id", s.tag_id,
            "Tag id from `get_portfolio` (the `tags` part) to update an existing\ntag. Omit to create a new "
            "one.");
    v.field("name", s.name,
            "Tag name. Leading '#' and surrounding whitespace are stripped; names\nare unique "
            "case-insensitively. Required when creating.");
    v.field("color", s.color,
            "Palette color key: red, orange, yellow, green, teal, blue, purple,\npink, or \"auto\" for "
            "automatic. Omit to leave unchanged.");
    v.field("description", s.description,
            "Description text; an empty string clears it. Omit to leave unchanged.");
    v.field("pinned", s.pinned, "Pin or unpin the tag in the sidebar. Omit to leave unchanged.");
    v.field("add_members", s.add_members,
            "Ticker symbols to add as members, max 20 per call. Tickers Vek does\nnot already track get a "
            "chart-only security entry created.");
    v.field("remove_members", s.remove_members,
            "Ticker symbols to remove from the tag, max 20 per call. Removing a\nnon-member is a no-op, "
            "reported under `not_members`.");
  }
};

struct DeleteTagParams {
  std::string tag_id;

  static constexpr RecordInfo kRecord{"DeleteTagParams", "vek_agent::tools::tags::DeleteTagParams", ""};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("tag_id", s.tag_id,
            "Tag id as returned by `get_portfolio` with include=[\"tags\"] or by `save_tag`.");
  }
};

struct SaveTagDto {
  dto::TagDto tag;
  bool created = false;
  std::vector<std::string> added;
  std::vector<std::string> already_members;
  std::vector<std::string> removed;
  std::vector<std::string> not_members;

  static constexpr RecordInfo kRecord{
      "SaveTagDto", "vek_agent::dto::SaveTagDto",
      "`save_tag` output: the tag as it now stands, plus what the member\nchanges actually did."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("tag", s.tag);
    v.field("created", s.created, "True when this call created the tag rather than updating one.");
    v.field("added", s.added, "Tickers newly added to the tag.");
    v.field("already_members", s.already_members, "Requested additions that were already members.");
    v.field("removed", s.removed, "Tickers removed from the tag.");
    v.field("not_members", s.not_members, "Requested removals that were not members.");
  }
};

struct DeleteTagDto {
  std::string id;
  bool deleted = true;

  static constexpr RecordInfo kRecord{"DeleteTagDto", "vek_agent::dto::DeleteTagDto",
                                      "`delete_tag` tool acknowledgement."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("id", s.id);
    v.field("deleted", s.deleted);
  }
};

// What the tags tools work with: the agent's read-only pool, the application's tag writer
// (null: the host offers none) and the clock.
struct TagsScope {
  readonly::ReadOnlyPool pool;
  std::shared_ptr<TagWriter> writer;
  std::function<vek::core::Instant()> now;
};

// The stored tag whose id equals the text byte for byte; not_found "no tag with id '…'".
AgentResult<vek::core::Tag> find_tag(const readonly::ReadOnlyPool& pool, const std::string& id);

// Read on the calling thread, then answer when the writer's last write does.
void save_tag_body(const TagsScope& scope, const SaveTagParams& params, CancelToken cancel,
                   AgentReply<SaveTagDto> reply);
void delete_tag_body(const TagsScope& scope, const DeleteTagParams& params, CancelToken cancel,
                     AgentReply<DeleteTagDto> reply);

}  // namespace vek::agent::tools
