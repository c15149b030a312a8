/*
 * Parses the text form of a term into an MRKBTerm tree, using a recursive-descent Parser that
 * walks one string_view with a single offset. parsePart picks the kind of term from its first
 * character. Lists, frames, func arguments and quirks recurse through parseTerm with a depth count
 * that is checked against MRKCReader::kMaxDepth. Each failure goes through fail or refuse, which
 * keep only the first message with its offset, and every caller then unwinds by returning null.
 * readTermFromString builds a fresh Parser for each call and copies that message out when no term
 * was read.
 */
#include "framework/substrate/MRKCReader.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "framework/substrate/MRKCBinary.h"
#include "framework/substrate/MRKCData.h"
#include "framework/substrate/MRKCFrame.h"
#include "framework/substrate/MRKCNumber.h"
#include "framework/substrate/MRKCPredicate.h"
#include "framework/substrate/MRKCQuirk.h"
#include "framework/substrate/MRKCStatement.h"
#include "framework/substrate/MRKCString.h"
#include "framework/substrate/MRKCVariable.h"

namespace {

// '.' counts as an identifier character, so a word such as a.b is read whole; parseWord and
// parseLabel then refuse a word that ends in '.'.
bool isIdentifierChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
}

// Gives 0..15 for a hex digit in either case and -1 for anything else; callers treat -1 as the end
// of the digits or as an error.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Encodes in one to four bytes, chosen by the size of the code point. For example, 0xE9 is below
// 0x800, so it becomes 0xC0|0x03 = 0xC3 followed by 0x80|0x29 = 0xA9. parseEscapedCodePoint only
// passes non-surrogates up to 0x10FFFF.
void appendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xc0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3f));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xe0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (code & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (code & 0x3f));
  }
}

// A recursive-descent parser over one text; the first error stops it.
class Parser {
public:
  explicit Parser(std::string_view text) : text_(text) {}

  // The whole text must be one term. In "a b", the symbol a is read, and the trailing b fails as
  // "end of text" at offset 2.
  Ref<MRKBTerm> parseAll() {
    Ref<MRKBTerm> term = parseTerm(0);
    if (!term) return nullptr;
    skipSpace();
    if (pos_ != text_.size()) return fail("end of text");
    return term;
  }

  const std::string& error() const { return error_; }

private:
  // Each list, frame, func (predicates included), statement and quirk is one level; what a level
  // holds that is none itself adds none. The level that would be kMaxDepth + 1 deep is refused.
  bool opensTooDeep(int depth) {
    // The outermost term is read at depth 0, so the level opened here is level depth + 1; when
    // depth equals kMaxDepth that level would be kMaxDepth + 1, and it is refused.
    if (depth < MRKCReader::kMaxDepth) return false;
    refuse("nests deeper than " + std::to_string(MRKCReader::kMaxDepth) + " levels");
    return true;
  }

  std::nullptr_t fail(const char* expected) { return refuse(std::string("expected ") + expected); }

  // The first error is kept, with where it was met.
  std::nullptr_t refuse(const std::string& why) {
    // Failures met while unwinding leave this message alone, so the offset shown is where the
    // first problem was found. Number errors move pos_ back to the token start before getting
    // here.
    if (error_.empty()) error_ = "term: " + why + " at offset " + std::to_string(pos_);
    return nullptr;
  }

  void skipSpace() {
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r'))
      ++pos_;
  }

  // Unlike accept, peek skips no whitespace. So '(' must follow a func label directly: in "f (x)",
  // f stays a symbol and the rest fails.
  bool peek(char c) const { return pos_ < text_.size() && text_[pos_] == c; }

  bool accept(char c) {
    skipSpace();
    if (!peek(c)) return false;
    ++pos_;
    return true;
  }

  // A term, and when a '^' follows, the quirk of it and the term after (joined to the right).
  Ref<MRKBTerm> parseTerm(int depth) {
    // grouped records whether the head was written in parentheses; such a head must be followed by
    // '^'. So "(a^b)" alone is refused, while "(a^b)^c" gives a quirk whose head is a^b. Without
    // parentheses, a^b^c reads as a^(b^c), because the tail is parsed by another parseTerm.
    skipSpace();
    bool grouped = peek('(');
    Ref<MRKBTerm> head = parsePart(depth);
    if (!head) return nullptr;
    if (!accept('^')) return grouped ? fail("'^' after a quirk in parentheses") : head;
    // A quirk is one level, so its tail is read one level deeper.
    if (opensTooDeep(depth)) return nullptr;
    Ref<MRKBTerm> tail = parseTerm(depth + 1);
    return tail ? Ref<MRKBTerm>(MRKCQuirk::quirkWithHead(head.get(), tail.get())) : nullptr;
  }

