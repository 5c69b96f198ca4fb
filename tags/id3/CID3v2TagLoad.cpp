#include "tags/id3/CID3v2Tag.h"

#include "tags/Bytes.h"
#include "tags/id3/Synchsafe.h"
#include "tags/id3/Unsynchronize.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace
{

constexpr long long kTagHeaderBytes = sizeof(CID3v2TagHeader);
constexpr long long kFooterBytes = 10;
constexpr size_t kSizeFieldBytes = 4;
constexpr size_t kV22IDBytes = 3;
constexpr size_t kV22SizeBytes = 3;
constexpr size_t kV22ImageFormatBytes = 3;

struct WidenedID
{
    std::string_view m_strV22;
    std::string_view m_strLater;
};

// Every frame of version 2.2 that version 2.3 has, and those of the sort names and others that some writers add.
constexpr WidenedID kWidenedIDs[] = {
    {"BUF", "RBUF"}, {"CNT", "PCNT"}, {"COM", "COMM"}, {"CRA", "AENC"}, {"EQU", "EQUA"}, {"ETC", "ETCO"},
    {"GEO", "GEOB"}, {"IPL", "IPLS"}, {"LNK", "LINK"}, {"MCI", "MCDI"}, {"MLL", "MLLT"}, {"PIC", "APIC"},
    {"POP", "POPM"}, {"REV", "RVRB"}, {"RVA", "RVAD"}, {"SLT", "SYLT"}, {"STC", "SYTC"}, {"TAL", "TALB"},
    {"TBP", "TBPM"}, {"TCM", "TCOM"}, {"TCO", "TCON"}, {"TCR", "TCOP"}, {"TDA", "TDAT"}, {"TDY", "TDLY"},
    {"TEN", "TENC"}, {"TFT", "TFLT"}, {"TIM", "TIME"}, {"TKE", "TKEY"}, {"TLA", "TLAN"}, {"TLE", "TLEN"},
    {"TMT", "TMED"}, {"TOA", "TOPE"}, {"TOF", "TOFN"}, {"TOL", "TOLY"}, {"TOR", "TORY"}, {"TOT", "TOAL"},
    {"TP1", "TPE1"}, {"TP2", "TPE2"}, {"TP3", "TPE3"}, {"TP4", "TPE4"}, {"TPA", "TPOS"}, {"TPB", "TPUB"},
    {"TRC", "TSRC"}, {"TRD", "TRDA"}, {"TRK", "TRCK"}, {"TSI", "TSIZ"}, {"TSS", "TSSE"}, {"TT1", "TIT1"},
    {"TT2", "TIT2"}, {"TT3", "TIT3"}, {"TXT", "TEXT"}, {"TXX", "TXXX"}, {"TYE", "TYER"}, {"UFI", "UFID"},
    {"ULT", "USLT"}, {"WAF", "WOAF"}, {"WAR", "WOAR"}, {"WAS", "WOAS"}, {"WCM", "WCOM"}, {"WCP", "WCOP"},
    {"WPB", "WPUB"}, {"WXX", "WXXX"}, {"TCP", "TCMP"}, {"TS2", "TSO2"}, {"TSA", "TSOA"}, {"TSC", "TSOC"},
    {"TSP", "TSOP"}, {"TST", "TSOT"}, {"GP1", "GRP1"}, {"MVI", "MVIN"}, {"MVN", "MVNM"},
};

// Reading marks an id of version 2.2 with "?" until it is widened.
constexpr char kNarrowIDMark = '?';

std::string_view GetWidenedID(std::string_view v22)
{
    const auto known = std::ranges::find(kWidenedIDs, v22, &WidenedID::m_strV22);
    return known != std::end(kWidenedIDs) ? known->m_strLater : std::string_view();
}

struct StoredFrame
{
    CID3v2FrameHeader m_Header;
    KXBuffer m_bufBody;
};

// One way of cutting a tag's bytes into frames.
struct Reading
{
    std::vector<StoredFrame> m_aryFrames;
    size_t m_nBytesUsed = 0;
    bool m_bEndsInPadding = false;
    // At the end, or at an id of zeros: what comes after that is padding, whatever it holds.
    bool m_bReadWhole = false;
};

size_t GetFrameHeaderBytes(int majorVersion)
{
    return majorVersion == kID3v22 ? kV22IDBytes + kV22SizeBytes : sizeof(CID3v2FrameHeader);
}

// `bytes` holds at least a header of this version.
CID3v2FrameHeader ReadFrameHeader(ByteSpan bytes, int majorVersion)
{
    CID3v2FrameHeader header;
    if (majorVersion != kID3v22)
    {
        std::memcpy(&header, bytes.data(), sizeof(header));
        return header;
    }

    const std::string_view id = AsText(bytes.first(kV22IDBytes));
    if (id.find_first_not_of('\0') != id.npos)
        *std::ranges::copy(id, header.m_aryID).out = kNarrowIDMark;
    std::ranges::copy(bytes.subspan(kV22IDBytes, kV22SizeBytes), header.m_arySize + 1);
    return header;
}

// Writers disagree on whether the size of an unsynchronised frame counts the stored bytes or the restored ones. It is
// taken for the former when something like a frame follows that many. Gives the number of stored bytes.
size_t ReadUnsynchronizedBody(ByteSpan bytes, size_t size, int majorVersion, StoredFrame& frame)
{
    const ByteSpan next = bytes.subspan(size);
    const bool countsStored = next.size() < GetFrameHeaderBytes(majorVersion) ||
                              ReadFrameHeader(next, majorVersion).GetIsValidID(/*allowEmpty=*/true);
    const size_t used = Unsynchronize(countsStored ? bytes.first(size) : bytes, size, frame.m_bufBody);
    frame.m_Header.m_nFlags &= ~CID3v2FrameHeader::V24_UNSYNCHRONIZED;
    frame.m_Header.SetSize(frame.m_bufBody.GetSize(), majorVersion);
    return used;
}

Reading ReadFrames(ByteSpan bytes, int majorVersion, bool unsynchronizedBodies)
{
    Reading reading;
    ByteSpan rest = bytes;
    const size_t headerBytes = GetFrameHeaderBytes(majorVersion);
    while (rest.size() >= headerBytes)
    {
        StoredFrame frame{ReadFrameHeader(rest, majorVersion), {}};
        const ByteSpan body = rest.subspan(headerBytes);
        const int32_t size = frame.m_Header.GetSize(majorVersion);
        if (!frame.m_Header.GetIsValidID(/*allowEmpty=*/false) || size < 0 || size > std::ssize(body))
            break;

        size_t used = size;
        if (unsynchronizedBodies)
            used = ReadUnsynchronizedBody(body, size, majorVersion, frame);
        else
            frame.m_bufBody = CopyBytes(body.first(size));
        rest = body.subspan(used);
        reading.m_aryFrames.push_back(std::move(frame));
    }
    reading.m_nBytesUsed = bytes.size() - rest.size();
    const auto isZero = [](uint8_t byte) { return byte == 0; };
    reading.m_bEndsInPadding = std::ranges::all_of(rest, isZero);
    const size_t idBytes = majorVersion == kID3v22 ? kV22IDBytes : kID3FrameIDBytes;
    reading.m_bReadWhole = std::ranges::all_of(rest.first(std::min(rest.size(), idBytes)), isZero);
    return reading;
}

// Before version 2.4 unsynchronisation covers the whole tag, frame headers included. Some writers apply it body by
// body all the same.
Reading ReadUnsynchronizedFrames(ByteSpan bytes, int majorVersion)
{
    if (majorVersion >= kID3v24)
        return ReadFrames(bytes, majorVersion, /*unsynchronizedBodies=*/true);

    KXBuffer restored;
    Unsynchronize(bytes, bytes.size(), restored);
    Reading whole = ReadFrames(AsBytes(restored), majorVersion, /*unsynchronizedBodies=*/false);
    whole.m_nBytesUsed = Unsynchronize(bytes, whole.m_nBytesUsed, restored);
    if (whole.m_bEndsInPadding)
        return whole;

    Reading byBody = ReadFrames(bytes, majorVersion, /*unsynchronizedBodies=*/true);
    if (byBody.m_bEndsInPadding || byBody.m_aryFrames.size() > whole.m_aryFrames.size())
        return byBody;
    return whole;
}

KXString GetMimeTypeOfImageFormat(ByteSpan letters)
{
    KXString format;
    format.FromANSI(AsText(letters).data(), static_cast<int>(letters.size()));
    format.Trim().Lower();
    if (format == L"-->") // The frame holds a link to the picture.
        return format;
    return L"image/" + (format == L"jpg" ? KXString(L"jpeg") : format);
}

// Version 2.2 names the image's format in three letters, where later versions have a terminated MIME type. The rest,
// description and all, is alike.
void ConvertV22Picture(CID3v2Frame& frame)
{
    const ByteSpan stored = AsBytes(frame.m_bufData);
    const ByteSpan afterEncoding = SkipBytes(stored, 1);
    const ByteSpan format = afterEncoding.first(std::min(afterEncoding.size(), kV22ImageFormatBytes));
    const ByteSpan rest = afterEncoding.subspan(format.size());

    KXBuffer body;
    AppendByte(body, stored.empty() ? 0 : stored[0]);
    body.AppendStringANSI(GetMimeTypeOfImageFormat(format), /*terminate=*/true);
    body.Append(rest.data(), std::ssize(rest));
    frame.SetBody(std::move(body));
}

// A link names the frame that it stands for. False when that frame has no later id.
bool ConvertV22Link(CID3v2Frame& frame)
{
    const ByteSpan stored = AsBytes(frame.m_bufData);
    const std::string_view linked =
        stored.size() >= kV22IDBytes ? GetWidenedID(AsText(stored.first(kV22IDBytes))) : std::string_view();
    if (linked.empty())
        return false;
    KXBuffer body;
    body.Append(linked.data(), std::ssize(linked));
    body.Append(stored.data() + kV22IDBytes, std::ssize(stored) - static_cast<int64_t>(kV22IDBytes));
    frame.SetBody(std::move(body));
    return true;
}

// Gives a frame of version 2.2 its later id. An earlier save kept such a frame under its marked id, and is mended
// here too. A frame without a later id keeps the mark, which no save writes.
void WidenV22Frame(CID3v2Frame& frame)
{
    CID3v2FrameHeader& header = frame.m_Header;
    if (header.m_aryID[kV22IDBytes] != kNarrowIDMark)
        return;
    const std::string_view later = GetWidenedID(AsText({header.m_aryID, kV22IDBytes}));
    if (later.empty())
        return;
    // The layout of these bodies changes, which a compressed or encrypted one does not allow.
    const bool changesBody = later == "APIC" || later == "LINK";
    if (changesBody && (header.m_nFlags != 0 || (later == "LINK" && !ConvertV22Link(frame))))
        return;
    if (later == "APIC")
        ConvertV22Picture(frame);
    std::ranges::copy(later, header.m_aryID);
}

} // namespace

