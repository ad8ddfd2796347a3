/*
 * Checks how formula text becomes a tree and then placed glyphs, and how glossary terms are found
 * and paragraphs cut into words. The parser tests compare the tree printed as a string; the layout
 * tests hand the same kind of tree to layout_formula with a size and a measuring function, and
 * look at the glyphs, rules and strokes that come back. The measuring functions are plain
 * arithmetic, so positions can be worked out by hand without a font. Style functions read the
 * installed theme, which the fixture sets up before each of its tests and a test may replace
 * through the signal.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/logic/kit/components/glossary.h"
#include "app/logic/kit/components/math.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/fonts.h"
#include "app/logic/kit/theme/store.h"

namespace vek::app::components {
namespace {

using core::theme::ThemeToken;

// A formula that does not parse yields no node. An empty one does parse, to an empty row, so the
// two outcomes stay distinct in the table.
std::string parsed(std::string_view text) {
  auto node = parse_formula(text);
  return node ? describe(*node) : "rejected";
}

TEST(FormulaParser, BuildsTheTreeOfEachNotation) {
  struct Case {
    const char* text;
    const char* tree;
  };
  // A script takes one token: "x^23" raises the 2 and leaves the 3 on the line, while braces raise
  // both. Sub and superscript give the same node in either order, but a second "^" wraps what is
  // already there. A "-" in the printed tree marks an absent part, such as a root without an
  // index. One space may stand between \sqrt and its "[", but after two the bracket itself becomes
  // the radicand. An unclosed "{" is accepted, whereas a script without a base or a stray "}"
  // rejects the whole formula.
  const Case cases[] = {
      {"", "Row[]"},
      {"x", "Text(x)"},
      {"x^2", "Sup(Text(x),Text(2))"},
      {"x^23", "Row[Sup(Text(x),Text(2)),Text(3)]"},
      {"x^{23}", "Sup(Text(x),Text(23))"},
      {"x_i^2", "SubSup(Text(x),Text(i),Text(2))"},
      {"x^2_i", "SubSup(Text(x),Text(i),Text(2))"},
      {"x^a^b", "Sup(Sup(Text(x),Text(a)),Text(b))"},
      {"x^", "Sup(Text(x),Row[])"},
      {"a + b", "Row[Text(a),Text(+),Text(b)]"},
      {"a\nb", "Row[Text(a),Space,Text(b)]"},
      {"{ a}", "Row[Space,Text(a)]"},
      {"abc", "Text(abc)"},
      {"x2", "Row[Text(x),Text(2)]"},
      {"3.14", "Text(3.14)"},
      {"1.2.3", "Text(1.2.3)"},
      {"αβ", "Row[Text(α),Text(β)]"},
      {"\\sin x", "Row[Upright(sin),Text(x)]"},
      {"\\sin  x", "Row[Upright(sin),Text(x)]"},
      {"\\max", "Upright(max)"},
      {"\\sum_{i=1}^{n} x_i", "Row[BigOp(∑,Row[Text(i),Text(=),Text(1)],Text(n)),Sub(Text(x),Text(i))]"},
      {"\\int", "BigOp(∫,-,-)"},
      {"\\sum_a_b", "Sub(BigOp(∑,Text(a),-),Text(b))"},
      {"\\sqrt[3]{x}", "Sqrt(Text(3),Text(x))"},
      {"\\sqrt x", "Sqrt(-,Text(x))"},
      {"\\sqrt [3]{x}", "Sqrt(Text(3),Text(x))"},
      {"\\sqrt  [3]{x}", "Row[Sqrt(-,Text([)),Text(3),Text(]),Text(x)]"},
      {"\\text{net income}", "Upright(net income)"},
      {"\\text{a {b} c}", "Upright(a {b} c)"},
      {"\\text x", "Row[Upright(),Text(x)]"},
      {"\\left( a \\right)", "Row[Text((),Text(a),Text())]"},
      {"\\left. x \\right|", "Row[Row[],Text(x),Text(|)]"},
      {"\\foo", "Text(\\foo)"},
      {"\\!", "Text(\\!)"},
      {"\\%", "Text(%)"},
      {"\\\\", "Text(\n)"},
      {"\\", "Text(\\)"},
      {"\\Alpha", "Text(\\Alpha)"},
      {"a\\,b", "Row[Text(a),Space,Text(b)]"},
      {"\\frac{1}{N}", "Frac(Text(1),Text(N))"},
      {"\\hat x \\bar y \\overline{z}", "Row[Hat(Text(x)),Bar(Text(y)),Overline(Text(z))]"},
      {"r_t \\in [-1, 1]",
       "Row[Sub(Text(r),Text(t)),Text(∈),Text([),Text(-),Text(1),Text(,),Text(1),Text(])]"},
      {"E[X]", "Row[Text(E),Text([),Text(X),Text(])]"},
      {"{a", "Text(a)"},
      {"^2", "rejected"},
      {"{^2}", "rejected"},
      {"a}b", "rejected"},
  };
  for (const Case& c : cases) EXPECT_EQ(parsed(c.text), c.tree) << c.text;
}

TEST(FormulaParser, NeverReadsPastTheEndOfBrokenText) {
  // Each text breaks off where more is expected: an argument, a closing bracket or brace, or the
  // third byte of a UTF-8 character that "\xE2\x88" begins. Stepping by the length its lead byte
  // announces would put the position at 3 in a text of 2.
  for (std::string_view text : {"\\frac", "\\sqrt[", "\\text{abc", "\\left", "x_", "\xE2\x88", "\\sum^"}) {
    MathParser p(text);
    parse_math_row(p, false);
    EXPECT_LE(p.position(), text.size()) << text;
  }
}

class FormulaLooks : public ::testing::Test {
 protected:
  void SetUp() override {
    scope = reactive::Scope::root().child();
    // In the root scope: the installed theme outlives the test, and tests after it read it.
    theme =
        reactive::Scope::root().run([] { return reactive::create_signal(core::theme::built_in_default()); });
    // Must run before a style is asked for, since the style functions take at most a size and find
    // the theme through this signal. A new signal per test also drops changes an earlier test
    // made.
    theme::install_theme_signal(theme);
  }
  void TearDown() override { scope.dispose(); }
  reactive::Scope scope;
  reactive::Signal<core::theme::Theme> theme;
};

TEST_F(FormulaLooks, SizesFollowTheNodeSize) {
  // The sizes are shares of the node size: 1.6 × 13 for the sign, 0.6 × 13 for the radical's width
  // and 0.7 × 13 for the hat, whose bottom margin of -0.3 × 13 lets the letter move up under it.
  EXPECT_FLOAT_EQ(*big_operator_style(13).font_size, 20.8F);
  EXPECT_DOUBLE_EQ(radical_sign_width(13), 7.8);
  const auto hat = hat_accent_style(13);
  EXPECT_FLOAT_EQ(*hat.font_size, 9.1F);
  EXPECT_DOUBLE_EQ(*hat.margin.bottom, -3.9);
  const auto raw = raw_formula_style(13);
  EXPECT_FLOAT_EQ(*raw.font_size, 11);
  EXPECT_EQ(raw.font_family, theme::resolve_font_family(theme::current().fonts.mono, "monospace"));
  // The radical sign's width of 7.8 plus 1, so the radicand starts clear of the sign.
  EXPECT_DOUBLE_EQ(*radicand_box_style(13).padding.left, 8.8);
  EXPECT_EQ(upright_text_style(13).padding.left, 1);
  EXPECT_EQ(formula_text_style(13).padding.left, 0.5);

  EXPECT_TRUE(is_math_variable("x"));
  EXPECT_FALSE(is_math_variable("max")) << "a word is upright";
  EXPECT_FALSE(is_math_variable("α"));
  EXPECT_FALSE(is_math_variable("2"));
}

TEST_F(FormulaLooks, AThemeWithoutPrimaryInkDrawsFormulasGrey) {
  core::theme::Theme bare = core::theme::built_in_default();
  bare.tokens.erase(ThemeToken::TextPrimary);
  // The styles below read the theme when they are called, so the change has to be in place first.
  theme.set(bare);
  EXPECT_EQ(formula_text_style(14).color, theme::kFallbackGrey);
  EXPECT_EQ(fraction_bar_style().background, theme::kFallbackGrey);
  EXPECT_EQ(radical_stroke_style().color, theme::kFallbackGrey);
  EXPECT_EQ(raw_formula_style(14).color, theme::color(bare, ThemeToken::TextSecondary))
      << "the raw text keeps the fallback chain";
}

// Every glyph 0.5 × its size wide per byte, as high as its size.
GlyphSize half_width(std::string_view text, double size, bool) {
  // "x" at size 16 is 8 wide. Bytes are counted, not characters, so a two-byte Greek letter is 16
  // wide.
  return {0.5 * size * static_cast<double>(text.size()), size};
}
GlyphSize narrow(std::string_view text, double size, bool) {
  return {0.2 * size * static_cast<double>(text.size()), size};
}

TEST_F(FormulaLooks, LayoutScalesScriptsLimitsAndFractions) {
  const auto sup = layout_formula(*parse_formula("x^2"), 16, half_width);
  ASSERT_EQ(sup.glyphs.size(), 2u);
  EXPECT_TRUE(sup.glyphs[0].italic);
  EXPECT_FLOAT_EQ(sup.glyphs[1].size, 16 * 0.72);
  EXPECT_DOUBLE_EQ(sup.glyphs[0].top_left.y - sup.glyphs[1].top_left.y, 0.55 * 16)
      << "raised from the base's top";
  EXPECT_DOUBLE_EQ(sup.glyphs[0].top_left.y, 8.8) << "the raised script is the top of the ink";
  // Half a unit of padding, the 8 wide base, its other padding, 1 between base and script, then
  // the script's own padding: 10.5.
  EXPECT_DOUBLE_EQ(sup.glyphs[1].top_left.x, 0.5 + 8 + 0.5 + 1 + 0.5);

  const auto nested = layout_formula(*parse_formula("e^{x^2}"), 16, half_width);
  // Script scales multiply, so the innermost 2 is about 8.3 high; it is the last glyph.
  EXPECT_FLOAT_EQ(nested.glyphs.back().size, 16 * 0.72 * 0.72);

  const auto sum = layout_formula(*parse_formula("\\sum_{i=1}^{n} x"), 16, half_width);
  // Glyphs come from top to bottom here, so the upper limit precedes the sign. Limits are 0.65 of
  // the size.
  EXPECT_FLOAT_EQ(sum.glyphs[0].size, 10.4) << "upper limit";
  EXPECT_FLOAT_EQ(sum.glyphs[1].size, 25.6) << "the sign";
  EXPECT_FLOAT_EQ(sum.glyphs[2].size, 10.4) << "lower limit";

  // A narrow fraction keeps its minimum width; bar and parts span it.
  const auto frac = layout_formula(*parse_formula("\\frac{1}{N}"), 16, narrow);
  ASSERT_EQ(frac.rules.size(), 1u);
  // The minimum width is 12.8, and the bar is 6 shorter than the fraction, which leaves 6.8.
  EXPECT_NEAR(frac.rules[0].rect.width(), 0.8 * 16 - 6, 1e-9);
  EXPECT_DOUBLE_EQ(frac.rules[0].rect.height(), 1);
  EXPECT_FLOAT_EQ(frac.glyphs[0].size, 16 * 0.92);
  EXPECT_NEAR(frac.width, 0.8 * 16, 1e-9);

  // The radical is one line: down from the tick, up to the corner and on as the bar over the
  // whole radicand, so the bar cannot float apart from the sign.
  const auto root = layout_formula(*parse_formula("\\sqrt{x}"), 16, half_width);
  ASSERT_EQ(root.strokes.size(), 1u);
  EXPECT_TRUE(root.rules.empty());
  // Point 1 is the tick, 2 the foot, 3 the corner and 4 the bar's end. Y grows downwards, so a
  // smaller y is higher up.
  const std::vector<Point>& line = root.strokes[0].points;
  ASSERT_EQ(line.size(), 5u);
  ASSERT_EQ(root.glyphs.size(), 1u);
  const FormulaGlyph& x = root.glyphs[0];
  EXPECT_EQ(line[3].y, line[4].y) << "the corner and the bar's end on one height";
  EXPECT_LE(line[4].y, x.top_left.y) << "the bar over the radicand";
  EXPECT_GE(line[4].x, x.top_left.x + 8) << "and over all of it";
  EXPECT_LE(line[3].x, x.top_left.x) << "the sign ends where the radicand starts";
  EXPECT_GE(line[2].y, x.top_left.y + 16) << "the foot at the radicand's bottom";

  // The index sits in the crook: above the tick, left of the upstroke, never below the sign.
  const auto cube = layout_formula(*parse_formula("\\sqrt[3]{x}"), 16, half_width);
  ASSERT_EQ(cube.strokes.size(), 1u);
  ASSERT_EQ(cube.glyphs.size(), 2u);
  // Found by its text, so the check does not depend on whether the index or the radicand is placed
  // first.
  const FormulaGlyph& three = cube.glyphs[0].text == "3" ? cube.glyphs[0] : cube.glyphs[1];
  const std::vector<Point>& crook = cube.strokes[0].points;
  EXPECT_LE(three.top_left.y + three.size, crook[1].y) << "the index ends above the tick";
  EXPECT_LE(three.top_left.x + 0.5 * three.size, crook[2].x) << "and left of the upstroke";
  EXPECT_GE(three.top_left.x, 0);

  // The hat is the spacing circumflex, centred over its letter.
  const auto hat = layout_formula(*parse_formula("- \\hat{\\mu}"), 16, half_width);
  const FormulaGlyph* mark = nullptr;
  const FormulaGlyph* mu = nullptr;
  for (const FormulaGlyph& g : hat.glyphs) {
    if (g.text == "\u02c6") mark = &g;
    if (g.text == "\u03bc") mu = &g;
  }
  ASSERT_TRUE(mark && mu);
  // The left edge plus half the width that half_width gives, where size() counts bytes.
  const double mark_centre = mark->top_left.x + 0.5 * mark->size * 0.5 * mark->text.size();
  const double mu_centre = mu->top_left.x + 0.5 * mu->size * 0.5 * mu->text.size();
  EXPECT_NEAR(mark_centre, mu_centre, 1e-9);

  // A barred letter under a fraction's rule keeps clear of it: the two never read as one.
  const auto barred = layout_formula(*parse_formula("\\frac{\\bar{U}}{\\bar{D}}"), 16, half_width);
  ASSERT_EQ(barred.rules.size(), 3u);
  std::vector<Rect> rules;
  for (const FormulaRule& r : barred.rules) rules.push_back(r.rect);
  // Sorted from the top: the numerator's bar, the fraction's rule, the denominator's bar.
  std::sort(rules.begin(), rules.end(), [](const Rect& a, const Rect& b) { return a.y0 < b.y0; });
  EXPECT_GE(rules[2].y0 - rules[1].y1, 4.0) << "the fraction's rule and the bar under it";
  // Where the letter's ink is known, the bar hugs it.
  const auto inked = [](std::string_view text, double size, bool) {
    // The third value is how far the ink starts below the glyph's top, which half_width leaves
    // out. The bar is then measured from the ink and not from the top of the box.
    return GlyphSize{0.5 * size * static_cast<double>(text.size()), 1.5 * size, 0.5 * size};
  };
  const auto hugged = layout_formula(*parse_formula("\\frac{1}{\\bar{D}}"), 16, inked);
  ASSERT_EQ(hugged.rules.size(), 2u);
  const FormulaGlyph& d = hugged.glyphs.back();
  ASSERT_EQ(d.text, "D");
  // The larger y0 is the lower rule, which is the bar over D; the smaller is the fraction's own.
  const Rect bar_rect = std::max(hugged.rules[0].rect, hugged.rules[1].rect,
                                 [](const Rect& a, const Rect& b) { return a.y0 < b.y0; });
  const Rect fraction = std::min(hugged.rules[0].rect, hugged.rules[1].rect,
                                 [](const Rect& a, const Rect& b) { return a.y0 < b.y0; });
  const double s = 16 * kFractionScale;
  EXPECT_NEAR(d.top_left.y + 0.5 * d.size - bar_rect.y1, kOverRuleGap * s, 1e-9)
      << "just over the letter's top";
  // The clearance is a fixed 2 plus a share of the denominator's reduced size, so only part of it
  // shrinks with the formula.
  EXPECT_NEAR(bar_rect.y0 - fraction.y1, 2 + kOverRuleClearance * s, 1e-9) << "and well under the rule";
  const auto bar = layout_formula(*parse_formula("\\bar{x}"), 16, half_width);
  const auto over = layout_formula(*parse_formula("\\overline{x}"), 16, half_width);
  EXPECT_EQ(bar.rules[0].rect, over.rules[0].rect) << "a bar and an overline look the same";
  EXPECT_EQ(layout_formula(*parse_formula(""), 16, half_width).glyphs.size(), 0u);
}

TEST(Glossary, LookupIsExactAfterLoweringAsciiLetters) {
  for (std::string_view key : {"ema", "EMA", "Ema"}) {
    const GlossaryEntry* e = glossary_lookup(key);
    ASSERT_NE(e, nullptr) << key;
    EXPECT_EQ(e->term, "EMA");
  }
  // Nothing is trimmed and no prefix matches: a trailing space or one letter more is a miss.
  for (std::string_view miss : {"ema ", "emas", " ema", "", "zzz"}) {
    EXPECT_EQ(glossary_lookup(miss), nullptr) << miss;
  }
  // Strictly ascending keys also rule out duplicates, which would leave one of two entries
  // unreachable.
  for (size_t i = 1; i < kGlossary.size(); ++i) EXPECT_LT(kGlossary[i - 1].key, kGlossary[i].key);
  // Addresses are compared, so the lookup must return the table's own entry and not a copy.
  for (const GlossaryEntry& e : kGlossary) EXPECT_EQ(glossary_lookup(e.key), &e);
}

TEST(Glossary, WordsKeepTheSeparatorThatEndsThem) {
  using W = std::vector<std::string_view>;
  // The words are views into the text, so the separator stays exactly as written: a tab or line
  // feed is kept and not turned into a space.
  EXPECT_EQ(split_words("fast average"), (W{"fast ", "average"}));
  EXPECT_EQ(split_words("two  spaces"), (W{"two ", " ", "spaces"}));
  EXPECT_EQ(split_words("line\n"), (W{"line\n"}));
  EXPECT_EQ(split_words("a\tb"), (W{"a\t", "b"}));
  EXPECT_EQ(split_words("carriage\rreturn"), (W{"carriage\rreturn"}));
  EXPECT_EQ(split_words(""), W{});
}

TEST_F(FormulaLooks, ParagraphWordsFollowTheTheme) {
  EXPECT_EQ(glossary_word_style().color, theme::color(ThemeToken::TextPrimary));
  core::theme::Theme other = core::theme::built_in_default();
  other.tokens[ThemeToken::TextPrimary] = core::theme::Color{1, 2, 3, 255};
  theme.set(other);
  // A style asked for after the change has the new colour, so nothing may be cached from the call
  // before it.
  EXPECT_EQ(glossary_word_style().color, (core::theme::Color{1, 2, 3, 255}));
  EXPECT_EQ(*glossary_word_style().line_height, 1.55);
}

}  // namespace
}  // namespace vek::app::components
