/*
 * Turns a user's formula text into a tree of tokens and evaluates that tree to a number or a text.
 * ParseTop cuts the text, lets Parser build the tree and checks its type; a TokenFunction then
 * evaluates its arguments before its table routine, and a TokenField gets its value from
 * PeakMeasure. The tree stores functions and fields as indices, so it must be evaluated with a
 * CalcContext holding the same tables it was parsed with. Evaluate counts running evaluations in a
 * shared EvaluationState, which also caches calculation columns until the outermost one returns.
 * Blank text gives no tree, and a parse error is itself a token.
 */
#include "tools/UserCalc.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <tuple>

#include "core/Messages.h"
#include "quant/CalibrationCurve.h"
#include "quant/PeakMeasure.h"
#include "quant/ResultColumn.h"

namespace corv {

namespace {

// ------------------------------------------------------------------ texts

// The parser's messages, each with a number in the string table so that the
// dialog shows them in the user's language.
struct CalcMessage {
  int number;
  // Also the key by which CheckText finds the number again, so the English texts must differ from
  // one another.
  const char* english;
  const char* chinese;
};
constexpr CalcMessage kMessages[] = {
    {9120, "Unrecognized content", "无法识别的内容"},
    {9121, "Must be numeric", "必须是数值"},
    {9122, "Must be text", "必须是文本"},
    {9123, "Unterminated string", "字符串未结束"},
    {9124, "Syntax error in number", "数字语法错误"},
    {9125, "Unterminated field", "字段未结束"},
    {9126, "Unrecognized field", "无法识别的字段"},
    {9127, "Unterminated field & component", "字段和组分未结束"},
    {9128, "Syntax error in component number", "组分编号语法错误"},
    {9129, "Expecting closing bracket", "缺少右括号"},
    {9130, "Unrecognized parameter", "无法识别的参数"},
    {9131, "Incorrect parameter type", "参数类型不正确"},
    {9132, "Expecting comma", "缺少逗号"},
    {9133, "Expecting parameters", "缺少参数"},
    {9134, "Unrecognized content after operator", "运算符后的内容无法识别"},
    {9135, "Incorrect type before operator", "运算符前的类型不正确"},
    {9136, "Incorrect type after operator", "运算符后的类型不正确"},
};
constexpr int kOkText = 9137;          // "OK"
constexpr int kAtPositionText = 9138;  // "%s at position %d"

// Indices into kMessages: Parser::Error uses them directly as subscripts, so both lists must keep
// the same order.
enum MessageIndex {
  kUnrecognizedContent,
  kMustBeNumeric,
  kMustBeText,
  kUnterminatedString,
  kNumberSyntax,
  kUnterminatedField,
  kUnrecognizedField,
  kUnterminatedFieldComponent,
  kComponentNumberSyntax,
  kExpectingClosingBracket,
  kUnrecognizedParameter,
  kIncorrectParameterType,
  kExpectingComma,
  kExpectingParameters,
  kContentAfterOperator,
  kTypeBeforeOperator,
  kTypeAfterOperator,
};

// call_once makes repeated calls cheap and registers the texts a single time; CheckText calls this
// before it looks up a string.
void RegisterCalcTexts() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const CalcMessage& m : kMessages) RegisterTexts({{m.number, m.english, m.chinese}});
    RegisterTexts(
        {{kOkText, "OK", "正确"}, {kAtPositionText, "%s at position %d", "%s (位置 %d)"}});
  });
}

// ------------------------------------------------------------------ tables

