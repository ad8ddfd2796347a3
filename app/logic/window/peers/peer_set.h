#pragma once
// The peer set of the security page's peer comparison as text: the key that names a choice,
// the options of the "+ set" select, and the effect that clears the peer editor's transient
// state whenever the security or its choice changes.

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/logic/kit/components/select.h"
#include "app/logic/window/state/records.h"
#include "reactive/reactive.h"

namespace vek::app::peers {

// The select always shows this caption, whatever is chosen; its list is at least 90 wide.
inline constexpr std::string_view kPeerSetCaption = "+ set";
inline constexpr double kPeerSetSelectWidth = 90;

// "related", "tag:{id}", "custom".
std::string peer_set_key(const state::PeerSetChoice& choice);

// ("related", "Related"), one ("tag:{id}", name) per tag in the given order, then
// ("custom", "Custom").
std::vector<components::SelectOption> peer_set_options(
    std::span<const std::pair<std::string, std::string>> tags);

// Whenever the (upper-cased symbol, key) pair of the selection changes, or the selection
// comes or goes, the flag is cleared and the text emptied; the first run resets only when
// something is selected.
reactive::Effect reset_on_peer_set_change(reactive::Signal<std::optional<state::RecentSecurity>> selected,
                                          reactive::Signal<std::map<std::string, state::PeerSetChoice>> sets,
                                          reactive::Signal<bool> flag, reactive::Signal<std::string> text);

}  // namespace vek::app::peers
