#pragma once
// Formulas of the indicator documentation and the glossary, in a small TeX-like notation:
// the parser that turns a text into a formula tree, the looks of the pieces as functions of
// the size a node is drawn at, and the layout of a tree into glyphs and rules.
//
// The parser has no error value: unknown commands show literally, missing closing braces are
// accepted, and a text is rejected only when parsing stops before its end (a stray } at the
// top, or ^ or _ where an operand is expected); the caller then shows the raw text.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/geometry.h"
#include "app/logic/kit/theme/style_record.h"
#include "core/theme/theme.h"

namespace vek::app::components {

enum class MathKind : uint8_t {
  Row,
  Text,     // ordinary formula text; a single letter is set in italics
  Upright,  // function names and \text{...}
  Space,
  Sup,
  Sub,
  SubSup,
  Frac,
  Sqrt,
  BigOp,
  Bar,
  Hat,
  Overline,
};

// The formula tree; each node owns its children.
//   Row: `parts` the items;  Text, Upright: `text`;  Sup: base, superscript;
//   Sub: base, subscript;  SubSup: base, subscript, superscript;  Frac: numerator,
//   denominator;  Sqrt: radicand, with `index`;  BigOp: `text` the sign, `lower`, `upper`;
//   Bar, Hat, Overline: the body.
struct MathNode {
  MathKind kind = MathKind::Row;
  std::string text;
  std::vector<MathNode> parts;
  theme::Nested<MathNode> index, lower, upper;
  friend bool operator==(const MathNode&, const MathNode&) = default;
};

// A compact form for tests and logs: Row[Text(a),Sup(Text(x),Text(2))], Space, …
std::string describe(const MathNode& node);

// The parser's state over one text; it works on whole characters, never past the end.
class MathParser {
 public:
  explicit MathParser(std::string_view text) : text_(text) {}
  // The character at the position; none at the end.
  std::optional<char32_t> peek() const;
  // Past one character (1 to 4 bytes); nothing at the end.
  void bump();
  bool eat(char32_t c);
  // Spaces and tabs only.
  void skip_ws();
  size_t position() const { return pos_; }
  bool at_end() const { return pos_ >= text_.size(); }
  std::string_view text() const { return text_; }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

// Atoms with their scripts up to the end, a } or (in index mode, for a root's index) a ].
MathNode parse_math_row(MathParser& p, bool index_mode);
// One operand: a braced group, a command, or one character.
MathNode parse_math_atom(MathParser& p);
// One command, with the position just after its backslash.
MathNode parse_math_command(MathParser& p);
// The limits of a big operator.
MathNode parse_math_scripts(MathParser& p, std::string symbol);
// The tree when the whole text was read; none when parsing stopped early.
std::optional<MathNode> parse_formula(std::string_view text);

// Single ASCII letters are variables and set in italics.
bool is_math_variable(std::string_view text);

// Looks of the pieces, each a function of s, the size the node is drawn at. The formula ink
// is the theme's own TextPrimary entry, grey when it has none (no fallback chain).
core::theme::Color formula_ink();
theme::StyleRecord formula_text_style(double s);  // italics: is_math_variable
theme::StyleRecord upright_text_style(double s);
theme::StyleRecord fraction_bar_style();
// The bar over a letter: clear of what is above it by a quarter of the size, and (where the
// letter's ink is known) a tenth of the size over the letter's top, so a bar under a
// fraction's rule never reads as a second rule.
theme::StyleRecord over_rule_style(double s);
inline constexpr double kOverRuleClearance = 0.25;
inline constexpr double kOverRuleGap = 0.1;
// The radical is drawn, not set from a glyph: its sign is `radical_sign_width` wide and
// runs on into the bar over the radicand, so the two always meet.
double radical_sign_width(double s);
theme::StyleRecord radical_stroke_style();
theme::StyleRecord radicand_box_style(double s);
theme::StyleRecord big_operator_style(double s);
theme::StyleRecord hat_accent_style(double s);
// The whole text shown instead when it does not parse: 2 smaller, monospace, secondary.
theme::StyleRecord raw_formula_style(double s);

// Sizes of the parts a node draws, relative to its own.
inline constexpr double kScriptScale = 0.72;
inline constexpr double kFractionScale = 0.92;
inline constexpr double kRootIndexScale = 0.6;
inline constexpr double kLimitScale = 0.65;

// A laid-out formula: every glyph and rule with its place, the top-left of the ink at (0, 0).
struct FormulaGlyph {
  std::string text;
  Point top_left;  // of the text's line box
  double size = 0;
  bool italic = false;
  core::theme::Color ink;
};
struct FormulaRule {
  Rect rect;
  core::theme::Color ink;
};
// A line through the points in order, `width` thick.
struct FormulaStroke {
  std::vector<Point> points;
  double width = 1;
  core::theme::Color ink;
};
struct FormulaLayout {
  double width = 0;
  double height = 0;
  std::vector<FormulaGlyph> glyphs;
  std::vector<FormulaRule> rules;
  std::vector<FormulaStroke> strokes;
};
struct GlyphSize {
  double width = 0;
  double height = 0;
  // From the top of the line box down to the capitals' top; below zero when unknown.
  double ink_top = -1;
};
using MeasureGlyph = std::function<GlyphSize(std::string_view text, double size, bool italic)>;

// Rows centre their children, scripts hang from the base's top, roots and indices sit on a
// common bottom, columns centre; offsets are the fixed fractions of the size.
FormulaLayout layout_formula(const MathNode& node, double size, const MeasureGlyph& measure);

}  // namespace vek::app::components
