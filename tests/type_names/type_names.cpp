/*
 * Finds classes, structs, unions and enums whose qualified name is defined in more than one source
 * file under a folder. Each file is cut into simple tokens, without comments, directives or
 * numbers, and a reader walks them once with a stack of scopes that supplies the qualified names
 * and marks local code, whose names are left out. The definitions of all files are then grouped by
 * name, and a name with two or more places is a clash. Nothing is preprocessed: macros are not
 * expanded and every branch of an #if is read.
 */
#include "tests/type_names/type_names.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <utility>

namespace vek::type_names {

namespace {
namespace type_names_detail {

struct Token {
  std::string text;  // an identifier, "::", a string placeholder "\"", or one punctuation character
  int line = 0;
};

bool ident_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool ident_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Skips a quoted literal starting at the opening quote; returns the index past its end.
size_t skip_quoted(std::string_view s, size_t i, int& line) {
  const char quote = s[i++];
  while (i < s.size() && s[i] != quote) {
    // Steps over the backslash, so an escaped quote does not close the literal. An escaped line
    // end is still counted below.
    if (s[i] == '\\' && i + 1 < s.size()) ++i;
    if (s[i] == '\n') ++line;
    ++i;
  }
  // An unclosed literal runs to the end of the text; the minimum keeps the index in range.
  return std::min(i + 1, s.size());
}

// R"delim( ... )delim", starting at the opening quote.
size_t skip_raw(std::string_view s, size_t i, int& line) {
  const size_t open = s.find('(', i);
  if (open == std::string_view::npos) return s.size();
  // The closing mark repeats the delimiter: for R"x(a)x" the text between the quote and the
  // parenthesis is x, so the search is for )x" and a plain quote inside does not end the literal.
  const std::string close = ")" + std::string(s.substr(i + 1, open - i - 1)) + "\"";
  const size_t end = s.find(close, open);
  const size_t stop = end == std::string_view::npos ? s.size() : end + close.size();
  line += static_cast<int>(std::count(s.begin() + static_cast<std::ptrdiff_t>(i),
                                      s.begin() + static_cast<std::ptrdiff_t>(stop), '\n'));
  return stop;
}

std::vector<Token> tokenize(std::string_view s) {
  std::vector<Token> out;
  int line = 1;
  bool line_start = true;  // only white space so far on this line
  size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '\n') {
      ++line;
      line_start = true;
      ++i;
      continue;
    }
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
      while (i < s.size() && s[i] != '\n') ++i;
      continue;
    }
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      const size_t end = s.find("*/", i + 2);
      const size_t stop = end == std::string_view::npos ? s.size() : end + 2;
      line += static_cast<int>(std::count(s.begin() + static_cast<std::ptrdiff_t>(i),
                                          s.begin() + static_cast<std::ptrdiff_t>(stop), '\n'));
      i = stop;
      continue;
    }
    if (c == '#' && line_start) {
      // A directive runs to the end of the line, and on past escaped line ends.
      while (i < s.size() && s[i] != '\n') {
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '\n') {
          ++line;
          ++i;
        }
        ++i;
      }
      // The line end itself is left unread, so the top of the loop counts it and sets line_start
      // again.
      continue;
    }
    line_start = false;
    if (c == '"' || c == '\'') {
      i = skip_quoted(s, i, line);
      out.push_back({"\"", line});
      continue;
    }
    if (std::isdigit(static_cast<unsigned char>(c))) {
      // Digit separators (1'000) are not character literals.
      while (i < s.size() && (ident_char(s[i]) || s[i] == '.' || s[i] == '\'')) ++i;
      continue;
    }
    if (ident_start(c)) {
      const size_t start = i;
      while (i < s.size() && ident_char(s[i])) ++i;
      std::string word(s.substr(start, i - start));
      // The prefix must touch the quote. Without this case the raw text would be read with escape
      // rules, and its quotes and braces could upset the scopes.
      if (i < s.size() && s[i] == '"' && !word.empty() && word.back() == 'R' &&
          (word == "R" || word == "u8R" || word == "uR" || word == "UR" || word == "LR")) {
        i = skip_raw(s, i, line);
        // The line count has already moved past the literal, so the placeholder carries the line
        // on which it ends.
        out.push_back({"\"", line});
        continue;
      }
      if (i < s.size() && (s[i] == '"' || s[i] == '\'') &&
          (word == "u8" || word == "u" || word == "U" || word == "L")) {
        i = skip_quoted(s, i, line);
        out.push_back({"\"", line});
        continue;
      }
      out.push_back({std::move(word), line});
      continue;
    }
    if (c == ':' && i + 1 < s.size() && s[i + 1] == ':') {
      out.push_back({"::", line});
      i += 2;
      continue;
    }
    out.push_back({std::string(1, c), line});
    ++i;
  }
  return out;
}

