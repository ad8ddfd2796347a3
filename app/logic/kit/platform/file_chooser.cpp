/*
 * Works out the path a save or open dialog starts at, from the panel's folder, a suggested file
 * name and the home folder.
 */
#include "app/logic/kit/platform/file_chooser.h"

namespace vek::app::platform {

std::filesystem::path dialog_start(const std::filesystem::path& start_folder,
                                   const std::string& suggested_name,
                                   const std::optional<std::filesystem::path>& home) {
  std::filesystem::path out = start_folder;
  if (home && out.empty())
    out = *home;
  else if (home && out.is_relative())
    out = *home / out;
  // Appended last: "exports" and "a.csv" under home "/home/u" give "/home/u/exports/a.csv".
  if (!suggested_name.empty()) out /= suggested_name;
  return out;
}

}  // namespace vek::app::platform
