/*
 * Loads the recorded paths from the file beside the running executable once, on the first lookup,
 * and answers later lookups from that map.
 */
#include "test_data_dir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace vek::test {
namespace {

// Lines of "key path", written by the build beside the executable as <executable>.paths.
std::map<std::string, std::string, std::less<>> read_recorded() {
  std::error_code error;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  std::map<std::string, std::string, std::less<>> paths;
  std::ifstream in(exe.string() + ".paths");
  for (std::string line; std::getline(in, line);) {
    // Splits at the first space, so a path may contain spaces but a key may not.
    const auto space = line.find(' ');
    if (space == std::string::npos) continue;
    // The first line for a key wins.
    paths.emplace(line.substr(0, space), line.substr(space + 1));
  }
  return paths;
}

}  // namespace

const std::string& recorded_path(std::string_view key) {
  // Not changed after loading, so returned references stay valid.
  static const auto paths = read_recorded();
  const auto found = paths.find(key);
  if (found == paths.end()) {
    std::fprintf(stderr, "no path \"%.*s\" recorded beside this test executable\n",
                 static_cast<int>(key.size()), key.data());
    std::abort();
  }
  return found->second;
}

}  // namespace vek::test