  Ref<MRKBTerm> parsePart(int depth) {
    skipSpace();
    if (pos_ >= text_.size()) return fail("a term");
    char c = text_[pos_];
    if (c == '(') return parseGroupedQuirk(depth);
    if (c == '[') return parseList(depth);
    if (c == '{') return parseFrame(depth);
    if (c == '"') {
      std::optional<std::string> value = parseQuoted('"');
      return value ? Ref<MRKBTerm>(MRKCString::stringWithValue(*value)) : nullptr;
    }
    if (c == '\'') {
      std::optional<std::string> value = parseQuoted('\'');
      if (!value) return nullptr;
      // A quoted label followed directly by '(' makes a func, so a label that is not a plain word
      // can still name a func, as in 'a b'(1); otherwise the quoted text is a symbol.
      return peek('(') ? parseFuncArguments(*value, depth) : Ref<MRKBTerm>(MRKCSymbol::symbolWithValue(*value));
    }
    if (c == '?') return parsePredicate(depth);
    if (c == '<') return parseStatement(depth);
    // '-' starts a number unless "-#" follows; parseHashed accepts only -#inf there.
    if (c == '#' || (c == '-' && text_.substr(pos_, 2) == "-#")) return parseHashed();
    if (c == '+' || c == '-' || (c >= '0' && c <= '9')) return parseNumber();
    // A lowercase letter starts a symbol, a func or a boolean; an uppercase letter or '_' starts a
    // variable.
    if (c >= 'a' && c <= 'z') return parseWord(depth);
    if ((c >= 'A' && c <= 'Z') || c == '_') return parseVariable(depth);
    return fail("a term");
  }

  // Parentheses only group a quirk standing as the head of another, so each term keeps one text
  // (the caller asks for the '^' that must follow).
  Ref<MRKBTerm> parseGroupedQuirk(int depth) {
    if (opensTooDeep(depth)) return nullptr;
    ++pos_;  // '('
    Ref<MRKBTerm> quirk = parseTerm(depth + 1);
    if (!quirk) return nullptr;
    // Only a quirk may be grouped: "(a)^b" reads a, and then fails here at offset 2.
    if (!quirk->asQuirk()) return fail("a quirk inside parentheses");
    if (!accept(')')) return fail("')' after a quirk");
    return quirk;
  }

  std::string_view readIdentifier() {
    size_t start = pos_;
    while (pos_ < text_.size() && isIdentifierChar(text_[pos_])) ++pos_;
    return text_.substr(start, pos_ - start);
  }

  Ref<MRKBTerm> parseWord(int depth) {
    std::string_view word = readIdentifier();
    // parsePart has already seen a lowercase letter, so word is not empty. A word ending in '.',
    // such as "a.", is refused.
    if (word.back() == '.') return fail("a symbol not ending in '.'");
    if (peek('(')) return parseFuncArguments(std::string(word), depth);
    // Only the bare words are booleans; 'true' in quotes stays a symbol.
    if (word == "true" || word == "false") return MRKCNumber::numberWithBool(word == "true");
    return MRKCSymbol::symbolWithValue(word);
  }

  Ref<MRKBTerm> parseVariable(int depth) {
    std::string_view name = readIdentifier();
    // The name read may hold digits and '.'; isVariableName decides whether it is acceptable.
    if (!MRKCVariable::isVariableName(name)) return fail("a variable name");
    Ref<MRKCList> constraint;
    // The ':' and the '[' must follow the name with no whitespace. The list is read at this same
    // depth, because the variable adds no level of its own.
    if (peek(':')) {
      ++pos_;
      if (!peek('[')) return fail("'[' of a constraint");
      Ref<MRKBTerm> list = parseList(depth);
      if (!list) return nullptr;
      constraint = Ref<MRKCList>(list->asList());
    }
    // The lone name _ becomes the wildcard and keeps any constraint.
    if (name == "_") return MRKCVariable::variableAsWildcardWithConstraint(constraint.get());
    return MRKCVariable::variableWithName(name, constraint.get());
  }

