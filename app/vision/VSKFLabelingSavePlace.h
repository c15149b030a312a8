#pragma once
// Where a changed sample of the labelling view goes when it is saved, decided from who asks for
// the save and what stands in its place; kept apart from the widgets and the disk, so that it
// reads as a table.
//
// A save the person asks for writes its place, whatever is there (through a symbolic link: the
// file it leads to is written and the link kept). Every other save (before "next" or another
// sample takes the place, automatic save, the view closing, the program ending by "Quit" or a
// signal) writes only where nothing is, or over the very file the sample's labelling was read from
// or last written to, as it was then. Anything else is kept: another labelling of this picture (the
// same image's file in another data folder, or one written since by someone else), a labelling of
// other superpixels, a symbolic link wherever it leads, a folder, FIFO or device, a file that cannot
// be read. Moving on then stops and says the choice, as a failed save does; leaving, when nobody is
// there to choose, saves the labelling where nothing is overwritten and says where.
#include <cstdint>
#include <string>

// What stands at a sample's place, seen from the sample.
enum class VSKSavedLabelling : uint32_t {
  none,              // nothing: no entry at all at the path
  taken,             // a labelling of this picture: its superpixels are the sample's
  otherSuperpixels,  // a labelling of other superpixels: another picture, or this one segmented otherwise
  unreadable,        // something that cannot be read as a sample: a folder, FIFO or device, a broken file
  itsOwn,            // the file the sample's labelling was read from or last written to, unchanged since
  link,              // a symbolic link, wherever it leads
};

// Why the sample is saved.
enum class VSKLabelingSaveCause {
  asked,    // the person's "save"
  moving,   // before "next" or another sample takes its place, or automatic save
  leaving,  // the view closes or the program ends
};

enum class VSKLabelingSavePlace {
  itsFile,  // written as "<name>.bin" in its folder
  stopped,  // not written: the person chooses to save it over the file or to revert it
  rescued,  // written in the first free rescue folder, the file kept
};

VSKLabelingSavePlace VSKFLabelingSavePlace(VSKLabelingSaveCause cause, VSKSavedLabelling placeHolds);

// Why what stands at the place is kept from a save nobody asked for, after its file name
// ("synthetic0.bin is a symbolic link whose target is missing"); cause is what was found of a file
// that cannot be read or of a link, worded to follow the name. "" for a place such a save may write.
std::string VSKFLabelingKeptFileReason(VSKSavedLabelling placeHolds, const std::string& fileName,
                                       const std::string& cause);
