#pragma once
// printf-style formatting into a std::string, shared by the log, the console and strings.
#include <cstdarg>
#include <optional>
#include <string>
#include <string_view>

// The formatted text, or nothing when the format is invalid.
// Leaves `args` consumed, as vsnprintf does.
std::optional<std::string> LLKFFormatV(const char* format, va_list args);

// The same text without its trailing newlines: one line of the log or the console.
std::string LLKFFormatLineV(const char* format, va_list args);

// A count with its noun, one or many: "1 image", "0 images", "5 images".
std::string LLKFCountText(size_t count, std::string_view one, std::string_view many);
