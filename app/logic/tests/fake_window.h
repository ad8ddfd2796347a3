/*
 * Each wake takes the queued show requests, preference requests and widget layout out of the
 * shared mailbox in one locked step, then handles them under the window's own lock. Show requests
 * go one by one to answer(), which picks the reply from the mode and calls apply() to change the
 * stored state. Tests read the outcome through getters that take the same lock. Draining runs
 * inside wake(), on the caller's thread, so no event loop is needed.
 */
#pragma once
// A stand-in for the main window's answers to agent requests, for tests and the agent
// harness. It drains the mailbox as soon as it is woken and, by its mode, answers with
// its state (answer), refuses everything but a state query as a window with a dialog open
// (dialog), applies requests without ever answering (silent), or drops every reply
// (drop). Preference changes are applied in every mode.

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "agent/ui_bridge.h"
#include "app/logic/kit/platform/ui_waker.h"
#include "app/logic/window/frame/agent_requests.h"
#include "app/logic/window/mailbox/ui_mailbox.h"

namespace vek::app::testing {

enum class WindowMode { Answer, Dialog, Silent, Drop };

inline std::optional<WindowMode> parse_window_mode(std::string_view text) {
  if (text == "answer") return WindowMode::Answer;
  if (text == "dialog") return WindowMode::Dialog;
  if (text == "silent") return WindowMode::Silent;
  if (text == "drop") return WindowMode::Drop;
  return std::nullopt;
}

inline constexpr std::string_view kDialogOpen = window::kAgentDialogOpen;

class FakeWindow final : public platform::UiWaker {
 public:
  explicit FakeWindow(std::shared_ptr<window::Locked<window::UiMailbox>> mailbox,
                      WindowMode mode = WindowMode::Answer)
      : mailbox_(std::move(mailbox)), mode_(mode) {}

  // A handle whose writes wake this window.
  static window::MailboxHandle wire(const std::shared_ptr<FakeWindow>& window) {
    window::MailboxHandle h;
    h.ui = window->mailbox_;
    h.waker = window;
    return h;
  }

  void wake() override { drain(); }

  void drain() {
    std::vector<window::ShowRequest> requests;
    std::vector<window::UiPrefRequest> prefs;
    std::optional<std::vector<data::config::WidgetPref>> layout;
    {
      // This lock ends with the block, before mu_ is taken and replies are sent: the two mutexes
      // are never held together, and writers can post again while requests are being answered.
      std::lock_guard lock(mailbox_->mu);
      // Exchanging with an empty list takes each request out as it is read, so a second drain does
      // not answer it again.
      requests = std::exchange(mailbox_->value.show_requests, {});
      prefs = std::exchange(mailbox_->value.ui_pref_requests, {});
      layout = mailbox_->value.overview_widgets.take();
    }
    std::lock_guard lock(mu_);
    for (auto& p : prefs) applied_prefs_.push_back(std::move(p));
    // A drain that finds no layout keeps the one received earlier.
    if (layout) layout_ = std::move(layout);
    for (auto& r : requests) answer(std::move(r));
  }

  void set_mode(WindowMode mode) {
    std::lock_guard lock(mu_);
    mode_ = mode;
  }
  agent::WindowState state() const {
    std::lock_guard lock(mu_);
    return state_;
  }
  std::vector<window::UiPrefRequest> applied_prefs() const {
    std::lock_guard lock(mu_);
    return applied_prefs_;
  }
  std::optional<std::vector<data::config::WidgetPref>> layout() const {
    std::lock_guard lock(mu_);
    return layout_;
  }

 private:
  // Runs with mu_ already held by drain(). The mutex is not recursive, so nothing here may call
  // state() or the other locked getters.
  void answer(window::ShowRequest r) {
    if (mode_ == WindowMode::Drop) return;  // the reply goes unanswered
    if (!r.request) {
      // Storing the reply keeps it alive and unsent; under Drop it is destroyed with the request
      // instead.
      if (mode_ == WindowMode::Silent) return held_.push_back(std::move(r.reply));
      return r.reply.send(state_);
    }
    // Tested before apply(), so a refused request leaves the state as it was.
    if (mode_ == WindowMode::Dialog)
      return r.reply.send(
          Err(agent::AgentError{std::string(kDialogOpen), false, agent::ErrorCode::Conflict}));
    // Applied before the Silent test below, so state() shows the change although the sender hears
    // nothing.
    auto applied = apply(*r.request);
    if (mode_ == WindowMode::Silent) return held_.push_back(std::move(r.reply));
    if (applied) return r.reply.send(state_);
    r.reply.send(Err(agent::AgentError::not_found(std::move(*applied.error_text))));
  }

  // Success is the absence of a text: an empty Applied converts to true, and one with a message
  // converts to false.
  struct Applied {
    std::optional<std::string> error_text;
    explicit operator bool() const { return !error_text; }
  };

  Applied apply(const agent::WindowRequest& request) {
    return std::visit(
        [&](const auto& r) -> Applied {
          using T = std::decay_t<decltype(r)>;
          if constexpr (std::is_same_v<T, agent::ShowView>) {
            const bool known = std::find(std::begin(agent::kAvailableViews), std::end(agent::kAvailableViews),
                                         r.view) != std::end(agent::kAvailableViews);
            // Returns before state_ is assigned, so an unknown view leaves the window where it was
            // and its name goes back in a not-found error.
            if (!known) return {"no view named '" + r.view + "'"};
            state_ = {r.view, std::nullopt, std::nullopt};
          } else if constexpr (std::is_same_v<T, agent::ShowSecurity>) {
            state_ = {"security", r.ticker, std::nullopt};
          } else if constexpr (std::is_same_v<T, agent::ShowTag>) {
            state_ = {"tag", std::nullopt, r.tag};
          } else if constexpr (std::is_same_v<T, agent::ShowNote>) {
            state_ = {"notes", std::nullopt, std::nullopt};
          } else {
            state_ = {"performance", std::nullopt, std::nullopt};
          }
          return {};
        },
        request);
  }

  std::shared_ptr<window::Locked<window::UiMailbox>> mailbox_;
  // Guards the members below it; mailbox_ has its own mutex.
  mutable std::mutex mu_;
  WindowMode mode_;
  agent::WindowState state_{"overview", std::nullopt, std::nullopt};
  std::vector<window::WindowReply> held_;  // silent: kept, never answered
  std::vector<window::UiPrefRequest> applied_prefs_;
  std::optional<std::vector<data::config::WidgetPref>> layout_;
};

}  // namespace vek::app::testing