bool is_identifier(const std::string& t) { return !t.empty() && ident_start(t[0]); }

struct Scope {
  std::string prefix;  // the qualified name of what is declared inside
  bool local = false;  // inside an anonymous namespace, a function body or an initialiser
};

// Every step moves i_ forward, so the walk ends. The tokens own their text, so the source need not
// outlive the constructor. run() moves the result out and is meant for one call.
class Reader {
 public:
  explicit Reader(std::string_view source) : tokens_(tokenize(source)) { scopes_.push_back({}); }

  std::vector<Definition> run() {
    while (i_ < tokens_.size()) step();
    return std::move(found_);
  }

 private:
  // Past the end this gives an empty string, which equals no token, so lookahead such as at(i_ +
  // 2) needs no bounds check.
  const std::string& at(size_t k) const {
    static const std::string kEnd;
    return k < tokens_.size() ? tokens_[k].text : kEnd;
  }

  const Scope& current() const { return scopes_.back(); }

  std::string qualify(const std::string& name) const {
    return current().prefix.empty() ? name : current().prefix + "::" + name;
  }

  void open(Scope s) { scopes_.push_back(std::move(s)); }
  void close() {
    // The outermost scope is never popped, so a surplus closing brace, as from two #if branches,
    // leaves current() valid.
    if (scopes_.size() > 1) scopes_.pop_back();
  }

  void step() {
    const std::string& t = at(i_);
    if (t == "namespace") return namespace_head();
    if (t == "extern" && at(i_ + 1) == "\"" && at(i_ + 2) == "{") {
      // The block adds no name and is not local, so its scope is a copy of the current one. open()
      // takes it by value, which makes the copy before the stack can grow.
      open(current());
      i_ += 3;
      return;
    }
    if (t == "struct" || t == "class" || t == "union" || t == "enum") return class_head();
    // Braces not taken by a namespace, linkage block or record head belong to a function body or
    // an initialiser, so whatever they hold is local.
    if (t == "{") open({current().prefix, true});
    if (t == "}") close();
    ++i_;
  }

  // namespace a::b {   namespace {   namespace a = b;
  void namespace_head() {
    std::string name;
    size_t k = i_ + 1;
    while (is_identifier(at(k)) || at(k) == "::") {
      // Dropping the keyword turns a::inline b into a::b.
      if (at(k) != "inline") name += at(k);
      ++k;
    }
    if (at(k) != "{") {  // an alias, or something this reader does not follow
      // "using namespace std;" also ends here; no scope is opened and the walk goes on from the
      // semicolon.
      i_ = k;
      return;
    }
    if (name.empty())
      open({current().prefix, true});
    else
      open({qualify(name), current().local});
    i_ = k + 1;
  }

  // Skips [[attributes]], alignas(...) and __attribute__((...)) at k.
  size_t skip_attributes(size_t k) const {
    for (;;) {
      if (at(k) == "[" && at(k + 1) == "[") {
        k += 2;
        while (k < tokens_.size() && !(at(k) == "]" && at(k + 1) == "]")) ++k;
        k += 2;
      } else if ((at(k) == "alignas" || at(k) == "__attribute__") && at(k + 1) == "(") {
        // Nested parentheses are counted: in alignas(alignof(T)) the depth goes 1, 2, 1, 0 and the
        // scan stops after the outer one.
        int depth = 0;
        ++k;
        do {
          if (at(k) == "(") ++depth;
          if (at(k) == ")") --depth;
          ++k;
        } while (k < tokens_.size() && depth > 0);
      } else {
        return k;
      }
    }
  }

