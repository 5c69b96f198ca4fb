#pragma once

#include "mp4/base/OpaqueAtoms.h"

struct ALACSpecificConfig;

// MPEG-4 object types, and our own numbers for codings that have none.
enum AUDIO_TYPES : uint32_t
{
    AUDIO_TYPE_UNKNOWN = 0,
    AUDIO_TYPE_MPEG4 = 0x40,
    AUDIO_TYPE_ALAC = 0xFE,
    AUDIO_TYPE_PCM_BIG_ENDIAN = 0xFF03,
    AUDIO_TYPE_PCM_LITTLE_ENDIAN = 0xFF04,
    AUDIO_TYPE_PCM_UNSIGNED = 0xFF06,
    AUDIO_TYPE_MULAW = 0xFF07,
    AUDIO_TYPE_AC3 = 0xFF08,
    AUDIO_TYPE_EAC3 = 0xFF09,
};

// Describes the decoder of a sample entry. It is written as it was read, whatever parsing makes of it.
// A getter gives 0 for what the descriptor does not hold.
class CESDescriptorAtom : public COpaqueFullAtom
{
public:
    using COpaqueFullAtom::COpaqueFullAtom;

    void Print(int detail, int indent, FILE* file) const override;

    // Does its work once. False when the payload makes no sense.
    virtual bool ParseDescriptor() = 0;
    // Does not parse.
    virtual uint32_t GetObjectType() const = 0;
    virtual uint32_t GetSampleSize() { return 0; }
    virtual uint32_t GetSampleRate() { return 0; }
    virtual uint32_t GetChannelCount() { return 0; }
    virtual uint32_t GetAveBitrate() { return 0; }
    virtual uint32_t GetMaxBitrate() { return 0; }
    // What the last parse found for starting a decoder. False, with the buffer emptied, when there is nothing.
    virtual bool GetDecoderConfiguration(KXBuffer& buffer);

protected:
    bool m_bParsed = false;
    ByteVector m_aryDecoderConfiguration;
};

// "esds": an MPEG-4 elementary stream descriptor.
class CESDSAtom : public CESDescriptorAtom
{
public:
    struct Stream
    {
        uint16_t id = 0;
        bool hasDependence = false;
        bool hasURL = false;
        bool hasClockReference = false;
        uint8_t priority = 0;
        uint16_t dependsOnID = 0;
        ByteVector url;
        uint16_t clockReferenceID = 0;
    };

    struct Decoder
    {
        uint8_t objectType = 0;
        uint8_t streamType = 0;
        bool upStream = false;
        uint32_t bufferSize = 0;
        uint32_t maxBitrate = 0;
        uint32_t averageBitrate = 0;
    };

    using CESDescriptorAtom::CESDescriptorAtom;

    std::unique_ptr<CAtom> Copy(CAtom* parent) const override { return CopyOf(*this, parent); }

    bool ParseDescriptor() override;
    uint32_t GetObjectType() const override { return m_Decoder.objectType; }
    uint32_t GetAveBitrate() override { return ParseDescriptor() ? m_Decoder.averageBitrate : 0; }
    uint32_t GetMaxBitrate() override { return ParseDescriptor() ? m_Decoder.maxBitrate : 0; }

    // As of the last parse.
    const Stream& GetStream() const { return m_Stream; }
    const Decoder& GetDecoder() const { return m_Decoder; }

private:
    Stream m_Stream;
    Decoder m_Decoder;
};

// The "alac" inside an "alac" entry: an ALACSpecificConfig.
class CALACDesc : public CESDescriptorAtom
{
public:
    explicit CALACDesc(CAtomBody& body) : CESDescriptorAtom(body) {}
    explicit CALACDesc(CAtom* parent) : CESDescriptorAtom("alac"_4cc, parent) {}

    std::unique_ptr<CAtom> Copy(CAtom* parent) const override { return CopyOf(*this, parent); }

    bool ParseDescriptor() override;
    uint32_t GetObjectType() const override { return AUDIO_TYPE_ALAC; }
    uint32_t GetSampleSize() override { return ParseDescriptor() ? m_nSampleSize : 0; }
    uint32_t GetSampleRate() override { return ParseDescriptor() ? m_nSampleRate : 0; }
    uint32_t GetChannelCount() override { return ParseDescriptor() ? m_nChannelCount : 0; }
    // Parses first. A "frma" atom that names the format, followed by this atom.
    bool GetDecoderConfiguration(KXBuffer& buffer) override;

    void SetALACSpecificConfig(const ALACSpecificConfig& config);

private:
    uint32_t m_nSampleRate = 0;
    uint8_t m_nSampleSize = 0;
    uint8_t m_nChannelCount = 0;
};

// "iods": the movie's initial object descriptor.
class CIODSAtom : public COpaqueFullAtom
{
public:
    using COpaqueFullAtom::COpaqueFullAtom;

    std::unique_ptr<CAtom> Copy(CAtom* parent) const override { return CopyOf(*this, parent); }
    void Print(int detail, int indent, FILE* file) const override;
};
