#pragma once
// The user calculation language: the expressions each component carries for
// the results columns Calc1-Calc8 and TextCalc1-TextCalc2. Numbers, quoted
// texts, results-column fields ("[Area]", "[Area,3]" for component 3),
// functions and operators, parsed into a token tree that is evaluated for
// one peak. Positions are 0-based character indices into the expression.

#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/Channel.h"

namespace corv {

struct MeasureContext;

enum class ValueType : int { Numeric = 0, Text = 1 };
enum class TokenKind : int {
  NumericLiteral = 0,
  StringLiteral = 1,
  Function = 2,
  Field = 3,
  Error = 4
};

// Limits of the texts the parser holds: a longer literal is cut.
inline constexpr size_t kCalcNumberLength = 14;
inline constexpr size_t kCalcStringLength = 255;
inline constexpr size_t kCalcExpressionLength = 511;

// Evaluations nested deeper than this give 0 (self-reference guard).
inline constexpr int kCalcNestingLimit = 100;

struct CalcContext;

class Token {
 public:
  virtual ~Token() = default;
  virtual TokenKind kind() const = 0;
  virtual void evaluate(CalcContext& ctx) = 0;

  int start = 0;
  int end = 0;
  int name_start = 0;
  int name_end = 0;
  ValueType value_type = ValueType::Numeric;
  Token* parent = nullptr;
  double number = 0;
  std::string text;
};

class TokenNumericLiteral : public Token {
 public:
  TokenKind kind() const override { return TokenKind::NumericLiteral; }
  void evaluate(CalcContext& ctx) override;
  double value = 0;
};

class TokenStringLiteral : public Token {
 public:
  TokenKind kind() const override { return TokenKind::StringLiteral; }
  void evaluate(CalcContext& ctx) override;
  std::string literal;
};

class TokenFunction : public Token {
 public:
  TokenKind kind() const override { return TokenKind::Function; }
  void evaluate(CalcContext& ctx) override;
  int function = 0;
  std::array<std::unique_ptr<Token>, 4> arguments;
};

class TokenField : public Token {
 public:
  TokenKind kind() const override { return TokenKind::Field; }
  void evaluate(CalcContext& ctx) override;
  int field = 0;
  int component = 0;  // 0: the peak being evaluated
};

class TokenError : public Token {
 public:
  TokenKind kind() const override { return TokenKind::Error; }
  void evaluate(CalcContext& ctx) override;
  int position = 0;
  const char* message = "";
};

// A field of the results columns, or the description of a parameter.
struct CalcField {
  std::string name;
  ValueType value_type = ValueType::Numeric;
  int column = 0;
};

struct CalcFunction {
  const char* name;
  ValueType result_type;
  bool is_operator;
  int precedence;  // operators only
  std::array<const CalcField*, 4> parameters;
  int parameter_count;
  void (*routine)(TokenFunction& token, CalcContext& ctx);
};

inline constexpr int kCalcFieldSlots = 64;
inline constexpr int kCalcFunctionSlots = 50;

struct CalcContext {
  CalcContext();  // filled with the field and function tables

  std::array<const CalcField*, kCalcFieldSlots> fields{};
  std::array<const CalcFunction*, kCalcFunctionSlots> functions{};  // searches stop at a null
  const ComponentEntry* component = nullptr;
  const PeakRecord* peak = nullptr;
  const Channel* channel = nullptr;
  // How other columns are read; null reads them with default settings.
  const MeasureContext* measure = nullptr;
};

// The 64 fields in column order and the function table in its order.
const std::array<CalcField, kCalcFieldSlots>& CalcFields();
std::span<const CalcFunction> CalcFunctions();

// Parses `text` with the required type; null when the text is blank. The
// result is a TokenError when the text does not parse.
std::unique_ptr<Token> ParseNumericCalc(const CalcContext& ctx, std::string_view text);
std::unique_ptr<Token> ParseTextCalc(const CalcContext& ctx, std::string_view text);

// The text shown beside an expression: "" when blank, "OK", or
// "<message> at position <n>".
std::string CheckNumericCalc(std::string_view text);
std::string CheckTextCalc(std::string_view text);

// A listing of the token tree, one CR LF line per token, two more spaces of
// indent per level.
std::string DumpTokens(const CalcContext& ctx, const Token* token);

// Calc(k+1) (k 0..7) and TextCalc(k+1) (k 0..1) of `component` for `peak`;
// 0 or "" when the component is null or the expression does not parse.
double EvaluateCalc(const ComponentEntry* component, const PeakRecord* peak, int k,
                    const Channel& channel, const MeasureContext* measure = nullptr);
std::string EvaluateTextCalc(const ComponentEntry* component, const PeakRecord* peak, int k,
                             const Channel& channel, const MeasureContext* measure = nullptr);

// An expression evaluated directly (the command-line calculator): numeric
// or text as `text_calc` says, with `component` and `peak` as the context.
struct CalcResult {
  std::string check;  // as CheckNumericCalc / CheckTextCalc
  double number = 0;
  std::string text;
};
CalcResult EvaluateExpression(std::string_view expression, bool text_calc,
                              const ComponentEntry* component, const PeakRecord* peak,
                              const Channel& channel, const MeasureContext* measure = nullptr);

}  // namespace corv
