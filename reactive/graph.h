#pragma once
// The node graph behind signals, effects and scopes. One graph per thread: reactive values
// belong to the thread that made them (the window's main thread). The typed handles of
// reactive/reactive.h are the public face; this header is their plumbing.

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>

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

// Misuse that is a programming fault and cannot be carried on from (a handle used on another
// thread): reports and aborts.
[[noreturn]] void fault(const char* what);

// What a read or write of a disposed value does (see reactive.h).
enum class MisusePolicy : uint8_t { Abort, Refuse };
MisusePolicy misuse_policy();
void set_misuse_policy(MisusePolicy policy);
void set_misuse_reporter(std::function<void(const char*)> report);
// Reports a use of a disposed value; aborts unless the policy refuses it, then returns.
void misuse(const char* what);

// What a refused read answers: the empty value of the type.
template <class T>
const T& refused_value() {
  if constexpr (std::is_default_constructible_v<T>) {
    static const T none{};
    return none;
  } else {
    fault("read of a disposed value whose type has no empty value");
  }
}

NodeId new_signal(std::unique_ptr<AnyValue> value);
bool alive(NodeId id);
// The value of a live signal; null when the signal holds none yet (a memo before its
// first run), and when it is gone (after reporting the misuse, which may abort).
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
void at_round_end(std::function<void()> step);

// Sets the running observer (invalid for none) and returns the previous one.
NodeId swap_observer(NodeId observer);

}  // namespace vek::reactive::detail
