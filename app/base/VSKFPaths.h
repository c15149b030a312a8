#pragma once
// Where the workbench finds its resources and keeps its data, and how it shows a path.
#include <string>

// The absolute "rsc" folder beside the program (<program folder>/rsc, as in the build tree),
// else the installed one (<program folder>/../share/vesko/rsc); "" when neither exists.
std::string VSKFResourcesPath();
// What the user is told when there is no resource folder.
inline constexpr const char* kVSKMissingResources = "Cannot find the workbench's resources (rsc) beside the program";
// The folder of solutions and tests, relative to the working directory: where "Load a test"
// starts and the base of the recents' display form.
inline constexpr const char* kVSKTestsFolder = "./etc/vesko";
// The resource's absolute path inside VSKFResourcesPath ("" when there is no resource folder).
std::string VSKFResourcePath(const std::string& name);
// The default data folder: $XDG_DATA_HOME/vesko when that is an absolute path, else
// ~/.local/share/vesko; "" without a home folder.
std::string VSKFDefaultDataPath();
// The data folder's own sub-folders, where the labelling views keep their samples.
inline constexpr const char* kVSKSampleFolders[] = {"qav/fovl", "qav/peri"};
// What stands at a path where a folder is wanted: "" when it is a folder (links followed), else
// what it is, worded to follow the path: "no longer exists" (nothing is there), "is a file, not a
// folder", "is a link that leads round in a loop", "is a link to <target>, which does not exist",
// "cannot be reached: <the first part of it that is a file> is a file", "cannot be reached:
// <the system's cause>".
std::string VSKFFolderAbsence(const std::string& path);
// The word VSKFFolderAbsence gives when nothing at all is at the path.
inline constexpr const char* kVSKFolderGone = "no longer exists";
// Why the data folder cannot hold samples: "" when it is a folder whose sample folders are folders
// that can be written (those missing are made, as a save into them would), else the cause ("<path>
// " and VSKFFolderAbsence, "<sample folder> cannot be made: Not a directory", "... cannot be
// written: ...").
std::string VSKFDataFolderProblem(const std::string& path);
// The path shown for a file: "." and the rest when the path lies inside the base folder (cut at
// a path separator only: a base "/a/etc" never matches "/a/etcetera/x"), else the path whole.
std::string VSKFPathDisplayForm(const std::string& path, const std::string& base);
// Where a folder dialog about that folder starts: the folder itself when it is one, else the
// nearest folder above it that still is (a folder that has gone is looked for where it was);
// "" for an empty path or when none is.
std::string VSKFNearestFolder(const std::string& path);
