#include "tests/support/dataset/Journal.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "framework/core/LLKFFiles.h"

namespace dataset {

namespace {

constexpr std::string_view kWhole = "whole";
// The random letters that end a temporary name of the core kit.
constexpr size_t kRandomLength = 6;
constexpr uint32_t kNanosecondsPerSecond = 1000000000;

std::string markText(const FileMark& mark) {
  return std::to_string(mark.inode) + ":" + std::to_string(mark.size) + ":" + std::to_string(mark.seconds) + "." +
         std::to_string(mark.nanoseconds);
}

// The number the text is, written as std::to_string writes it (no sign but a minus before a
// number other than 0, no leading zero, nothing after); false for any other text.
template <typename Number>
bool readNumber(std::string_view text, Number* number) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, *number);
  return !text.empty() && error == std::errc() && stop == end && std::to_string(*number) == text;
}

bool readMark(std::string_view text, FileMark* mark) {
  const size_t colon = text.find(':'), second = colon == text.npos ? colon : text.find(':', colon + 1);
  const size_t dot = second == text.npos ? second : text.find('.', second + 1);
  if (dot == text.npos) return false;
  return readNumber(text.substr(0, colon), &mark->inode) &&
         readNumber(text.substr(colon + 1, second - colon - 1), &mark->size) &&
         readNumber(text.substr(second + 1, dot - second - 1), &mark->seconds) &&
         readNumber(text.substr(dot + 1), &mark->nanoseconds) && mark->nanoseconds < kNanosecondsPerSecond;
}

// A name of a file in the folder itself: never a path, the folder or the one above, nor a name
// that a system call would read shorter than it is.
bool isPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == name.npos && name.find('\0') == name.npos;
}

// A second name the writer could have given the place: one of its hidden temporary names.
bool isAsideOf(std::string_view aside, const std::string& place) {
  const std::string fresh = LLKFWriteLeftoverName(place.c_str());
  const std::string_view name = std::string_view(fresh).substr(fresh.rfind('/') + 1);
  const std::string_view prefix = name.substr(0, name.size() - kRandomLength);
  const std::string_view random = aside.substr(std::min(aside.size(), prefix.size()));
  auto letterOrDigit = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  return aside.starts_with(prefix) && random.size() == kRandomLength && std::all_of(random.begin(), random.end(), letterOrDigit);
}

// The entry of one line, or why the line is none that a write makes.
std::string readEntry(std::string_view line, const std::function<bool(std::string_view)>& owned, JournalEntry* entry) {
  const size_t tab = line.find('\t'), second = tab == line.npos ? tab : line.find('\t', tab + 1);
  if (second == line.npos) return "not a place, its second name and a mark, tabs between";
  entry->place = std::string(line.substr(0, tab));
  entry->aside = std::string(line.substr(tab + 1, second - tab - 1));
  if (!isPlainName(entry->place) || !owned(entry->place)) return "a place that is no file of this folder's to write";
  if (!entry->aside.empty() && !isAsideOf(entry->aside, entry->place)) return "a second name that is not its place's";
  if (!readMark(line.substr(second + 1), &entry->made)) return "no whole mark of the file made";
  return {};
}

}  // namespace

std::string journalText(const std::vector<JournalEntry>& entries) {
  std::string text;
  for (const JournalEntry& entry : entries) text += entry.place + "\t" + entry.aside + "\t" + markText(entry.made) + "\n";
  return text + std::string(kWhole) + "\n";
}

JournalReading readJournalText(std::string_view text, const std::function<bool(std::string_view)>& owned) {
  JournalReading reading;
  const std::string wholeLine = std::string(kWhole) + "\n";
  if (text != wholeLine && !text.ends_with("\n" + wholeLine)) return reading;
  const std::string_view lines = text.substr(0, text.size() - wholeLine.size());
  std::set<std::string> places;
  size_t number = 0;
  for (size_t start = 0; start < lines.size();) {
    const size_t end = lines.find('\n', start);
    JournalEntry entry;
    std::string why = readEntry(lines.substr(start, end - start), owned, &entry);
    if (why.empty() && !places.insert(entry.place).second) why = "a place named twice";
    ++number;
    if (!why.empty()) {
      reading.kind = JournalReading::Kind::refused;
      reading.entries.clear();
      reading.cause = "line " + std::to_string(number) + ": " + why;
      return reading;
    }
    reading.entries.push_back(std::move(entry));
    start = end + 1;
  }
  reading.kind = JournalReading::Kind::whole;
  return reading;
}

}  // namespace dataset
