#pragma once

#include <string>
#include <string_view>

// UTF-8 and 8-bit conversions over plain memory. Lengths and byte counts may be -1 for "up to the terminator". A byte
// that does not begin a valid sequence, an overlong one included, is read as the character of its value.
class KXCharacterHelper
{
public:
    static constexpr int kMaxUTF8Bytes = 4;
    static constexpr wchar_t kMaxCharacter = 0x10FFFF;

    // The length of the sequence at `bytes`, or the fallback when there is none. It reads neither past a zero byte nor
    // more than `available` bytes.
    static int GetUTF8CharacterBytes(const unsigned char* bytes, int fallback, int available = kMaxUTF8Bytes);
    static int GetUTF8Characters(const unsigned char* bytes, int byteCount = -1);
    // A name as the system has it: a byte that starts no UTF-8 sequence becomes a character of its own (U+DC80 to
    // U+DCFF, the byte's value above kEscapeBase), which EncodeFileSystemName, and no other UTF-8 output, turns back
    // into that byte, so that the name leads to the same file and a text that holds such a character from elsewhere
    // keeps it. No valid text holds such a character.
    static constexpr wchar_t kFirstEscapedByte = 0xDC80;
    static constexpr wchar_t kLastEscapedByte = 0xDCFF;
    static constexpr wchar_t kEscapeBase = 0xDC00;
    static constexpr bool GetIsEscapedByte(wchar_t c) { return c >= kFirstEscapedByte && c <= kLastEscapedByte; }
    static std::wstring DecodeFileSystemName(std::string_view bytes);
    static std::string EncodeFileSystemName(std::wstring_view name);
    // Stops at a zero byte. A count below 1 decodes nothing.
    static void DecodeUTF8ToUTFN(const unsigned char* bytes, int byteCount, wchar_t* out, bool terminate);

    // A value outside the range of Unicode is written as U+FFFD.
    static int GetUTF8Bytes(const wchar_t* text, bool withTerminator, int length = -1);
    static void DecodeUTFNToUTF8(const wchar_t* text, unsigned char* out, bool terminate, int length = -1);

    // Terminated copies that the caller frees with delete[]; null for a null text.
    static unsigned char* GetUTF8FromUTFN(const wchar_t* text, int length = -1);
    static char* GetANSIFromUTFN(const wchar_t* text, unsigned codePage = 0);
};
