#pragma once
// What the user lets agents do: six capability switches, and the two channels through
// which the window tells the agent server about access and capabilities. The window
// publishes; the server only reads the newest value.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "agent/error.h"
#include "core/result.h"
#include "data/latest_value.h"

namespace vek::agent {

enum class Capability { ReadPortfolio, Research, Charts, Notes, Tags, App };

inline constexpr std::array<Capability, 6> kCapabilities = {Capability::ReadPortfolio, Capability::Research,
                                                            Capability::Charts,        Capability::Notes,
                                                            Capability::Tags,          Capability::App};

// The wire name: "read_portfolio", "research", "charts", "notes", "tags", "app".
std::string_view as_str(Capability capability);
std::optional<Capability> parse_capability(std::string_view wire_name);
// The settings key: "agent.cap." followed by the wire name.
std::string setting_key(Capability capability);

// The refusal of a tool whose switch is off.
AgentError capability_disabled(Capability capability);

// Every switch off until the window says otherwise.
struct CapabilitySet {
  std::array<bool, kCapabilities.size()> on{};

  bool has(Capability c) const { return on[static_cast<size_t>(c)]; }
  void set(Capability c, bool value) { on[static_cast<size_t>(c)] = value; }
  friend bool operator==(const CapabilitySet&, const CapabilitySet&) = default;
};

// True while agent access ("agent.enabled") is on.
using AgentAccess = vek::data::LatestValue<bool>;
using AgentAccessSwitch = AgentAccess::Receiver;

using AgentCapabilities = vek::data::LatestValue<CapabilitySet>;

// The server's view of the capability switches; every tool call checks its capability here.
class AgentSettings {
 public:
  explicit AgentSettings(AgentCapabilities::Receiver receiver) : receiver_(std::move(receiver)) {}

  CapabilitySet current() const { return receiver_.borrow(); }
  // Fails with capability_disabled when the switch is off.
  vek::Result<vek::Unit, AgentError> require_capability(Capability capability) const;

 private:
  AgentCapabilities::Receiver receiver_;
};

}  // namespace vek::agent
