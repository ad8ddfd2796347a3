/*
 * Builds the status entry of one section and writes it in two forms, as streamed text and as a
 * JSON value. Both take the outcome's word from as_str and leave out code and message when they
 * are unset, so a change to the members has to be made in both.
 */
#include "agent/selectors/section_status.h"

#include <utility>

namespace vek::agent::selectors {

std::string_view as_str(SectionOutcome outcome) {
  switch (outcome) {
    case SectionOutcome::Ok: return "ok";
    case SectionOutcome::Error: return "error";
    case SectionOutcome::CapabilityDisabled: return "capability_disabled";
  }
  // Reached only by a value outside the enum, which then reads as an error.
  return "error";
}

SectionStatusDto SectionStatusDto::ok(std::string section) {
  return {std::move(section), SectionOutcome::Ok, {}, {}};
}

SectionStatusDto SectionStatusDto::failed(std::string section, const AgentError& error) {
  const SectionOutcome outcome = error.code == ErrorCode::CapabilityDisabled
                                     ? SectionOutcome::CapabilityDisabled
                                     : SectionOutcome::Error;
  // Qualified to get the spelling of the error code from the outer namespace; the as_str above
  // takes outcomes.
  return {std::move(section), outcome, std::string(vek::agent::as_str(error.code)), error.message};
}

void write_json(vek::core::json::Writer& w, const SectionStatusDto& status) {
  w.begin_object();
  w.key("section").string(status.section);
  w.key("status").string(as_str(status.status));
  if (status.code) w.key("code").string(*status.code);
  if (status.message) w.key("message").string(*status.message);
  w.end_object();
}

JsonValue to_value(const SectionStatusDto& status) {
  JsonValue out = json_object();
  set_member(out, "section", json_string(status.section));
  set_member(out, "status", json_string(std::string(as_str(status.status))));
  if (status.code) set_member(out, "code", json_string(*status.code));
  if (status.message) set_member(out, "message", json_string(*status.message));
  return out;
}

}  // namespace vek::agent::selectors
