#include "app/logic/services/launchers/key_strand.h"

#include <utility>

namespace vek::app::main {

void KeyStrands::post(const std::string& key, Work write) {
  {
    std::lock_guard lock(mu_);
    auto [it, fresh] = pending_.try_emplace(key);
    it->second.push_back(std::move(write));
    if (!fresh) return;
  }
  spawn_([self = shared_from_this(), key] { self->drain(key); });
}

void KeyStrands::drain(const std::string& key) {
  for (;;) {
    Work write;
    {
      std::lock_guard lock(mu_);
      auto it = pending_.find(key);
      if (it == pending_.end()) return;
      if (it->second.empty()) {
        pending_.erase(it);
        return;
      }
      write = std::move(it->second.front());
      it->second.pop_front();
    }
    write();
  }
}

}  // namespace vek::app::main
