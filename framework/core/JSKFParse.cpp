#include "framework/core/JSKFParse.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// The parser's message as a reader wants it: " at line 1, column 17: unexpected end of input; ..."
// without the library's tag ("[json.exception.parse_error.101] parse error") and its parser state
// ("syntax error while parsing value - ").
std::string plainParseError(std::string text) {
  constexpr std::string_view kTag = "[json.exception.", kParseError = "parse error",
                             kState = "syntax error while parsing ";
  if (size_t end = text.find("] "); text.starts_with(kTag) && end != std::string::npos) text.erase(0, end + 2);
  if (text.starts_with(kParseError)) text.erase(0, kParseError.size());
  if (size_t state = text.find(kState); state != std::string::npos)
    if (size_t dash = text.find(" - ", state); dash != std::string::npos) text.erase(state, dash + 3 - state);
  return text.starts_with(" ") || text.starts_with(":") ? text : ": " + text;
}

// Builds the document as nlohmann's DOM builder does, but appends members instead of looking them
// up, and keeps each open object's keys in a hash map.
class Builder : public nlohmann::json_sax<Json> {
public:
  Builder(Json* root, JSKDuplicateKeys duplicates, unsigned maxDepth, std::vector<std::string>* repeated)
      : root_(root), duplicates_(duplicates), maxDepth_(maxDepth), repeated_(repeated) {}

  bool null() override { return value(nullptr); }
  bool boolean(bool flag) override { return value(flag); }
  bool number_integer(number_integer_t number) override { return value(number); }
  bool number_unsigned(number_unsigned_t number) override { return value(number); }
  bool number_float(number_float_t number, const string_t&) override { return value(number); }
  bool string(string_t& text) override { return value(std::move(text)); }
  bool binary(binary_t& bytes) override { return value(Json::binary(std::move(bytes))); }

  bool start_object(std::size_t) override { return open(Json::object()); }
  bool key(string_t& name) override {
    Open& object = open_.back();
    auto [found, fresh] = object.keys.emplace(name, object.value->size());
    if (!fresh && duplicates_ == JSKDuplicateKeys::refuse) {
      problem_ = pathOf(name) + ": is given twice";
      return false;
    }
    if (!fresh && repeated_) repeated_->push_back(pathOf(name));
    auto& members = object.value->get_ref<Json::object_t&>();
    if (fresh) members.emplace_back(name, nullptr);
    slot_ = &(members.begin() + static_cast<std::ptrdiff_t>(found->second))->second;
    object.name = name;
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Json::array()); }
  bool end_array() override { return close(); }

  bool parse_error(std::size_t position, const std::string& token,
                   const nlohmann::detail::exception& problem) override {
    // A number too large for a double is JSON all the same: the number is the problem, not the text.
    if (problem.id == kNumberOverflow) outOfRange_ = token;
    else problem_ = "not JSON" + plainParseError(problem.what());
    problemAt_ = position;
    return false;
  }

  const std::string& problem() const { return problem_; }
  // Whether an array or object opened past maxDepth levels.
  bool tooDeep() const { return tooDeep_; }
  // The number that is out of range, when that is the problem.
  const std::string& outOfRange() const { return outOfRange_; }
  // How many bytes the parser had read when it met the problem (one past the text at its end).
  std::size_t problemAt() const { return problemAt_; }

private:
  struct Open {
    Json* value;
    std::unordered_map<std::string, size_t> keys;  // objects only
    std::string name;                              // objects: the member being read
  };

  // Where the next value goes: the root, an array's end or the slot of the last key.
  Json* place(Json&& made) {
    if (open_.empty()) return &(*root_ = std::move(made));
    Json& container = *open_.back().value;
    if (container.is_array()) {
      container.get_ref<Json::array_t&>().push_back(std::move(made));
      return &container.get_ref<Json::array_t&>().back();
    }
    return &(*slot_ = std::move(made));
  }
  template <typename T>
  bool value(T&& made) {
    place(Json(std::forward<T>(made)));
    return true;
  }
  // Each array and object is a level, the top one the first; what they hold adds none.
  bool open(Json&& made) {
    tooDeep_ = open_.size() >= maxDepth_;
    if (tooDeep_) return false;
    open_.push_back({place(std::move(made)), {}, {}});
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }

  std::string pathOf(const std::string& name) const {
    std::string path;
    for (size_t i = 0; i + 1 < open_.size(); ++i) {
      const Json& container = *open_[i].value;
      if (container.is_array()) path += "[" + std::to_string(container.size() - 1) + "]";
      else path += (path.empty() ? "" : ".") + open_[i].name;
    }
    return path + (path.empty() ? "" : ".") + name;
  }

  Json* root_;
  JSKDuplicateKeys duplicates_;
  unsigned maxDepth_;
  bool tooDeep_ = false;
  std::vector<std::string>* repeated_;
  std::vector<Open> open_;
  Json* slot_ = nullptr;
  static constexpr int kNumberOverflow = 406;

  std::string problem_;
  std::string outOfRange_;
  std::size_t problemAt_ = 0;
};

