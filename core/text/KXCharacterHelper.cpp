/*
 * Converts between wide text, with one code point in each wchar_t, and UTF-8, file system names or
 * single bytes. ReadSequence decodes one character and ForEachCharacter repeats it over a buffer,
 * while ForEachByte encodes in the other direction. Counting and writing pass different callbacks
 * to the same walk, so a buffer sized by the count fits what is written. In file names, bytes that
 * are not valid UTF-8 travel as escape characters and are turned back into the same bytes.
 */
#include "core/text/KXCharacterHelper.h"

#include "core/text/KXString.h"

#include <bit>

namespace
{

constexpr wchar_t kReplacementCharacter = 0xFFFD;
constexpr wchar_t kMaxANSICharacter = 0xFF;

constexpr int kContinuationBits = 6;
constexpr unsigned kContinuationMask = 0x3F;
constexpr unsigned kContinuationMark = 0x80;

// By the length of a sequence: the bits that mark its first byte, and the least character that needs it.
constexpr unsigned kLeadMarks[] = {0, 0x00, 0xC0, 0xE0, 0xF0};
constexpr wchar_t kLeastCharacters[] = {0, 0, 0x80, 0x800, 0x10000};

// For an invalid byte, character holds the byte itself and the step is 1, so a walk gets past it
// and goes on.
struct Sequence
{
    wchar_t character;
    int length; // 0 for an invalid byte.

    int GetStep() const { return length ? length : 1; }
};

// Needs at least one available byte, since the first is read unchecked.
Sequence ReadSequence(const unsigned char* bytes, int available)
{
    // The leading one bits give the length: 0x41 has none and stands alone, 0xE2 has three and
    // begins a sequence of three bytes.
    const int length = std::countl_one(bytes[0]);
    if (length == 0)
        return {bytes[0], 1};

    const Sequence invalid{bytes[0], 0};
    // A single leading one marks a continuation byte, which cannot begin a character. The test
    // against available keeps the loop below inside the buffer.
    if (length == 1 || length > KXCharacterHelper::kMaxUTF8Bytes || length > available)
        return invalid;

    // For E2 82 AC this starts with 2, becomes 0x82 after the second byte and 0x20AC after the
    // third.
    wchar_t character = bytes[0] & ~kLeadMarks[length];
    for (int index = 1; index < length; index++)
    {
        if ((bytes[index] & ~kContinuationMask) != kContinuationMark)
            return invalid;
        character = character << kContinuationBits | (bytes[index] & kContinuationMask);
    }
    // Refuses characters written longer than necessary: C0 80 would give 0, which is below the
    // 0x80 that two bytes require.
    if (character < kLeastCharacters[length] || character > KXCharacterHelper::kMaxCharacter)
        return invalid;
    return {character, length};
}

template <class Take>
void ForEachCharacter(const unsigned char* bytes, int byteCount, Take take)
{
    // A zero byte ends the walk even before byteCount, and null bytes give no characters.
    for (int index = 0; bytes && index < byteCount && bytes[index];)
    {
        const Sequence sequence = ReadSequence(bytes + index, byteCount - index);
        take(sequence.character);
        index += sequence.GetStep();
    }
}

// Only a file name gives its escaped bytes back: in any other text such a character stays what it is.
template <class Take>
void ForEachByte(const wchar_t* text, int length, Take take, bool fileSystemName = false)
{
    if (length < 0 || !text)
        length = KXString::GetLength(text);
    // With an explicit length, zero characters inside the text are encoded like others and do not
    // end it.
    for (wchar_t c : std::wstring_view(text, length))
    {
        if (fileSystemName && KXCharacterHelper::GetIsEscapedByte(c))
        {
            take(c - KXCharacterHelper::kEscapeBase);
            continue;
        }
        if (c < 0 || c > KXCharacterHelper::kMaxCharacter)
            c = kReplacementCharacter;
        // 0x20AC passes 0x80 and 0x800 but not 0x10000, so it takes 3 bytes: shifts of 12, 6 and 0
        // give E2, 82 and AC.
        int bytes = 1;
        while (bytes < KXCharacterHelper::kMaxUTF8Bytes && c >= kLeastCharacters[bytes + 1])
            bytes++;

        int shift = (bytes - 1) * kContinuationBits;
        take(kLeadMarks[bytes] | c >> shift);
        while ((shift -= kContinuationBits) >= 0)
            take(kContinuationMark | (c >> shift & kContinuationMask));
    }
}

} // namespace

