#pragma once
// Whether this test program is built with a sanitizer (address, thread or memory), by gcc or clang.
// Such a build runs several times slower and takes far more address space, and its allocators do
// not fail an allocation: a test of the shipped program's speed or memory limits skips there.

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kVSKTestSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
inline constexpr bool kVSKTestSanitized = true;
#else
inline constexpr bool kVSKTestSanitized = false;
#endif
#else
inline constexpr bool kVSKTestSanitized = false;
#endif
