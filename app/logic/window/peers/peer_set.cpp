/*
 * Turns a peer set choice into a text key, lists the matching select options, and watches the key
 * to reset the editor. peer_set_key and peer_set_options must spell the keys alike for a choice to
 * match its option. The effect compares the current symbol and key with those of its previous run,
 * which it keeps in shared storage owned by its closure.
 */
#include "app/logic/window/peers/peer_set.h"

#include <memory>

#include "core/unicode.h"

namespace vek::app::peers {

std::string peer_set_key(const state::PeerSetChoice& choice) {
  switch (choice.kind) {
    case state::PeerSetChoice::Kind::Tag: return "tag:" + choice.tag_id;
    case state::PeerSetChoice::Kind::AdHoc: return "custom";
    case state::PeerSetChoice::Kind::Related: break;
  }
  return "related";
}

std::vector<components::SelectOption> peer_set_options(
    std::span<const std::pair<std::string, std::string>> tags) {
  std::vector<components::SelectOption> out;
  out.reserve(tags.size() + 2);
  out.push_back({"related", "Related"});
  for (const auto& [id, name] : tags) out.push_back({"tag:" + id, name});
  out.push_back({"custom", "Custom"});
  return out;
}

reactive::Effect reset_on_peer_set_change(reactive::Signal<std::optional<state::RecentSecurity>> selected,
                                          reactive::Signal<std::map<std::string, state::PeerSetChoice>> sets,
                                          reactive::Signal<bool> flag, reactive::Signal<std::string> text) {
  using Pair = std::pair<std::string, std::string>;
  // The last run's pair; none before the first run and while nothing was selected.
  auto last = std::make_shared<std::optional<Pair>>();
  return reactive::create_effect([selected, sets, flag, text, last] {
    std::optional<Pair> now;
    if (const auto open = selected.get()) {
      std::string symbol = core::unicode::to_upper(open->symbol);
      // A symbol without an entry has the same key as an explicit Related choice, so storing that
      // choice resets nothing.
      std::string key = sets.with([&](const std::map<std::string, state::PeerSetChoice>& map) {
        auto it = map.find(symbol);
        return it == map.end() ? std::string("related") : peer_set_key(it->second);
      });
      now = Pair(std::move(symbol), std::move(key));
    }
    // Going from (ABC, related) to (ABC, custom) resets; adding another ticker to the custom list
    // keeps the pair and so the typed text.
    const bool reset = *last ? now != *last : now.has_value();
    *last = std::move(now);
    if (!reset) return;
    reactive::batch([&] {
      if (flag.is_alive()) flag.set(false);
      if (text.is_alive()) text.set(std::string());
    });
  });
}

}  // namespace vek::app::peers
