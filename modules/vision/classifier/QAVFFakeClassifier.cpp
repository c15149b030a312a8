/*
 * Reads the fake classifier's labels file into a JSON frame, turns that frame into a table of
 * class symbols per channel, and builds one detection term from a slot, a class symbol and a deque
 * of polygons. The reader returns an empty frame on every failure, so a caller can always go on to
 * build the class table from its result.
 */
#include "modules/vision/classifier/QAVFFakeClassifier.h"

#include <algorithm>

#include "framework/core/JSKCArray.h"
#include "framework/core/JSKCReader.h"
#include "framework/core/JSKCString.h"
#include "framework/core/LLKFFiles.h"
#include "framework/core/NRKCPolygon.h"
#include "framework/substrate/MRKCData.h"
#include "framework/substrate/MRKCNumber.h"
#include "imagekit/VSKCImageSample.h"

Ref<JSKCFrame> QAVFFakeClassifierReadJSON(const char* path, std::string* why) {
  std::string text;
  if (!LLKFReadFile(path, text, why)) return JSKCFrame::frame();
  Ref<JSKCReader> reader = JSKCReader::reader();
  // The reason starts as out of memory so that, when no reader could be made and the frame is
  // therefore null, this is the reason handed back.
  std::string reason = "cannot be read: out of memory";
  Ref<JSKCFrame> frame = reader ? reader->readFromString(text, &reason) : nullptr;
  if (frame) return frame;
  if (why) *why = JSKCReader::reasonAfterName(reason);
  return JSKCFrame::frame();
}

QAVTFakeClassifierClasses QAVFFakeClassifierClassTable(const JSKCFrame& labelsFile,
                                                       std::map<std::string, size_t>* longer) {
  QAVTFakeClassifierClasses classes;
  for (size_t m = 0; m < labelsFile.count(); ++m) {
    Ref<JSKBValue> value = labelsFile.fetchAtIndex(m);
    const JSKCArray* names = value ? value->asArray() : nullptr;
    if (!names) continue;
    // Names past kVSKLargestLabel are dropped: an array of kVSKLargestLabel + 5 names keeps
    // kVSKLargestLabel symbols, and 5 more than that is what goes to *longer.
    const size_t kept = std::min<size_t>(names->count(), kVSKLargestLabel);
    std::vector<Ref<MRKCSymbol>> symbols;
    bool named = false;
    for (size_t i = 0; i < kept; ++i) {
      Ref<JSKBValue> name = names->atIndex(i);
      const JSKCString* text = name ? name->asString() : nullptr;
      // A null is pushed for an entry that is no string, so the entry at index i still answers
      // label value i + 1.
      symbols.push_back(text ? MRKCSymbol::symbolWithValue(text->string()) : nullptr);
      // An array whose entries are all numbers or nulls never sets this, and so names no channel.
      named = named || text;
    }
    if (!named) continue;
    classes[labelsFile.labelAtIndex(m)] = std::move(symbols);
    // Reached only for channels that were kept, so *longer never lists a channel that is absent
    // from the table.
    if (longer && kept < names->count()) (*longer)[labelsFile.labelAtIndex(m)] = names->count();
  }
  return classes;
}

Ref<MRKCList> QAVFFakeClassifierMakeTerms(uint32_t slot, MRKCSymbol* classSymbol, const LLKCObjectDeque* polygons) {
  // A missing class or polygon deque yields no detection at all.
  if (!classSymbol || !polygons) return nullptr;
  Ref<MRKCList> outlines = MRKCList::listWithCapacity(polygons->count());
  for (size_t i = 0; i < polygons->count(); ++i) {
    Ref<NRKCPolygon> polygon = polygons->fetchAtIndexAs<NRKCPolygon>(i);
    // One entry that is not a polygon fails the whole detection rather than dropping just that
    // outline.
    if (!polygon) return nullptr;
    // Each point is two 32-bit floats, x then y, so a polygon of 64 points gives a data of 128
    // values.
    Ref<MRKCData> data = MRKCData::dataWithFormat(kMRKDataReal32, polygon->points(), size_t(polygon->length()) * 2);
    if (!data) return nullptr;
    outlines->append(data.get());
  }
  return MRKCList::listWithTerms({MRKCNumber::numberWithUint(slot).get(), classSymbol, outlines.get()});
}
