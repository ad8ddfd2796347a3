#pragma once
// The "✕" of a chip in the custom peer editor: the ticker leaves the subject's own list.

#include <map>
#include <string>

#include "app/logic/kit/components/handlers.h"
#include "app/logic/window/state/records.h"
#include "reactive/reactive.h"

namespace vek::app::security {

// Every entry equal to the ticker (exactly) leaves the subject's custom list, the rest in
// order; a subject without a custom list keeps its setting. Readers are told either way.
components::EventFlow remove_custom_peer(
    reactive::Signal<std::map<std::string, state::PeerSetChoice>> peer_sets, const std::string& subject,
    const std::string& ticker);

}  // namespace vek::app::security
