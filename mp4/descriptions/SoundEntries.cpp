/*
 * Handles sound entries and answers questions about a track's audio format. The entry's own fields
 * are one source, and a decoder descriptor among its children is the other. CSOUNAtomGeneral asks
 * the descriptor first and falls back on the entry, because the 16-bit fields cannot hold every
 * rate and may not tell the real sample size. Reading takes two steps: the constructor reads the
 * fixed fields, and ReadRest then takes the extension and the children.
 */
#include "mp4/descriptions/SoundEntries.h"

namespace
{

// Eight fields of 2 bytes and the vendor's 4. The extension is counted separately, as its length
// varies.
constexpr uint32_t kSoundFieldBytes = 20;

// Used where no descriptor gives the type. A format that is not listed here counts as unknown.
constexpr std::pair<uint32_t, AUDIO_TYPES> kAudioTypes[] = {
    {"mp4a"_4cc, AUDIO_TYPE_MPEG4},
    {"twos"_4cc, AUDIO_TYPE_PCM_BIG_ENDIAN},
    {"sowt"_4cc, AUDIO_TYPE_PCM_LITTLE_ENDIAN},
    {"raw "_4cc, AUDIO_TYPE_PCM_UNSIGNED},
    {"ulaw"_4cc, AUDIO_TYPE_MULAW},
    {"ac-3"_4cc, AUDIO_TYPE_AC3},
    {"ec-3"_4cc, AUDIO_TYPE_EAC3},
};

} // namespace

CSOUNAtom::CSOUNAtom(CAtomBody& body) : CSampleEntryAtom(body, /*hasChildren=*/false)
{
    m_nVersion = body.Read<uint16_t>();
    m_nRevision = body.Read<uint16_t>();
    m_nVendor = body.Read<uint32_t>();
    m_nChannelCount = body.Read<uint16_t>();
    m_nSampleSize = body.Read<uint16_t>();
    m_nCompressionID = body.Read<int16_t>();
    m_nPacketSize = body.Read<uint16_t>();
    // The rate is stored as 16.16 fixed point and read in halves: 0xAC440000 gives 44100 and a
    // fraction of 0.
    m_nSampleRate = body.Read<uint16_t>();
    m_nSampleRateFraction = body.Read<uint16_t>();
}

// The rate is wider here than the field in the file: 48000 is written as it is, but 96000 is above
// 65535 and Put writes 0 for it.
CSOUNAtom::CSOUNAtom(uint32_t type, CAtom* parent, uint16_t channels, uint16_t sampleSize, uint32_t sampleRate)
    : CSampleEntryAtom(type, parent), m_nChannelCount(channels), m_nSampleSize(sampleSize), m_nSampleRate(sampleRate)
{}

// Must follow the constructor directly, while the body stands behind the fixed fields. The caller
// decides whether an extension is there; a wrong answer would make the children start at the wrong
// byte.
void CSOUNAtom::ReadRest(CAtomBody& body, bool hasExtension)
{
    if (hasExtension)
        m_aryExtension = body.ReadBytes(kExtensionBytes);
    ReadChildren(body);
    ReadTrailingBytes(body);
}

uint64_t CSOUNAtom::RecomputeSize()
{
    m_nSize += kSoundFieldBytes + m_aryExtension.size();
    return CSampleEntryAtom::RecomputeSize();
}

void CSOUNAtom::Put(CGeneralReader& out) const
{
    CSampleEntryAtom::Put(out);
    out.Put(m_nVersion);
    out.Put(m_nRevision);
    out.Put(m_nVendor);
    out.Put(m_nChannelCount);
    out.Put(m_nSampleSize);
    out.Put(m_nCompressionID);
    out.Put(m_nPacketSize);
    // Other writers leave 0 where the rate does not fit, and readers then take the descriptor's.
    out.Put<uint16_t>(m_nSampleRate <= UINT16_MAX ? m_nSampleRate : 0);
    out.Put(m_nSampleRateFraction);
    out.PutString(m_aryExtension);
    PutChildren(out);
}

void CSOUNAtom::PrintSound(const char* label, int detail, int indent, FILE* file) const
{
    PrintText(indent, file, "%s channels %u, sample size %u sample rate %u\n", label, m_nChannelCount, m_nSampleSize,
              m_nSampleRate);
    CContainerAtom::Print(detail, indent + 2, file);
}

