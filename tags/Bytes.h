/*
 * Lets code view a buffer's bytes as a span or as text, step through them and build buffers; the
 * views own nothing, so the memory behind them must outlive them.
 */
#pragma once

#include "core/containers/KXBuffer.h"

#include <cstdint>
#include <span>
#include <string_view>

using ByteSpan = std::span<const uint8_t>;

inline ByteSpan AsBytes(const KXBuffer& buffer)
{
    return {buffer.GetData(), static_cast<size_t>(buffer.GetSize())};
}

inline std::string_view AsText(ByteSpan bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// What follows the first `count` bytes; nothing when there are no more than those.
inline ByteSpan SkipBytes(ByteSpan bytes, uint64_t count)
{
    // Checked first because subspan is undefined past the end: skipping 3 of 4 bytes leaves 1.
    return count < bytes.size() ? bytes.subspan(count) : ByteSpan();
}

inline KXBuffer CopyBytes(ByteSpan bytes)
{
    KXBuffer buffer;
    buffer.FromBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    return buffer;
}

inline void AppendByte(KXBuffer& buffer, uint8_t byte)
{
    buffer.Append(&byte, 1);
}