constexpr bool IsSpace(char c) {
  // Plain comparisons do not depend on the locale and accept bytes above 127, which may be
  // negative as char; such bytes of a UTF-8 sequence never count as space.
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
constexpr bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
constexpr char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// Folds only A to Z, byte by byte, so accented letters must match exactly.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// Characters of UTF-8 text up to byte `bytes`.
int CharIndex(std::string_view text, size_t bytes) {
  // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx). For "µg", stored as C2 B5
  // 67, byte offset 2 gives 1 and offset 3 gives 2.
  int n = 0;
  for (size_t i = 0; i < bytes && i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++n;
  return n;
}

// At most `limit` bytes of `text`, never splitting a UTF-8 sequence.
std::string_view CutUtf8(std::string_view text, size_t limit) {
  if (text.size() <= limit) return text;
  // text[n] is in range because the text is longer than the limit. The loop steps back while the
  // first byte to be dropped is a continuation byte: "aµ" (61 C2 B5) with limit 2 moves from B5 to
  // C2 and keeps just "a".
  size_t n = limit;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n);
}

// These describe parameters rather than result columns: the parser compares their value_type with
// that of the argument, and the column 0 is not read for them.
const CalcField kNum1{"Number1", ValueType::Numeric, 0};
const CalcField kNum2{"Number2", ValueType::Numeric, 0};
const CalcField kNumber{"Number", ValueType::Numeric, 0};
const CalcField kAngle{"Angle", ValueType::Numeric, 0};
const CalcField kClause1{"Clause1", ValueType::Numeric, 0};
const CalcField kClause2{"Clause2", ValueType::Numeric, 0};
const CalcField kTest{"Test", ValueType::Numeric, 0};
const CalcField kTrueText{"True", ValueType::Text, 0};
const CalcField kFalseText{"False", ValueType::Text, 0};
const CalcField kTrueNum{"True", ValueType::Numeric, 0};
const CalcField kFalseNum{"False", ValueType::Numeric, 0};
const CalcField kText{"Text", ValueType::Text, 0};
const CalcField kInner{"Inner", ValueType::Text, 0};
const CalcField kValue{"Value", ValueType::Numeric, 0};

// Valid only after the argument has been evaluated, which TokenFunction::evaluate does before it
// calls a routine.
double Arg(const TokenFunction& t, int i) {
  return t.arguments[static_cast<size_t>(i)]->number;
}
const std::string& ArgText(const TokenFunction& t, int i) {
  return t.arguments[static_cast<size_t>(i)]->text;
}

// Wraps a plain two-argument function as a table routine; F is a template argument, so each
// instance is an ordinary function pointer without state.
template <double (*F)(double, double)>
void Binary(TokenFunction& t, CalcContext&) {
  t.number = F(Arg(t, 0), Arg(t, 1));
}
template <double (*F)(double)>
void Unary(TokenFunction& t, CalcContext&) {
  t.number = F(Arg(t, 0));
}

double Add(double a, double b) {
  return a + b;
}
double Sub(double a, double b) {
  return a - b;
}
double Mul(double a, double b) {
  return a * b;
}
// A zero divisor gives 0 instead of infinity or NaN, so one empty field does not spoil the rest of
// the formula.
double Div(double a, double b) {
  return b == 0 ? 0 : a / b;
}
// A base of zero or below gives 0 whatever the exponent, so std::pow never gets a negative base,
// for which a fractional exponent would yield NaN.
double Pow(double a, double b) {
  return a <= 0 ? 0 : std::pow(a, b);
}
// If either side is NaN the comparison is false and b is returned; Max behaves the same way.
double Min(double a, double b) {
  return a < b ? a : b;
}
double Max(double a, double b) {
  return a > b ? a : b;
}
double Sqrt(double a) {
  return a <= 0 ? 0 : std::sqrt(a);
}
// Zero and negative arguments give 0, where std::log would return minus infinity or NaN.
double Logn(double a) {
  return a <= 0 ? 0 : std::log(a);
}
double Log10(double a) {
  return a <= 0 ? 0 : std::log10(a);
}
double Exp(double a) {
  return std::exp(a);
}
// The angle is in radians, as for std::sin; Cos and Tan take it the same way.
double Sin(double a) {
  return std::sin(a);
}
double Cos(double a) {
  return std::cos(a);
}
double Tan(double a) {
  return std::tan(a);
}
// Comparisons yield 1 or 0 as ordinary numbers, so their results can feed AND, OR and IF or be
// added up.
double Le(double a, double b) {
  return a <= b ? 1 : 0;
}
double Ge(double a, double b) {
  return a >= b ? 1 : 0;
}
double Ne(double a, double b) {
  return a != b ? 1 : 0;
}
// Exact comparison without tolerance: 0.1+0.2=0.3 gives 0 in double precision.
double Eq(double a, double b) {
  return a == b ? 1 : 0;
}
double Lt(double a, double b) {
  return a < b ? 1 : 0;
}
double Gt(double a, double b) {
  return a > b ? 1 : 0;
}
// Any nonzero number counts as true, negative ones included. Both sides have already been
// evaluated, so there is no short circuit.
double And(double a, double b) {
  return a != 0 && b != 0 ? 1 : 0;
}
double Or(double a, double b) {
  return a != 0 || b != 0 ? 1 : 0;
}

void Pi(TokenFunction& t, CalcContext&) {
  t.number = 3.141592653589793;
}
void Ifs(TokenFunction& t, CalcContext&) {
  t.text = Arg(t, 0) != 0 ? ArgText(t, 1) : ArgText(t, 2);
}
// Only picks a value: both branches were evaluated beforehand, including the one not taken.
void If(TokenFunction& t, CalcContext&) {
  t.number = Arg(t, 0) != 0 ? Arg(t, 1) : Arg(t, 2);
}
// Counts characters, not bytes: the three bytes of "µg" give 2.
void Length(TokenFunction& t, CalcContext&) {
  const std::string& s = ArgText(t, 0);
  t.number = CharIndex(s, s.size());
}
// Case-sensitive, unlike the matching of function and field names; an empty inner text is found in
// every text and gives 1.
void Contains(TokenFunction& t, CalcContext&) {
  t.number = ArgText(t, 0).find(ArgText(t, 1)) != std::string::npos ? 1 : 0;
}
// Uses the component of the whole evaluation, even if the argument was read from another component
// through a number in its field.
void Calibrate(TokenFunction& t, CalcContext& ctx) {
  t.number = ctx.component == nullptr ? 0 : CurveLookupAmount(*ctx.component, Arg(t, 0));
}

constexpr ValueType N = ValueType::Numeric;
constexpr ValueType T = ValueType::Text;

// The order matters: the first name that matches as a prefix wins ("logn"
// before "log", "IFS" before "IF", "<=" before "<").
const CalcFunction kFunctions[] = {
    {"PI", N, false, 0, {}, 0, Pi},
    {"sin", N, false, 0, {&kAngle}, 1, Unary<Sin>},
    {"cos", N, false, 0, {&kAngle}, 1, Unary<Cos>},
    {"tan", N, false, 0, {&kAngle}, 1, Unary<Tan>},
    {"+", N, true, 3, {&kNum1, &kNum2}, 2, Binary<Add>},
    {"-", N, true, 3, {&kNum1, &kNum2}, 2, Binary<Sub>},
    {"*", N, true, 4, {&kNum1, &kNum2}, 2, Binary<Mul>},
    {"/", N, true, 4, {&kNum1, &kNum2}, 2, Binary<Div>},
    {"^", N, true, 5, {&kNum1, &kNum2}, 2, Binary<Pow>},
    {"min", N, false, 0, {&kNum1, &kNum2}, 2, Binary<Min>},
    {"max", N, false, 0, {&kNum1, &kNum2}, 2, Binary<Max>},
    {"sqrt", N, false, 0, {&kNumber}, 1, Unary<Sqrt>},
    {"logn", N, false, 0, {&kNumber}, 1, Unary<Logn>},
    {"log", N, false, 0, {&kNumber}, 1, Unary<Log10>},
    {"exp", N, false, 0, {&kNumber}, 1, Unary<Exp>},
    {"<=", N, true, 2, {&kNum1, &kNum2}, 2, Binary<Le>},
    {">=", N, true, 2, {&kNum1, &kNum2}, 2, Binary<Ge>},
    {"<>", N, true, 2, {&kNum1, &kNum2}, 2, Binary<Ne>},
    {"=", N, true, 2, {&kNum1, &kNum2}, 2, Binary<Eq>},
    {"<", N, true, 2, {&kNum1, &kNum2}, 2, Binary<Lt>},
    {">", N, true, 2, {&kNum1, &kNum2}, 2, Binary<Gt>},
    {"&", N, true, 1, {&kNum1, &kNum2}, 2, Binary<And>},
    {"AND", N, true, 1, {&kClause1, &kClause2}, 2, Binary<And>},
    {"OR", N, true, 1, {&kClause1, &kClause2}, 2, Binary<Or>},
    {"IFS", T, false, 0, {&kTest, &kTrueText, &kFalseText}, 3, Ifs},
    {"IF", N, false, 0, {&kTest, &kTrueNum, &kFalseNum}, 3, If},
    {"length", N, false, 0, {&kText}, 1, Length},
    {"contains", N, false, 0, {&kText, &kInner}, 2, Contains},
    {"calibrate", N, false, 0, {&kValue}, 1, Calibrate},
};
// The CalcContext constructor copies one pointer per entry into its functions, and tokens refer to
// entries by index, so a change of the table must be matched there.
static_assert(std::size(kFunctions) == 29);

// ------------------------------------------------------------------ evaluation state

// Evaluations in progress, and the calculation columns already read within
// the outermost one. A column read at a given nesting depth for a given
// peak and component always gives the same value, so each is computed once:
// without this, "[Calc1]+[Calc1]" would take 2^99 evaluations.
struct ReadKey {
  // The pointers serve as identities only: they are compared, never followed.
  const void* measure;
  const void* channel;
  const void* component;
  const void* peak;
  int column;
  // Part of the key because depth can change the value: a read that reaches kCalcNestingLimit
  // yields 0 or an empty text where a shallower one would still compute.
  int nesting;
  auto operator<=>(const ReadKey&) const = default;
};
struct EvaluationState {
  // Number of Evaluate calls now running inside one another; the cache below is emptied when it
  // returns to 0.
  int calc_nesting = 0;
  std::map<ReadKey, std::pair<double, std::string>> reads;
};
// One instance shared by all evaluations and used without a lock, so two threads must not evaluate
// at the same time.
EvaluationState& State() {
  static EvaluationState state;
  return state;
}

// Relies on the numbers from kColCalc1 to kColCalc8 being consecutive.
bool IsCalcColumn(int column) {
  return (column >= kColCalc1 && column <= kColCalc8) || column == kColTextCalc1 ||
         column == kColTextCalc2;
}

// A single static object, so that its address, which becomes part of ReadKey, is the same for each
// read without a measure.
const MeasureContext& DefaultMeasure() {
  static const MeasureContext context;
  return context;
}

// ------------------------------------------------------------------ parser

constexpr int kMaxParseDepth = 64;  // brackets and function calls nested in the text

// Recursive descent with precedence climbing. Positions are byte offsets into t_, a range ends
// before `to`, and each token's `end` tells the caller where to go on reading. Failures come back
// as TokenError tokens, which callers pass up unchanged.
class Parser {
 public:
  Parser(const CalcContext& ctx, std::string_view text) : ctx_(ctx), t_(text) {}

  // Reads one operand, then takes operators as long as they bind tighter than min_precedence. For
  // 1+2*3 the right side of + (precedence 3) is parsed with minimum 3; * has 4 and is taken there,
  // giving 1+(2*3).
  std::unique_ptr<Token> Expression(size_t from, size_t to, int min_precedence) {
    size_t s = from;
    while (s + 1 < to && IsSpace(t_[s])) ++s;
    size_t e = to;
    while (e > s && IsSpace(t_[e - 1])) --e;
    // A blank range gives null rather than an error, so each caller can choose its meaning: a
    // missing right side in OperatorStep, a missing argument in Function, an empty formula in
    // ParseTop.
    if (s >= e) return nullptr;
    std::unique_ptr<Token> result = Operand(s, e);
    while (result->kind() != TokenKind::Error && OperatorStep(result, e, min_precedence)) {
    }
    return result;
  }

  // `position` is counted in characters for the user, while start and end stay byte offsets.
  std::unique_ptr<Token> Error(int message, size_t position) const {
    auto e = std::make_unique<TokenError>();
    e->message = kMessages[message].english;
    e->position = CharIndex(t_, position);
    e->start = e->end = static_cast<int>(position);
    return e;
  }

  size_t SkipSpace(size_t p, size_t to) const {
    while (p < to && IsSpace(t_[p])) ++p;
    return p;
  }

 private:
  std::unique_ptr<Token> Operand(size_t s, size_t to) {
    const char c = t_[s];
    // A minus sign here belongs to a numeric literal. After an operand it is read as an operator
    // instead, because OperatorStep looks there first: 2--1 is 2-(-1), or 3.
    if (c == '-' || c == '.' || IsDigit(c)) return Number(s, to);
    if (c == '"') return String(s, to);
    if (c == '[') return Field(s, to);
    if (c == '(') {
      // Null means nothing but blanks followed the bracket; control then falls through to the
      // error below.
      if (auto bracket = Bracket(s, to)) return bracket;
    }
    if (auto function = Function(s, to)) return function;
    return Error(kUnrecognizedContent, s);
  }

  std::unique_ptr<Token> Number(size_t s, size_t to) {
    size_t p = s;
    if (t_[p] == '-') ++p;
    while (p < to && (IsDigit(t_[p]) || t_[p] == '.')) ++p;
    // Only the first kCalcNumberLength characters are converted, but the token spans all that was
    // scanned, so parsing goes on after the whole number.
    const std::string_view literal = t_.substr(s, std::min(p - s, kCalcNumberLength));
    double value = 0;
    // from_chars ignores the locale, so the decimal sign is a point in every user language.
    const auto [ptr, ec] = std::from_chars(literal.data(), literal.data() + literal.size(), value,
                                           std::chars_format::fixed);
    if (ec == std::errc::invalid_argument || ptr == literal.data()) return Error(kNumberSyntax, s);
    auto token = std::make_unique<TokenNumericLiteral>();
    token->value = value;
    Span(*token, s, p, s, p);
    token->value_type = ValueType::Numeric;
    return token;
  }

  std::unique_ptr<Token> String(size_t s, size_t to) {
    // Searching a view that starts at 0 keeps q an offset into t_ while stopping at `to`. There is
    // no escape: the next quote ends the string.
    const size_t q = t_.substr(0, to).find('"', s + 1);
    if (q == std::string_view::npos) return Error(kUnterminatedString, s);
    auto token = std::make_unique<TokenStringLiteral>();
    // The stored text may be shorter than the one written, but the span still covers both quotes;
    // "" gives an empty literal.
    token->literal = std::string(CutUtf8(t_.substr(s + 1, q - s - 1), kCalcStringLength));
    Span(*token, s, q + 1, s + 1, q);
    token->value_type = ValueType::Text;
    return token;
  }

  // Reads [name] or [name,number]. With a field called Area, "[Area,2]" has its comma at k = 5,
  // the digit at c = 6 and the bracket at close = 7, so the token spans 0 to 8 and its name 1 to
  // 5.
  std::unique_ptr<Token> Field(size_t s, size_t to) {
    size_t k = s + 2;
    while (k < to && t_[k] != ']' && t_[k] != ',') ++k;
    if (k >= to) return Error(kUnterminatedField, s + 1);
    const std::string_view name = t_.substr(s + 1, k - s - 1);
    int field = -1;
    // The list ends at the first null slot, and the first field with a matching name wins.
    for (int i = 0; i < kCalcFieldSlots && ctx_.fields[static_cast<size_t>(i)]; ++i) {
      if (EqualNoCase(ctx_.fields[static_cast<size_t>(i)]->name, name)) {
        field = i;
        break;
      }
    }
    if (field < 0) return Error(kUnrecognizedField, s + 1);
    auto token = std::make_unique<TokenField>();
    token->field = field;
    token->value_type = ctx_.fields[static_cast<size_t>(field)]->value_type;
    if (t_[k] == ']') {
      Span(*token, s, k + 1, s + 1, k);
      return token;
    }
    const size_t c = SkipSpace(k + 1, to);
    size_t close = c + 1;
    while (close < to && t_[close] != ']') ++close;
    if (close >= to) return Error(kUnterminatedFieldComponent, c);
    // Since close is at least c + 1 and lies before `to`, t_[c] is within the range here.
    if (!IsDigit(t_[c])) return Error(kComponentNumberSyntax, c);
    // Capped at INT_MAX after each digit; in long long, ten times that value plus 9 still fits, so
    // a long row of digits cannot overflow.
    long long number = 0;
    for (size_t i = c; i < close && IsDigit(t_[i]); ++i)
      number = std::min<long long>(number * 10 + (t_[i] - '0'), INT_MAX);
    token->component = static_cast<int>(number);
    Span(*token, s, close + 1, s + 1, k);
    return token;
  }

  std::unique_ptr<Token> Bracket(size_t s, size_t to) {
    // Brackets and calls are counted to bound the recursion. Operators need no count, since each
    // nested right side demands a higher precedence and the table has only five levels.
    if (depth_ >= kMaxParseDepth) return Error(kUnrecognizedContent, s);
    ++depth_;
    std::unique_ptr<Token> inner = Expression(s + 1, to, 0);
    --depth_;
    if (!inner || inner->kind() == TokenKind::Error) return inner;
    const size_t q = SkipSpace(static_cast<size_t>(inner->end), to);
    if (q >= to || t_[q] != ')') return Error(kExpectingClosingBracket, q);
    // No token is made for the brackets: widening the inner one is enough, because the caller
    // resumes at its `end` and the grouping is already fixed in the tree.
    inner->start = static_cast<int>(s);
    inner->end = static_cast<int>(q + 1);
    return inner;
  }

  // The first entry of the table (functions, or operators) whose name the
  // text at `p` starts with.
  int FindName(size_t p, size_t to, bool operators) const {
    for (int i = 0; i < kCalcFunctionSlots && ctx_.functions[static_cast<size_t>(i)]; ++i) {
      const CalcFunction& f = *ctx_.functions[static_cast<size_t>(i)];
      if (f.is_operator != operators) continue;
      const std::string_view name = f.name;
      // The difference is unsigned, so p must not lie beyond `to`; SkipSpace and the token spans
      // keep to that. Only the start of the text is compared, whatever follows the name.
      if (to - p >= name.size() && EqualNoCase(t_.substr(p, name.size()), name)) return i;
    }
    return -1;
  }

  std::unique_ptr<Token> Function(size_t s, size_t to) {
    const int index = FindName(s, to, false);
    // Null, not an error, lets Operand report the unrecognized content itself.
    if (index < 0) return nullptr;
    const CalcFunction& f = *ctx_.functions[static_cast<size_t>(index)];
    const size_t name_end = s + std::string_view(f.name).size();
    const size_t q = SkipSpace(name_end, to);
    auto token = std::make_unique<TokenFunction>();
    token->function = index;
    token->value_type = f.result_type;
    // A function without parameters may stand alone: both PI and PI() are accepted.
    if (q >= to || t_[q] != '(') {
      if (f.parameter_count != 0) return Error(kExpectingParameters, q);
      Span(*token, s, q, s, name_end);
      return token;
    }
    if (depth_ >= kMaxParseDepth) return Error(kUnrecognizedContent, s);
    size_t p = q + 1;
    for (int i = 0; i < f.parameter_count; ++i) {
      ++depth_;
      // The argument gets the whole remaining range and ends by itself, since neither a comma nor
      // a closing bracket is an operator.
      std::unique_ptr<Token> arg = Expression(p, to, 0);
      --depth_;
      if (!arg) return Error(kUnrecognizedParameter, p);
      if (arg->kind() == TokenKind::Error) return arg;
      if (arg->value_type != f.parameters[static_cast<size_t>(i)]->value_type)
        return Error(kIncorrectParameterType, p);
      p = SkipSpace(static_cast<size_t>(arg->end), to);
      // A plain back pointer: the parent owns its arguments, and the token stays at the same
      // address when its unique_ptr is moved.
      arg->parent = token.get();
      token->arguments[static_cast<size_t>(i)] = std::move(arg);
      if (i + 1 < f.parameter_count) {
        if (p >= to || t_[p] != ',') return Error(kExpectingComma, p);
        ++p;
      }
    }
    p = SkipSpace(p, to);
    if (p >= to || t_[p] != ')') return Error(kExpectingClosingBracket, p);
    Span(*token, s, p + 1, s, name_end);
    return token;
  }

  // True when an operator was taken (or its right side gave an error).
  bool OperatorStep(std::unique_ptr<Token>& left, size_t to, int min_precedence) {
    size_t p = SkipSpace(static_cast<size_t>(left->end), to);
    const int index = FindName(p, to, true);
    if (index < 0) return false;
    const CalcFunction& op = *ctx_.functions[static_cast<size_t>(index)];
    // An equal precedence is refused too, which makes operators group to the left: in 5-2-1 the
    // right side of the first minus stops at 2, giving (5-2)-1 = 2, and 2^3^2 is 8^2 = 64. A
    // refused operator is left for an outer Expression, which finds it at the same place.
    if (op.precedence <= min_precedence) return false;
    const size_t name_start = p;
    p = SkipSpace(p + std::string_view(op.name).size(), to);
    std::unique_ptr<Token> right = Expression(p, to, op.precedence);
    // Nothing but blanks after the operator, as in "1+".
    if (!right) {
      left = Error(kContentAfterOperator, p);
      return true;
    }
    if (right->kind() == TokenKind::Error) {
      // The error replaces the left side, and the loop in Expression ends when it sees it.
      left = std::move(right);
      return true;
    }
    if (left->value_type != op.parameters[0]->value_type) {
      left = Error(kTypeBeforeOperator, p);
      return true;
    }
    if (right->value_type != op.parameters[1]->value_type) {
      left = Error(kTypeAfterOperator, p);
      return true;
    }
    auto token = std::make_unique<TokenFunction>();
    token->function = index;
    token->value_type = op.result_type;
    // Reads the spans of both sides, so it must come before they are moved into the new token.
    Span(*token, static_cast<size_t>(left->start), SkipSpace(static_cast<size_t>(right->end), to),
         name_start, name_start + std::string_view(op.name).size());
    left->parent = token.get();
    right->parent = token.get();
    token->arguments[0] = std::move(left);
    token->arguments[1] = std::move(right);
    left = std::move(token);
    return true;
  }

  static void Span(Token& t, size_t start, size_t end, size_t name_start, size_t name_end) {
    t.start = static_cast<int>(start);
    t.end = static_cast<int>(end);
    t.name_start = static_cast<int>(name_start);
    t.name_end = static_cast<int>(name_end);
  }

  // The parser only refers to the context and the text, so both must outlive it.
  const CalcContext& ctx_;
  std::string_view t_;
  int depth_ = 0;
};

// Returns null for blank text, a TokenError for a faulty one, and otherwise a tree whose root has
// the wanted type.
std::unique_ptr<Token> ParseTop(const CalcContext& ctx, std::string_view text, ValueType type) {
  text = CutUtf8(text, kCalcExpressionLength);
  Parser parser(ctx, text);
  std::unique_ptr<Token> root = parser.Expression(0, text.size(), 0);
  if (!root) return nullptr;
  if (root->kind() != TokenKind::Error) {
    // Expression stops without complaint where no operator follows, so leftovers are caught here:
    // "1 2" ends after the 1 and gives an error at position 2.
    const size_t q = parser.SkipSpace(static_cast<size_t>(root->end), text.size());
    if (q < text.size()) root = parser.Error(kUnrecognizedContent, q);
  }
  // Checked last, so that a syntax error is reported in preference to a wrong type.
  if (root->kind() != TokenKind::Error && root->value_type != type)
    root = parser.Error(type == ValueType::Numeric ? kMustBeNumeric : kMustBeText, 0);
  return root;
}

// Parses without evaluating, so no channel or component is needed. Blank text gives an empty
// string, a valid formula the text for OK, and anything else the message with its position,
// counted from 0.
std::string CheckText(std::string_view text, ValueType type) {
  RegisterCalcTexts();
  const CalcContext ctx;
  const std::unique_ptr<Token> root = ParseTop(ctx, text, type);
  if (!root) return {};
  if (root->kind() != TokenKind::Error) return LookupString(kOkText);
  const auto& error = static_cast<const TokenError&>(*root);
  int number = kMessages[0].number;
  // The token carries just the English text, so its number is found by comparing contents; without
  // a match the first message stands.
  for (const CalcMessage& m : kMessages)
    if (std::string_view(m.english) == error.message) number = m.number;
  return Message(kAtPositionText,
                 {std::string_view(LookupString(number)), static_cast<int64_t>(error.position)});
}

// Writes one line per token, two spaces deeper per level; the token must not be null, which
// DumpTokens checks.
void DumpToken(const CalcContext& ctx, const Token* token, int level, std::string& out) {
  out.append(static_cast<size_t>(level) * 2, ' ');
  char line[64];
  switch (token->kind()) {
    case TokenKind::NumericLiteral:
      std::snprintf(line, sizeof line, "Numeric literal: %.2lf",
                    static_cast<const TokenNumericLiteral*>(token)->value);
      out += line;
      break;
    case TokenKind::StringLiteral:
      out += "String literal: <" + static_cast<const TokenStringLiteral*>(token)->literal + ">";
      break;
    case TokenKind::Function: {
      const auto* f = static_cast<const TokenFunction*>(token);
      out += "Function: ";
      out += ctx.functions[static_cast<size_t>(f->function)]->name;
      out += "\r\n";
      for (const auto& arg : f->arguments) {
        if (!arg) break;
        DumpToken(ctx, arg.get(), level + 1, out);
      }
      // Returns early because the function wrote its own line end before its arguments; breaking
      // instead would add an empty line.
      return;
    }
    case TokenKind::Field: {
      const auto* f = static_cast<const TokenField*>(token);
      out += "Field: " + ctx.fields[static_cast<size_t>(f->field)]->name + " component " +
             std::to_string(f->component);
      break;
    }
    case TokenKind::Error:
      out += "Error: ";
      out += static_cast<const TokenError*>(token)->message;
      break;
    default:
      out += "Unknown token type";
      break;
  }
  out += "\r\n";
}

// Parses and evaluates one expression in a fresh context, within the
// nesting guard.
template <typename Result>
Result Evaluate(std::string_view expression, ValueType type, const ComponentEntry* component,
                const PeakRecord* peak, const Channel& channel, const MeasureContext* measure) {
  CalcContext ctx;
  const std::unique_ptr<Token> root = ParseTop(ctx, expression, type);
  // Leaves before the nesting count is raised, so the count stays balanced.
  if (!root || root->kind() == TokenKind::Error) return Result{};
  ctx.component = component;
  ctx.peak = peak;
  ctx.channel = &channel;
  ctx.measure = measure;
  EvaluationState& state = State();
  Result result{};
  // Evaluates at depths 1 to kCalcNestingLimit - 1; at the limit the result stays 0 or empty. This
  // ends formulas whose calculation columns lead back to themselves.
  if (++state.calc_nesting < kCalcNestingLimit) {
    root->evaluate(ctx);
    if constexpr (std::is_same_v<Result, double>)
      result = root->number;
    else
      result = root->text;
  }
  // The count goes down whether or not the tree was evaluated. The cache must not outlive the
  // outermost evaluation, because its keys are bare addresses and the measured data may change
  // afterwards.
  if (--state.calc_nesting == 0) state.reads.clear();
  return result;
}

}  // namespace

