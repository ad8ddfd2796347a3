#include "reactive/graph.h"
#include "reactive/hold.h"
#include "reactive/run_count.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace vek::reactive::detail {

class Graph;

namespace {
// The graphs of the threads alive now. A handle that names none of them is not a handle of
// another thread but a stale or overwritten one (a callback called through the wrong type,
// a dangling reference); the fault says which. Never destroyed: threads end after statics.
std::mutex& graphs_mu() {
  static auto* mu = new std::mutex;
  return *mu;
}
std::vector<const Graph*>& live_graphs() {
  static auto* graphs = new std::vector<const Graph*>;
  return *graphs;
}
bool is_live_graph(const Graph* g) {
  std::lock_guard lock(graphs_mu());
  return std::find(live_graphs().begin(), live_graphs().end(), g) != live_graphs().end();
}
}  // namespace

enum class Kind : uint8_t { Free, Signal, Effect, Scope };

struct Node {
  Kind kind = Kind::Free;
  uint32_t gen = 0;
  NodeId owner;
  // Signal.
  std::unique_ptr<AnyValue> value;
  std::vector<NodeId> subscribers;
  // Effect.
  std::shared_ptr<std::function<void()>> body;
  std::vector<NodeId> sources;
  NodeId run_scope;  // owns what the last run created
  // The run scope of an effect: that effect (a run scope has no owner).
  NodeId run_of;
  uint64_t order = 0;
  bool queued = false;
  // A memo: on its effect, the signal it writes; on that signal, the effect.
  NodeId memo;
  // Scope (and the run scope of an effect).
  std::vector<NodeId> owned;
  std::vector<std::function<void()>> cleanups;
  // A held scope: the effects under it that came due meanwhile, in the order they did.
  bool held = false;
  std::vector<NodeId> waiting;
};

class Graph {
 public:
  Graph() {
    {
      std::lock_guard lock(graphs_mu());
      live_graphs().push_back(this);
    }
    root_ = make(Kind::Scope, NodeId{});
  }
  Graph(const Graph&) = delete;
  Graph& operator=(const Graph&) = delete;
  ~Graph() {
    std::lock_guard lock(graphs_mu());
    std::erase(live_graphs(), this);
  }

  Node* get(NodeId id) {
    if (!id.valid()) return nullptr;
    if (id.graph != this)
      fault(is_live_graph(id.graph) ? "reactive value used on a thread other than the one that made it"
                                    : "reactive handle that no live graph made: overwritten, or read through "
                                      "a wrong type, or its thread has ended");
    if (id.index >= nodes_.size()) return nullptr;
    Node& n = nodes_[id.index];
    if (n.kind == Kind::Free || n.gen != id.gen) return nullptr;
    return &n;
  }