  // Reads terms separated by commas up to the closing character (already past the opening).
  bool parseSequence(char close, MRKCList& into, int depth) {
    // An empty sequence such as [] or f() closes at once. A trailing comma, as in [1,], fails,
    // because a term must follow each comma.
    if (accept(close)) return true;
    for (;;) {
      Ref<MRKBTerm> term = parseTerm(depth + 1);
      if (!term) return false;
      into.append(term.get());
      if (accept(close)) return true;
      if (!accept(',')) {
        fail(close == ']' ? "',' or ']'" : "',' or ')'");
        return false;
      }
    }
  }

  Ref<MRKBTerm> parseList(int depth) {
    if (opensTooDeep(depth)) return nullptr;
    ++pos_;  // '['
    Ref<MRKCList> list = MRKCList::list();
    return parseSequence(']', *list, depth) ? Ref<MRKBTerm>(list) : nullptr;
  }

  Ref<MRKBTerm> parseFuncArguments(const std::string& label, int depth) {
    if (opensTooDeep(depth)) return nullptr;
    ++pos_;  // '('
    Ref<MRKCList> terms = MRKCList::list();
    if (!parseSequence(')', *terms, depth)) return nullptr;
    // The func is one level: parseSequence reads its arguments at depth + 1.
    return MRKCFunc::funcWithLabel(label, terms.get());
  }

  // A label is a quoted string or a bare lowercase word not ending in '.'. A bare label is taken
  // as text, so true or false stay words here.
  std::optional<std::string> parseLabel() {
    skipSpace();
    if (peek('\'')) return parseQuoted('\'');
    if (pos_ < text_.size() && text_[pos_] >= 'a' && text_[pos_] <= 'z') {
      std::string_view word = readIdentifier();
      if (word.back() != '.') return std::string(word);
    }
    fail("a label");
    return std::nullopt;
  }

  Ref<MRKBTerm> parsePredicate(int depth) {
    ++pos_;  // '?'
    uint32_t flags = 0;
    // Flags are optional and come straight after '?', with no whitespace, as in ?<3>p(x). The
    // number must fit in 32 bits.
    if (peek('<')) {
      ++pos_;
      std::optional<uint64_t> value = parseDigits();
      if (!value || *value > std::numeric_limits<uint32_t>::max() || !peek('>')) return fail("predicate flags");
      ++pos_;
      flags = static_cast<uint32_t>(*value);
    }
    std::optional<std::string> label = parseLabel();
    if (!label) return nullptr;
    if (!peek('(')) return fail("'(' of a predicate");
    // The arguments are read as a func, and its label and terms are then passed to the predicate.
    // So the predicate is one level, through parseFuncArguments.
    Ref<MRKBTerm> func = parseFuncArguments(*label, depth);
    if (!func) return nullptr;
    return MRKCPredicate::predicateWithLabel(func->asFunc()->label(), func->asFunc()->terms(), flags);
  }

  Ref<MRKBTerm> parseStatement(int depth) {
    // A statement is written like <p [a] 1.5>. Its level is the one its term list opens, and its
    // value is read one level deeper.
    ++pos_;  // '<'
    std::optional<std::string> label = parseLabel();
    if (!label) return nullptr;
    skipSpace();
    if (!peek('[')) return fail("'[' of statement terms");
    Ref<MRKBTerm> terms = parseList(depth);
    if (!terms) return nullptr;
    skipSpace();
    Ref<MRKBTerm> value = parseTerm(depth + 1);
    if (!value) return nullptr;
    // Any term is read as the value and then refused unless it is a number, so #inf is accepted.
    // The number is passed on as its real().
    if (!value->asNumber()) return fail("a statement value");
    if (!accept('>')) return fail("'>' of a statement");
    return MRKCStatement::statementWithLabel(*label, terms->asList(), value->asNumber()->real());
  }

  Ref<MRKBTerm> parseFrame(int depth) {
    if (opensTooDeep(depth)) return nullptr;
    ++pos_;  // '{'
    Ref<MRKCFrame> frame = MRKCFrame::frame();
    if (accept('}')) return frame;
    for (;;) {
      skipSpace();
      // Frame labels must be double-quoted strings. Each value is read one level deeper and stored
      // under its label.
      if (!peek('"')) return fail("a quoted frame label");
      std::optional<std::string> label = parseQuoted('"');
      if (!label) return nullptr;
      if (!accept(':')) return fail("':' after a frame label");
      Ref<MRKBTerm> term = parseTerm(depth + 1);
      if (!term) return nullptr;
      frame->store(term.get(), *label);
      if (accept('}')) return frame;
      if (!accept(',')) return fail("',' or '}'");
    }
  }