// ------------------------------------------------------------------ tokens

void TokenNumericLiteral::evaluate(CalcContext&) {
  // `value` keeps the parsed literal, while `number` is the result that a parent token reads.
  number = value;
}

void TokenStringLiteral::evaluate(CalcContext&) {
  text = literal;
}

void TokenError::evaluate(CalcContext&) {
  number = 0;
  text.clear();
}

// Both results are reset first because a routine sets just one of them, and a tree may be
// evaluated more than once.
void TokenFunction::evaluate(CalcContext& ctx) {
  number = 0;
  text.clear();
  const CalcFunction& f = *ctx.functions[static_cast<size_t>(function)];
  for (int i = 0; i < f.parameter_count; ++i) arguments[static_cast<size_t>(i)]->evaluate(ctx);
  f.routine(*this, ctx);
}

void TokenField::evaluate(CalcContext& ctx) {
  number = 0;
  text.clear();
  // Without a channel the field reads as 0 or an empty text.
  if (ctx.channel == nullptr) return;
  const PeakRecord* record = ctx.peak;
  const ComponentEntry* entry = ctx.component;
  // A component number in the field replaces the current peak and component by the first peak of
  // that component with a quantified area; if there is none, the result stays 0 or empty.
  if (component > 0) {
    record = nullptr;
    entry = nullptr;
    for (const PeakRecord& r : ctx.channel->peak_results) {
      if (r.component != nullptr && r.component->number == component && !IsNoValue(r.quant_area)) {
        record = &r;
        entry = r.component;
        break;
      }
    }
    if (record == nullptr) return;
  }
  const CalcField& f = *ctx.fields[static_cast<size_t>(field)];
  const MeasureContext& measure = ctx.measure != nullptr ? *ctx.measure : DefaultMeasure();
  EvaluationState& state = State();
  // Built after the search above, so that reads of the same numbered component from different
  // peaks share one entry.
  const ReadKey key{&measure, ctx.channel, entry, record, f.column, state.calc_nesting};
  if (IsCalcColumn(f.column)) {
    if (const auto it = state.reads.find(key); it != state.reads.end()) {
      number = it->second.first;
      text = it->second.second;
      return;
    }
  }
  // For a calculation column this can lead into another Evaluate, one level deeper, which uses the
  // same cache.
  const MeasureValue v = PeakMeasure(measure, f.column, record, entry, *ctx.channel);
  if (f.value_type == ValueType::Text)
    text = v.text;
  else
    number = v.empty ? 0 : v.number;
  if (IsCalcColumn(f.column)) state.reads[key] = {number, text};
}

