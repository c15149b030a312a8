// A journal found beside the scenes, on any bytes: it is whole, cut or refused with its cause,
// never a crash. A whole one names only plain names of its folder that the owner takes, each place
// once, each second name one of its place's hidden names, and its text is exactly what the writer
// writes for what was read (so no line was read in part, nor a mark half).
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "tests/support/dataset/Journal.h"

namespace {

// Names the dataset tool writes: its scenes' pictures and annotations (the owner here takes
// every such ending, so that the fuzzer meets the journal's own rules first).
bool owned(std::string_view name) { return name.ends_with(".jpg") || name.ends_with(".json"); }

bool isPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == name.npos && name.find('\0') == name.npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const dataset::JournalReading reading = dataset::readJournalText(text, owned);
  using Kind = dataset::JournalReading::Kind;
  if (reading.kind != Kind::whole && !reading.entries.empty()) std::abort();
  if ((reading.kind == Kind::refused) == reading.cause.empty()) std::abort();
  if (reading.kind == Kind::cut && (text == "whole\n" || text.ends_with("\nwhole\n"))) std::abort();
  if (reading.kind != Kind::whole) return 0;

  std::set<std::string> places;
  for (const dataset::JournalEntry& entry : reading.entries) {
    if (!isPlainName(entry.place) || !owned(entry.place) || !places.insert(entry.place).second) std::abort();
    if (!entry.aside.empty() && (!isPlainName(entry.aside) || !entry.aside.starts_with("." + entry.place)))
      std::abort();
    if (entry.made.nanoseconds >= 1000000000) std::abort();
  }
  if (dataset::journalText(reading.entries) != text) std::abort();
  return 0;
}
