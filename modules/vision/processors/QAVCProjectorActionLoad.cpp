/*
 * Runs one image-file load on the offloader and keeps its outcome, pixels and size, for the owner
 * to read once execution is done. failure() turns the outcome into words: a fixed phrase for an
 * unknown pixel format or a load that never ran, else the message recorded when onExecute failed.
 */
#include "modules/vision/processors/QAVCProjectorActionLoad.h"

#include "imagekit/IMKFImageFormat.h"
#include "imagekit/IMKFImageLoad.h"

Ref<QAVCProjectorActionLoad> QAVCProjectorActionLoad::actionWithPath(const std::string& path, uint32_t format) {
  return adoptRef(new QAVCProjectorActionLoad(path, format));
}

const char* QAVCProjectorActionLoad::failure() const {
  switch (outcome_) {
    case IMKResultInvalid:
      return "the projector's pixel format is unknown";
    // -1 is the value outcome_ starts with, so it can only mean that onExecute never ran.
    case -1:
      return "the load did not run";
    default:
      return failure_.empty() ? nullptr : failure_.c_str();
  }
}

void QAVCProjectorActionLoad::onExecute() {
  Ref<LLKCData> data;
  uint32_t width = 0, height = 0;
  outcome_ = IMKFImageLoadFromFile(path_.c_str(), format_, &data, &width, &height);
  if (outcome_ != IMKResultDone) {
    failure_ = IMKFImageLoadFailure(outcome_, path_.c_str());
    return;
  }
  // The pixels and size are stored only on success, so data() stays null after a failed load.
  data_ = std::move(data);
  width_ = width;
  height_ = height;
}