// ------------------------------------------------------------------ tables and entry points

const std::array<CalcField, kCalcFieldSlots>& CalcFields() {
  // Built once and kept for the life of the program, since each CalcContext stores pointers into
  // it.
  static const std::array<CalcField, kCalcFieldSlots> fields = [] {
    std::array<CalcField, kCalcFieldSlots> f;
    for (size_t i = 0; i < f.size(); ++i) {
      const ResultColumn& column = ResultColumns()[i];
      // The position in ResultColumns() becomes the column number later passed to PeakMeasure, so
      // that list must be ordered by column number.
      f[i] = {std::string(column.header),
              column.kind == ColumnKind::Text ? ValueType::Text : ValueType::Numeric,
              static_cast<int>(i)};
    }
    return f;
  }();
  return fields;
}

std::span<const CalcFunction> CalcFunctions() {
  return kFunctions;
}

// Fills in only the tables; peak, component, channel and measure are set by whoever evaluates.
CalcContext::CalcContext() {
  const auto& f = CalcFields();
  for (size_t i = 0; i < f.size(); ++i) fields[i] = &f[i];
  for (size_t i = 0; i < std::size(kFunctions); ++i) functions[i] = &kFunctions[i];
}

std::unique_ptr<Token> ParseNumericCalc(const CalcContext& ctx, std::string_view text) {
  return ParseTop(ctx, text, ValueType::Numeric);
}

