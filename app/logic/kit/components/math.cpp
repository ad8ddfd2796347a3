/*
 * Turns a LaTeX-like formula into a tree of nodes and that tree into positioned glyphs, filled
 * rules and stroked lines. parse_formula starts a recursive descent in which rows, atoms and
 * commands call one another over one shared MathParser position. layout_formula builds a second
 * tree of boxes, measures it from the leaves up, places it from the root down and shifts the
 * result to the origin. The steps must run in that order, because placing reads sizes that
 * measuring wrote. Text sizes come from the caller's measure function, colours from the theme
 * current during the call.
 */
#include "app/logic/kit/components/math.h"

#include <algorithm>
#include <map>
#include <utility>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/fonts.h"
#include "app/logic/kit/theme/store.h"

namespace vek::app::components {
namespace {

using core::theme::ThemeToken;
using theme::Length;
using theme::StyleRecord;

// ASCII only: a Greek letter typed directly is not a letter here and becomes a text node of its
// own.
bool is_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit_or_dot(char32_t c) { return (c >= '0' && c <= '9') || c == '.'; }

// Length in bytes of the character starting with `lead`; a stray continuation byte counts
// as one so the parser always moves on.
size_t utf8_length(unsigned char lead) {
  // Leads of 0xF8 and above are not valid UTF-8; they fail this test and count as one byte in the
  // next.
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

MathNode leaf(MathKind kind, std::string text = {}) {
  MathNode n;
  n.kind = kind;
  n.text = std::move(text);
  return n;
}

MathNode with_parts(MathKind kind, std::vector<MathNode> parts) {
  MathNode n;
  n.kind = kind;
  n.parts = std::move(parts);
  return n;
}

// Stands for an argument that is missing, so that a node still gets the parts the layout reads.
MathNode empty_row() { return leaf(MathKind::Row); }

// The character at the parser's position as its own text.
std::string take_char(MathParser& p) {
  const size_t start = p.position();
  p.bump();
  return std::string(p.text().substr(start, p.position() - start));
}

const std::map<std::string_view, std::string_view>& symbols() {
  // Built once, on the first call. The names are case-sensitive: sigma gives σ and Sigma gives Σ.
  static const std::map<std::string_view, std::string_view> kSymbols = {
      {"alpha", "α"},      {"beta", "β"},       {"gamma", "γ"},     {"delta", "δ"},      {"epsilon", "ε"},
      {"varepsilon", "ε"}, {"zeta", "ζ"},       {"eta", "η"},       {"theta", "θ"},      {"vartheta", "ϑ"},
      {"iota", "ι"},       {"kappa", "κ"},      {"lambda", "λ"},    {"mu", "μ"},         {"nu", "ν"},
      {"xi", "ξ"},         {"omicron", "ο"},    {"pi", "π"},        {"rho", "ρ"},        {"sigma", "σ"},
      {"tau", "τ"},        {"upsilon", "υ"},    {"phi", "φ"},       {"varphi", "ϕ"},     {"chi", "χ"},
      {"psi", "ψ"},        {"omega", "ω"},      {"Gamma", "Γ"},     {"Delta", "Δ"},      {"Theta", "Θ"},
      {"Lambda", "Λ"},     {"Xi", "Ξ"},         {"Pi", "Π"},        {"Sigma", "Σ"},      {"Upsilon", "Υ"},
      {"Phi", "Φ"},        {"Psi", "Ψ"},        {"Omega", "Ω"},     {"pm", "±"},         {"mp", "∓"},
      {"times", "×"},      {"div", "÷"},        {"cdot", "⋅"},      {"cap", "∩"},        {"cup", "∪"},
      {"nabla", "∇"},      {"partial", "∂"},    {"infty", "∞"},     {"le", "≤"},         {"leq", "≤"},
      {"ge", "≥"},         {"geq", "≥"},        {"ne", "≠"},        {"neq", "≠"},        {"approx", "≈"},
      {"equiv", "≡"},      {"in", "∈"},         {"notin", "∉"},     {"subset", "⊂"},     {"supset", "⊃"},
      {"to", "→"},         {"rightarrow", "→"}, {"leftarrow", "←"}, {"Rightarrow", "⇒"}, {"dots", "…"},
      {"ldots", "…"},      {"cdots", "⋯"},
  };
  return kSymbols;
}

// These names take no limits of their own: in \lim_x the row parser adds the x as an ordinary
// subscript, while \sum_x puts it below the sign.
bool is_function_name(std::string_view name) {
  static constexpr std::string_view kNames[] = {"ln",  "log", "exp", "sin", "cos", "tan", "min",    "max",
                                                "sup", "inf", "lim", "var", "cov", "std", "stddev", "abs"};
  return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

// The verbatim content of a braced argument, braces inside kept; the closing one eaten.
std::string braced_verbatim(MathParser& p) {
  std::string out;
  // Starts at 1 because the caller has eaten the opening brace. For {a{b}c} the inner pair raises
  // the depth to 2 and back and is kept, the last brace ends the loop, and the result is a{b}c.
  // Without a closing brace everything up to the end is taken.
  int depth = 1;
  while (auto c = p.peek()) {
    if (*c == '}') {
      p.bump();
      if (depth == 1) break;
      --depth;
      out += '}';
      continue;
    }
    if (*c == '{') ++depth;
    out += take_char(p);
  }
  return out;
}

}  // namespace

// Decodes without moving. For α, the bytes CE B1, the lead gives 0x0E and the result is 0x0E << 6
// | 0x31 = 0x3B1. A stray byte comes back as its own value.
std::optional<char32_t> MathParser::peek() const {
  if (pos_ >= text_.size()) return std::nullopt;
  const auto lead = static_cast<unsigned char>(text_[pos_]);
  // A character cut off by the end of the text is limited to the bytes there are, so the loop
  // below does not read past the end.
  const size_t n = std::min(utf8_length(lead), text_.size() - pos_);
  if (n == 1) return lead;
  char32_t c = lead & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
  for (size_t i = 1; i < n; ++i) c = (c << 6) | (static_cast<unsigned char>(text_[pos_ + i]) & 0x3F);
  return c;
}

// Steps by the same length as peek decodes, so the two agree on where a character ends. At the end
// of the text it does nothing.
void MathParser::bump() {
  if (pos_ >= text_.size()) return;
  pos_ += std::min(utf8_length(static_cast<unsigned char>(text_[pos_])), text_.size() - pos_);
}

bool MathParser::eat(char32_t c) {
  // At the end peek is empty, which differs from every character, so no separate test is needed.
  if (peek() != c) return false;
  bump();
  return true;
}

void MathParser::skip_ws() {
  while (peek() == U' ' || peek() == U'\t') bump();
}

// Reads atoms with their scripts until a character that ends the row, and leaves that character
// for the caller to eat. A ] ends only the index of a root; elsewhere it is plain text. Letters
// run together, as do digits, so 2xy becomes Text(2) and Text(xy), and a script after it belongs
// to the whole xy.
MathNode parse_math_row(MathParser& p, bool index_mode) {
  std::vector<MathNode> list;
  while (auto c = p.peek()) {
    if (*c == '}' || (*c == ']' && index_mode) || *c == '^' || *c == '_') break;
    MathNode atom;
    // The script loop below skips blanks and tabs after every atom, so a + b gives no Space nodes.
    // What arrives here is a blank at the start of a row, or a line break.
    if (*c == ' ' || *c == '\t' || *c == '\n' || *c == '\r') {
      p.bump();
      atom = leaf(MathKind::Space);
    } else if (*c == '\\') {
      p.bump();
      atom = parse_math_command(p);
    } else if (*c == '{') {
      p.bump();
      atom = parse_math_row(p, false);
      p.eat('}');
    } else if (is_letter(*c) || is_digit_or_dot(*c)) {
      const bool letters = is_letter(*c);
      std::string run;
      while (auto d = p.peek()) {
        if (letters ? !is_letter(*d) : !is_digit_or_dot(*d)) break;
        run += take_char(p);
      }
      atom = leaf(MathKind::Text, std::move(run));
    } else {
      atom = leaf(MathKind::Text, take_char(p));
    }
    // Scripts nest to the left: x^a^b is Sup(Sup(x, a), b).
    for (;;) {
      p.skip_ws();
      const bool sup_first = p.eat('^');
      if (!sup_first && !p.eat('_')) break;
      MathNode first = parse_math_atom(p);
      p.skip_ws();
      // x_i^2 and x^2_i both end as SubSup(x, i, 2): whichever script came first, the parts are
      // stored as base, sub, sup, and the layout reads them by position.
      if (p.eat(sup_first ? '_' : '^')) {
        MathNode second = parse_math_atom(p);
        MathNode sub = sup_first ? std::move(second) : std::move(first);
        MathNode sup = sup_first ? std::move(first) : std::move(second);
        atom = with_parts(MathKind::SubSup, {std::move(atom), std::move(sub), std::move(sup)});
      } else {
        atom = with_parts(sup_first ? MathKind::Sup : MathKind::Sub, {std::move(atom), std::move(first)});
      }
    }
    list.push_back(std::move(atom));
  }
  // A single atom is returned without a row around it, so {x} and x give the same node. An empty
  // row stays a Row with no parts.
  if (list.size() == 1) return std::move(list.front());
  return with_parts(MathKind::Row, std::move(list));
}

// Takes one argument: a braced group, a command or a single character. So x^12 raises only the 1
// and the 2 follows on the line, while \frac12 is one half.
MathNode parse_math_atom(MathParser& p) {
  p.skip_ws();
  if (p.eat('{')) {
    MathNode row = parse_math_row(p, false);
    p.eat('}');
    return row;
  }
  if (p.eat('\\')) return parse_math_command(p);
  if (p.at_end()) return empty_row();
  return leaf(MathKind::Text, take_char(p));
}

// Each limit is taken once, in either order. In \sum_a_b the second _ stops the loop, and the row
// parser turns b into a subscript of the whole sum.
MathNode parse_math_scripts(MathParser& p, std::string symbol) {
  MathNode op = leaf(MathKind::BigOp, std::move(symbol));
  for (;;) {
    p.skip_ws();
    if (!op.lower && p.eat('_')) {
      op.lower = parse_math_atom(p);
    } else if (!op.upper && p.eat('^')) {
      op.upper = parse_math_atom(p);
    } else {
      break;
    }
  }
  return op;
}

// Called after the backslash has been eaten. Unknown names and characters come back as text with
// their backslash, so they show up in the formula instead of making the parse fail.
MathNode parse_math_command(MathParser& p) {
  const auto first = p.peek();
  if (!first) return leaf(MathKind::Text, "\\");
  if (!is_letter(*first)) {
    const std::string c = take_char(p);
    if (c.size() == 1 && std::string_view("#$%&^_{}").find(c[0]) != std::string_view::npos)
      return leaf(MathKind::Text, c);
    if (c == " " || c == "," || c == ":" || c == ";") return leaf(MathKind::Space);
    if (c == "\\") return leaf(MathKind::Text, "\n");
    return leaf(MathKind::Text, "\\" + c);
  }
  std::string name;
  // The longest run of letters is the name: \alphax is one unknown command, not α and x.
  while (auto c = p.peek()) {
    if (!is_letter(*c)) break;
    name += take_char(p);
  }
  // One blank after the name only ends it. Without this, \left ( would take the blank for its
  // delimiter.
  p.eat(' ');

  if (auto it = symbols().find(name); it != symbols().end())
    return leaf(MathKind::Text, std::string(it->second));
  if (is_function_name(name)) return leaf(MathKind::Upright, name);
  if (name == "sum") return parse_math_scripts(p, "∑");
  if (name == "prod") return parse_math_scripts(p, "∏");
  if (name == "int") return parse_math_scripts(p, "∫");
  if (name == "frac") {
    MathNode num = parse_math_atom(p);
    MathNode den = parse_math_atom(p);
    return with_parts(MathKind::Frac, {std::move(num), std::move(den)});
  }
  if (name == "sqrt") {
    MathNode root = leaf(MathKind::Sqrt);
    // \sqrt[3]{x} keeps 3 in index and x as the only part; without brackets index stays empty.
    if (p.eat('[')) {
      root.index = parse_math_row(p, true);
      p.eat(']');
    }
    root.parts.push_back(parse_math_atom(p));
    return root;
  }
  if (name == "bar") return with_parts(MathKind::Bar, {parse_math_atom(p)});
  if (name == "hat") return with_parts(MathKind::Hat, {parse_math_atom(p)});
  if (name == "overline") return with_parts(MathKind::Overline, {parse_math_atom(p)});
  if (name == "text" || name == "mathrm" || name == "operatorname") {
    p.skip_ws();
    // Without a brace nothing is taken, and what follows is parsed as usual. With one, the content
    // is not parsed, so the blank in \text{a b} survives.
    if (!p.eat('{')) return leaf(MathKind::Upright);
    return leaf(MathKind::Upright, braced_verbatim(p));
  }
  if (name == "left" || name == "right") {
    // Delimiters are not matched in pairs or made larger; each is one plain character, and a dot
    // stands for an invisible one.
    if (p.at_end()) return empty_row();
    std::string d = take_char(p);
    return d == "." ? empty_row() : leaf(MathKind::Text, std::move(d));
  }
  return leaf(MathKind::Text, "\\" + name);
}

// Fails when the top row stops before the end: at a closing brace too many, or at a script with
// nothing before it, as in ^2. A missing closing brace is forgiven, so {x reads as x.
std::optional<MathNode> parse_formula(std::string_view text) {
  MathParser p(text);
  MathNode node = parse_math_row(p, false);
  if (!p.at_end()) return std::nullopt;
  return node;
}

// The size counts bytes, so a single ASCII letter passes, while α has two bytes and is not set in
// italics.
bool is_math_variable(std::string_view text) {
  return text.size() == 1 && is_letter(static_cast<unsigned char>(text[0]));
}

// Writes the tree as one line, such as SubSup(Text(x),Text(i),Text(2)), with - for a limit or root
// index that is absent.
std::string describe(const MathNode& node) {
  auto parts = [&](std::string name) {
    name += '(';
    for (size_t i = 0; i < node.parts.size(); ++i) {
      if (i) name += ',';
      name += describe(node.parts[i]);
    }
    return name + ')';
  };
  auto optional = [](const theme::Nested<MathNode>& n) { return n ? describe(*n) : std::string("-"); };
  switch (node.kind) {
    case MathKind::Row: {
      std::string out = parts("Row");
      // Position 3 is the parenthesis right after Row; both ends are exchanged for square
      // brackets.
      out[3] = '[';
      out.back() = ']';
      return out;
    }
    case MathKind::Text: return "Text(" + node.text + ")";
    case MathKind::Upright: return "Upright(" + node.text + ")";
    case MathKind::Space: return "Space";
    case MathKind::Sup: return parts("Sup");
    case MathKind::Sub: return parts("Sub");
    case MathKind::SubSup: return parts("SubSup");
    case MathKind::Frac: return parts("Frac");
    case MathKind::Sqrt: return "Sqrt(" + optional(node.index) + "," + describe(node.parts.at(0)) + ")";
    case MathKind::BigOp:
      return "BigOp(" + node.text + "," + optional(node.lower) + "," + optional(node.upper) + ")";
    case MathKind::Bar: return parts("Bar");
    case MathKind::Hat: return parts("Hat");
    case MathKind::Overline: return parts("Overline");
  }
  return {};
}

// The colour is copied into glyphs, rules and strokes, so a finished layout keeps the colours of
// the theme it was made under.
core::theme::Color formula_ink() {
  return core::theme::token_color(theme::current(), ThemeToken::TextPrimary).value_or(theme::kFallbackGrey);
}

StyleRecord formula_text_style(double s) {
  StyleRecord r;
  r.font_size = static_cast<float>(s);
  r.color = formula_ink();
  r.padding.left = 0.5;
  r.padding.right = 0.5;
  return r;
}

StyleRecord upright_text_style(double s) {
  StyleRecord r = formula_text_style(s);
  r.padding.left = 1;
  r.padding.right = 1;
  return r;
}

// The full width is applied only in place; while measuring, the bar counts as 0 wide and so does
// not widen its fraction.
StyleRecord fraction_bar_style() {
  StyleRecord r;
  r.height = Length::px(1);
  r.width = Length::percent(100);
  r.background = formula_ink();
  r.margin.top = 2;
  r.margin.bottom = 2;
  return r;
}

StyleRecord over_rule_style(double s) {
  StyleRecord r;
  r.height = Length::px(1);
  r.width = Length::percent(100);
  r.background = formula_ink();
  // The two margins add up to 1 at any size, so with its own pixel the rule takes 2 px of height.
  // measure_box replaces the lower margin when it knows where the ink starts.
  r.margin.top = kOverRuleClearance * s;
  r.margin.bottom = 1 - kOverRuleClearance * s;
  return r;
}

// The radicand's padding, the lead of the index and the drawn sign all use this width and must
// agree, or the sign would run into the radicand.
double radical_sign_width(double s) { return 0.6 * s; }

StyleRecord radical_stroke_style() {
  StyleRecord r;
  r.color = formula_ink();
  r.border_top = theme::BorderSide{1, formula_ink()};
  return r;
}

StyleRecord radicand_box_style(double s) {
  StyleRecord r;
  r.padding.left = radical_sign_width(s) + 1;
  // Room for the 1 px bar that place draws along the top, and 1 px of air under it.
  r.padding.top = 2;
  r.padding.right = 2;
  return r;
}

StyleRecord big_operator_style(double s) {
  StyleRecord r;
  r.font_size = static_cast<float>(1.6 * s);
  r.color = formula_ink();
  return r;
}

StyleRecord hat_accent_style(double s) {
  StyleRecord r;
  r.font_size = static_cast<float>(0.7 * s);
  r.color = formula_ink();
  // The negative margin draws the letter up under the accent, by 4.2 px at size 14.
  r.margin.bottom = -0.3 * s;
  return r;
}

StyleRecord raw_formula_style(double s) {
  // One copy of the theme serves both the colour and the font, so the two belong together.
  const core::theme::Theme t = theme::current();
  StyleRecord r;
  r.font_size = static_cast<float>(s - 2);
  r.color = theme::color(t, ThemeToken::TextSecondary);
  r.font_family = theme::resolve_font_family(t.fonts.mono, "monospace");
  return r;
}

// Layout: a box tree in the flex terms the looks are written in, measured bottom-up and
// placed top-down. Overflow (a raised script) is kept; the result is shifted so that all ink
// starts at (0, 0).
namespace {

enum class BoxAxis : uint8_t { Row, Column };

// build fills in the shape, measure_box adds w, h and lead, and place only reads. A box is a
// label, a container or, with neither text nor children, a bare rule, a space or an empty row.
struct Box {
  BoxAxis axis = BoxAxis::Row;
  theme::AlignItems align = theme::AlignItems::Center;
  bool centre_main = false;  // a one-child box that centres its child
  StyleRecord style;
  std::optional<std::string> text;  // a label
  double size = 0;
  bool italic = false;
  std::vector<Box> children;
  // A root: its sign is drawn in the left padding and over the top; `index` (none or one)
  // sits in the crook, and `lead` is the room it needs left of the sign.
  bool radical = false;
  bool overbar = false;  // a rule over `children[1]`, moved down to its ink when that is known
  // A vector and not an optional, because Box is still incomplete here and a vector may be
  // declared over an incomplete type.
  std::vector<Box> index;
  double lead = 0;
  // Measured border-box size.
  double w = 0, h = 0;
};

// Borders count as padding, so that w and h cover the border box; margins are left to the parent.
double pad_x(const StyleRecord& s) {
  return s.padding.left.value_or(0) + s.padding.right.value_or(0) + s.border_left.width.value_or(0) +
         s.border_right.width.value_or(0);
}
double pad_y(const StyleRecord& s) {
  return s.padding.top.value_or(0) + s.padding.bottom.value_or(0) + s.border_top.width.value_or(0) +
         s.border_bottom.width.value_or(0);
}
double margin_x(const StyleRecord& s) { return s.margin.left.value_or(0) + s.margin.right.value_or(0); }
double margin_y(const StyleRecord& s) { return s.margin.top.value_or(0) + s.margin.bottom.value_or(0); }
// The percentage itself is not read: a percent width is treated as the full one.
bool full_width(const StyleRecord& s) { return s.width && s.width->unit == Length::Unit::Percent; }

Box label(std::string text, StyleRecord style, bool italic = false) {
  Box b;
  // Read before the style is moved away on the next line.
  b.size = style.font_size.value_or(0);
  b.style = std::move(style);
  b.text = std::move(text);
  b.italic = italic;
  return b;
}

Box stack(BoxAxis axis, theme::AlignItems align, std::vector<Box> children, StyleRecord style = {}) {
  Box b;
  b.axis = axis;
  b.align = align;
  b.children = std::move(children);
  b.style = std::move(style);
  return b;
}

// A full-width box that centres one child.
Box centred(Box child) {
  // The percent width has no effect in measuring; place widens the box to its column and then
  // centres the child in it.
  StyleRecord s;
  s.width = Length::percent(100);
  Box b = stack(BoxAxis::Row, theme::AlignItems::Center, {}, s);
  b.centre_main = true;
  b.children.push_back(std::move(child));
  return b;
}

// Its size comes from the style alone. Without a background it paints nothing, which is how Space
// makes a gap.
Box rule(StyleRecord style) {
  Box b;
  b.style = std::move(style);
  return b;
}

// x is the font size; scripts, fractions, limits and root indexes pass down that size times their
// own factor, so the factors multiply with nesting. Parts are read with at, which throws if a node
// has fewer than its kind needs.
Box build(const MathNode& node, double x) {
  using theme::AlignItems;
  switch (node.kind) {
    case MathKind::Row: {
      std::vector<Box> kids;
      for (const MathNode& n : node.parts) kids.push_back(build(n, x));
      return stack(BoxAxis::Row, AlignItems::Center, std::move(kids));
    }
    case MathKind::Text: return label(node.text, formula_text_style(x), is_math_variable(node.text));
    case MathKind::Upright: return label(node.text, upright_text_style(x));
    case MathKind::Space: {
      StyleRecord s;
      s.width = Length::px(0.3 * x);
      return rule(s);
    }
    case MathKind::Sup:
    case MathKind::Sub: {
      StyleRecord box;
      // The row aligns at the top, so this margin alone sets the script's height: at size 20 it
      // starts 11 px above the base's top, or 7 px below it. The negative margin lets it stick out
      // of the measured row, which layout_formula makes up for.
      box.margin.top = node.kind == MathKind::Sup ? -0.55 * x : 0.35 * x;
      box.padding.left = 1;
      Box script = stack(BoxAxis::Row, AlignItems::Center, {build(node.parts.at(1), kScriptScale * x)}, box);
      return stack(BoxAxis::Row, AlignItems::Start, {build(node.parts.at(0), x), std::move(script)});
    }
    case MathKind::SubSup: {
      StyleRecord col;
      col.padding.left = 1;
      // The superscript is on top, so part 2 goes before part 1. The column is centred on the base
      // and needs no offset.
      Box scripts =
          stack(BoxAxis::Column, AlignItems::Start,
                {build(node.parts.at(2), kScriptScale * x), build(node.parts.at(1), kScriptScale * x)}, col);
      return stack(BoxAxis::Row, AlignItems::Center, {build(node.parts.at(0), x), std::move(scripts)});
    }
    case MathKind::Frac: {
      // With a numerator 10 wide over a denominator 30 wide, the column is 30 inside and 36 with
      // padding, and the numerator lands 10 from the left. The minimum width keeps a bar visible
      // between empty parts.
      StyleRecord s;
      s.padding.left = 3;
      s.padding.right = 3;
      s.min_width = Length::px(0.8 * x);
      return stack(BoxAxis::Column, AlignItems::Center,
                   {centred(build(node.parts.at(0), kFractionScale * x)), rule(fraction_bar_style()),
                    centred(build(node.parts.at(1), kFractionScale * x))},
                   s);
    }
    case MathKind::Sqrt: {
      Box root = stack(BoxAxis::Row, AlignItems::Center, {build(node.parts.at(0), x)}, radicand_box_style(x));
      root.radical = true;
      // stack leaves size at 0, and the width of the sign is worked out from it.
      root.size = x;
      if (node.index) root.index.push_back(build(*node.index, kRootIndexScale * x));
      return root;
    }
    case MathKind::BigOp: {
      std::vector<Box> kids;
      if (node.upper) kids.push_back(build(*node.upper, kLimitScale * x));
      kids.push_back(label(node.text, big_operator_style(x)));
      if (node.lower) kids.push_back(build(*node.lower, kLimitScale * x));
      StyleRecord s;
      s.padding.left = 2;
      s.padding.right = 2;
      return stack(BoxAxis::Column, AlignItems::Center, std::move(kids), s);
    }
    case MathKind::Bar:
    case MathKind::Overline: {
      Box over = stack(BoxAxis::Column, AlignItems::Center,
                       {rule(over_rule_style(x)), centred(build(node.parts.at(0), x))});
      // Tells measure_box that child 0 is the rule and child 1 the content, so the order above
      // must stay.
      over.overbar = true;
      over.size = x;
      return over;
    }
    case MathKind::Hat:
      // The spacing circumflex: a combining one has no width of its own and lands left of
      // the letter it belongs to.
      return stack(BoxAxis::Column, AlignItems::Center,
                   {centred(label("\u02c6", hat_accent_style(x))), centred(build(node.parts.at(0), x))});
  }
  return stack(BoxAxis::Row, AlignItems::Center, {});
}

// The ink top of a lone letter (a label, or a box holding one label) from its box's top;
// none for anything else or when the measure does not know it.
std::optional<double> letter_ink_top(const Box& b, const MeasureGlyph& measure) {
  if (b.text) {
    const GlyphSize g = measure(*b.text, b.size, b.italic);
    // A negative value means that the measure does not know the ink. Otherwise the top padding is
    // added, because the glyph is drawn below it.
    if (g.ink_top < 0) return std::nullopt;
    return g.ink_top + b.style.padding.top.value_or(0);
  }
  if (b.children.size() != 1) return std::nullopt;
  return letter_ink_top(b.children.front(), measure);
}

void measure_box(Box& b, const MeasureGlyph& measure) {
  // Must come before the loop below, which adds up the margins. The ink lies some way below the
  // content's top, and the margin takes that off the wanted gap: a gap of 2 with ink at 6 gives a
  // margin of -4.
  if (b.overbar && b.children.size() == 2) {
    if (const std::optional<double> ink = letter_ink_top(b.children[1], measure))
      b.children[0].style.margin.bottom = kOverRuleGap * b.size - *ink;
  }
  const StyleRecord& s = b.style;
  double cw = 0, ch = 0;
  if (b.text) {
    const GlyphSize g = measure(*b.text, b.size, b.italic);
    cw = g.width;
    ch = g.height;
  } else if (!b.children.empty()) {
    for (Box& c : b.children) {
      measure_box(c, measure);
      const double ow = c.w + margin_x(c.style), oh = c.h + margin_y(c.style);
      // A row adds up widths and keeps the greatest height, a column the other way round. A
      // negative margin makes a child count for less than it covers.
      if (b.axis == BoxAxis::Row) {
        cw += ow;
        ch = std::max(ch, oh);
      } else {
        cw = std::max(cw, ow);
        ch += oh;
      }
    }
  }
  b.w = cw + pad_x(s);
  b.h = ch + pad_y(s);
  // The index is not among the children, so it is measured here. At size 20 the sign is 12 wide:
  // an index of 9 needs 9 - 6 = 3 px more on the left, one of 5 needs none.
  if (b.radical && !b.index.empty()) {
    measure_box(b.index.front(), measure);
    // The index's right edge meets the sign's middle.
    b.lead = std::max(0.0, b.index.front().w - 0.5 * radical_sign_width(b.size));
    b.w += b.lead;
  }
  // Fixed sizes override the content, and the minimum comes last so that it can still raise the
  // width. Percent widths wait for place, as the parent's width is not known yet.
  if (s.width && s.width->unit == Length::Unit::Px) b.w = s.width->value;
  if (s.height && s.height->unit == Length::Unit::Px) b.h = s.height->value;
  if (s.min_width && s.min_width->unit == Length::Unit::Px) b.w = std::max(b.w, s.min_width->value);
}

// The point is the top left corner of the box without its margins, which the parent has already
// added.
void place(const Box& b, Point at, FormulaLayout& out) {
  const StyleRecord& s = b.style;
  if (s.background) out.rules.push_back({{at.x, at.y, at.x + b.w, at.y + b.h}, *s.background});
  if (s.border_top.width && s.border_top.color)
    out.rules.push_back({{at.x, at.y, at.x + b.w, at.y + *s.border_top.width}, *s.border_top.color});
  if (b.radical) {
    // From the tick on the left, down to the foot, up to the top corner and on over the
    // radicand as its bar: one line, so sign and bar never part.
    const double sx = at.x + b.lead, sw = radical_sign_width(b.size);
    // The line is 1 px wide and centred on its points, so half a pixel down puts the bar's upper
    // edge at the box's top.
    const double top = at.y + 0.5, foot = at.y + b.h;
    const core::theme::Color ink = radical_stroke_style().color.value_or(formula_ink());
    out.strokes.push_back({{{sx, at.y + 0.6 * b.h},
                            {sx + 0.2 * sw, at.y + 0.52 * b.h},
                            {sx + 0.5 * sw, foot},
                            {sx + sw, top},
                            {at.x + b.w, top}},
                           1,
                           ink});
    if (!b.index.empty()) {
      const Box& index = b.index.front();
      place(index, {sx + 0.5 * sw - index.w, at.y + 0.5 * b.h - index.h}, out);
    }
  }
  // The lead moves the content right together with the sign, leaving the index its room.
  const double left = at.x + b.lead + s.padding.left.value_or(0) + s.border_left.width.value_or(0);
  const double top = at.y + s.padding.top.value_or(0) + s.border_top.width.value_or(0);
  if (b.text) {
    out.glyphs.push_back({*b.text, {left, top}, b.size, b.italic, s.color.value_or(formula_ink())});
    return;
  }
  const double inner_w = b.w - pad_x(s), inner_h = b.h - pad_y(s);
  // Here outer includes both margins and lead is the margin in front: 14 in a space of 20 with 4
  // in front gives (20 - 14) / 2 + 4 = 7.
  auto cross = [&](double extent, double outer, double lead) {
    switch (b.align) {
      case theme::AlignItems::Center: return (extent - outer) / 2 + lead;
      case theme::AlignItems::End: return extent - outer + lead;
      default: return lead;
    }
  };
  double main = 0;
  if (b.axis == BoxAxis::Row && b.centre_main && b.children.size() == 1) {
    const Box& c = b.children.front();
    main = (inner_w - (c.w + margin_x(c.style))) / 2;
  }
  for (const Box& c0 : b.children) {
    // A copy, because the box is const and the stretched width holds just for this placement.
    // Stretching does not make a child narrower than it measured.
    Box c = c0;
    if (b.axis == BoxAxis::Column && full_width(c.style)) c.w = std::max(c.w, inner_w - margin_x(c.style));
    const StyleRecord& cs = c.style;
    if (b.axis == BoxAxis::Row) {
      const double x = left + main + cs.margin.left.value_or(0);
      const double y = top + cross(inner_h, c.h + margin_y(cs), cs.margin.top.value_or(0));
      place(c, {x, y}, out);
      main += c.w + margin_x(cs);
    } else {
      const double y = top + main + cs.margin.top.value_or(0);
      const double x = left + cross(inner_w, c.w + margin_x(cs), cs.margin.left.value_or(0));
      place(c, {x, y}, out);
      // A negative margin moves the next child back, which is how a hat settles on its letter and
      // a rule nears the ink.
      main += c.h + margin_y(cs);
    }
  }
}

}  // namespace

// The tree is placed at (0, 0) and may reach into negative coordinates. If a base is 24 high and
// its script starts 11 above it, y0 becomes -11, everything moves down by 11 and the height is 35.
FormulaLayout layout_formula(const MathNode& node, double size, const MeasureGlyph& measure) {
  Box root = build(node, size);
  measure_box(root, measure);
  FormulaLayout out;
  place(root, {0, 0}, out);
  // The ink and the root box together, moved to start at the origin.
  double x0 = 0, y0 = 0, x1 = root.w, y1 = root.h;
  for (const FormulaRule& r : out.rules) {
    x0 = std::min(x0, r.rect.x0);
    y0 = std::min(y0, r.rect.y0);
    x1 = std::max(x1, r.rect.x1);
    y1 = std::max(y1, r.rect.y1);
  }
  for (const FormulaStroke& st : out.strokes)
    for (const Point& p : st.points) {
      // The points give the centre line; half the width on each side is ink too.
      x0 = std::min(x0, p.x - st.width / 2);
      y0 = std::min(y0, p.y - st.width / 2);
      x1 = std::max(x1, p.x + st.width / 2);
      y1 = std::max(y1, p.y + st.width / 2);
    }
  for (const FormulaGlyph& g : out.glyphs) {
    // Glyphs carry no extent, so they are measured again with the same text, size and slant.
    const GlyphSize m = measure(g.text, g.size, g.italic);
    x0 = std::min(x0, g.top_left.x);
    y0 = std::min(y0, g.top_left.y);
    x1 = std::max(x1, g.top_left.x + m.width);
    y1 = std::max(y1, g.top_left.y + m.height);
  }
  // x0 and y0 are 0 or less, so the shift goes only right and down.
  for (FormulaRule& r : out.rules) r.rect = {r.rect.x0 - x0, r.rect.y0 - y0, r.rect.x1 - x0, r.rect.y1 - y0};
  for (FormulaGlyph& g : out.glyphs) g.top_left = {g.top_left.x - x0, g.top_left.y - y0};
  for (FormulaStroke& st : out.strokes)
    for (Point& p : st.points) p = {p.x - x0, p.y - y0};
  out.width = x1 - x0;
  out.height = y1 - y0;
  return out;
}

}  // namespace vek::app::components
