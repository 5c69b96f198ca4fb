#pragma once

#include "mp4/descriptions/Descriptors.h"
#include "mp4/descriptions/SampleEntries.h"

// A sound track's entry. It answers from its own fields.
class CSOUNAtom : public CSampleEntryAtom
{
public:
    uint64_t RecomputeSize() override;
    void Put(CGeneralReader& out) const override;
    // Entries merge only with the same channels, sample size and rate.
    void AppendRoot(const CAtom* other) override;

    virtual uint32_t GetChannelCount() { return m_nChannelCount; }
    virtual uint32_t GetSampleSize() { return m_nSampleSize; }
    virtual uint32_t GetSampleRate() { return m_nSampleRate; }
    // One of AUDIO_TYPES, or another MPEG-4 object type.
    virtual uint32_t GetAudioType();
    virtual uint32_t GetAveBitrate() { return 0; }
    virtual uint32_t GetMaxBitrate() { return 0; }
    virtual bool GetDecoderConfiguration(KXBuffer&) { return false; }

    void AddDescriptor(std::unique_ptr<CESDescriptorAtom> descriptor) { AddChild(std::move(descriptor)); }

protected:
    // Samples per packet, and bytes per packet, frame and sample.
    static constexpr uint32_t kExtensionBytes = 16;

    // Reads up to the sample rate. ReadRest must follow.
    explicit CSOUNAtom(CAtomBody& body);
    CSOUNAtom(uint32_t type, CAtom* parent, uint16_t channels, uint16_t sampleSize, uint32_t sampleRate);

    void ReadRest(CAtomBody& body, bool hasExtension);
    void PrintSound(const char* label, int detail, int indent, FILE* file) const;

    uint16_t m_nVersion = 0;

private:
    uint16_t m_nRevision = 0;
    uint32_t m_nVendor = 0;
    uint16_t m_nChannelCount = 0;
    uint16_t m_nSampleSize = 0;
    int16_t m_nCompressionID = 0;
    uint16_t m_nPacketSize = 0;
    uint32_t m_nSampleRate = 0; // The file has 16 bits for it, and holds 0 for a higher rate.
    uint16_t m_nSampleRateFraction = 0;
    ByteVector m_aryExtension;
};

// Compressed sound. What its descriptor knows holds over its own fields.
class CSOUNAtomGeneral : public CSOUNAtom
{
public:
    explicit CSOUNAtomGeneral(CAtomBody& body) : CSOUNAtom(body) { ReadRest(body, /*hasExtension=*/m_nVersion != 0); }
    CSOUNAtomGeneral(uint32_t type, CAtom* parent, uint16_t channels, uint16_t sampleSize, uint32_t sampleRate)
        : CSOUNAtom(type, parent, channels, sampleSize, sampleRate)
    {}

    std::unique_ptr<CAtom> Copy(CAtom* parent) const override { return CopyOf(*this, parent); }
    void Print(int detail, int indent, FILE* file) const override { PrintSound("SOUN", detail, indent, file); }

    uint32_t GetChannelCount() override;
    uint32_t GetSampleSize() override;
    uint32_t GetSampleRate() override;
    uint32_t GetAudioType() override;
    uint32_t GetAveBitrate() override;
    uint32_t GetMaxBitrate() override;
    bool GetDecoderConfiguration(KXBuffer& buffer) override;

    // An "esds" or "alac" child, or the "esds" of a "wave" child. Null when there is none.
    CESDescriptorAtom* GetESDSAtom() const;

private:
    uint32_t AskDescriptor(uint32_t (CESDescriptorAtom::*getter)(), uint32_t ownValue) const;
    CESDescriptorAtom* GetParsedDescriptor() const;
};

// QuickTime's uncompressed sound, and "QDM2".
class CSWOTAtom : public CSOUNAtom
{
public:
    explicit CSWOTAtom(CAtomBody& body) : CSOUNAtom(body)
    {
        ReadRest(body, /*hasExtension=*/body.GetSizeLeft() >= kExtensionBytes);
    }

    std::unique_ptr<CAtom> Copy(CAtom* parent) const override { return CopyOf(*this, parent); }
    void Print(int detail, int indent, FILE* file) const override { PrintSound("SOWT", detail, indent, file); }
};

// "chan"
class AudioChannelLayoutAtom : public COpaqueFullAtom
{
public:
    using COpaqueFullAtom::COpaqueFullAtom;

    std::unique_ptr<CAtom> Copy(CAtom* parent) const override { return CopyOf(*this, parent); }
    void Print(int detail, int indent, FILE* file) const override;
};

// "wave": where QuickTime keeps a sound entry's descriptor.
using WAVEAtom = CLabelledAtom<"WAVE">;

// "frma": the format that the rest of a "wave" describes.
class FRMAAtom : public CFREEAtom
{
public:
    using CFREEAtom::CFREEAtom;

    std::unique_ptr<CAtom> Copy(CAtom* parent) const override { return CopyOf(*this, parent); }
};
