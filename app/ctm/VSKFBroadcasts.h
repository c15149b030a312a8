#pragma once
// What the main window broadcasts to every view, for the CTM views to act on.
#include "framework/core/LLKCMessage.h"

// Once the substrate was wiped (a wipe, or a load, which wipes first): the run the views showed
// has ended. The timeline forgets its ticks; the conversation closes what that run asked.
inline constexpr LLKTMessageCode kVSKSubstrateWiped{0xFFFF, 0xFFFE};
