#pragma once
// What happened to one requested section of a consolidated answer, so that one failing
// section does not fail the whole answer.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "agent/error.h"
#include "agent/json_value.h"
#include "agent/tools/record.h"
#include "core/json.h"

namespace vek::agent::selectors {

enum class SectionOutcome { Ok, Error, CapabilityDisabled };

// "ok", "error", "capability_disabled".
std::string_view as_str(SectionOutcome outcome);

struct SectionStatusDto {
  std::string section;  // the selector value as the caller asked for it
  SectionOutcome status = SectionOutcome::Ok;
  std::optional<std::string> code;  // the error code's wire name when not ok
  std::optional<std::string> message;

  static SectionStatusDto ok(std::string section);
  // capability_disabled only for that code; every other code is an error.
  static SectionStatusDto failed(std::string section, const AgentError& error);

  friend bool operator==(const SectionStatusDto&, const SectionStatusDto&) = default;

  static constexpr record::RecordInfo kRecord{
      "SectionStatusDto", "vek_agent::selectors::SectionStatusDto",
      "What happened to one requested section. Every consolidated response\n"
      "carries one of these per selector value it was asked for, so a caller can\n"
      "tell \"this section is empty\" from \"this section failed\" from \"this\n"
      "section needs another capability\"."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("section", s.section, "The selector value this entry reports on.");
    v.field("status", s.status,
            "`ok` (served: the section is in the response, perhaps empty), `error`\n"
            "(it failed and is left out; see `code` and `message`), or\n"
            "`capability_disabled` (left out: the user has not switched on the\n"
            "capability it needs).");
    v.field("code", s.code, "Error code when `status` is not `ok`, e.g. `upstream_error`.",
            record::Absent::Omit);
    v.field("message", s.message, "Human-readable reason when `status` is not `ok`.", record::Absent::Omit);
  }
};

// Compact, in field order; an ok section writes neither code nor message.
void write_json(vek::core::json::Writer& w, const SectionStatusDto& status);
// The same members in byte order of their keys.
JsonValue to_value(const SectionStatusDto& status);

}  // namespace vek::agent::selectors

namespace vek::agent::record {
template <>
struct EnumWords<selectors::SectionOutcome> {
  static constexpr std::array<std::string_view, 3> words = {"ok", "error", "capability_disabled"};
};
}  // namespace vek::agent::record
