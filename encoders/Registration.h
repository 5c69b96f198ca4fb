#pragma once

#include "core/text/KXString.h"

// Where encoders are found in the settings store: one key for each, named after it. In the all-users scope the key
// holds the registration, and in the user's scope the settings.
namespace EncoderRegistration
{

constexpr const wchar_t* kPluginType = L"Encoders";
constexpr const wchar_t* kRootKey = L"Plugins\\Encoders";

constexpr const wchar_t* kInterfaceVersion = L"IVersion";
constexpr const wchar_t* kPath = L"Path";
constexpr const wchar_t* kIndex = L"Index";
constexpr const wchar_t* kDescription = L"Description"; // Written last.

inline KXString GetKey(const KXString& displayName)
{
    return KXString(kRootKey) + L'\\' + displayName;
}

} // namespace EncoderRegistration

// The display names, by which registrations and stored settings are found.
namespace EncoderNames
{

constexpr const wchar_t* kApe = L"Monkey's Audio (APE)";
constexpr const wchar_t* kWav = L"Uncompressed Wave";
constexpr const wchar_t* kMp3 = L"MP3 Encoder";
constexpr const wchar_t* kExternal = L"External Encoder";
constexpr const wchar_t* kFlac = L"FLAC Encoder";
constexpr const wchar_t* kAiff = L"AIFF Encoder";
constexpr const wchar_t* kAlac = L"Apple Lossless Audio Codec (ALAC)";
constexpr const wchar_t* kDsd = L"DSD";

} // namespace EncoderNames
