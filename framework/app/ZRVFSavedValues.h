#pragma once
// One rule for every value the settings hold: a value that cannot be used is said in the log
// (standard error), with its key, and dropped, so the default stands for it and the bad value is
// not saved again. The readers below take a member of a settings frame that way; owner names the
// frame in the message (a view's key, "ui.timeline"), "" for the settings themselves.
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/core/JSKCFrame.h"

// Says "vesko : the saved state of <owner> has a "<label>" that <problem>; it is dropped" (or "the
// saved settings have a ...") and removes the member.
void ZRVFSavedDrop(JSKCFrame& frame, std::string_view owner, std::string_view label, std::string_view problem);

// The member's value; the fallback when it is missing, or when it is of another kind, which is
// said and dropped.
bool ZRVFSavedBool(JSKCFrame& frame, std::string_view owner, std::string_view label, bool fallback);
// Any number.
double ZRVFSavedReal(JSKCFrame& frame, std::string_view owner, std::string_view label, double fallback);
// A whole number, 0 or more.
uint64_t ZRVFSavedUint(JSKCFrame& frame, std::string_view owner, std::string_view label, uint64_t fallback);
std::string ZRVFSavedString(JSKCFrame& frame, std::string_view owner, std::string_view label,
                            std::string_view fallback);
