// The reader's rules on small sources, the clash report over a folder, and the tree itself.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/type_names/type_names.h"

namespace vek::type_names {
namespace {

namespace fs = std::filesystem;

// Drops the line numbers, so the table below compares names and their order only; a missing, extra
// or reordered name makes the vectors differ.
std::vector<std::string> names(std::string_view source) {
  std::vector<std::string> out;
  for (const Definition& d : definitions(source)) out.push_back(d.name);
  return out;
}

// Each source mixes types that must be reported with lookalikes that must not, so a case fails
// both when the reader misses a definition and when it takes too much.
TEST(TypeNameReader, FindsTheTypesWithLinkageAndNothingElse) {
  struct Case {
    const char* what;
    const char* source;
    std::vector<std::string> expected;
  };
  // Expected names stand in source order, an outer type ahead of those nested in it: a::Outer,
  // then a::Outer::Kind. An inline namespace stays in the name (a::v1::U), though C++ would also
  // find that type as a::U. The empty list for specialisations covers their nested types too, so
  // Inner inside hash<a::X> must not appear.
  const Case cases[] = {
      {"nested and compound namespaces",
       "namespace a::b { struct X {}; namespace c { class Y final : public Z<int, 2> {}; } }\n"
       "namespace a { inline namespace v1 { union U { int i; }; } }",
       {"a::b::X", "a::b::c::Y", "a::v1::U"}},
      {"anonymous namespaces and function bodies have no linkage",
       "namespace a { namespace { struct Hidden {}; namespace b { struct Deeper {}; } }\n"
       "void f() { struct Local { void g() {} }; }\n"
       "auto l = [] { struct InLambda {}; };\n"
       "struct Kept {}; }",
       {"a::Kept"}},
      {"declarations, elaborated names and template parameters",
       "namespace a { struct Fwd; class Friendly { friend struct Other; };\n"
       "void g(struct stat* s); struct sockaddr_un addr{}; enum class E : int;\n"
       "template <class T, typename U = int> struct Box { T t; }; }",
       {"a::Friendly", "a::Box"}},
      {"specialisations belong to their templates",
       "namespace std { template <> struct hash<a::X> { struct Inner {}; size_t operator()(const a::X&) "
       "const; }; }\n"
       "namespace a { template <class T> struct is_box<Box<T>> : std::true_type {}; }",
       {}},
      {"enums and nested records",
       "namespace a { struct Outer { enum Kind : uint8_t { A, B }; struct Inner { int f() { return 1; } }; "
       "};\n"
       "enum class Phase { One, Two }; enum Plain { P }; }",
       {"a::Outer", "a::Outer::Kind", "a::Outer::Inner", "a::Phase", "a::Plain"}},
      {"a nested record defined out of line",
       "namespace a { struct Process::State { int pid; }; }",
       {"a::Process::State"}},
      {"comments, literals and directives",
       "// struct InComment {};\n/* struct InBlock {}; */\n"
       "#define DEFINE struct InMacro { \\\n  int x; }\n"
       "namespace a { const char* s = \"struct InString {\"; auto r = R\"x(struct InRaw { )x\";\n"
       "int n = 1'000; char q = '{'; char32_t w = U'}';\n"
       "struct Real {}; }",
       {"a::Real"}},
      {"C linkage blocks and attributes",
       "extern \"C\" { struct CType { int x; }; }\n"
       "namespace a { struct [[nodiscard]] Marked {}; struct alignas(64) Aligned {}; }",
       {"CType", "a::Marked", "a::Aligned"}},
      {"a namespace alias opens nothing", "namespace fs = std::filesystem; struct Top {};", {"Top"}},
  };
  for (const Case& c : cases) {
    // All cases share one EXPECT_EQ line, so without the trace a failure would not say which
    // source caused it.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(names(c.source), c.expected);
  }
  EXPECT_EQ(definitions("namespace a {\n\nstruct X {};\n}"), (std::vector<Definition>{{"a::X", 3}}));
}

// Owns one folder under the system's temporary directory for as long as the object lives; the
// destructor deletes it with everything written into it.
class ScratchTree {
 public:
  ScratchTree() {
    std::random_device rd;
    // The random suffix keeps test runs on one machine from reading each other's files.
    root_ = fs::temp_directory_path() / ("vek-type-names-" + std::to_string(rd()));
    fs::create_directories(root_);
  }
  ~ScratchTree() {
    std::error_code ec;
    // The error_code overload reports a failed delete through ec instead of throwing; an exception
    // leaving a destructor would end the test program.
    fs::remove_all(root_, ec);
  }
  void write(const std::string& relative, const std::string& text) const {
    // An ofstream creates a file but not its folders, so these have to exist first.
    fs::create_directories((root_ / relative).parent_path());
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // clashes reads the tree.
    std::ofstream(root_ / relative) << text;
  }
  const fs::path& root() const { return root_; }

 private:
  fs::path root_;
};

TEST(TypeNameClashes, NamesEveryFileThatDefinesTheNameAndSkipsBuildOutput) {
  ScratchTree tree;
  tree.write("core/derivation.h", "namespace vek::core {\nstruct Derivation { int a; };\n}\n");
  tree.write("core/fundamentals/comps.h", "namespace vek::core {\n\nstruct Derivation { long b; };\n}\n");
  // Neither type here clashes: the first has no linkage, and the second is
  // vek::core::comps::Derivation, a different qualified name.
  tree.write("core/comps.cpp",
             "namespace vek::core { namespace { struct Derivation {}; } }\n"
             "namespace vek::core::comps { struct Derivation {}; }\n");
  tree.write("app/one.cpp", "namespace vek::app { struct Row {}; }\n");
  tree.write("app/tests/two_test.cpp", "namespace vek::app { struct Row {}; }\n");
  // This file and the next three repeat vek::core::Derivation, so reading any of them would add a
  // place to the expected line. They stand for a build folder, node_modules, a hidden folder and a
  // file that is not C++.
  tree.write("build/test/gen.cpp", "namespace vek::core { struct Derivation {}; }\n");
  tree.write("tests/conformance/node_modules/x/y.h", "namespace vek::core { struct Derivation {}; }\n");
  tree.write(".git/x.h", "namespace vek::core { struct Derivation {}; }\n");
  tree.write("core/notes.md", "namespace vek::core { struct Derivation {}; }\n");

  std::vector<std::string> found;
  for (const Clash& c : clashes(tree.root())) found.push_back(describe(c));
  EXPECT_EQ(found, (std::vector<std::string>{
                       "vek::app::Row: app/one.cpp:1, app/tests/two_test.cpp:1",
                       "vek::core::Derivation: core/derivation.h:2, core/fundamentals/comps.h:3",
                   }));
}

TEST(TypeNamesInTheTree, EachNamespaceDefinesATypeNameOnce) {
  const fs::path root = VEK_SOURCE_ROOT;
  // Guards against a wrong root reading nothing and passing.
  ASSERT_GT(source_files(root).size(), 100u);
  // Gathers every clash before the check, so one run lists them all.
  std::string report;
  for (const Clash& c : clashes(root)) report += "\n  " + describe(c);
  EXPECT_TRUE(report.empty()) << "types defined twice in one namespace (rename one, or share one record):"
                              << report;
}

}  // namespace
}  // namespace vek::type_names
