/*
 * Helpers that read and write typed values in frames, turn symbols and strings into flags and
 * booleans, build statements, multiply numbers and measure time, plus decoding of JSON into terms.
 * Two decoders, one for nlohmann ordered_json and one for the core kit's JSKBValue, walk the value
 * recursively by the same rules. Objects become frames in key order, arrays become lists, strings
 * become symbols or strings depending on a flag, and numbers become MRKCNumber; anything else
 * becomes the symbol null. Both refuse nesting past MRKCReader::kMaxDepth, and as each failure
 * returns, every level prefixes its key or index to the error.
 */
#include "framework/substrate/MRKFTerms.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "framework/core/JSKCArray.h"
#include "framework/core/JSKCFrame.h"
#include "framework/core/JSKCNumber.h"
#include "framework/core/JSKCString.h"
#include "framework/substrate/MRKCReader.h"

// A missing label, a null frame and a non-number term all give the fallback; numbers go through
// the term's own uint, sint or real conversion.
uint64_t MRKFFrameFetchUint(const MRKCFrame* frame, std::string_view label, uint64_t fallback) {
  MRKCNumber* number = asNumber(MRKFFrameFetchTerm(frame, label));
  return number ? number->uint() : fallback;
}

int64_t MRKFFrameFetchSint(const MRKCFrame* frame, std::string_view label, int64_t fallback) {
  MRKCNumber* number = asNumber(MRKFFrameFetchTerm(frame, label));
  return number ? number->sint() : fallback;
}

double MRKFFrameFetchReal(const MRKCFrame* frame, std::string_view label, double fallback) {
  MRKCNumber* number = asNumber(MRKFFrameFetchTerm(frame, label));
  return number ? number->real() : fallback;
}

bool MRKFFrameFetchBool(const MRKCFrame* frame, std::string_view label, bool fallback) {
  // Also gives the fallback when the term is present but is not a recognised boolean, such as the
  // symbol maybe.
  bool value = fallback;
  return MRKFAtomToBoolean(MRKFFrameFetchTerm(frame, label), &value) == 0 ? value : fallback;
}

MRKCSymbol* MRKFFrameFetchSymbol(const MRKCFrame* frame, std::string_view label) {
  return asSymbol(MRKFFrameFetchTerm(frame, label));
}

MRKCString* MRKFFrameFetchString(const MRKCFrame* frame, std::string_view label) {
  return asString(MRKFFrameFetchTerm(frame, label));
}

// Every fetch goes through here, so a null frame is never dereferenced.
MRKBTerm* MRKFFrameFetchTerm(const MRKCFrame* frame, std::string_view label) {
  return frame ? frame->fetchForLabel(label) : nullptr;
}

bool MRKFFrameStoreTerm(MRKCFrame* frame, std::string_view label, MRKBTerm* term) {
  // store returns 0 on success; a null frame or term gives false without storing anything.
  return frame && term && frame->store(term, label) == 0;
}

bool MRKFFrameStoreUint(MRKCFrame* frame, std::string_view label, uint64_t value) {
  return MRKFFrameStoreTerm(frame, label, MRKCNumber::numberWithUint(value).get());
}

bool MRKFFrameStoreSint(MRKCFrame* frame, std::string_view label, int64_t value) {
  return MRKFFrameStoreTerm(frame, label, MRKCNumber::numberWithSint(value).get());
}

bool MRKFFrameStoreReal(MRKCFrame* frame, std::string_view label, double value) {
  return MRKFFrameStoreTerm(frame, label, MRKCNumber::numberWithReal(value).get());
}

bool MRKFFrameStoreBool(MRKCFrame* frame, std::string_view label, bool value) {
  // A bool is stored as a number term, which MRKFAtomToBoolean reads back through boolean().
  return MRKFFrameStoreTerm(frame, label, MRKCNumber::numberWithBool(value).get());
}

uint64_t MRKFDecodeTermAsFlagWithDefault(const MRKBTerm* term, const MRKTFlagName* rows, size_t count,
                                         uint64_t fallback) {
  // Only symbols and strings can match, through compareToChars against each row's name in order;
  // the first match wins and rows with null names are skipped. For example, rows {low, 1} and
  // {high, 2} give 2 for the symbol high, and give the fallback for the number 2.
  if (!term || !rows || (term->ttid() != kMRKTermSymbol && term->ttid() != kMRKTermString)) return fallback;
  for (size_t i = 0; i < count; ++i)
    if (rows[i].name && term->compareToChars(rows[i].name) == 0) return rows[i].value;
  return fallback;
}

