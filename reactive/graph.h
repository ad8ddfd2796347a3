#pragma once
// The node graph behind signals, effects and scopes. One graph per thread: reactive values
// belong to the thread that made them (the window's main thread). The typed handles of
// reactive/reactive.h are the public face; this header is their plumbing.

#include <cstdint>
#include <functional>
#include <memory>

namespace vek::reactive::detail {

class Graph;

struct NodeId {
  Graph* graph = nullptr;
  uint32_t index = UINT32_MAX;
  uint32_t gen = 0;
  bool valid() const { return graph != nullptr; }
  friend bool operator==(const NodeId&, const NodeId&) = default;
};

struct AnyValue {
  virtual ~AnyValue() = default;
};
template <class T>
struct ValueOf final : AnyValue {
  explicit ValueOf(T v) : value(std::move(v)) {}
  T value;
};

// Misuse that is a programming fault (a disposed value read, a handle used on another
// thread): reports and aborts.
[[noreturn]] void fault(const char* what);

NodeId new_signal(std::unique_ptr<AnyValue> value);
bool alive(NodeId id);
// The value of a live signal; null when the signal holds none yet (a memo before its
// first run). Faults when the signal is gone.
AnyValue* value_of(NodeId id);
// Like value_of, but null when the signal is gone.
AnyValue* try_value_of(NodeId id);
void replace_value(NodeId id, std::unique_ptr<AnyValue> value);
// Subscribes the running effect, if any, to the signal.
void track(NodeId id);
// Queues every subscriber of the signal and runs the queue unless a batch is open.
void notify(NodeId id);

NodeId new_effect(std::function<void()> body);
void dispose_node(NodeId id);

NodeId root_scope();
NodeId current_scope();
NodeId new_scope(NodeId parent);
// Makes the scope current and returns the previous one.
NodeId enter_scope(NodeId scope);
void add_cleanup(std::function<void()> fn);

void begin_batch();
void end_batch();

// Sets the running observer (invalid for none) and returns the previous one.
NodeId swap_observer(NodeId observer);

}  // namespace vek::reactive::detail
