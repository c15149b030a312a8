#include "app/vision/VSKFLabelingSavePlace.h"

namespace {
bool holdsOthers(VSKSavedLabelling fileHolds) {
  return fileHolds == VSKSavedLabelling::otherSuperpixels || fileHolds == VSKSavedLabelling::unreadable;
}
}  // namespace

VSKLabelingSavePlace VSKFLabelingSavePlace(VSKLabelingSaveCause cause, VSKSavedLabelling fileHolds) {
  if (cause == VSKLabelingSaveCause::asked || !holdsOthers(fileHolds)) return VSKLabelingSavePlace::itsFile;
  return cause == VSKLabelingSaveCause::leaving ? VSKLabelingSavePlace::rescued : VSKLabelingSavePlace::stopped;
}

std::string VSKFLabelingKeptFileReason(VSKSavedLabelling fileHolds, const std::string& fileName) {
  switch (fileHolds) {
    case VSKSavedLabelling::otherSuperpixels:
      return fileName + " holds another picture's labelling";
    case VSKSavedLabelling::unreadable:
      return fileName + " cannot be read as a labelling";
    default:
      return {};
  }
}
