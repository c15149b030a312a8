#pragma once
// Where a changed sample of the labelling view goes when it is saved, decided from who asks for
// the save and what the file in its place holds; kept apart from the widgets and the disk, so that
// it reads as a table.
//
// A saved labelling is replaced only by a save the person asks for. Every other save (before
// "next" or another sample takes the place, automatic save, the view closing, the program ending
// by "Quit" or a signal) writes the file only when there is none or it holds this picture's
// labelling. A file that holds another picture's labelling (an image of the same name from
// another dataset, or the photo saved again and segmented otherwise), or that cannot be read, is
// kept: moving on stops and says the choice, as a failed save does; leaving, when nobody is there
// to choose, saves the labelling where no file is overwritten and says where.
#include <cstdint>
#include <string>

// What the file of a sample's name holds, seen from the sample.
enum class VSKSavedLabelling : uint32_t {
  none,              // no file
  taken,             // a labelling of this picture: its superpixels are the sample's
  otherSuperpixels,  // another picture's labelling: its superpixels are not the sample's
  unreadable,        // a file that cannot be read as a sample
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

VSKLabelingSavePlace VSKFLabelingSavePlace(VSKLabelingSaveCause cause, VSKSavedLabelling fileHolds);

// Why a file is kept from a save nobody asked for ("synthetic0.bin holds another picture's
// labelling"); "" for a file that such a save may write.
std::string VSKFLabelingKeptFileReason(VSKSavedLabelling fileHolds, const std::string& fileName);