  // struct Name [final] [: bases] {   and the enum, class and union forms.
  void class_head() {
    const int line = tokens_[i_].line;
    size_t k = i_ + 1;
    if (at(i_) == "enum" && (at(k) == "class" || at(k) == "struct")) ++k;
    k = skip_attributes(k);
    std::string name;
    // Collects a qualified name, so struct a::B yields a::B. A second identifier not joined by
    // "::" ends it.
    while (is_identifier(at(k)) && at(k) != "final") {
      name += at(k++);
      if (at(k) != "::") break;
      name += at(k++);
    }
    // A specialisation (Name<...>) belongs to the template it specialises.
    const bool specialisation = at(k) == "<";
    // The tokenizer splits ">>" into two tokens, so Name<A<B>> counts 1, 2, 1, 0 and ends at the
    // right bracket.
    if (specialisation) {
      int depth = 0;
      do {
        if (at(k) == "<") ++depth;
        if (at(k) == ">") --depth;
        ++k;
      } while (k < tokens_.size() && depth > 0);
    }
    if (at(k) == "final") ++k;
    // Passes over base classes or an enum's underlying type. Stopping at a semicolon keeps a
    // bit-field or forward enum from running into a later body.
    if (at(k) == ":") {
      while (k < tokens_.size() && at(k) != "{" && at(k) != ";") ++k;
    }
    if (at(k) != "{") {  // a declaration, an elaborated type name or a template parameter
      // Only the keyword is consumed. In "template <class T> struct Box {" the walk goes on from T
      // and still meets struct Box.
      i_ = i_ + 1;
      return;
    }
    // Rejects a name left ending in "::". For a one-letter name the start index wraps to a huge
    // value, find() then gives npos, and the name counts as complete.
    const bool named = !name.empty() && name.find("::", name.size() - 2) == std::string::npos;
    if (named && !specialisation && !current().local) found_.push_back({qualify(name), line});
    // Whatever is nested in an unnamed record or a specialisation is left out too.
    open({named ? qualify(name) : current().prefix, current().local || !named || specialisation});
    i_ = k + 1;
  }

  std::vector<Token> tokens_;
  size_t i_ = 0;
  std::vector<Scope> scopes_;
  std::vector<Definition> found_;
};

// Looks at the last path part only: build and build-debug are skipped, builder is not.
bool skipped_folder(const std::filesystem::path& p) {
  const std::string name = p.filename().string();
  return name.starts_with(".") || name == "build" || name.starts_with("build-") ||
         name.starts_with("cmake-build") || name == "node_modules";
}

bool source_extension(const std::filesystem::path& p) {
  static const std::set<std::string> kExtensions = {".h", ".hpp", ".cpp", ".cc", ".cxx"};
  return kExtensions.count(p.extension().string()) > 0;
}

// A file that cannot be opened reads as empty text and so defines nothing.
std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace type_names_detail
}  // namespace

std::vector<Definition> definitions(std::string_view source) {
  return type_names_detail::Reader(source).run();
}

std::vector<std::filesystem::path> source_files(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  std::vector<fs::path> out;
  std::error_code ec;
  // An error while opening or advancing ends the walk; the files found so far are still returned.
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_directory(ec)) {
      // Has to happen before the iterator advances, which is when it would enter the folder.
      if (type_names_detail::skipped_folder(it->path())) it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file(ec) && type_names_detail::source_extension(it->path())) out.push_back(it->path());
  }
  // Directory order is unspecified, so sorting keeps the report the same from run to run.
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<Clash> clashes(const std::filesystem::path& root) {
  std::map<std::string, std::vector<Place>> seen;
  for (const auto& file : source_files(root)) {
    const std::string relative = file.lexically_relative(root).generic_string();
    std::set<std::string> in_this_file;  // branches of an #if may define one name twice
    for (const Definition& d : definitions(type_names_detail::read_file(file)))
      if (in_this_file.insert(d.name).second) seen[d.name].push_back({relative, d.line});
  }
  std::vector<Clash> out;
  // The map gives the names in sorted order, and each name's places follow the sorted files. The
  // lists are moved out, as the map is not used again.
  for (auto& [name, places] : seen)
    if (places.size() > 1) out.push_back({name, std::move(places)});
  return out;
}

// Gives one line such as "a::B: x.h:3, y.h:7".
std::string describe(const Clash& c) {
  std::ostringstream s;
  s << c.name << ":";
  for (size_t i = 0; i < c.places.size(); ++i)
    s << (i ? ", " : " ") << c.places[i].file << ":" << c.places[i].line;
  return s.str();
}

}  // namespace vek::type_names
