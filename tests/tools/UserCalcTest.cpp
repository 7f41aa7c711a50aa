/*
 * Checks the calculations a user can write as text: an expression is parsed into a tree of tokens,
 * and the tree is evaluated to a number or a text together with a check message. The first tests
 * evaluate expressions with no component or peak, or look at the parsed tree itself. The fixture
 * then adds components and peaks, so that field references read results columns, including the
 * columns of other calculations. The last test sends expressions through a line of the component
 * file and back.
 */
#include "tools/UserCalc.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>

#include "core/IntegrationPoint.h"
#include "quant/ComponentFile.h"
#include "quant/PeakMeasure.h"
#include "station/StationSources.h"
#include "tests/quant/QuantFixture.h"

namespace corv {
namespace {

struct Case {
  const char* expression;
  // True asks for a text result and false for a number; an expression of the other type fails its
  // check.
  bool text;
  // "OK", empty for a blank expression, or an error with a position counted from 0. In "min(1 2)"
  // the 2 stands at position 6, where the comma was expected.
  const char* check;
  // Stays 0 when the check fails or a text was asked for.
  double number;
  const char* value_text;
};

// Each expression alone (no peak): its check text and its value.
TEST(UserCalcTest, ExpressionsGiveTheirValuesAndErrors) {
  // Operators of equal rank group from the left, powers included: 2^3^2 is 8^2 = 64. Division by
  // zero and arguments outside a function's domain, as in 1/0 or log(0), give 0 and still check as
  // OK. A minus sign is part of a number, so one before a bracket is a syntax error.
  const Case cases[] = {
      {"", false, "", 0, ""},
      {"   ", true, "", 0, ""},
      {"2+3*4", false, "OK", 14, ""},
      {"2^3^2", false, "OK", 64, ""},
      {"10-2-3", false, "OK", 5, ""},
      {"8/2/2", false, "OK", 2, ""},
      {"2*3^2", false, "OK", 18, ""},
      {"-2^2", false, "OK", 0, ""},
      {"3 - -2", false, "OK", 5, ""},
      {"3*-2", false, "OK", -6, ""},
      {"1.2.3+1", false, "OK", 2.2, ""},
      {"(1+2)*3", false, "OK", 9, ""},
      {"1/0", false, "OK", 0, ""},
      {"sqrt(-4)", false, "OK", 0, ""},
      {"log(0)", false, "OK", 0, ""},
      {"logn(0)", false, "OK", 0, ""},
      {"log(100)", false, "OK", 2, ""},
      {"logn(1)", false, "OK", 0, ""},
      {"exp(0)+max(2, 3)+min(2,3)", false, "OK", 6, ""},
      {"PI", false, "OK", M_PI, ""},
      {"PI()", false, "OK", M_PI, ""},
      {"pi", false, "OK", M_PI, ""},
      // Comparisons bind looser than arithmetic, logic looser still; the
      // two-character operators win over their one-character prefixes.
      {"1 + 2 < 4 & 1", false, "OK", 1, ""},
      {"1 < 2 = 1", false, "OK", 1, ""},
      {"1 <= 1", false, "OK", 1, ""},
      {"1 >= 2", false, "OK", 0, ""},
      {"1 <> 2", false, "OK", 1, ""},
      {"0 and 1 or 1", false, "OK", 1, ""},
      {"IF(0, 1, 2)", false, "OK", 2, ""},
      {"IFS(1, \"yes\", \"no\")", true, "OK", 0, "yes"},
      {"IFS(0.0, \"yes\", \"no\")", true, "OK", 0, "no"},
      {"length(\"abc\")", false, "OK", 3, ""},
      {"contains(\"Benzene\", \"zen\")", false, "OK", 1, ""},
      {"contains(\"Benzene\", \"ZEN\")", false, "OK", 0, ""},
      {"calibrate(5)", false, "OK", 0, ""},
      {"sinx(1)", false, "Expecting parameters at position 3", 0, ""},
      {"sin 1", false, "Expecting parameters at position 4", 0, ""},
      {"[ Area]", false, "Unrecognized field at position 1", 0, ""},
      {"[Area,x]", false, "Syntax error in component number at position 6", 0, ""},
      {"[Area,3", false, "Unterminated field & component at position 6", 0, ""},
      {"[Area", false, "Unterminated field at position 1", 0, ""},
      {"min(1 2)", false, "Expecting comma at position 6", 0, ""},
      {"min(1,", false, "Unrecognized parameter at position 6", 0, ""},
      {"min(1,\"a\")", false, "Incorrect parameter type at position 6", 0, ""},
      {"(1+2", false, "Expecting closing bracket at position 4", 0, ""},
      {"1 +", false, "Unrecognized content after operator at position 3", 0, ""},
      {"3 4", false, "Unrecognized content at position 2", 0, ""},
      {"-(1)", false, "Syntax error in number at position 0", 0, ""},
      {"()", false, "Unrecognized content at position 1", 0, ""},
      {"(  ", false, "Unrecognized content at position 0", 0, ""},
      {"\"abc", false, "Unterminated string at position 0", 0, ""},
      {"\"a\" = \"b\"", false, "Incorrect type before operator at position 6", 0, ""},
      {"1 + \"b\"", false, "Incorrect type after operator at position 4", 0, ""},
      {"1 + (2 * )", false, "Unrecognized content at position 9", 0, ""},
      {"\"abc\"", false, "Must be numeric at position 0", 0, ""},
      {"5", true, "Must be text at position 0", 0, ""},
      // Positions count characters, not bytes.
      {"\"\xC3\xA9\" + 1", false, "Incorrect type before operator at position 6", 0, ""},
  };
  // An empty channel with neither component nor peak; only the expression itself decides the
  // result.
  const Channel channel;
  for (const Case& c : cases) {
    // Names the expression in a failure, since the loop shares its three checks among all the
    // cases.
    SCOPED_TRACE(c.expression);
    const CalcResult r = EvaluateExpression(c.expression, c.text, nullptr, nullptr, channel);
    EXPECT_EQ(r.check, c.check);
    EXPECT_NEAR(r.number, c.number, 1e-12);
    EXPECT_EQ(r.text, c.value_text);
  }
}

TEST(UserCalcTest, LiteralsAndTextsAreCutAtTheirLimits) {
  const Channel channel;
  // 14 characters of a longer number are read.
  EXPECT_EQ(EvaluateExpression("12345678901234567890", false, nullptr, nullptr, channel).number,
            12345678901234.0);
  // The whole expression has 310 characters, below the limit on expressions, so the 255 comes from
  // the limit on a string literal.
  const std::string long_text = "length(\"" + std::string(300, 'x') + "\")";
  EXPECT_EQ(EvaluateExpression(long_text, false, nullptr, nullptr, channel).number, 255);
  // Only the first 511 characters of an expression are read.
  std::string sum = "0";
  while (sum.size() < 600) sum += "+1";
  // The leading 0 and 255 pairs of "+1" make 1 + 2 * 255 = 511 characters, so the cut falls
  // between two pairs and the sum is 255.
  EXPECT_EQ(EvaluateExpression(sum, false, nullptr, nullptr, channel).number, 255);
  // Brackets nested far beyond any real expression stop at a bound.
  const std::string deep = std::string(100000, '(') + "1" + std::string(100000, ')');
  const CalcContext ctx;
  // The parser is called directly so that the root token can be examined. The error replaces the
  // whole tree, and its message lacks the position that a check text adds.
  const auto root = ParseNumericCalc(ctx, deep);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->kind(), TokenKind::Error);
  EXPECT_EQ(std::string(static_cast<const TokenError&>(*root).message), "Unrecognized content");
}

TEST(UserCalcTest, DumpListsTheTree) {
  const CalcContext ctx;
  const auto root = ParseNumericCalc(ctx, "IF([Area,2] > 1.5, length(\"ab\"), 2)");
  // Each level is indented by two spaces and arguments follow in their written order. The
  // comparison is listed as a function with its two operands below it, and numbers show two
  // decimals.
  EXPECT_EQ(DumpTokens(ctx, root.get()),
            "Function: IF\r\n"
            "  Function: >\r\n"
            "    Field: Area component 2\r\n"
            "    Numeric literal: 1.50\r\n"
            "  Function: length\r\n"
            "    String literal: <ab>\r\n"
            "  Numeric literal: 2.00\r\n");
  EXPECT_EQ(DumpTokens(ctx, ParseNumericCalc(ctx, "1 +").get()),
            "Error: Unrecognized content after operator\r\n");
}

// A run with three identified peaks: component 1 at sample 30 (area 12.5),
// component 3 twice, first without a reportable area.
class UserCalcFieldTest : public ::testing::Test {
 protected:
  test::QuantFixture f;
  StationSources sources;
  MeasureContext measure;
  ComponentEntry* c1 = nullptr;
  ComponentEntry* c3 = nullptr;
  PeakRecord* p1 = nullptr;

