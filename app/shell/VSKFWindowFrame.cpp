/*
 * Reads and writes the main window's position and size under the window key of the settings. A
 * read position goes through QELBView::placeablePoint, and a read size is grown up to the smallest
 * window. A part that cannot be fetched stays unset, so the window keeps its default for that
 * part.
 */
#include "app/shell/VSKFWindowFrame.h"

#include <algorithm>

#include "app/base/VSKFConfig.h"
#include "ui/gl/OGLFValueCoding.h"
#include "ui/widgets/QELBView.h"

VSKTWindowFrame VSKFWindowSavedFrame(JSKCFrame& settings) {
  VSKTWindowFrame saved;
  Ref<JSKCFrame> state = VSKFConfigMake(settings, kVSKWindowKey);
  if (!state) return saved;
  (void)VSKFConfigCheckViewState(*state, kVSKWindowKey);
  OGLTPoint position;
  if (OGL::fetchPoint(*state, position, "position") == kOGLCodingDone)
    saved.position = QELBView::placeablePoint(position);
  OGLTSize size;
  if (OGL::fetchSize(*state, size, "size") == kOGLCodingDone)
    saved.size = OGLTSize{std::max(size.w, kVSKSmallestWindow.w), std::max(size.h, kVSKSmallestWindow.h)};
  return saved;
}

void VSKFWindowStoreFrame(JSKCFrame& settings, const OGLTRect& frame) {
  Ref<JSKCFrame> state = VSKFConfigMake(settings, kVSKWindowKey);
  if (!state) return;
  (void)OGL::storePoint(*state, {frame.left, frame.top}, "position");
  (void)OGL::storeSize(*state, {frame.right - frame.left, frame.bottom - frame.top}, "size");
}
