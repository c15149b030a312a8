/*
 * Decides where a changed sample is written from the save's cause and what stands at its place,
 * and words why a place is kept.
 */
#include "app/vision/VSKFLabelingSavePlace.h"

#include "imagekit/VSKCImageSample.h"

namespace {
// Only an empty place, or the sample's own unchanged file, may be written by a save nobody asked
// for.
bool mayWrite(VSKSavedLabelling placeHolds) {
  return placeHolds == VSKSavedLabelling::none || placeHolds == VSKSavedLabelling::itsOwn;
}
}  // namespace

VSKLabelingSavePlace VSKFLabelingSavePlace(VSKLabelingSaveCause cause, VSKSavedLabelling placeHolds) {
  // An asked save always writes its file, whatever stands there.
  if (cause == VSKLabelingSaveCause::asked || mayWrite(placeHolds)) return VSKLabelingSavePlace::itsFile;
  // Otherwise the cause decides: moving past a "taken" place stops, while leaving with a link
  // there rescues.
  return cause == VSKLabelingSaveCause::leaving ? VSKLabelingSavePlace::rescued : VSKLabelingSavePlace::stopped;
}

std::string VSKFLabelingKeptFileReason(VSKSavedLabelling placeHolds, const std::string& fileName,
                                       const std::string& cause) {
  switch (placeHolds) {
    case VSKSavedLabelling::taken:
      return fileName + " holds another labelling of this picture, not the one on screen";
    case VSKSavedLabelling::otherSuperpixels:
      return fileName + " holds " + kVSKOtherSuperpixelsText;
    case VSKSavedLabelling::unreadable:
      // A cause that was found replaces the generic wording.
      return fileName + " " + (cause.empty() ? std::string("cannot be read as a labelling") : cause);
    case VSKSavedLabelling::link:
      return fileName + " " + (cause.empty() ? std::string("is a symbolic link") : cause);
    case VSKSavedLabelling::none:
    case VSKSavedLabelling::itsOwn:
      return {};
  }
  // Reached only for a value outside the enumerators.
  return {};
}
