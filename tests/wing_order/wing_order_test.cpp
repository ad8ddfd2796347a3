// The wing order's rules on small sources, a wrong-way include found in a made-up tree, and
// the tree itself against the list of includes still to be cut.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/wing_order/wing_order.h"

namespace vek::wing_order {
namespace {

namespace fs = std::filesystem;

// One path for each rank from 0 to 6, taken from both halves, then paths that must have none: a
// tests folder, a folder outside the wings, a name that merely starts like a wing, and files
// outside both halves.
TEST(WingOrderRules, RanksPathsByTheirWing) {
  const struct {
    const char* path;
    std::optional<int> rank;
  } cases[] = {
      {"app/logic/support/dotenv.h", 0},         {"app/ui/kit/toolkit/view.h", 1},
      {"app/logic/window/state/app_state.h", 2}, {"app/logic/services/jobs/jobs.h", 3},
      {"app/logic/flows/import/start.h", 4},     {"app/ui/pages/notes/page/notes_page_view.h", 5},
      {"app/logic/startup/startup.h", 6},        {"app/logic/tests/import_flow_test.cpp", std::nullopt},
      {"app/ui/gallery/main.cpp", std::nullopt}, {"core/money.h", std::nullopt},
      {"app/logic/pagesx/a.h", std::nullopt},    {"app/main.cpp", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(wing_rank(c.path), c.rank) << c.path;
}

TEST(WingOrderRules, ReadsQuotedIncludesOutsideComments) {
  // Nine lines, of which 2, 3 and 9 hold includes to be found. The comment and #define lines must
  // still be counted, or the last include would get too low a number. The text ends without a
  // newline, so the final line is covered as well.
  const std::string source =
      "#include <vector>\n"
      "#include \"app/logic/kit/a.h\"\n"
      "  #  include \"app/logic/pages/b.h\"  // trailing words\n"
      "// #include \"app/logic/pages/in_a_line_comment.h\"\n"
      "/* a block\n"
      "#include \"app/logic/pages/in_a_block.h\"\n"
      "*/\n"
      "#define X \"app/logic/pages/not_an_include.h\"\n"
      "#include \"app/logic/window/c.h\"";
  const std::vector<Include> found = includes(source);
  // ASSERT stops the test here on a wrong count, since the lines below index up to found[2].
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].target, "app/logic/kit/a.h");
  EXPECT_EQ(found[0].line, 2);
  EXPECT_EQ(found[1].target, "app/logic/pages/b.h");
  EXPECT_EQ(found[1].line, 3);
  EXPECT_EQ(found[2].target, "app/logic/window/c.h");
  EXPECT_EQ(found[2].line, 9);
}

TEST(WingOrderRules, NamesAWrongWayIncludeWithItsFileAndLine) {
  const fs::path root = fs::path(::testing::TempDir()) / "wing_order_tree";
  // The folder name is fixed, and a failed ASSERT below returns before the cleanup at the end, so
  // an earlier run's files may still be here.
  fs::remove_all(root);
  const auto write = [&](const std::string& rel, const std::string& text) {
    fs::create_directories((root / rel).parent_path());
    std::ofstream(root / rel) << text;
  };
  write("app/logic/kit/theme/tokens.h",
        "#pragma once\n#include \"app/logic/support/dotenv.h\"\n#include "
        "\"app/logic/window/state/app_state.h\"\n");
  // Allowed: pages (5) may include kit (1).
  write("app/logic/pages/notes/page.cpp", "#include \"app/logic/kit/theme/tokens.h\"\n");
  write("app/ui/window/frame/root_view.cpp", "#include \"app/ui/pages/notes/page_view.h\"\n");
  // Not reported although startup has the highest rank, because a tests folder has no rank to
  // compare with.
  write("app/logic/tests/page_test.cpp", "#include \"app/logic/startup/startup.h\"\n");
  // One page family reaching into another, on either side; its own family's files and the
  // logic twin of its own family are fine.
  write("app/logic/pages/chart/pane.cpp",
        "#include \"app/logic/pages/chart/pane.h\"\n#include \"app/logic/pages/tags/tag_state.h\"\n");
  write("app/ui/pages/notes/page_view.cpp",
        "#include \"app/logic/pages/notes/page.h\"\n\n#include \"app/logic/pages/security/styles.h\"\n");
  // The logic includes no widget, tests included.
  write("app/logic/tests/view_test.cpp", "#include \"app/ui/kit/toolkit/view.h\"\n");
  const std::vector<WrongWay> found = wrong_way_includes(root);
  // The results follow the sorted file paths, not the order of the writes: root_view.cpp is
  // written third and comes last.
  ASSERT_EQ(found.size(), 5u);
  EXPECT_EQ(describe(found[0]),
            "app/logic/kit/theme/tokens.h:3 includes app/logic/window/state/app_state.h (kit -> window)");
  EXPECT_EQ(
      describe(found[1]),
      "app/logic/pages/chart/pane.cpp:2 includes app/logic/pages/tags/tag_state.h (page chart -> page tags)");
  EXPECT_EQ(describe(found[2]),
            "app/logic/tests/view_test.cpp:1 includes app/ui/kit/toolkit/view.h (logic -> ui)");
  EXPECT_EQ(describe(found[3]),
            "app/ui/pages/notes/page_view.cpp:3 includes app/logic/pages/security/styles.h (page notes -> "
            "page security)");
  EXPECT_EQ(describe(found[4]),
            "app/ui/window/frame/root_view.cpp:1 includes app/ui/pages/notes/page_view.h (window -> pages)");
  fs::remove_all(root);
}

// Each entry is the including file, one space and the target, and has to match the key built in
// the test below exactly. Empty lines and lines starting with # are skipped.
std::set<std::string> known_wrong_way() {
  std::ifstream in(fs::path(VEK_SOURCE_ROOT) / "tests/wing_order/known_wrong_way.txt");
  std::set<std::string> out;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.front() != '#') out.insert(line);
  }
  return out;
}

// Checks the list in both directions: a wrong-way include not on it fails the test, and so does an
// entry whose include is no longer found. The list therefore has to shrink as includes are cut.
TEST(WingOrderInTheTree, NoIncludeRunsToTheRightOfItsWing) {
  const fs::path root = VEK_SOURCE_ROOT;
  const std::set<std::string> known = known_wrong_way();
  std::set<std::string> seen;
  std::string added;
  for (const WrongWay& w : wrong_way_includes(root)) {
    // The line number stays out of the key, so moving an include within its file does not make its
    // entry stale.
    const std::string key = w.file + " " + w.target;
    // An include that breaks two rules comes back twice with the same key; it is reported once,
    // under the first rule, and one entry covers it.
    if (seen.contains(key)) continue;
    seen.insert(key);
    if (!known.contains(key)) added += "\n  " + describe(w);
  }
  std::string gone;
  // seen holds known includes as well as new ones, so whatever is absent from it has left the
  // tree.
  for (const std::string& k : known) {
    if (!seen.contains(k)) gone += "\n  " + k;
  }
  // Both checks are EXPECT, so one run shows new includes and stale entries together.
  EXPECT_TRUE(added.empty())
      << "includes that run to a wing right of their own (support < kit < window < "
         "services < flows < pages < startup), from one page family into another, or "
         "from the logic into the ui; move the shared piece left (the kit or the window) "
         "instead:"
      << added;
  EXPECT_TRUE(gone.empty()) << "cut, so take them off tests/wing_order/known_wrong_way.txt:" << gone;
}

}  // namespace
}  // namespace vek::wing_order
