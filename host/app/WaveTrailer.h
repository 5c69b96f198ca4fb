#pragma once

#include <cstdint>
#include <string>

// How many of the bytes between the end of a WAVE file's audio and the end of the file are neither chunks nor tags.
int64_t CountStrayBytes(const std::string& path, int64_t audioEnd, int64_t fileEnd);

// Whether the bytes from this offset to the end of the file are all zero, as padding is.
bool GetIsBlank(const std::string& path, int64_t from);
