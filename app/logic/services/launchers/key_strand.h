#pragma once
// Writes of one key run one after another in the order they were asked for, whatever
// order the workers take them in, so the stored row always ends at the last value; writes
// of different keys still run side by side.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace vek::app::services {

class KeyStrands : public std::enable_shared_from_this<KeyStrands> {
 public:
  using Work = std::function<void()>;
  using Spawn = std::function<void(Work)>;
  explicit KeyStrands(Spawn spawn) : spawn_(std::move(spawn)) {}

  // Queues the write behind the key's earlier ones; starts a worker for the key when none runs.
  void post(const std::string& key, Work write);

 private:
  void drain(const std::string& key);

  Spawn spawn_;
  std::mutex mu_;
  std::map<std::string, std::deque<Work>> pending_;  // a key is present while its worker runs
};

}  // namespace vek::app::services