uint64_t MRKFDecodeTermAsFlag(const MRKBTerm* term, const MRKTFlagName* rows, size_t count) {
  // With a fallback of 0, a row valued 0 cannot be told apart from no match.
  return MRKFDecodeTermAsFlagWithDefault(term, rows, count, 0);
}

Ref<MRKCStatement> MRKFMakeStatementWithTerm(std::string_view label, MRKBTerm* term, double value) {
  // Null when any term is null; otherwise the terms become the statement's list, in order.
  if (!term) return nullptr;
  return MRKCStatement::statementWithLabel(label, MRKCList::listWithTerms({term}).get(), value);
}

Ref<MRKCStatement> MRKFMakeStatementWith4Terms(std::string_view label, MRKBTerm* t0, MRKBTerm* t1, MRKBTerm* t2,
                                               MRKBTerm* t3, double value) {
  if (!t0 || !t1 || !t2 || !t3) return nullptr;
  return MRKCStatement::statementWithLabel(label, MRKCList::listWithTerms({t0, t1, t2, t3}).get(), value);
}

Ref<MRKCStatement> MRKFMakeStatementWith5Terms(std::string_view label, MRKBTerm* t0, MRKBTerm* t1, MRKBTerm* t2,
                                               MRKBTerm* t3, MRKBTerm* t4, double value) {
  if (!t0 || !t1 || !t2 || !t3 || !t4) return nullptr;
  return MRKCStatement::statementWithLabel(label, MRKCList::listWithTerms({t0, t1, t2, t3, t4}).get(), value);
}

int MRKFAtomToBoolean(const MRKBTerm* atom, bool* value) {
  // Returns 0 on success and EINVAL otherwise, leaving *value untouched on failure. Numbers use
  // their own boolean(); symbols and strings must be one of the six words, so "yes" gives true
  // while the string "1" fails.
  if (!atom || !value) return EINVAL;
  if (atom->ttid() == kMRKTermNumber) {
    *value = static_cast<const MRKCNumber*>(atom)->boolean();
    return 0;
  }
  if (atom->ttid() != kMRKTermSymbol && atom->ttid() != kMRKTermString) return EINVAL;
  for (const char* word : {"true", "yes", "on"})
    if (atom->compareToChars(word) == 0) return *value = true, 0;
  for (const char* word : {"false", "no", "off"})
    if (atom->compareToChars(word) == 0) return *value = false, 0;
  return EINVAL;
}

std::string MRKFAtomToText(const MRKBTerm* atom) {
  // Symbols and strings give their value directly; every other term gives its text().
  if (!atom) return {};
  if (atom->ttid() == kMRKTermSymbol || atom->ttid() == kMRKTermString)
    return static_cast<const MRKBTextTerm*>(atom)->value();
  return atom->text();
}

Ref<MRKCNumber> MRKFArithmeticMul(const MRKBTerm* a, const MRKBTerm* b) {
  // Null unless both terms are numbers.
  if (!a || !b || a->ttid() != kMRKTermNumber || b->ttid() != kMRKTermNumber) return nullptr;
  const auto* x = static_cast<const MRKCNumber*>(a);
  const auto* y = static_cast<const MRKCNumber*>(b);
  // Integers stay integers when the product fits. Two unsigned values give a uint64, so 3 × 4 =
  // 12, while 2^32 × 2^32 overflows and falls through to a real.
  if (x->isInteger() && y->isInteger()) {
    bool xSigned = x->kind() == MRKCNumber::kSint, ySigned = y->kind() == MRKCNumber::kSint;
    if (!xSigned && !ySigned) {
      uint64_t product;
      if (!__builtin_mul_overflow(x->uint(), y->uint(), &product)) return MRKCNumber::numberWithUint(product);
    } else {
      int64_t product;
      // With either side signed, both must read within int64 through uint(), and the int64 product
      // must not overflow; otherwise the result is real.
      bool fits = x->uint() <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) &&
                  y->uint() <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
      if (fits && !__builtin_mul_overflow(x->sint(), y->sint(), &product)) return MRKCNumber::numberWithSint(product);
    }
  }
  // Reals, and any integer product that did not fit, are multiplied as doubles.
  return MRKCNumber::numberWithReal(x->real() * y->real());
}