int KXCharacterHelper::GetUTF8CharacterBytes(const unsigned char* bytes, int fallback, int available)
{
    const int length = ReadSequence(bytes, available).length;
    return length ? length : fallback;
}

int KXCharacterHelper::GetUTF8Characters(const unsigned char* bytes, int byteCount)
{
    int count = 0;
    // A negative count relies on the terminator. A sequence cut short by it is not overrun,
    // because zero is no continuation byte and ends the check there.
    ForEachCharacter(bytes, byteCount < 0 ? INT_MAX : byteCount, [&](wchar_t) { count++; });
    return count;
}

std::wstring KXCharacterHelper::DecodeFileSystemName(std::string_view bytes)
{
    std::wstring text;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    for (size_t index = 0; index < bytes.size();)
    {
        const Sequence sequence = ReadSequence(data + index, static_cast<int>(bytes.size() - index));
        const bool escaped = KXCharacterHelper::GetIsEscapedByte(sequence.character);
        // A valid sequence that decodes to an escape character is escaped byte by byte too. Left
        // whole, it would be encoded as one byte and the name would not survive the round trip.
        if (sequence.length == 0 || (escaped && sequence.length > 1))
        {
            for (int byte = 0; byte < sequence.GetStep(); ++byte)
                text += static_cast<wchar_t>(data[index + byte] | KXCharacterHelper::kEscapeBase);
        }
        else
        {
            text += sequence.character;
        }
        index += sequence.GetStep();
    }
    return text;
}

std::string KXCharacterHelper::EncodeFileSystemName(std::wstring_view name)
{
    std::string bytes;
    ForEachByte(
        name.data(), static_cast<int>(name.size()), [&](unsigned byte) { bytes += static_cast<char>(byte); },
        /*fileSystemName=*/true);
    return bytes;
}

void KXCharacterHelper::DecodeUTF8ToUTFN(const unsigned char* bytes, int byteCount, wchar_t* out, bool terminate)
{
    // The caller provides room for each decoded character, plus one when terminate is set. The
    // byte count must be given: a negative one decodes nothing here.
    ForEachCharacter(bytes, byteCount, [&](wchar_t c) { *out++ = c; });
    if (terminate)
        *out = L'\0';
}

int KXCharacterHelper::GetUTF8Bytes(const wchar_t* text, bool withTerminator, int length)
{
    int count = withTerminator ? 1 : 0;
    ForEachByte(text, length, [&](unsigned) { count++; });
    return count;
}

void KXCharacterHelper::DecodeUTFNToUTF8(const wchar_t* text, unsigned char* out, bool terminate, int length)
{
    ForEachByte(text, length, [&](unsigned byte) { *out++ = static_cast<unsigned char>(byte); });
    if (terminate)
        *out = 0;
}

unsigned char* KXCharacterHelper::GetUTF8FromUTFN(const wchar_t* text, int length)
{
    if (!text)
        return nullptr;
    // Both calls need the same length, or the array would not fit. The caller frees it with
    // delete[].
    auto* bytes = new unsigned char[GetUTF8Bytes(text, /*withTerminator=*/true, length)];
    DecodeUTFNToUTF8(text, bytes, /*terminate=*/true, length);
    return bytes;
}

char* KXCharacterHelper::GetANSIFromUTFN(const wchar_t* text, unsigned /*codePage*/)
{
    if (!text)
        return nullptr;
    const int length = KXString::GetLength(text);
    char* bytes = new char[length + 1];
    // Running up to and including length copies the terminator. 0xE9 stays one byte, 0x20AC
    // becomes a question mark, and the code page has no influence.
    for (int index = 0; index <= length; index++)
        bytes[index] = text[index] < 0 || text[index] > kMaxANSICharacter ? '?' : static_cast<char>(text[index]);
    return bytes;
}
