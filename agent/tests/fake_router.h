#pragma once
// A tool router for tests: fixed records, an "echo" tool that answers at once with its
// arguments, and a "hold" tool whose answer the test gives when it wants to.

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "agent/json_value.h"
#include "agent/router.h"

namespace vek::agent::testing {

inline std::shared_ptr<const JsonValue> parse_json(std::string_view text) {
  auto v = vek::core::json::parse(text);
  if (!v) return nullptr;
  return std::make_shared<const JsonValue>(std::move(v).value());
}

// What the "hold" calls are doing, keyed by their `key` argument.
class HeldCalls {
 public:
  void hold(const std::string& key, RpcReply reply, const CancelToken& cancel) {
    std::lock_guard lock(mu_);
    replies_[key] = std::move(reply);
    regs_.push_back(cancel.on_cancel([this, key] {
      std::lock_guard lock(mu_);
      cancelled_.push_back(key);
      cv_.notify_all();
    }));
    cv_.notify_all();
  }
  // Waits until a call with this key is being held.
  bool wait_held(const std::string& key, std::chrono::seconds limit = std::chrono::seconds(30)) {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, limit, [&] { return replies_.count(key) > 0; });
  }
  bool wait_cancelled(const std::string& key, std::chrono::seconds limit = std::chrono::seconds(30)) {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, limit, [&] {
      for (const auto& k : cancelled_)
        if (k == key) return true;
      return false;
    });
  }
  // Answers the held call with a text result naming its key.
  void release(const std::string& key) {
    RpcReply reply;
    {
      std::lock_guard lock(mu_);
      auto it = replies_.find(key);
      if (it == replies_.end()) return;
      reply = std::move(it->second);
      replies_.erase(it);
    }
    reply(RawJson{"{\"content\":[{\"text\":\"" + key + "\",\"type\":\"text\"}],\"isError\":false}"});
  }
  // Drops every held answer (each holds its session).
  void clear() {
    std::map<std::string, RpcReply> drop;
    std::vector<CancelRegistration> regs;
    std::lock_guard lock(mu_);
    drop.swap(replies_);
    regs.swap(regs_);
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::map<std::string, RpcReply> replies_;
  std::vector<std::string> cancelled_;
  std::vector<CancelRegistration> regs_;
};

class FakeRouter : public ToolRouter {
 public:
  FakeRouter(std::vector<ToolRecord> tools, std::shared_ptr<HeldCalls> held)
      : tools_(std::move(tools)), held_(std::move(held)) {}

  std::span<const ToolRecord> tools() const override { return tools_; }
  const ToolRecord* find(std::string_view name) const override {
    for (const auto& t : tools_)
      if (t.name == name) return &t;
    return nullptr;
  }
  void call(const ToolRecord& tool, JsonValue arguments, RequestContext ctx, RpcReply reply) override {
    if (tool.name == "hold") {
      const JsonValue* key = arguments.find("key");
      held_->hold(key ? key->text : "", std::move(reply), ctx.cancel);
      return;
    }
    // Any other tool echoes its name and arguments.
    vek::core::json::Writer w;
    w.begin_object().key("content").begin_array().begin_object();
    w.key("text").string(tool.name + " " + to_json_text(arguments));
    w.key("type").string("text");
    w.end_object().end_array().key("isError").boolean(false).end_object();
    reply(RawJson{w.take()});
  }

 private:
  std::vector<ToolRecord> tools_;
  std::shared_ptr<HeldCalls> held_;
};

inline ToolRecord tool_record(std::string name, std::string_view input_schema,
                              std::string_view output_schema = {}) {
  ToolRecord t;
  t.name = name;
  t.title = "Title of " + name;
  t.description = "Does " + name;
  t.input_schema = parse_json(input_schema);
  if (!output_schema.empty()) t.output_schema = parse_json(output_schema);
  return t;
}

// echo and hold, which every session test uses.
inline std::vector<ToolRecord> basic_tools() {
  return {tool_record("echo", R"({"properties":{},"type":"object"})"),
          tool_record("hold", R"({"properties":{"key":{"type":"string"}},"type":"object"})")};
}

}  // namespace vek::agent::testing
