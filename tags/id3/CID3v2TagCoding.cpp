/*
 * Converts between the bytes of a tag and the text or plain data they stand for: strings in the
 * four ID3v2 encodings, unsynchronised bytes and zlib streams. Reading a string finds its
 * terminator, decodes the piece before it and moves the caller's position on, so that successive
 * calls walk through a body. Nothing here touches a tag object; all results go through the
 * arguments and return values.
 */
#include "tags/id3/CID3v2Tag.h"

#include "audio/ByteOrder.h"
#include "core/services/IKXZLib.h"
#include "core/services/Services.h"
#include "tags/id3/Unsynchronize.h"

#include <algorithm>

namespace
{

constexpr int64_t kMaxInflation = 20;

constexpr uint16_t kByteOrderMark = 0xFEFF;
// The mark of big-endian text when its two bytes are loaded as little-endian.
constexpr uint16_t kSwappedByteOrderMark = 0xFFFE;
constexpr uint32_t kFirstSupplementary = 0x10000;
constexpr uint32_t kLastCharacter = 0x10FFFF;
constexpr uint16_t kHighSurrogate = 0xD800;
constexpr uint16_t kLowSurrogate = 0xDC00;
constexpr int kSurrogateBits = 10;

// `bytes` holds no terminator.
KXString DecodePiece(ID3V2_FRAME_TEXT_ENCODINGS encoding, ByteSpan bytes)
{
    KXString text;
    const auto size = static_cast<int>(bytes.size());
    if (encoding == ID3V2_ENCODING_LATIN1)
        text.FromANSI(AsText(bytes).data(), size);
    else if (encoding == ID3V2_ENCODING_UTF8)
        text.FromUTF8NoNullTermination(bytes.data(), size);
    else if ((encoding == ID3V2_ENCODING_UTF16 || encoding == ID3V2_ENCODING_UTF16_BIG_ENDIAN) && size > 0)
    {
        // Half a unit at the end is completed by a zero.
        KXBuffer units = CopyBytes(bytes);
        units.PadForBlockAlign(2);
        const auto first = LoadLittleEndian<uint16_t>(units.GetData());
        // A mark in either order is left out of the text. FE FF 00 41 loads as FFFE first, so one
        // unit is skipped, the rest is swapped, and "A" remains. Without a mark,
        // ID3V2_ENCODING_UTF16 is read as little-endian.
        const int marks = first == kByteOrderMark || first == kSwappedByteOrderMark;
        const bool swap = encoding == ID3V2_ENCODING_UTF16_BIG_ENDIAN || first == kSwappedByteOrderMark;
        // A pair of surrogates is one character, as the text that Set writes holds it: a string's characters are
        // whole code points here, and half of one would come out as no valid UTF-8.
        if (const int count = static_cast<int>(units.GetSize() / 2) - marks; count > 0)
            text.FromUTF16(reinterpret_cast<const unsigned short*>(units.GetData()) + marks, count,
                           /*detectMark=*/false, swap);
    }
    return text;
}

// The length of the string that starts the bytes, without its terminator.
size_t GetStringBytes(ByteSpan bytes, size_t unitBytes)
{
    // Steps by whole units, since two zeros side by side may belong to different characters: 41 00
    // 00 01 is "A" and U+0100 in little-endian UTF-16, not a terminator.
    for (size_t offset = 0; offset + unitBytes <= bytes.size(); offset += unitBytes)
    {
        if (bytes[offset] == 0 && bytes[offset + unitBytes - 1] == 0)
            return offset;
    }
    return bytes.size();
}

std::u16string ToUTF16(const KXString& text)
{
    std::u16string units;
    for (const uint32_t character : text)
    {
        if (character < kFirstSupplementary)
            units += static_cast<char16_t>(character);
        else if (character > kLastCharacter)
            units += u'?';
        else
        {
            // The 20 bits of the offset are split in halves: U+1F600 leaves F600, which gives D83D
            // and DE00.
            const uint32_t offset = character - kFirstSupplementary;
            units += static_cast<char16_t>(kHighSurrogate + (offset >> kSurrogateBits));
            units += static_cast<char16_t>(kLowSurrogate + offset % (1 << kSurrogateBits));
        }
    }
    return units;
}

} // namespace

