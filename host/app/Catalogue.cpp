/*
 * Maps encoder names and output extensions to rows of two constant tables, so the references and
 * pointers handed out stay valid for the whole run. The extension lookup is shared: one caller
 * turns an unknown extension into a usage failure, the other into null. Both failures list the
 * accepted words from the tables themselves, so a new row shows up there too.
 */
#include "host/app/Catalogue.h"

#include "encoders/Registration.h"
#include "host/app/Failure.h"

#include <filesystem>
#include <strings.h>

namespace
{

constexpr EncoderName kEncoders[] = {
    {"flac", EncoderNames::kFlac}, {"wav", EncoderNames::kWav},           {"aiff", EncoderNames::kAiff},
    {"alac", EncoderNames::kAlac}, {"ape", EncoderNames::kApe},           {"dsd", EncoderNames::kDsd},
    {"mp3", EncoderNames::kMp3},   {"external", EncoderNames::kExternal},
};

// The WAVE rows spell out the zeros as well, because a run puts these settings behind the stored
// ones, where a stored L16=1 has to be countered.
constexpr OutputKind kOutputKinds[] = {
    {".flac", "flac", L"Ogg=0"},
    {".ogg", "flac", L"Ogg=1"},
    {".wav", "wav", L"NOHDR=0|L16=0|L24=0"},
    {".l16", "wav", L"NOHDR=1|L16=1|L24=0", 16},
    {".l24", "wav", L"NOHDR=1|L16=0|L24=1", 24},
    {".aif", "aiff"},
    {".aiff", "aiff"},
    {".m4a", "alac"},
    {".ape", "ape"},
    {".dsf", "dsd"},
    {".mp3", "mp3"},
};

const OutputKind* FindKnownOutputKind(const std::string& filename)
{
    // Only the last extension counts, dot included and in either case: "a.b.FLAC" gives ".FLAC"
    // and matches ".flac", while a file named just ".flac" has none.
    const std::string extension = std::filesystem::path(filename).extension();
    for (const OutputKind& kind : kOutputKinds)
    {
        if (strcasecmp(extension.c_str(), kind.extension) == 0)
            return &kind;
    }
    return nullptr;
}

} // namespace

std::span<const EncoderName> GetEncoderNames()
{
    return kEncoders;
}

const EncoderName& FindEncoderName(const std::string& name)
{
    std::string known;
    for (const EncoderName& encoder : kEncoders)
    {
        if (name == encoder.name)
            return encoder;
        known.append(" ").append(encoder.name);
    }
    throw Failure("there is no encoder \"" + name + "\"; the names are" + known, kExitUsage);
}

const OutputKind& FindOutputKind(const std::string& filename)
{
    if (const OutputKind* kind = FindKnownOutputKind(filename))
        return *kind;

    std::string known;
    for (const OutputKind& kind : kOutputKinds)
        known.append(" ").append(kind.extension);
    throw Failure("the extension of " + filename + " names no encoder; give --encoder or use one of" + known,
                  kExitUsage);
}

const OutputKind* FindOutputKindOf(const std::string& filename, const std::string& encoder)
{
    const OutputKind* kind = FindKnownOutputKind(filename);
    // "x.ogg" with "flac" gives the row with Ogg=1; with "mp3" it gives null.
    return kind && encoder == kind->encoder ? kind : nullptr;
}
