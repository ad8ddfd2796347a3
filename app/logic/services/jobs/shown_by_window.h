#pragma once
// What the window held as stored at its last mailbox drain, for a loader to leave out the
// rows it would only hand back unchanged (the window compares and frees each one on its
// thread). The window never removes entries from these maps.

#include <mutex>
#include <string>

#include "app/logic/window/mailbox/ui_mailbox.h"

namespace vek::app::jobs {

struct ShownByWindow {
  state::OverviewCache overviews;
  state::PeriodsCache periods;
};

// Empty before the window's first drain.
inline ShownByWindow shown_by_window(const window::MailboxHandle& mailbox) {
  if (!mailbox.ui) return {};
  std::lock_guard lock(mailbox.ui->mu);
  return {mailbox.ui->value.shown_overviews, mailbox.ui->value.shown_periods};
}

// Whether the window already holds `value` under `symbol`.
template <class Map, class Value>
bool already_shown(const Map& shown, const std::string& symbol, const Value& value) {
  if (!shown) return false;
  auto it = shown->find(symbol);
  return it != shown->end() && it->second == value;
}

}  // namespace vek::app::jobs