  NodeId make(Kind kind, NodeId owner) {
    uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = static_cast<uint32_t>(nodes_.size());
      nodes_.emplace_back();
    }
    Node& n = nodes_[index];
    n.kind = kind;
    n.owner = owner;
    n.order = ++order_counter_;
    NodeId id{this, index, n.gen};
    if (Node* o = get(owner)) o->owned.push_back(id);
    return id;
  }

  void release(NodeId id) {
    Node& n = nodes_[id.index];
    n.kind = Kind::Free;
    ++n.gen;
    n.owner = {};
    n.subscribers.clear();
    n.sources.clear();
    n.run_scope = {};
    n.run_of = {};
    n.memo = {};
    n.queued = false;
    n.owned.clear();
    n.cleanups.clear();
    if (n.held) --held_count_;
    n.held = false;
    n.waiting.clear();
    std::erase(holds_due_, id);
    // Values and bodies may own handles whose release re-enters the graph; drop them last.
    auto value = std::move(n.value);
    auto body = std::move(n.body);
    free_.push_back(id.index);
  }

  void unsubscribe_all(Node& effect, NodeId self) {
    for (NodeId src : effect.sources) {
      if (Node* s = get(src)) std::erase(s->subscribers, self);
    }
    effect.sources.clear();
  }

  // Runs clean-ups and disposes what the scope owns, keeping the scope itself.
  void clear_scope(NodeId scope) {
    Node* s = get(scope);
    if (!s) return;
    auto owned = std::move(s->owned);
    s->owned.clear();
    // Children first (newest first), so their clean-ups still see this scope's signals.
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
      Node* c = get(*it);
      if (c && c->kind != Kind::Signal) dispose(*it);
    }
    s = get(scope);
    if (!s) return;
    auto cleanups = std::move(s->cleanups);
    s->cleanups.clear();
    for (auto it = cleanups.rbegin(); it != cleanups.rend(); ++it) (*it)();
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
      if (get(*it)) dispose(*it);
    }
  }

  void dispose(NodeId id) {
    Node* n = get(id);
    if (!n) return;
    if (Node* o = get(n->owner)) std::erase(o->owned, id);
    switch (n->kind) {
      case Kind::Signal:
        for (NodeId sub : n->subscribers) {
          if (Node* e = get(sub)) std::erase(e->sources, id);
        }
        break;
      case Kind::Effect: {
        unsubscribe_all(*n, id);
        NodeId rs = n->run_scope;
        clear_scope(rs);
        if (get(rs)) release(rs);
        break;
      }
      case Kind::Scope: clear_scope(id); break;
      case Kind::Free: return;
    }
    if (get(id)) release(id);
  }

  void run_effect(NodeId id) {
    Node* n = get(id);
    if (!n) return;
    n->queued = false;
    unsubscribe_all(*n, id);
    clear_scope(n->run_scope);
    n = get(id);
    if (!n) return;
    auto body = n->body;  // keeps the body alive should it dispose its own effect
    struct Restore {
      Graph& g;
      NodeId observer, scope;
      ~Restore() {
        g.observer_ = observer;
        g.current_ = scope;
      }
    } restore{*this, observer_, current_};
    observer_ = id;
    current_ = n->run_scope;
    if (!counters_.empty()) count_run(*n);
    (*body)();
  }

  // Adds the run to every counter of a scope the effect lives under.
  void count_run(const Node& effect) {
    NodeId at = effect.owner;
    while (Node* n = get(at)) {
      for (const auto& [scope, runs] : counters_)
        if (scope == at) ++*runs;
      at = n->owner.valid() ? n->owner : n->run_of;
    }
  }

  // The nearest held scope the effect lives under; null when none is.
  Node* holder_of(const Node& effect) {
    NodeId at = effect.owner;
    while (Node* n = get(at)) {
      if (n->held) return n;
      at = n->owner.valid() ? n->owner : n->run_of;
    }
    return nullptr;
  }

  // A memo's signal read while its effect waits under a held scope: the effect runs first,
  // so whoever reads gets a value as new as its inputs. The run clears its queued mark, so
  // the release passes over it unless a later change queues it again.
  void settle_held(const Node& signal) {
    if (held_count_ == 0 || !signal.memo.valid() || signal.kind != Kind::Signal) return;
    const NodeId fx = signal.memo;
    if (Node* e = get(fx); e && e->queued && holder_of(*e)) run_effect(fx);
  }

  // A memo someone outside its held scope reads keeps up, so that reader never works from a
  // value older than its inputs.
  // A memo read by such a memo counts too.
  bool read_outside(const Node& effect, const Node* holder, int depth = 0) {
    const Node* out = get(effect.memo);
    if (!out || depth > 64) return false;
    for (NodeId sub : out->subscribers) {
      const Node* reader = get(sub);
      if (!reader) continue;
      if (holder_of(*reader) != holder || read_outside(*reader, holder, depth + 1)) return true;
    }
    return false;
  }

  // Holding waits for the round in progress, so what the change that asked for it queued
  // (a page's own reaction to being left) still runs; releasing queues what waited.
  void set_held(NodeId scope, bool held) {
    Node* s = get(scope);
    if (!s || s->kind != Kind::Scope) return;
    if (held) {
      if (s->held) return;
      if (flushing_ || batch_depth_ > 0) {
        if (std::find(holds_due_.begin(), holds_due_.end(), scope) == holds_due_.end())
          holds_due_.push_back(scope);
        return;
      }
      s->held = true;
      ++held_count_;
      return;
    }
    std::erase(holds_due_, scope);
    if (!s->held) return;
    s->held = false;
    --held_count_;
    auto waiting = std::move(s->waiting);
    s->waiting.clear();
    for (NodeId id : waiting) {
      // Still marked queued, so a change meanwhile did not queue it twice.
      if (Node* e = get(id); e && e->queued) pending_.emplace(e->order, id);
    }
    flush();
  }

  void apply_due_holds() {
    auto due = std::move(holds_due_);
    holds_due_.clear();
    for (NodeId scope : due) {
      if (Node* s = get(scope); s && !s->held) {
        s->held = true;
        ++held_count_;
      }
    }
  }

  void queue(NodeId sub) {
    Node* e = get(sub);
    if (!e || e->kind != Kind::Effect || e->queued || sub == observer_) return;
    e->queued = true;
    pending_.emplace(e->order, sub);
  }

  void flush() {
    if (flushing_ || batch_depth_ > 0) return;
    flushing_ = true;
    struct Done {
      Graph& g;
      ~Done() { g.flushing_ = false; }
    } done{*this};
    try {
      for (;;) {
        while (!pending_.empty()) {
          auto [order, id] = *pending_.begin();
          pending_.erase(pending_.begin());
          Node* e = get(id);
          if (!e || e->order != order) continue;
          if (held_count_ > 0) {
            if (Node* holder = holder_of(*e); holder && !read_outside(*e, holder)) {
              holder->waiting.push_back(id);
              continue;
            }
          }
          run_effect(id);
        }
        if (round_end_.empty()) break;
        // What they change starts a further pass of the same round.
        auto steps = std::move(round_end_);
        round_end_.clear();
        const NodeId observer = std::exchange(observer_, NodeId{});
        struct Back {
          Graph& g;
          NodeId observer;
          ~Back() { g.observer_ = observer; }
        } back{*this, observer};
        for (auto& step : steps) step();
      }
      apply_due_holds();
    } catch (...) {
      // A throwing body drops the rest of this round rather than leaving effects marked.
      for (auto& [order, id] : pending_) {
        if (Node* e = get(id)) e->queued = false;
      }
      pending_.clear();
      round_end_.clear();
      throw;
    }
  }

  std::deque<Node> nodes_;
  std::vector<uint32_t> free_;
  std::map<uint64_t, NodeId> pending_;
  uint64_t order_counter_ = 0;
  NodeId root_;
  NodeId current_;
  NodeId observer_;
  int batch_depth_ = 0;
  bool flushing_ = false;
  int held_count_ = 0;
  std::vector<NodeId> holds_due_;
  std::vector<std::function<void()>> round_end_;
  std::vector<std::pair<NodeId, uint64_t*>> counters_;
};

