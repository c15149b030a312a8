#pragma once
// Parsing JSON text into an ordered document in linear time. nlohmann's own parser looks every
// key up in the object's list of members before adding it, which makes an object of n members
// take n² steps; here members are appended and keys checked against a hash set.
#include <nlohmann/json.hpp>

#include <limits>
#include <string>
#include <string_view>
#include <vector>

enum class JSKDuplicateKeys {
  refuse,    // a key given twice in one object fails the parse, naming it
  keepLast,  // the later value replaces the earlier one, in the earlier one's place
};

// True with the document in *out; false with the reason in *error: "not JSON at line L, column
// C: <what the parser met>", "the number 1e400 at line L, column C is out of range" (beyond a
// double), "<entry>: is given twice" where entry is the key's path ("processors[2].label"), or
// "nests deeper than 256 levels at line L, column C" where arrays and objects nest more than
// maxDepth levels deep, the top one the first level (the parse stops at the first one past them,
// before the rest is built; whether it holds anything does not count). With keepLast,
// *repeated (when given) lists the path of each key given again, in the order met.
[[nodiscard]] bool JSKFParseOrdered(std::string_view text, nlohmann::ordered_json* out, JSKDuplicateKeys duplicates,
                                    std::string* error, unsigned maxDepth = std::numeric_limits<unsigned>::max(),
                                    std::vector<std::string>* repeated = nullptr);

