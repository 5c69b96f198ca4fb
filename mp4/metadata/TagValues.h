#pragma once

// Between the bytes of a tag and the text that its callers see.

#include "mp4/metadata/CTagDataAtom.h"

#include <optional>

class KXFilename;

namespace TagValues
{

// UTF-8 without a terminator. Decoding stops at a zero byte.
ByteVector EncodeText(const KXString& text);
KXString DecodeText(std::span<const uint8_t> bytes);

// Big-endian, in up to eight bytes. Encoding keeps the low ones.
ByteVector EncodeNumber(uint64_t value, size_t width);
uint64_t DecodeNumber(std::span<const uint8_t> bytes);

// The whole file or nothing.
std::optional<ByteVector> LoadImage(const KXFilename& path);
// Writes a new temporary file, which is the caller's to delete. `path` names it even when that fails.
bool SaveImage(const ByteVector& image, const wchar_t* extension, KXString& path);

} // namespace TagValues
