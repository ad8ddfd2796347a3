#pragma once
// The host object through which agents rearrange the window's customizable surfaces, take
// the user somewhere and read what the window shows. The window does the work on its own
// thread; the bridge waits a bounded time for its answer.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "agent/cancel.h"
#include "agent/dto/ui.h"
#include "agent/reply.h"

namespace vek::agent {

// One item of a surface change: an item id and whether it shows.
struct SetUiItem {
  std::string id;
  bool visible = true;
  friend bool operator==(const SetUiItem&, const SetUiItem&) = default;
};

// What an agent asks the window to show.
struct ShowView {
  std::string view;
};
struct ShowSecurity {
  std::string ticker;
  std::optional<std::string> module;
  std::optional<std::string> range;
};
struct ShowTag {
  std::string tag;
};
struct ShowNote {
  std::string note_id;
};
struct ShowPerformance {
  std::string range;
};
using WindowRequest = std::variant<ShowView, ShowSecurity, ShowTag, ShowNote, ShowPerformance>;

// Where the window is: its page and the subject of a security or tag page.
struct WindowState {
  std::string view;
  std::optional<std::string> selected_security;
  std::optional<std::string> selected_tag;
  friend bool operator==(const WindowState&, const WindowState&) = default;
};

// The primary views an agent may open, in the order agents see them.
inline constexpr std::string_view kAvailableViews[] = {
    "overview",     "holdings", "allocation", "performance", "chart",
    "transactions", "accounts", "notes",      "tags",        "settings"};

class UiBridge {
 public:
  virtual ~UiBridge() = default;
  virtual void list_surfaces(CancelToken cancel, AgentReply<std::vector<dto::UiSurfaceDtoInner>> reply) = 0;
  // No items with reset false is refused; reset restores the defaults.
  virtual void set_ui_preferences(std::string surface_id, std::optional<std::vector<SetUiItem>> items,
                                  bool reset, CancelToken cancel,
                                  AgentReply<dto::UiSurfaceDtoInner> reply) = 0;
  virtual void get_app_state(CancelToken cancel, AgentReply<dto::AppStateDto> reply) = 0;
  virtual void show_in_app(WindowRequest request, CancelToken cancel, AgentReply<dto::AppStateDto> reply) = 0;
};

}  // namespace vek::agent
