#pragma once
// The records of get_audit_log: the newest audit entries with their details redacted.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "agent/tools/record.h"

namespace vek::agent::dto {

// The actor words, in the audit log's order of actors.
inline constexpr std::array<std::string_view, 4> kAuditActorWords = {"user", "sync", "import", "agent"};

struct AuditEntryDto {
  int64_t id = 0;
  std::string action;  // the stored action less one leading "custom:"
  std::string detail;  // after redaction
  record::OneOf<kAuditActorWords> actor;
  std::string created_at;  // UTC, "+00:00"

  static constexpr record::RecordInfo kRecord{"AuditEntryDto", "vek_agent::dto::AuditEntryDto",
                                              "Audit log entry data transfer object."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("id", s.id);
    v.field("action", s.action);
    v.field("detail", s.detail);
    v.field("actor", s.actor);
    v.field("created_at", s.created_at);
  }
};

struct AuditLogDto {
  std::vector<AuditEntryDto> entries;

  static constexpr record::RecordInfo kRecord{
      "AuditLogDto", "vek_agent::dto::AuditLogDto",
      "`get_audit_log` tool output; see [`AccountListDto`] for why this envelope\nexists."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("entries", s.entries);
  }
};

}  // namespace vek::agent::dto