CID3v2Tag::CID3v2Tag()
{
    AddStandardFields();
}

bool CID3v2Tag::Empty()
{
    m_bLoaded = m_bModified = m_bUnreadable = m_bReadInPart = false;
    m_nChangedPodcastSources = 0;
    m_strSetError = KXString();
    m_bufTag.Empty(/*freeMemory=*/true);
    m_nTagPosition = 0;
    m_Header = {};
    m_aryFrames.RemoveAll();
    return true;
}

bool CID3v2Tag::Load(const KXBuffer& buffer, long long position)
{
    KXBuffer bytes = buffer;
    Empty();
    m_bufTag = bytes;
    m_nTagPosition = position;

    long long pos = 0;
    if (!LoadHeader(bytes, &pos))
    {
        m_Header = {};
        m_bUnreadable = std::ranges::any_of(AsBytes(bytes), [](uint8_t byte) { return byte != 0; });
        return false;
    }
    if (m_Header.m_nFlags & CID3v2TagHeader::FLAG_EXTENDED_HEADER)
        pos += GetExtendedHeaderBytes(bytes, pos);
    if (m_Header.m_nFlags & CID3v2TagHeader::FLAG_FOOTER)
        bytes.RemoveRight(bytes.GetSize() - GetFooterPosition(bytes));
    LoadFrames(bytes, &pos);
    m_bLoaded = true;
    return true;
}

