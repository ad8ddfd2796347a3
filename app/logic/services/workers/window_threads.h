#pragma once
// Work the window hands off so the main thread never waits: opening and revealing files
// with the system, driving the UI bridge on a thread of its own, shutting a runtime
// down, and the refresh button's request to the background loop.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/logic/kit/platform/opener.h"
#include "app/logic/services/workers/ui_bridge.h"
#include "data/runtime.h"

namespace vek::app::state {
struct AppState;
}  // namespace vek::app::state

namespace vek::app::services {

// Opens the notes folder on a thread of its own; a failure is only logged.
void reveal_notes_folder(std::shared_ptr<platform::Opener> opener, std::filesystem::path folder);
// Opens an attachment on a thread of its own; a failure is only logged.
void open_attachment(std::shared_ptr<platform::Opener> opener, std::filesystem::path file);
// Shows classifications.toml in the file manager on a thread of its own; a failure is
// logged and raises the error toast "Couldn't open classifications.toml" naming `shown`.
void reveal_classifications(std::shared_ptr<platform::Opener> opener, std::filesystem::path path,
                            std::string shown);
// The body of reveal_classifications, on the calling thread.
void reveal_classifications_now(platform::Opener& opener, const std::filesystem::path& path,
                                const std::string& shown);

// Runs the UI bridge on a thread of its own until its inputs close; going away stops the
// bridge and waits for its round to end, so a run that ends leaves no thread behind.
class UiBridgeThread {
 public:
  explicit UiBridgeThread(UiBridgeInputs inputs);
  UiBridgeThread(const UiBridgeThread&) = delete;
  UiBridgeThread& operator=(const UiBridgeThread&) = delete;
  ~UiBridgeThread();

 private:
  std::shared_ptr<BridgeStop> stop_ = std::make_shared<BridgeStop>();
  std::thread thread_;
};

// Asks the background loop for an immediate price refresh without waiting: when a
// request is already pending, or the loop has gone, the press is dropped.
void request_refresh(const state::AppState& s);

}  // namespace vek::app::services
