/*
 * Reads a notice with an optional language in front, writes both back in the same form, and lets
 * the text be read or replaced. Reading, sizing and writing all depend on m_bLanguageRead and must
 * agree on it.
 */
#include "mp4/metadata/CCopyrightAtom.h"

#include "mp4/metadata/TagValues.h"

CCopyrightAtom::CCopyrightAtom(CAtomBody& body) : CFullAtom(body)
{
    m_bLanguageRead = body.GetSizeLeft() >= sizeof(m_nLanguage);
    // A single byte left is no language: it becomes the whole notice.
    if (m_bLanguageRead)
        m_nLanguage = body.Read<uint16_t>();
    m_aryNotice = body.ReadRest();
}

uint64_t CCopyrightAtom::RecomputeSize()
{
    m_nSize += (m_bLanguageRead ? sizeof(m_nLanguage) : 0) + m_aryNotice.size();
    return CFullAtom::RecomputeSize();
}

void CCopyrightAtom::Put(CGeneralReader& out) const
{
    CFullAtom::Put(out);
    if (m_bLanguageRead)
        out.Put(m_nLanguage);
    out.PutString(m_aryNotice);
}

void CCopyrightAtom::Print(int detail, int indent, FILE* file) const
{
    PrintText(indent, file, "_COPYRIGHT\n");
    CFullAtom::Print(detail, indent + 1, file);
}

bool CCopyrightAtom::Get(KXString& text) const
{
    text = TagValues::DecodeText(m_aryNotice);
    return !text.IsEmpty();
}

bool CCopyrightAtom::Set(const KXString& text)
{
    if (TagValues::DecodeText(m_aryNotice).IsEqualNoCase(text))
        return false;
    MakeWhole();
    // From now on the language is written, as 0 if none was read.
    m_bLanguageRead = true;
    m_aryNotice = TagValues::EncodeText(text);
    m_aryNotice.push_back(0);
    return true;
}