size_t Unsynchronize(ByteSpan stored, size_t maxBytes, KXBuffer& out)
{
    // The output is never longer than the input, so this is room enough; SetSize trims it
    // afterwards.
    out = KXBuffer(static_cast<int64_t>(std::min(stored.size(), maxBytes)), /*zero=*/false);
    size_t used = 0;
    int64_t count = 0;
    while (used < stored.size() && count < out.GetSize())
    {
        const uint8_t byte = out[count++] = stored[used++];
        // One zero goes for each FF: FF 00 00 becomes FF 00. The zero is consumed even when the
        // limit is reached with that FF, so FF 00 E0 with a limit of 1 returns 2, and the caller
        // can go on at E0.
        if (byte == 0xFF && used < stored.size() && stored[used] == 0)
            ++used;
    }
    out.SetSize(count);
    return used;
}

void CID3v2Tag::UnsynchronizeBuffer(KXBuffer& buffer, int maxBytes, int* removed)
{
    KXBuffer restored;
    // With a limit, whatever lies behind the restored bytes is dropped from the buffer.
    const size_t used = Unsynchronize(AsBytes(buffer), maxBytes < 0 ? SIZE_MAX : maxBytes, restored);
    if (removed)
        *removed = static_cast<int>(used - restored.GetSize());
    buffer.Swap(restored);
}

bool CID3v2Tag::DecompressBuffer(KXBuffer& buffer)
{
    // Without a zlib service the answer is false too, and the body counts as one that cannot be
    // inflated.
    const std::unique_ptr<IKXZLib> zlib(CreateZLib());
    const std::unique_ptr<IKXZLibDecompressor> decompressor(zlib ? zlib->CreateDecompressor() : nullptr);
    // The decompressor's lengths are ints: a larger body, or a block of 20 times one past a hundred megabytes, would
    // wrap. A body that would inflate beyond the block stays compressed, as one beyond 20 times its size does.
    if (!decompressor || buffer.IsEmpty() || buffer.GetSize() > INT_MAX)
        return false;

    KXBuffer inflated(std::min<int64_t>(buffer.GetSize() * kMaxInflation, INT_MAX), /*zero=*/false);
    // Goes in as the room available and comes back as the length of the inflated data.
    auto length = static_cast<int>(inflated.GetSize());
    if (inflated.IsEmpty() ||
        !decompressor->Decompress(buffer.GetData(), static_cast<int>(buffer.GetSize()), inflated.GetData(), &length))
        return false;
    inflated.SetSize(std::max(length, 0));
    buffer.Swap(inflated);
    return true;
}

KXString CID3v2Tag::DecodeString(ID3V2_FRAME_TEXT_ENCODINGS encoding, const KXBuffer& buffer, long long* pos,
                                 bool single)
{
    const size_t unitBytes = encoding == ID3V2_ENCODING_UTF16 || encoding == ID3V2_ENCODING_UTF16_BIG_ENDIAN ? 2 : 1;
    std::wstring text;
    // Each round moves the position by at least one byte, so the loop ends on any input. A
    // position outside the buffer gives an empty text and is not moved.
    while (*pos >= 0 && *pos < buffer.GetSize())
    {
        const ByteSpan rest = AsBytes(buffer).subspan(*pos);
        const size_t length = GetStringBytes(rest, unitBytes);
        *pos += static_cast<long long>(std::min(length + unitBytes, rest.size()));

        const KXString piece = DecodePiece(encoding, rest.first(length));
        // Empty pieces leave no separator: "Rock", an empty string and "Pop" are joined as
        // "Rock;Pop".
        if (!text.empty() && !piece.IsEmpty())
            text += L';';
        text += piece.GetView();
        // Stops after an empty string too, so an empty description still uses up its terminator.
        if (single)
            break;
    }
    return KXString(std::wstring_view(text));
}

void CID3v2Tag::EncodeString(ID3V2_FRAME_TEXT_ENCODINGS encoding, const KXString& text, KXBuffer& out)
{
    if (encoding == ID3V2_ENCODING_LATIN1)
        out.AppendStringANSI(text, /*terminate=*/true);
    else if (encoding == ID3V2_ENCODING_UTF16)
    {
        // The mark is stored in the same byte order as the units behind it, so it describes them
        // correctly on any machine.
        const std::u16string units = char16_t{kByteOrderMark} + ToUTF16(text) + u'\0';
        out.Append(units.data(), std::ssize(units) * 2);
    }
}
