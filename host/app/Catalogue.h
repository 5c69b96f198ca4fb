#pragma once

#include <span>
#include <string>

// An encoder as the command line names it.
struct EncoderName
{
    const char* name;
    const wchar_t* displayName;
};

// What the extension of an output file stands for.
struct OutputKind
{
    const char* extension;
    const char* encoder;
    const wchar_t* settings = L"";
    int requiredBits = 0; // A file without a header has only its extension to tell its depth.
};

std::span<const EncoderName> GetEncoderNames();

// Both throw a usage failure for what they do not know.
const EncoderName& FindEncoderName(const std::string& name);
const OutputKind& FindOutputKind(const std::string& filename);

// What the file's extension stands for when the encoder is chosen by name: null for an extension of another encoder,
// or of none.
const OutputKind* FindOutputKindOf(const std::string& filename, const std::string& encoder);
