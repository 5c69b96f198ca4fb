/*
 * Turns a text into the payload of a UITS chunk and writes the chunk to a stream, header first.
 */
#include "tags/CUITSChunk.h"

#include "core/text/KXString.h"
#include "tags/StreamAccess.h"

bool CUITSChunk::Write(IKXReader*)
{
    return false;
}

void CUITSChunk::SetText(const KXString& text)
{
    const KXStringUTF8 utf8(text);
    m_bufPayload.FromBuffer(utf8.Get(), utf8.GetLength());
    m_bufPayload.PadForBlockAlign(2);
    m_nSize = static_cast<uint32_t>(m_bufPayload.GetSize());
    m_bChanged = true;
}

bool CWAVUITSChunk::Write(IKXReader* stream)
{
    const IFFChunkHeader header = *this;
    const uint8_t pad = 0;
    // An odd m_nSize, as ReadUITSChunk can leave it, is followed by one pad byte that the size
    // does not count.
    return stream && m_nSize <= m_bufPayload.GetSize() && WriteAll(*stream, &header, kChunkHeaderBytes) &&
           WriteAll(*stream, m_bufPayload.GetData(), m_nSize) && WriteAll(*stream, &pad, m_nSize & 1);
}