double MRKFNowInSeconds() {
  // Steady clock: seconds since an arbitrary point. It is good for differences, such as
  // time-to-live accounting, but is not wall time.
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

float MRKFComputeNextTTL(float ttl, double stp) {
  // For example, ttl 6 with stp 100.0 leaves 1.5 at now 104.5; at now 107.0, or when the result is
  // not finite, it is 0.
  double left = static_cast<double>(ttl) - (MRKFNowInSeconds() - stp);
  return left > 0 && std::isfinite(left) ? static_cast<float>(left) : 0.0f;
}

namespace {

Ref<MRKBTerm> decodeString(const std::string& text, uint32_t flags) {
  // The kMRKJSONStrings flag keeps JSON strings as strings; without it they become symbols.
  if (flags & kMRKJSONStrings) return MRKCString::stringWithValue(text);
  return MRKCSymbol::symbolWithValue(text);
}

Ref<MRKBTerm> decodeNumber(const JSKCNumber& number) {
  switch (number.form()) {
    case JSKCNumber::Form::boolean:
      // Missing values take the defaults false or 0. Non-negative signed numbers become unsigned,
      // so 5 and 5u decode to the same term, as in decodeJSON.
      return MRKCNumber::numberWithBool(number.boolValue().value_or(false));
    case JSKCNumber::Form::unsignedInt:
      return MRKCNumber::numberWithUint(number.uintValue().value_or(0));
    case JSKCNumber::Form::signedInt: {
      int64_t value = number.sintValue().value_or(0);
      return value >= 0 ? MRKCNumber::numberWithUint(static_cast<uint64_t>(value)) : MRKCNumber::numberWithSint(value);
    }
    case JSKCNumber::Form::real:
      break;
  }
  return MRKCNumber::numberWithReal(number.realValue());
}

// JSON nests deeper than the reader lets terms nest only in files made to break it.
const std::string& tooDeep() {
  // Built once; placeUnder recognises this exact text and leaves it without a prefix.
  static const std::string problem = "nested deeper than " + std::to_string(MRKCReader::kMaxDepth) + " levels";
  return problem;
}

// The problem placed under the entry. Nesting too deep keeps the place of the value it is in: the
// entries below would name each of the hundreds of levels.
void placeUnder(std::string* error, const std::string& entry) {
  // For example, a bad $term under key "a" in element 2 ends as: [2]: "a": "$term" takes a string.
  // The inner level adds its prefix first.
  if (error && *error != tooDeep()) *error = entry + ": " + *error;
}

// Each list or frame is one level: the one at depth kMaxDepth (the first past the limit, counted
// from 0) is refused, whether or not it holds anything.
Ref<MRKBTerm> decodeJSON(const nlohmann::ordered_json& json, uint32_t flags, std::string* error, int depth) {
  // Scalars are not limited: only a frame or list at depth kMaxDepth or deeper is refused, with
  // the root at 0.
  if (json.is_structured() && depth >= MRKCReader::kMaxDepth) {
    if (error) *error = tooDeep();
    return nullptr;
  }
  switch (json.type()) {
    case nlohmann::ordered_json::value_t::object: {
      // With kMRKJSONTerms, an object whose only key is $term is read from that key's text by the
      // reader, and the reader's error comes back as it is.
      if ((flags & kMRKJSONTerms) && json.size() == 1 && json.contains("$term")) {
        const auto& text = json["$term"];
        if (!text.is_string()) {
          if (error) *error = "\"$term\" takes a string";
          return nullptr;
        }
        return MRKCReader::reader()->readTermFromString(text.get<std::string>(), error);
      }
      // Keys keep their JSON order, because ordered_json iterates in insertion order.
      Ref<MRKCFrame> frame = MRKCFrame::frameWithCapacity(json.size());
      for (const auto& [key, value] : json.items()) {
        // The first failing child stops the decode, and the partly filled frame is discarded.
        Ref<MRKBTerm> term = decodeJSON(value, flags, error, depth + 1);
        if (!term) {
          placeUnder(error, "\"" + key + "\"");
          return nullptr;
        }
        frame->store(term.get(), key);
      }
      return frame;
    }
    case nlohmann::ordered_json::value_t::array: {
      Ref<MRKCList> list = MRKCList::listWithCapacity(json.size());
      size_t index = 0;
      for (const auto& value : json) {
        Ref<MRKBTerm> term = decodeJSON(value, flags, error, depth + 1);
        if (!term) {
          placeUnder(error, "[" + std::to_string(index) + "]");
          return nullptr;
        }
        list->append(term.get());
        ++index;
      }
      return list;
    }
    case nlohmann::ordered_json::value_t::string: {
      return decodeString(json.get_ref<const std::string&>(), flags);
    }
    case nlohmann::ordered_json::value_t::boolean:
      return MRKCNumber::numberWithBool(json.get<bool>());
    case nlohmann::ordered_json::value_t::number_unsigned:
      return MRKCNumber::numberWithUint(json.get<uint64_t>());
    case nlohmann::ordered_json::value_t::number_integer: {
      int64_t value = json.get<int64_t>();
      // Non-negative integers become unsigned: 7 gives uint 7 and -7 gives sint -7.
      return value >= 0 ? MRKCNumber::numberWithUint(static_cast<uint64_t>(value)) : MRKCNumber::numberWithSint(value);
    }
    case nlohmann::ordered_json::value_t::number_float:
      return MRKCNumber::numberWithReal(json.get<double>());
    default:
      // null and every other JSON kind decode to the symbol null rather than to an error.
      return MRKCSymbol::symbolWithValue("null");
  }
}

}  // namespace

Ref<MRKBTerm> MRKFJSONDecodeTerm(const nlohmann::ordered_json& json, uint32_t flags, std::string* error) {
  // The root starts at depth 0.
  return decodeJSON(json, flags, error, 0);
}

Ref<MRKCFrame> MRKFJSONDecodeFrame(const nlohmann::ordered_json& json, uint32_t flags, std::string* error) {
  // Anything but an object is refused up front. A $term object whose text reads as something other
  // than a frame sets "not a frame" and returns null.
  if (!json.is_object()) {
    if (error) *error = "not an object";
    return nullptr;
  }
  Ref<MRKBTerm> term = MRKFJSONDecodeTerm(json, flags, error);
  if (term && !term->asFrame() && error) *error = "not a frame";
  return term ? Ref<MRKCFrame>(term->asFrame()) : nullptr;
}

namespace {

// The core kit's values as decodeJSON takes nlohmann's, to the same depth.
Ref<MRKBTerm> decodeValue(const JSKBValue* json, uint32_t flags, std::string* error, int depth) {
  // A null value pointer decodes as the symbol null.
  if (!json) return MRKCSymbol::symbolWithValue("null");
  const bool structured = json->kind() == JSKBValue::Kind::frame || json->kind() == JSKBValue::Kind::array;
  if (structured && depth >= MRKCReader::kMaxDepth) {
    if (error) *error = tooDeep();
    return nullptr;
  }
  switch (json->kind()) {
    case JSKBValue::Kind::frame: {
      const JSKCFrame* object = json->asFrame();
      if ((flags & kMRKJSONTerms) && object->count() == 1 && object->labelAtIndex(0) == "$term") {
        // A missing or non-string value under $term is an error.
        const JSKCString* text = object->fetchAtIndex(0) ? object->fetchAtIndex(0)->asString() : nullptr;
        if (!text) {
          if (error) *error = "\"$term\" takes a string";
          return nullptr;
        }
        return MRKCReader::reader()->readTermFromString(text->string(), error);
      }
      Ref<MRKCFrame> frame = MRKCFrame::frameWithCapacity(object->count());
      for (size_t i = 0; i < object->count(); ++i) {
        Ref<MRKBTerm> term = decodeValue(object->fetchAtIndex(i).get(), flags, error, depth + 1);
        if (!term) {
          placeUnder(error, "\"" + object->labelAtIndex(i) + "\"");
          return nullptr;
        }
        frame->store(term.get(), object->labelAtIndex(i));
      }
      return frame;
    }
    case JSKBValue::Kind::array: {
      const JSKCArray* array = json->asArray();
      Ref<MRKCList> list = MRKCList::listWithCapacity(array->count());
      for (size_t i = 0; i < array->count(); ++i) {
        Ref<MRKBTerm> term = decodeValue(array->atIndex(i).get(), flags, error, depth + 1);
        if (!term) {
          placeUnder(error, "[" + std::to_string(i) + "]");
          return nullptr;
        }
        list->append(term.get());
      }
      return list;
    }
    case JSKBValue::Kind::number:
      return decodeNumber(*json->asNumber());
    case JSKBValue::Kind::string:
      return decodeString(json->asString()->string(), flags);
    case JSKBValue::Kind::null:
      break;
  }
  return MRKCSymbol::symbolWithValue("null");
}

}  // namespace

Ref<MRKBTerm> MRKFJSONDecodeTerm(const JSKBValue* json, uint32_t flags, std::string* error) {
  return decodeValue(json, flags, error, 0);
}

Ref<MRKCFrame> MRKFJSONDecodeFrame(const JSKCFrame* json, uint32_t flags, std::string* error) {
  // A null json first decodes as the symbol null and is then refused with "not an object". A $term
  // whose text is not a frame gives null, and no message is added here.
  Ref<MRKBTerm> term = MRKFJSONDecodeTerm(json, flags, error);
  if (!json && error) *error = "not an object";
  return json && term ? Ref<MRKCFrame>(term->asFrame()) : nullptr;
}