namespace {

Graph& graph() {
  thread_local Graph g;
  return g;
}

NodeId owner_for_new() {
  Graph& g = graph();
  return g.get(g.current_) ? g.current_ : g.root_;
}

}  // namespace

void fault(const char* what) {
  std::fprintf(stderr, "reactive: %s\n", what);
  std::fflush(stderr);
  std::abort();
}

namespace {

#ifdef NDEBUG
std::atomic<MisusePolicy> policy{MisusePolicy::Refuse};
#else
std::atomic<MisusePolicy> policy{MisusePolicy::Abort};
#endif

std::function<void(const char*)>& reporter() {
  static std::function<void(const char*)> r;
  return r;
}

}  // namespace

MisusePolicy misuse_policy() { return policy.load(); }
void set_misuse_policy(MisusePolicy p) { policy.store(p); }
void set_misuse_reporter(std::function<void(const char*)> report) { reporter() = std::move(report); }

void misuse(const char* what) {
  if (policy.load() == MisusePolicy::Abort) fault(what);
  if (reporter()) {
    reporter()(what);
  } else {
    std::fprintf(stderr, "reactive: %s (refused)\n", what);
  }
}

NodeId new_signal(std::unique_ptr<AnyValue> value) {
  Graph& g = graph();
  NodeId id = g.make(Kind::Signal, owner_for_new());
  g.nodes_[id.index].value = std::move(value);
  return id;
}

bool alive(NodeId id) { return id.valid() && graph().get(id) != nullptr; }