// The footer closes the tag where its size says, and zeros may follow it as padding. Without a footer there, the tag
// is taken to end the bytes.
long long CID3v2Tag::GetFooterPosition(const KXBuffer& buffer)
{
    const long long position = kTagHeaderBytes + m_Header.m_nSize;
    const ByteSpan bytes = AsBytes(buffer);
    if (position + kFooterBytes > buffer.GetSize() || !AsText(bytes.subspan(position)).starts_with("3DI"))
        return buffer.GetSize() - kFooterBytes;
    const ByteSpan behind = bytes.subspan(position + kFooterBytes);
    m_bReadInPart = m_bReadInPart || !std::ranges::all_of(behind, [](uint8_t byte) { return byte == 0; });
    return position;
}

bool CID3v2Tag::LoadHeader(const KXBuffer& buffer, long long* pos)
{
    if (*pos < 0 || *pos > buffer.GetSize() - kTagHeaderBytes)
        return false;
    const uint8_t* stored = buffer.GetData() + *pos;
    std::memcpy(&m_Header, stored, sizeof(m_Header));
    *pos += kTagHeaderBytes;
    if (std::memcmp(m_Header.m_aryMagic, "ID3", sizeof(m_Header.m_aryMagic)) != 0 ||
        m_Header.m_nMajorVersion < kID3v22 || m_Header.m_nMajorVersion > kID3v24 ||
        (m_Header.m_nFlags & CID3v2TagHeader::FLAG_EXPERIMENTAL))
        return false;

    m_Header.m_nSize = LoadSynchsafe(stored + offsetof(CID3v2TagHeader, m_nSize));
    const long long footerBytes = m_Header.m_nFlags & CID3v2TagHeader::FLAG_FOOTER ? kFooterBytes : 0;
    // A tag that lacks only its last byte is accepted.
    return buffer.GetSize() >= kTagHeaderBytes + m_Header.m_nSize + footerBytes - 1;
}