  // Starts just past the opening quote and leaves pos_ after the closing one. The other quote
  // character and raw newlines are kept as they are.
  std::optional<std::string> parseQuoted(char quote) {
    ++pos_;  // opening quote
    std::string value;
    while (pos_ < text_.size()) {
      char c = text_[pos_++];
      if (c == quote) return value;
      if (c != '\\') {
        value += c;
        continue;
      }
      if (pos_ >= text_.size()) break;
      char e = text_[pos_++];
      switch (e) {
        case 'n':
          value += '\n';
          break;
        case 't':
          value += '\t';
          break;
        case 'r':
          value += '\r';
          break;
        case '\\':
        case '"':
        case '\'':
          value += e;
          break;
        case 'u': {
          std::optional<uint32_t> code = parseEscapedCodePoint();
          if (!code) return std::nullopt;
          appendUtf8(value, *code);
          break;
        }
        default:
          // Steps back so the offset points at the unknown escape letter: the text "a\q" in double
          // quotes reports offset 3.
          --pos_;
          fail("a known escape");
          return std::nullopt;
      }
    }
    // Reached when the text ends inside the string or right after a backslash.
    fail("a closing quote");
    return std::nullopt;
  }

  std::optional<uint32_t> parseHex4() {
    uint32_t code = 0;
    for (int i = 0; i < 4; ++i) {
      // Exactly four digits are needed; fewer before the end, or a non-hex character, fails at
      // that position.
      int digit = pos_ < text_.size() ? hexValue(text_[pos_]) : -1;
      if (digit < 0) {
        fail("four hex digits after \\u");
        return std::nullopt;
      }
      code = code * 16 + static_cast<uint32_t>(digit);
      ++pos_;
    }
    return code;
  }

  // The code point of a \u escape (its "\u" read): a high surrogate takes the low one that must
  // follow as "\uDC00".."\uDFFF"; a surrogate alone has no UTF-8 form and is refused.
  std::optional<uint32_t> parseEscapedCodePoint() {
    std::optional<uint32_t> code = parseHex4();
    if (!code) return std::nullopt;
    if (*code >= 0xDC00 && *code <= 0xDFFF) {
      fail("no lone low surrogate (\\uDC00-\\uDFFF)");
      return std::nullopt;
    }
    if (*code < 0xD800 || *code > 0xDBFF) return code;
    if (text_.compare(pos_, 2, "\\u") != 0) {
      fail("a low surrogate escape after a high one");
      return std::nullopt;
    }
    pos_ += 2;
    std::optional<uint32_t> low = parseHex4();
    if (!low) return std::nullopt;
    if (*low < 0xDC00 || *low > 0xDFFF) {
      fail("a low surrogate escape after a high one");
      return std::nullopt;
    }
    return 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
  }

  std::optional<uint64_t> parseDigits() {
    size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
    uint64_t value = 0;
    // Only digits were scanned, so no sign is accepted. A run above 2^64 - 1 makes from_chars
    // report out of range, and an empty run also yields nothing.
    auto result = std::from_chars(text_.data() + start, text_.data() + pos_, value);
    if (start == pos_ || result.ec != std::errc()) return std::nullopt;
    return value;
  }

  std::optional<std::vector<uint8_t>> parseHexString() {
    if (!peek('"')) {
      fail("'\"' of hex bytes");
      return std::nullopt;
    }
    ++pos_;
    std::vector<uint8_t> bytes;
    // Stops at the closing quote, at a pair that is not hex, or one character before the end. An
    // odd number of digits leaves one digit before the quote: #x"abc" fails below at c.
    while (pos_ + 1 < text_.size() && text_[pos_] != '"') {
      int high = hexValue(text_[pos_]), low = hexValue(text_[pos_ + 1]);
      if (high < 0 || low < 0) break;
      bytes.push_back(static_cast<uint8_t>(high * 16 + low));
      pos_ += 2;
    }
    if (!peek('"')) {
      fail("pairs of hex digits and '\"'");
      return std::nullopt;
    }
    ++pos_;
    return bytes;
  }

