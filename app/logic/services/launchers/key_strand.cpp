#include "app/logic/services/launchers/key_strand.h"

#include <memory>
#include <string>
#include <utility>

namespace vek::app::services {

void KeyStrands::post(const std::string& key, Work write) {
  {
    std::lock_guard lock(mu_);
    auto [it, fresh] = pending_.try_emplace(key);
    it->second.push_back(std::move(write));
    if (!fresh) return;
  }
  // A worker the runtime drops unrun (it is stopping) lets go of the key's writes with it,
  // so they keep nothing alive.
  struct Drain {
    std::shared_ptr<KeyStrands> self;
    std::string key;
    bool ran = false;
    ~Drain() {
      if (ran || !self) return;
      std::lock_guard lock(self->mu_);
      self->pending_.erase(key);
    }
  };
  auto drain = std::make_shared<Drain>();
  drain->self = shared_from_this();
  drain->key = key;
  spawn_([drain] {
    drain->ran = true;
    drain->self->drain(drain->key);
  });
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

}  // namespace vek::app::services
