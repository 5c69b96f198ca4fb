#pragma once

#include "core/containers/KXBuffer.h"
#include "tags/CIFFChunk.h"

class IKXReader;
class KXString;

// The field that stands for the chunk's payload.
constexpr const wchar_t* kFieldUITSPayload = L"UITS Payload";

// The opaque payload of the Unique Identifier Technology Solution.
class CUITSChunk : public CIFFChunk
{
public:
    static constexpr int kNotInFile = 0x7FFFFFFF;

    CUITSChunk() { m_nID = kChunkUITS; }
    virtual ~CUITSChunk() = default;

    // Writes the whole chunk at the stream's position. The base knows no container and fails.
    virtual bool Write(IKXReader* stream);

    // The payload becomes the text in UTF-8. The size counts the zero byte that makes its length even.
    void SetText(const KXString& text);

    uint32_t m_nSizeAsRead = 0;
    KXBuffer m_bufPayload;
    int m_nChunkIndex = kNotInFile;
    bool m_bChanged = false;
};

class CWAVUITSChunk : public CUITSChunk
{
public:
    bool Write(IKXReader* stream) override;
};
