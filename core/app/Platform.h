#pragma once

#include <cstdint>

class KXString;

// Tells the modules of a process apart. The process block hands these out, from 100 on.
using HINSTANCE = std::intptr_t;

// Marks a C function that a module exports.
#define KX_EXPORT extern "C" __attribute__((visibility("default")))

constexpr int64_t kNanosecondsPerMillisecond = 1'000'000;

// The monotonic clock, in nanoseconds and in milliseconds.
int64_t GetNanoCountEx();
int64_t GetTickCountEx();

// An interrupted sleep is not resumed, and gives -1.
int Sleep(unsigned milliseconds);

int GetLastError();

// Neither does anything on this platform.
inline void OutputDebugString(const wchar_t*) {}
inline void NotImplemented(const KXString&) {}

// Fills all `count` characters, at least 1: the source, cut to leave room for a terminator, then zeros.
void CopyStringToFixedBuffer(wchar_t* target, const wchar_t* source, int count);
