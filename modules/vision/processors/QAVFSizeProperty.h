#pragma once
// The size properties of the vision processors ("size" of the resizer, "roi.size" of the region
// extractor): a list [width, height] of whole numbers of at least 1 whose frame an image may have
// (IMKFImageHasTooManyPixels), since every pixel of it is allocated for each image handled.
#include <cstdint>
#include <string>

class MRKCFrame;

// Reads the property name of properties into *width and *height; when it is missing or out of
// bounds, says why on the log with the processor's label, the value and the limit, and sets both
// to 0 (nothing is published then).
void QAVFSizePropertyRead(const MRKCFrame* properties, const char* name, const std::string& label, uint32_t* width,
                          uint32_t* height);
