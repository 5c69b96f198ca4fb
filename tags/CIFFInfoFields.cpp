/*
 * Answers questions about a file's tag fields and takes changes to them, all in memory. Get reads
 * the UITS payload from its chunk and every other field from the ID3 tag that ReadID3Tags loaded
 * during a walk. Set only alters that tag; SaveMetadataChanges puts it into the file later. A
 * refusal passes through RefuseChange, which leaves its reason in members that the save looks at
 * again.
 */
#include "tags/CIFFInfo.h"

#include "core/app/COptionsHelper.h"
#include "core/files/KXFileSystem.h"
#include "core/files/KXFilename.h"
#include "core/services/IKXReader.h"
#include "tags/StreamAccess.h"

namespace
{

struct PictureKind
{
    const wchar_t* m_szInMimeType;
    const wchar_t* m_szExtension;
};

constexpr PictureKind kPictureKinds[] = {{L"bmp", L"bmp"}, {L"jpeg", L"jpg"}, {L"jpg", L"jpg"},
                                         {L"gif", L"gif"}, {L"png", L"png"},  {L"tif", L"tif"}};

// The type is searched for each entry as a substring, so "image/JPEG" gives jpg and "image/tiff"
// gives tif. A type that matches none, or an empty one, gives jpg.
const wchar_t* GetPictureExtension(KXString mimeType)
{
    mimeType.Lower();
    for (const PictureKind& kind : kPictureKinds)
    {
        if (mimeType.Find(kind.m_szInMimeType) >= 0)
            return kind.m_szExtension;
    }
    return L"jpg";
}

// `path` is assigned only on success. Get relies on this: it passes the string that already holds
// the Base64 text.
bool WritePictureFile(const KXPropertyMap& properties, KXString& path)
{
    KXBuffer picture;
    picture.FromStringBase64(properties.GetProperty(kPropertyValue));
    // An empty file would stand for a picture that the frame does not hold.
    if (picture.GetSize() == 0)
        return false;
    const KXString name = KXFileSystem::GetTemporaryFilename(
        L"WAV Image", GetPictureExtension(properties.GetProperty(kPropertyMimeType)));
    if (!picture.ToFile(KXFilename(name)))
    {
        // A failed write may have left part of the file behind, and the caller never learns its
        // name.
        KXFileSystem::DeleteFile(name);
        return false;
    }
    path = name;
    return true;
}

const wchar_t* GetVersionName(int majorVersion)
{
    return majorVersion == 4 ? L"ID3v2.4" : majorVersion == 3 ? L"ID3v2.3" : L"ID3v2";
}

} // namespace

bool CIFFInfo::Get(const KXString& name, KXString& value)
{
    if (name.IsEqualNoCase(kFieldUITSPayload))
    {
        if (m_pUITSChunk)
            value.FromBuffer(m_pUITSChunk->m_bufPayload);
        return m_pUITSChunk != nullptr;
    }

    KXPropertyMap properties;
    if (!m_ID3Tag.Get(name, properties, ID3_GET_CONVERTED))
        return false;
    value = properties.GetProperty(kPropertyValue);
    // Where the picture cannot be written to a file, the caller gets it as its Base64 text, as for "image file".
    if (name == kFieldImageFile)
        WritePictureFile(properties, value);
    return true;
}

bool CIFFInfo::Set(const KXString& name, KXString value)
{
    m_strLastError = KXString();
    if (!GetTagWritingEnabled())
    {
        m_strLastError = L"Writing tags into files is turned off in the settings.";
        return false;
    }
    // The walk comes before the refusal check, since chunks behind the audio can be what forbids
    // the change.
    if (!CompleteWalk())
        return false;
    if (const KXString refusal = GetTagRefusal(); !refusal.IsEmpty())
        return RefuseChange(refusal);
    if (m_ID3Tag.Set(name, value))
        return true;
    m_strLastError = m_ID3Tag.GetSetError();
    return false;
}

bool CIFFInfo::RefuseChange(const KXString& reason)
{
    m_strLastError = reason;
    // The first reason is kept for the save to report, while m_strLastError holds the latest one.
    if (m_strRefusedChange.IsEmpty())
        m_strRefusedChange = reason;
    return false;
}

KXString CIFFInfo::GetTagRefusal() const
{
    return m_strChunkRefusal.IsEmpty() ? m_ID3Tag.GetWriteRefusal() : m_strChunkRefusal;
}

bool CIFFInfo::GetTagWritingEnabled()
{
    if (!m_bTagWriting)
    {
        m_bTagWriting = GetSupportTags() && COptionsHelper(kOptionsKey).Get(kOptionDoNotWriteTags, 0) == 0;
    }
    return *m_bTagWriting;
}

bool CIFFInfo::GetSupportTags()
{
    return true;
}

KXString CIFFInfo::GetTagFormatString()
{
    if (!m_ID3Tag.m_bLoaded)
        return {};
    KXString text = KXFormatString(L"%s Tag: (%d bytes)\r\n", GetVersionName(m_ID3Tag.m_Header.m_nMajorVersion),
                                   m_ID3Tag.m_bufTag.GetSize());
    for (int index = 0; index < m_ID3Tag.GetFrameCount(); ++index)
        text += KXFormatString(L"  %s\r\n", m_ID3Tag.GetFrameSummary(index));
    return text;
}

bool CIFFInfo::ChunkIsID3(const char* id)
{
    // Callers pass the address of a chunk's m_nID, so the four bytes have no terminating zero
    // behind them.
    const uint32_t value = ChunkID(id);
    return value == ChunkID("id3 ") || value == ChunkID("ID3 ") || value == ChunkID("tag ");
}

unsigned int CIFFInfo::ReadID3Tags(unsigned int size)
{
    // Taken before the read moves the stream, as the tag is told where its body starts.
    const long long position = m_pReader->GetPosition();
    KXBuffer body;
    if (!ReadBuffer(*m_pReader, body, size))
        return kID3ReadFailed;
    if (m_ID3Tag.Load(body, position))
        return 1;
    // The second try leaves out the last byte: a body of 1002 bytes is tried again as 1001, which
    // fits a size that counts a pad byte.
    KXBuffer shorter = body;
    shorter.RemoveRight(1);
    if (m_ID3Tag.Load(shorter, position))
        return 1;
    // Loading the whole chunk again keeps its room, and tells the tag whether anything but zeros is lost with it.
    m_ID3Tag.Load(body, position);
    return 0;
}
