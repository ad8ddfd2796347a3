#pragma once
// The settings page's Save, run at once: the draft's changes written into one folder.

#include <filesystem>
#include <string>
#include <vector>

#include "app/logic/pages/settings/draft.h"
#include "app/logic/pages/settings/frame.h"
#include "reactive/reactive.h"

namespace vek::app::settings {

// Saves the draft as the page's Save does, its writes into `folder` on this thread; the keys
// not written as "key: error" (empty when all were). A live configuration given is reloaded
// by nothing: the caller reads the files again where it needs to.
inline std::vector<std::string> save_into(const SettingsDraft& draft, const std::filesystem::path& folder,
                                          reactive::Signal<core::config::LayeredConfig> live = {}) {
  std::vector<std::string> failures;
  SaveActions actions;
  actions.write = [&failures, folder](const Changes& changes) {
    std::vector<SaveFailure> out = write_changes(folder, changes);
    for (const SaveFailure& f : out) failures.push_back(failure_text(f));
    return out;
  };
  save_changes(draft, live, actions);
  return failures;
}

}  // namespace vek::app::settings