std::unique_ptr<Token> ParseTextCalc(const CalcContext& ctx, std::string_view text) {
  return ParseTop(ctx, text, ValueType::Text);
}

std::string CheckNumericCalc(std::string_view text) {
  return CheckText(text, ValueType::Numeric);
}
std::string CheckTextCalc(std::string_view text) {
  return CheckText(text, ValueType::Text);
}

std::string DumpTokens(const CalcContext& ctx, const Token* token) {
  std::string out;
  if (token != nullptr) DumpToken(ctx, token, 0, out);
  return out;
}

double EvaluateCalc(const ComponentEntry* component, const PeakRecord* peak, int k,
                    const Channel& channel, const MeasureContext* measure) {
  // A missing component or an index outside the stored expressions gives 0, the same result as a
  // blank formula.
  if (component == nullptr || k < 0 || k >= kCalcExpressions) return 0;
  return Evaluate<double>(component->calc_expr[static_cast<size_t>(k)].str(), ValueType::Numeric,
                          component, peak, channel, measure);
}

std::string EvaluateTextCalc(const ComponentEntry* component, const PeakRecord* peak, int k,
                             const Channel& channel, const MeasureContext* measure) {
  if (component == nullptr || k < 0 || k >= kTextCalcExpressions) return {};
  return Evaluate<std::string>(component->text_calc_expr[static_cast<size_t>(k)].str(),
                               ValueType::Text, component, peak, channel, measure);
}

CalcResult EvaluateExpression(std::string_view expression, bool text_calc,
                              const ComponentEntry* component, const PeakRecord* peak,
                              const Channel& channel, const MeasureContext* measure) {
  CalcResult r;
  const ValueType type = text_calc ? ValueType::Text : ValueType::Numeric;
  // The expression is parsed here for the message and again below for the value; a faulty one
  // therefore returns its message together with 0 or an empty text.
  r.check = CheckText(expression, type);
  if (text_calc)
    r.text = Evaluate<std::string>(expression, type, component, peak, channel, measure);
  else
    r.number = Evaluate<double>(expression, type, component, peak, channel, measure);
  return r;
}

}  // namespace corv