  void SetUp() override {
    Channel& c = f.ch();
    c.samples.assign(100, 0);
    c.sample_count = c.capacity = 100;
    // c1 is used again after the second AddRow, and p1 after more peaks are added, so both rely on
    // rows and peaks keeping their addresses.
    c1 = &f.AddRow(1, 400, 600);
    c1->name = "Benzene";
    c3 = &f.AddRow(3, 1000, 1600);
    c3->name = "Xylene";
    p1 = &f.AddPeak(30, 12.5, c1);
    // This peak comes first for component 3 but has no area to report, so a reference to that
    // component's area has to pass over it.
    f.AddPeak(70, 40, c3).quant_area = NO_VALUE;
    f.AddPeak(80, 7.25, c3);
    measure.quant = f.ctx;
    measure.sources = &sources;
  }
  // Evaluates calculation k, counted from 0, for the given component. The peak is p1 whatever the
  // component, so a field without a component number reads p1.
  double Calc(const ComponentEntry* component, int k = 0) {
    return EvaluateCalc(component, p1, k, f.ch(), &measure);
  }
};

TEST_F(UserCalcFieldTest, FieldsReadTheResultsColumns) {
  // Field names ignore case: this reads the area 12.5 and gives 25.
  c1->calc_expr[0] = "[area] * 2";
  c1->calc_expr[1] = "[Area,3]";
  c1->calc_expr[2] = "[Area,2] + 1";
  c1->calc_expr[3] = "calibrate(10)";
  // "Benzene" has 7 letters and the component number is 1, which makes 8.
  c1->calc_expr[4] = "length([Component]) + [Number]";
  c1->text_calc_expr[0] = "IFS([Area] > 10, \"high\", \"low\")";
  EXPECT_EQ(Calc(c1, 0), 25);
  EXPECT_EQ(Calc(c1, 1), 7.25);  // the first peak of component 3 whose area is a value
  EXPECT_EQ(Calc(c1, 2), 1);     // no peak of component 2
  EXPECT_EQ(Calc(c1, 3), -1);    // no curve
  EXPECT_EQ(Calc(c1, 4), 8);
  EXPECT_EQ(EvaluateTextCalc(c1, p1, 0, f.ch(), &measure), "high");
  // Without a component there is no expression to evaluate, so the results are 0 and an empty
  // text.
  EXPECT_EQ(Calc(nullptr), 0);
  EXPECT_EQ(EvaluateTextCalc(nullptr, p1, 0, f.ch(), &measure), "");

  // The results columns carry the calculations.
  EXPECT_EQ(PeakMeasure(measure, kColCalc1, p1, c1, f.ch()).number, 25);
  EXPECT_EQ(PeakMeasure(measure, kColTextCalc1, p1, c1, f.ch()).text, "high");
  // The calculation columns are consecutive, so this is the sixth one, whose expression was not
  // set.
  EXPECT_EQ(PeakMeasure(measure, kColCalc1 + 5, p1, c1, f.ch()).number, 0);  // blank
}

TEST_F(UserCalcFieldTest, SelfReferenceEndsAtTheNestingLimit) {
  c1->calc_expr[0] = "[Calc1]+1";
  // Each of the 99 levels adds 1 to the one below, and the reading beyond the last level counts as
  // 0.
  EXPECT_EQ(Calc(c1), 99);

  // Two readings of its own column per level would be 2^99 evaluations
  // unless each level's value is computed once; the value is unchanged.
  c1->calc_expr[0] = "[Calc1]+[Calc1]+1";
  double expected = 0;
  // Repeats the evaluation's own additions instead of using 2^99 - 1, which a double cannot hold;
  // the rounding, which begins at level 54, then comes out the same.
  for (int level = 0; level < 99; ++level) expected = expected + expected + 1;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Calc(c1), expected);

  // Components naming each other's calculations end the same way.
  c1->calc_expr[1] = "[Calc2,3] + [Calc2,3] + 1";
  c3->calc_expr[1] = "[Calc2,1] + [Calc2,1]";
  EXPECT_GT(Calc(c1, 1), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));  // hang guard
  EXPECT_EQ(Calc(c1), expected);  // nothing of one evaluation leaks into the next
}

TEST(UserCalcTest, CommasSurviveTheComponentFile) {
  ComponentEntry row;
  row.number = 4;
  row.name = "Ratio";
  row.calc_expr[0] = "min([Area,2], 5)";
  row.text_calc_expr[1] = "IFS(1, \"a\", \"b\")";
  ComponentEntry back;
  // The line must parse before the fields are compared. The expressions hold commas and quotes of
  // their own, which must not end a field early.
  ASSERT_GT(ParseComponentLine(FormatComponentLine(row), back), 0);
  EXPECT_EQ(back.calc_expr[0].str(), "min([Area,2], 5)");
  EXPECT_EQ(back.text_calc_expr[1].str(), "IFS(1, \"a\", \"b\")");
}

}  // namespace
}  // namespace corv