AnyValue* value_of(NodeId id) {
  Node* n = graph().get(id);
  if (n) graph().settle_held(*n);
  if (!n || n->kind != Kind::Signal) {
    misuse("read or write of a disposed signal");
    return nullptr;
  }
  return n->value.get();
}

AnyValue* try_value_of(NodeId id) {
  Node* n = graph().get(id);
  if (n) graph().settle_held(*n);
  return n && n->kind == Kind::Signal ? n->value.get() : nullptr;
}

void replace_value(NodeId id, std::unique_ptr<AnyValue> value) {
  Graph& g = graph();
  Node* n = g.get(id);
  if (!n || n->kind != Kind::Signal) return misuse("write of a disposed signal");
  n->value = std::move(value);
  // Only a memo's first run puts a value in place: that links the memo's effect and signal.
  if (Node* fx = g.get(g.observer_); fx && fx->kind == Kind::Effect) {
    fx->memo = id;
    n->memo = g.observer_;
  }
}

void track(NodeId id) {
  Graph& g = graph();
  Node* s = g.get(id);
  if (!s) return misuse(id.valid() ? "read of a disposed signal" : "read of a signal that was never created");
  Node* e = g.get(g.observer_);
  if (!e) return;
  if (std::find(e->sources.begin(), e->sources.end(), id) != e->sources.end()) return;
  e->sources.push_back(id);
  s->subscribers.push_back(g.observer_);
}

void notify(NodeId id) {
  Graph& g = graph();
  Node* s = g.get(id);
  if (!s) return misuse("write of a disposed signal");
  auto subs = s->subscribers;
  for (NodeId sub : subs) g.queue(sub);
  g.flush();
}

NodeId new_effect(std::function<void()> body) {
  Graph& g = graph();
  NodeId id = g.make(Kind::Effect, owner_for_new());
  NodeId rs = g.make(Kind::Scope, NodeId{});
  Node& n = g.nodes_[id.index];
  n.body = std::make_shared<std::function<void()>>(std::move(body));
  n.run_scope = rs;
  g.nodes_[rs.index].run_of = id;
  g.run_effect(id);
  return id;
}

void dispose_node(NodeId id) {
  if (!id.valid()) return;
  Graph& g = graph();
  // The root lives as long as the thread; disposing it only empties it.
  if (id == g.root_)
    g.clear_scope(id);
  else
    g.dispose(id);
}

NodeId root_scope() { return graph().root_; }

NodeId current_scope() { return owner_for_new(); }

NodeId new_scope(NodeId parent) {
  Graph& g = graph();
  if (!g.get(parent)) {
    // Refused: the scope belongs to the root and lives until disposed by hand.
    misuse("child of a disposed scope");
    return g.make(Kind::Scope, g.root_);
  }
  return g.make(Kind::Scope, parent);
}

NodeId enter_scope(NodeId scope) {
  Graph& g = graph();
  NodeId prev = g.current_;
  g.current_ = scope;
  return prev;
}

void add_cleanup(std::function<void()> fn) {
  Graph& g = graph();
  g.get(owner_for_new())->cleanups.push_back(std::move(fn));
}

void hold_scope(NodeId scope, bool held) { graph().set_held(scope, held); }

void at_round_end(std::function<void()> step) {
  Graph& g = graph();
  if (!g.flushing_ && g.batch_depth_ == 0) {
    const NodeId observer = swap_observer({});
    step();
    swap_observer(observer);
    return;
  }
  g.round_end_.push_back(std::move(step));
}

void begin_batch() { ++graph().batch_depth_; }

void end_batch() {
  Graph& g = graph();
  if (--g.batch_depth_ == 0) g.flush();
}

void count_runs_below(NodeId scope, uint64_t* runs) { graph().counters_.emplace_back(scope, runs); }

void stop_counting(uint64_t* runs) {
  std::erase_if(graph().counters_, [runs](const auto& c) { return c.second == runs; });
}

NodeId swap_observer(NodeId observer) {
  Graph& g = graph();
  NodeId prev = g.observer_;
  g.observer_ = observer;
  return prev;
}

}  // namespace vek::reactive::detail
