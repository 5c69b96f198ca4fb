#pragma once

#include "core/containers/KXArray.h"
#include "core/containers/KXMap.h"
#include "core/containers/KXQSort.h"
#include "tags/id3/CID3v2Field.h"

enum ID3_GET_FLAGS : int
{
    ID3_GET_CONVERTED = 0,
    ID3_GET_STORED = 1, // The frame's own text: "3/12", "(17)", "-6.50 dB".
};

// Beside the number of a track or disc: the whole stored text, with the total.
constexpr const wchar_t* kPropertyValueOriginal = L"Value Original";

class CID3TagBase
{
public:
    virtual ~CID3TagBase() = default;

    // The properties of the field's first frame. False, and none, when the tag lacks the field.
    virtual bool Get(const KXString& name, KXPropertyMap& properties, int flags = ID3_GET_CONVERTED) = 0;
    KXString GetSimple(const KXString& name, int flags = ID3_GET_CONVERTED);
};

#pragma pack(push, 1)

struct CID3v2TagHeader
{
    enum EFlags : uint8_t
    {
        FLAG_FOOTER = 0x10,
        FLAG_EXPERIMENTAL = 0x20,
        FLAG_EXTENDED_HEADER = 0x40,
        FLAG_UNSYNCHRONIZED = 0x80,
    };

    char m_aryMagic[3] = {};
    uint8_t m_nMajorVersion = 0; // 0 while no tag is loaded.
    uint8_t m_nRevision = 0;
    uint8_t m_nFlags = 0;
    uint32_t m_nSize = 0; // Decoded.
};

#pragma pack(pop)

static_assert(sizeof(CID3v2TagHeader) == 10);

// An ID3v2 tag in memory, read in versions 2.2 to 2.4. It is written as 2.4 when it was read as that, otherwise as 2.3.
// Callers name fields, without regard to case; a name that the table lacks stands for a TXXX frame described by it.
class CID3v2Tag : public CID3TagBase, public IKXQSortCompare<CID3v2Frame*>
{
public:
    static constexpr int kNoLimit = -1;

    CID3v2Tag();

    // True when the buffer starts with a valid header; damage further on only ends the frames. Even a failure keeps
    // the position and the buffer. A flag of an extended header that the bytes do not bear out is taken as clear.
    bool Load(const KXBuffer& buffer, long long position);
    bool LoadHeader(const KXBuffer& buffer, long long* pos);
    bool LoadFrames(const KXBuffer& buffer, long long* pos);
    bool Empty();

    bool Get(const KXString& name, KXPropertyMap& properties, int flags = ID3_GET_CONVERTED) override;

    // Replaces the field's frames; true when it wrote one. An empty value, or one that the field stores as nothing
    // (a gain of 0), removes them, and gives false. Any other false answer leaves the tag as it was. The value of
    // "Image File" is a path. GetSetError tells why the last call gave false.
    bool Set(const KXString& name, KXString value);
    const KXString& GetSetError() const { return m_strSetError; }

    // Renders the tag to the length that it was loaded with, when it fits and leaves no more than `maxSlack` bytes
    // empty (0: any number), and otherwise to a multiple of 4096. False when it is too large for the format, or
    // GetWriteRefusal gives a reason. The podcast frames follow the fields that Set changed since the tag was loaded;
    // every other frame is written as it was.
    bool SaveToBuffer(KXBuffer& out, int maxSlack);
    int KXQSort_Compare(CID3v2Frame** a, CID3v2Frame** b) override;

    // Why the tag may not be changed, or nothing when it may: it was refused or read only in part, or it holds a frame
    // of version 2.2 that later versions lack. A save would lose what was not read.
    KXString GetWriteRefusal() const;

    int GetFrameCount() const { return m_aryFrames.GetCount(); }
    KXString GetFrameSummary(int index) const;

    // The table owns the row.
    void AddField(CID3v2Field* field);

    // The name's next row from `index` on that meets the mask; `index` moves past it. With `create`, a search from 0
    // that finds nothing adds the rows of a user field.
    CID3v2Field* FindField(const KXString& name, int& index, bool create, int mask);

    // The index of the first such row, or -1.
    int FindField(const unsigned char* id, const KXString& description, int mask) const;

    // Fills both arrays with every pair of a row of the name and a frame that it matches, in the order of the rows.
    bool FindFieldAndFrame(const KXString& name, KXPointerArray<CID3v2Field>& fields,
                           KXPointerArray<CID3v2Frame>& frames, bool create);

    // Drops the zero behind each FF, until `maxBytes` bytes have come out.
    static void UnsynchronizeBuffer(KXBuffer& buffer, int maxBytes = kNoLimit, int* removed = nullptr);

    // False, with the buffer unchanged, when it is no zlib stream or would grow more than twentyfold.
    static bool DecompressBuffer(KXBuffer& buffer);

    // Reads one terminated string, or all that remain joined by ";".
    static KXString DecodeString(ID3V2_FRAME_TEXT_ENCODINGS encoding, const KXBuffer& buffer, long long* pos,
                                 bool single);

    // Appends one terminated string in Latin-1 or in UTF-16 with a mark; in the other encodings, nothing.
    static void EncodeString(ID3V2_FRAME_TEXT_ENCODINGS encoding, const KXString& text, KXBuffer& out);

    KXOwnedPtrArray<CID3v2Field> m_aryFields;
    KXStringToOwnedPtrMap<KXString, false, KXNumberArray<int>> m_mapFieldIndexes;
    bool m_bLoaded = false;
    bool m_bModified = false;
    KXBuffer m_bufTag; // What was given to Load. Its size is the room that the stored tag takes.
    long long m_nTagPosition = 0;
    CID3v2TagHeader m_Header;
    KXOwnedPtrArray<CID3v2Frame> m_aryFrames;

private:
    void AddStandardFields();
    long long GetExtendedHeaderBytes(const KXBuffer& buffer, long long position) const;
    long long GetFooterPosition(const KXBuffer& buffer);
    bool BuildFrames(const KXString& name, const KXString& value, KXOwnedPtrArray<CID3v2Frame>& frames,
                     bool& storedAsNothing);
    KXString GetStoredOfRow(const CID3v2Field& field) const;
    void RemoveFrames(const KXString& name);
    void NoteChange(const KXString& name);
    void UpdatePodcastFrames();
    long long GetPaddedLength(long long length, int maxSlack) const;

    enum EPodcastSources : int
    {
        PODCAST_FEED = 0x1,
        PODCAST_COMMENT = 0x2,
        PODCAST_EPISODE = 0x4,
        PODCAST_DATE = 0x8,
    };

    bool m_bUnreadable = false; // Load refused bytes that were not all zero.
    bool m_bReadInPart = false;
    int m_nChangedPodcastSources = 0; // EPodcastSources that Set changed since the tag was loaded.
    KXString m_strSetError;
};
