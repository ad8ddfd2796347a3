#pragma once
// Finds class, struct, union and enum names defined more than once in one namespace across
// the source tree. Two records of one name link as one: the linker keeps a single copy of
// each inline member for both layouts, so one of them runs on an object of the wrong shape.
// The compiler sees one file at a time and cannot tell; this reads every file.
//
// A light reader of C++ text, not a compiler: it follows namespaces, class bodies and other
// braces, and skips comments, literals and preprocessor lines. Types inside anonymous
// namespaces and function bodies have no linkage and are left out; so are forward
// declarations, elaborated type names and specialisations of templates named elsewhere.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vek::type_names {

struct Definition {
  std::string name;  // qualified, e.g. "vek::core::Derivation"; nested types as "Outer::Inner"
  int line = 0;
  friend bool operator==(const Definition&, const Definition&) = default;
};

// The types with linkage that `source` defines, in order.
std::vector<Definition> definitions(std::string_view source);

struct Place {
  std::string file;  // relative to the scanned root, with forward slashes
  int line = 0;
};

struct Clash {
  std::string name;
  std::vector<Place> places;  // one per file, in path order
};

// Every C++ source and header below `root`, except hidden folders, build folders and
// node_modules, in path order.
std::vector<std::filesystem::path> source_files(const std::filesystem::path& root);

// Names defined in two or more files below `root`, in name order.
std::vector<Clash> clashes(const std::filesystem::path& root);

// "vek::core::Derivation: core/derivation.h:20, core/fundamentals/comps.h:45".
std::string describe(const Clash& c);

}  // namespace vek::type_names