// A header that runs past the tag, or bytes that make a frame, show that the flag was set without one.
long long CID3v2Tag::GetExtendedHeaderBytes(const KXBuffer& buffer, long long position) const
{
    const ByteSpan bytes = SkipBytes(AsBytes(buffer), position);
    const int version = m_Header.m_nMajorVersion;
    const size_t frameHeaderBytes = GetFrameHeaderBytes(version);
    if (bytes.size() >= frameHeaderBytes)
    {
        const CID3v2FrameHeader frame = ReadFrameHeader(bytes, version);
        const int32_t size = frame.GetSize(version);
        if (frame.GetIsValidID(/*allowEmpty=*/false) && size >= 0 &&
            static_cast<size_t>(size) <= bytes.size() - frameHeaderBytes)
            return 0;
    }

    const size_t size = bytes.size() >= kSizeFieldBytes ? LoadSynchsafe(bytes.data()) : 0;
    size_t stored = size;
    if (version == kID3v23)
    {
        // In version 2.3 the size leaves out its own field, and counts the bytes before unsynchronisation.
        KXBuffer restored;
        const bool unsynchronized = m_Header.m_nFlags & CID3v2TagHeader::FLAG_UNSYNCHRONIZED;
        stored = unsynchronized ? Unsynchronize(bytes, size + kSizeFieldBytes, restored) : size + kSizeFieldBytes;
    }
    const long long tagEnd = std::min<long long>(buffer.GetSize(), kTagHeaderBytes + m_Header.m_nSize);
    return position + static_cast<long long>(stored) > tagEnd ? 0 : static_cast<long long>(stored);
}

bool CID3v2Tag::LoadFrames(const KXBuffer& buffer, long long* pos)
{
    if (*pos < 0)
        return true;
    const int version = m_Header.m_nMajorVersion;
    const ByteSpan bytes = SkipBytes(AsBytes(buffer), *pos);
    Reading reading = m_Header.m_nFlags & CID3v2TagHeader::FLAG_UNSYNCHRONIZED
                          ? ReadUnsynchronizedFrames(bytes, version)
                          : ReadFrames(bytes, version, /*unsynchronizedBodies=*/false);
    *pos += static_cast<long long>(reading.m_nBytesUsed);

    // A save would drop what follows the last frame that could be read.
    m_bReadInPart = m_bReadInPart || !reading.m_bReadWhole;
    for (StoredFrame& stored : reading.m_aryFrames)
    {
        CID3v2Frame* frame = m_aryFrames.Add(std::make_unique<CID3v2Frame>(version));
        frame->m_Header = stored.m_Header;
        frame->m_bufData.Swap(stored.m_bufBody);
        WidenV22Frame(*frame);
        frame->Decode();
    }
    return true;
}