void CSOUNAtom::AppendRoot(const CAtom* other)
{
    // The entry's own fields are compared, not what a descriptor says about them.
    const auto& peer = Peer<CSOUNAtom>(other);
    if (m_nChannelCount != peer.m_nChannelCount)
        throw Exception(L"Sound tracks have different number of channels");
    if (m_nSampleSize != peer.m_nSampleSize)
        throw Exception(L"Sound tracks have different sample sizes");
    if (m_nSampleRate != peer.m_nSampleRate)
        throw Exception(L"Sound tracks have different sample rates");
}

uint32_t CSOUNAtom::GetAudioType()
{
    for (const auto& [type, audioType] : kAudioTypes)
    {
        if (type == m_nType)
            return audioType;
    }
    return AUDIO_TYPE_UNKNOWN;
}

uint32_t CSOUNAtomGeneral::GetChannelCount()
{
    // An "esds" descriptor does not override this getter and gives 0, so the entry's own count is
    // used; an "alac" descriptor can answer it.
    return AskDescriptor(&CESDescriptorAtom::GetChannelCount, CSOUNAtom::GetChannelCount());
}

uint32_t CSOUNAtomGeneral::GetSampleSize()
{
    return AskDescriptor(&CESDescriptorAtom::GetSampleSize, CSOUNAtom::GetSampleSize());
}

uint32_t CSOUNAtomGeneral::GetSampleRate()
{
    return AskDescriptor(&CESDescriptorAtom::GetSampleRate, CSOUNAtom::GetSampleRate());
}

uint32_t CSOUNAtomGeneral::GetAudioType()
{
    // GetObjectType does not parse, so the descriptor has to be parsed first. Once it is, its
    // answer stands even if it is 0.
    const CESDescriptorAtom* descriptor = GetParsedDescriptor();
    return descriptor ? descriptor->GetObjectType() : CSOUNAtom::GetAudioType();
}

uint32_t CSOUNAtomGeneral::GetAveBitrate()
{
    return AskDescriptor(&CESDescriptorAtom::GetAveBitrate, 0);
}

uint32_t CSOUNAtomGeneral::GetMaxBitrate()
{
    return AskDescriptor(&CESDescriptorAtom::GetMaxBitrate, 0);
}

bool CSOUNAtomGeneral::GetDecoderConfiguration(KXBuffer& buffer)
{
    CESDescriptorAtom* descriptor = GetParsedDescriptor();
    // Without a descriptor that parses, the buffer is left as it came in.
    return descriptor && descriptor->GetDecoderConfiguration(buffer);
}

// A descriptor directly below the entry wins over one inside "wave", the container that is
// searched last.
CESDescriptorAtom* CSOUNAtomGeneral::GetESDSAtom() const
{
    for (const uint32_t type : {"esds"_4cc, "alac"_4cc})
    {
        if (auto* descriptor = FindChild<CESDescriptorAtom>(type))
            return descriptor;
    }
    const auto* wave = FindChild<CContainerAtom>("wave"_4cc);
    return wave ? wave->FindChild<CESDescriptorAtom>("esds"_4cc) : nullptr;
}

// The getter is called through a pointer to a virtual method, so the descriptor's own override
// runs and parses if needed. 0 counts as no answer: an entry that says 16 bits with a descriptor
// that says 24 gives 24, and with one that says 0 it gives 16.
uint32_t CSOUNAtomGeneral::AskDescriptor(uint32_t (CESDescriptorAtom::*getter)(), uint32_t ownValue) const
{
    CESDescriptorAtom* descriptor = GetESDSAtom();
    const uint32_t value = descriptor ? (descriptor->*getter)() : 0;
    return value != 0 ? value : ownValue;
}

// Null stands both for a missing descriptor and for one that does not parse, so callers need a
// single check.
CESDescriptorAtom* CSOUNAtomGeneral::GetParsedDescriptor() const
{
    CESDescriptorAtom* descriptor = GetESDSAtom();
    return descriptor && descriptor->ParseDescriptor() ? descriptor : nullptr;
}

void AudioChannelLayoutAtom::Print(int detail, int indent, FILE* file) const
{
    PrintText(indent, file, "CHAN\n");
    CFullAtom::Print(detail, indent + 1, file);
}