// Where the byte at offset stands, as the parser places its own problems: "line 3, column 5", lines
// from 1, the column of the byte itself from 1.
std::string placeOf(std::string_view text, size_t offset) {
  const std::string_view before = text.substr(0, offset);
  const size_t newline = before.rfind('\n');
  const auto line = 1 + std::count(before.begin(), before.end(), '\n');
  const size_t column = offset - (newline == std::string_view::npos ? 0 : newline + 1) + 1;
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

std::string nulByteAt(std::string_view text, size_t offset) {
  return "not JSON at " + placeOf(text, offset) + ": a NUL byte, which JSON allows only escaped in a string";
}

void skipString(std::string_view text, size_t& at) {
  for (++at; at < text.size() && text[at] != '"'; ++at)
    if (text[at] == '\\') ++at;
}

// Where the first array or object that stands deeper than maxDepth levels below the top one
// begins, in text that is JSON up to there.
size_t firstContainerDeeperThan(std::string_view text, unsigned maxDepth) {
  std::vector<bool> inObject;  // per open container
  bool keyNext = false;
  for (size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
    if (c == ',' || c == ':') {
      keyNext = c == ',' && !inObject.empty() && inObject.back();
      continue;
    }
    if (c == ']' || c == '}') {
      if (!inObject.empty()) inObject.pop_back();
      continue;
    }
    if (c == '"' && keyNext) {
      skipString(text, at);
      keyNext = false;
      continue;
    }
    const bool container = c == '[' || c == '{';
    if (inObject.size() > maxDepth && container) return at;
    if (container) {
      inObject.push_back(c == '{');
      keyNext = c == '{';
    } else if (c == '"') {
      skipString(text, at);
    } else {
      while (at + 1 < text.size() && std::string_view(",]} \t\n\r").find(text[at + 1]) == std::string_view::npos) ++at;
    }
  }
  return text.size();
}

std::string problemOf(const Builder& builder, std::string_view text, unsigned maxDepth) {
  if (builder.tooDeep())
    return "nests deeper than " + std::to_string(maxDepth) + " levels at " +
           placeOf(text, firstContainerDeeperThan(text, maxDepth - 1));
  if (const std::string& number = builder.outOfRange(); !number.empty()) {
    // A number of a thousand digits is named by its first ones.
    constexpr size_t kNamed = 24;
    const std::string named = number.size() > kNamed ? number.substr(0, kNamed) + "…" : number;
    return "the number " + named + " at " + placeOf(text, builder.problemAt() - number.size()) + " is out of range";
  }
  return builder.problem().empty() ? "not JSON" : builder.problem();
}

}  // namespace

bool JSKFParseOrdered(std::string_view text, nlohmann::ordered_json* out, JSKDuplicateKeys duplicates,
                      std::string* error, unsigned maxDepth, std::vector<std::string>* repeated) {
  try {
    // The parser takes a NUL byte for the end of the text, so "1\0junk" would read as 1: only what
    // comes before the first one is parsed, and the byte itself is the problem unless the text
    // already failed before it.
    const size_t nul = text.find('\0');
    const std::string_view readable = text.substr(0, nul);
    Json document;
    Builder builder(&document, duplicates, maxDepth, repeated);
    const bool parsed = Json::sax_parse(readable.begin(), readable.end(), &builder);
    if (nul != std::string_view::npos && (parsed || builder.problemAt() > nul)) {
      if (error) *error = nulByteAt(text, nul);
      return false;
    }
    if (!parsed) {
      if (error) *error = problemOf(builder, readable, maxDepth);
      return false;
    }
    *out = std::move(document);
    return true;
  } catch (const std::exception& problem) {  // out of memory
    if (error) *error = std::string("cannot be read: ") + problem.what();
    return false;
  }
}
