#pragma once
// The include order inside app/: both halves (app/logic, app/ui) hold the same wings, and a
// file may include its own wing or one to its left, never one to its right:
//   support < kit < window < services < flows < pages < startup
// A wing to the right builds on the ones before it; an include the other way ties a building
// block to what uses it, and the next change to the page breaks the block.
//
// Two more rules keep the pages siblings and the logic free of the widgets: a file of one page
// family (app/(logic|ui)/pages/<a>/) includes nothing of another (pages/<b>/), and nothing in
// app/logic includes app/ui. What two pages share lives in the kit or the window.
//
// Reads `#include "app/..."` lines as text; a library's tests/ folder stands
// outside the wings and may include anything of its library (but app/logic's tests no ui).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vek::wing_order {

// The wing's rank (0 = support … 6 = startup) of a path relative to the source root, such as
// "app/logic/kit/theme/tokens.h"; nothing for a path outside the wings.
std::optional<int> wing_rank(std::string_view path);

struct Include {
  std::string target;  // as written between the quotes
  int line = 0;
};

// The quoted includes of `source`, in order (comments and other directives left out).
std::vector<Include> includes(std::string_view source);

// The page family of a path under app/(logic|ui)/pages/, such as "notes" for
// "app/ui/pages/notes/page/notes_page_view.h"; nothing outside the pages.
std::optional<std::string> page_family(std::string_view path);

enum class Rule { WingOrder, PageToPage, LogicToUi };

struct WrongWay {
  std::string file;  // relative to the root, forward slashes
  int line = 0;
  std::string target;  // the included path
  Rule rule = Rule::WingOrder;
  friend bool operator==(const WrongWay&, const WrongWay&) = default;
};

// Every include in app/logic and app/ui below `root` that breaks one of the rules, in file and
// line order (an include that breaks two is listed under each).
std::vector<WrongWay> wrong_way_includes(const std::filesystem::path& root);

// "app/logic/kit/x.h:12 includes app/logic/window/state/app_state.h (kit -> window)",
// "… (page chart -> page tags)", "… (logic -> ui)".
std::string describe(const WrongWay& w);

}  // namespace vek::wing_order
