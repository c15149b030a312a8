// The stage and actor classes the substrate makes by name from a solution, registered while
// this plug-in is loaded. Part of the plug-in alone, not of the code library WRN: a plug-in that
// builds on the CTM's classes (the demonstration's) carries their code and registers none of
// them, so each class is registered once, however the library's files are grouped into units.
#include "modules/ctm/actors/CTMBPLNActor.h"
#include "modules/ctm/actors/CTMCBFSActor.h"
#include "modules/ctm/actors/CTMCFUNActor.h"
#include "modules/ctm/actors/CTMCTNTActor.h"
#include "modules/ctm/stage/CTMCStage.h"

namespace {
MRKTClassRegistrar<CTMCStage> registerStage("CTMCStage");
CTMTActorRegistrar<CTMCBFSActor> registerBFS("CTMCBFSActor");
CTMTActorRegistrar<CTMCFUNActor> registerFUN("CTMCFUNActor");
CTMTActorRegistrar<CTMBPLNActor> registerPLN("CTMBPLNActor");
CTMTActorRegistrar<CTMCTNTActor> registerTNT("CTMCTNTActor");
}  // namespace
