#pragma once
// Another program's exclusive hold on the database around one write of the window's, for the
// tests of writes that wait such a hold out.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "app/logic/kit/toast/toast.h"
#include "data/sql.h"

namespace vek::app::testing {

// Runs `write` while `other` holds the database, taking `sink`'s toasts meanwhile. When
// `lets_go`, the hold ends once a warning (the wait said) is among them, else after the
// write. Gives every toast taken.
template <class Sink, class Write>
std::vector<toast::Toast> while_held(data::sql::Connection& other, Sink& sink, bool lets_go, Write&& write) {
  using namespace std::chrono_literals;
  EXPECT_TRUE(other.execute_batch("BEGIN EXCLUSIVE").ok());
  std::vector<toast::Toast> taken;
  std::atomic<bool> done{false};
  std::thread intake([&] {
    const auto told = [&] {
      return std::any_of(taken.begin(), taken.end(),
                         [](const toast::Toast& t) { return t.kind == toast::ToastKind::Warning; });
    };
    while (!done && !(lets_go && told())) {
      for (auto& t : sink.take()) taken.push_back(std::move(t));
      std::this_thread::sleep_for(10ms);
    }
    if (lets_go) (void)other.execute_batch("COMMIT");
  });
  std::forward<Write>(write)();
  done = true;
  intake.join();
  if (!lets_go) {
    EXPECT_TRUE(other.execute_batch("COMMIT").ok());
  }
  for (auto& t : sink.take()) taken.push_back(std::move(t));
  return taken;
}

}  // namespace vek::app::testing
