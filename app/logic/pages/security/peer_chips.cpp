#include "app/logic/pages/security/peer_chips.h"

#include <vector>

namespace vek::app::security {

components::EventFlow remove_custom_peer(
    reactive::Signal<std::map<std::string, state::PeerSetChoice>> peer_sets, const std::string& subject,
    const std::string& ticker) {
  peer_sets.update([&](std::map<std::string, state::PeerSetChoice>& sets) {
    auto it = sets.find(subject);
    if (it == sets.end() || it->second.kind != state::PeerSetChoice::Kind::AdHoc) return;
    std::erase(it->second.tickers, ticker);
  });
  return components::EventFlow::Stop;
}

}  // namespace vek::app::security