  Ref<MRKBTerm> parseHashed() {
    if (text_.substr(pos_, 5) == "-#inf") {
      pos_ += 5;
      return MRKCNumber::numberWithReal(-std::numeric_limits<double>::infinity());
    }
    if (text_.substr(pos_, 4) == "#inf") {
      pos_ += 4;
      return MRKCNumber::numberWithReal(std::numeric_limits<double>::infinity());
    }
    if (text_.substr(pos_, 4) == "#nan") {
      pos_ += 4;
      return MRKCNumber::numberWithReal(std::numeric_limits<double>::quiet_NaN());
    }
    // Raw bytes, two hex digits each, with the quote directly after #x: #x"0aff" gives the bytes
    // 0x0a and 0xff.
    if (text_.substr(pos_, 2) == "#x") {
      pos_ += 2;
      std::optional<std::vector<uint8_t>> bytes = parseHexString();
      return bytes ? Ref<MRKBTerm>(MRKCBinary::binaryWithValue(std::move(*bytes))) : nullptr;
    }
    // Written as #d<format>"<hex>". MRKCData::dataWithBytes returns null when the bytes are not
    // whole elements of that format, and that null is reported as an error.
    if (text_.substr(pos_, 2) == "#d") {
      pos_ += 2;
      std::optional<uint64_t> format = parseDigits();
      if (!format || *format > std::numeric_limits<uint32_t>::max()) return fail("a data format");
      std::optional<std::vector<uint8_t>> bytes = parseHexString();
      if (!bytes) return nullptr;
      Ref<MRKCData> data = MRKCData::dataWithBytes(static_cast<uint32_t>(*format), std::move(*bytes));
      return data ? Ref<MRKBTerm>(data) : fail("whole data elements");
    }
    return fail("#x, #d, #inf or #nan");
  }

  Ref<MRKBTerm> parseNumber() {
    size_t start = pos_;
    // A sign selects the signed reading, so +5 becomes an Sint while 5 becomes a Uint.
    bool signed_ = text_[pos_] == '+' || text_[pos_] == '-';
    if (signed_) ++pos_;
    bool real = false;
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (c >= '0' && c <= '9') {
        ++pos_;
      } else if (c == '.' || c == 'e' || c == 'E') {
        real = true;
        ++pos_;
        if ((c == 'e' || c == 'E') && pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
      } else {
        break;
      }
    }
    // from_chars accepts '-' but not '+', so a leading '+' is skipped before converting, while a
    // '-' stays in the text.
    size_t digitsStart = start + (text_[start] == '+' ? 1 : 0);
    const char* first = text_.data() + digitsStart;
    const char* last = text_.data() + pos_;
    if (real) {
      double value = 0;
      auto result = std::from_chars(first, last, value);
      // The whole scanned token must convert. "1.2.3" is scanned to its end, but from_chars stops
      // at the second '.', so it fails; pos_ then goes back to the token start for the error
      // offset.
      if (result.ec != std::errc() || result.ptr != last) {
        pos_ = start;
        return fail("a number");
      }
      return MRKCNumber::numberWithReal(value);
    }
    if (signed_) {
      int64_t value = 0;
      auto result = std::from_chars(first, last, value);
      // Fails for values outside the int64 range, and for a lone "+" or "-", which has no digits.
      if (result.ec != std::errc() || result.ptr != last) {
        pos_ = start;
        return fail("a signed number in range");
      }
      return MRKCNumber::numberWithSint(value);
    }
    // With no sign and no real mark, the value is unsigned, up to 2^64 - 1.
    uint64_t value = 0;
    auto result = std::from_chars(first, last, value);
    if (result.ec != std::errc() || result.ptr != last) {
      pos_ = start;
      return fail("an unsigned number in range");
    }
    return MRKCNumber::numberWithUint(value);
  }

  // The text is viewed, not copied, so it must outlive the Parser; readTermFromString keeps it for
  // exactly one call.
  std::string_view text_;
  size_t pos_ = 0;
  std::string error_;
};

}  // namespace

Ref<MRKCReader> MRKCReader::reader() { return adoptRef(new MRKCReader()); }

// Each call uses its own Parser, so the reader keeps no parse state between reads. error is
// written only when no term comes back.
Ref<MRKBTerm> MRKCReader::readTermFromString(std::string_view text, std::string* error) const {
  Parser parser(text);
  Ref<MRKBTerm> term = parser.parseAll();
  if (!term && error) *error = parser.error();
  return term;
}
