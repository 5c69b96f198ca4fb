#include "mp4/CMp4File.h"

#include "mp4/CALACTrackBuilder.h"
#include "mp4/base/OpaqueAtoms.h"
#include "mp4/metadata/CUUIDAtom.h"
#include "mp4/movie/CFTYPAtom.h"

namespace
{

// From a header that starts no atom to just behind the first letter of its type.
constexpr uint64_t kStepPastFalseHeader = 5;

template <class Atom>
void RememberOnly(Atom*& remembered, Atom* found, const wchar_t* complaint)
{
    if (found && std::exchange(remembered, found))
        throw Exception(complaint);
}

} // namespace

CMp4File::CMp4File(int verifyLevel, bool allowMissingMdat)
    : m_nVerifyLevel(verifyLevel), m_bAllowMissingMdat(allowMissingMdat)
{}

CMp4File::~CMp4File()
{
    Close();
}

bool CMp4File::Open(const KXFilename& name, bool forWriting)
{
    Close();
    ForgetTree();
    m_strError.Empty();
    return Guarded([&] {
        m_Filename = name;
        const KXString path = name.GetFilenameForUseWithOperatingSystem();
        // Taken before the stream opens the file that is to be read: where the name leads to the same file as it was
        // after the stream has opened it, the stream holds that file.
        const KXFileIdentity before(path);
        const bool opened = m_Reader.Open(name.GetFilenameWithProperties(), forWriting);
        m_nFileLength = m_Reader.GetLength();
        m_bCreated = forWriting;
        const KXFileIdentity after(path);
        m_OpenedIdentity = forWriting || before == after ? after : KXFileIdentity();
        if (!opened)
            throw Exception(Exception::kOpenFailed);
    });
}

bool CMp4File::Close()
{
    return m_bModified ? WriteFile() : m_Reader.Close(/*closeStream=*/false);
}

void CMp4File::ForgetTree()
{
    m_pBuilder.reset();
    m_bCutShort = false;
    ForgetFoundAtoms();
    m_aryAtoms.RemoveAll();
}

void CMp4File::ForgetFoundAtoms()
{
    m_pFileType = nullptr;
    m_pMovie = nullptr;
    m_pUITSPayload = nullptr;
    m_aryMediaData.RemoveAll();
}

bool CMp4File::Read()
{
    ForgetTree();
    const bool complete = Guarded([&] {
        if (!m_Reader.GetIsOpen() || !m_Reader.Seek(0))
            throw Exception(Exception::kOpenFailed);
        m_bCutShort = ReadAtoms();
    });
    if (complete && m_bCutShort)
        m_strError = Exception::kReadPastEOF;
    return complete;
}

bool CMp4File::ReadAtoms()
{
    uint64_t start = m_Reader.GetPosition();
    bool cutShort = false;
    try
    {
        while (std::unique_ptr<CAtom> atom = CAtom::Read(m_Reader, nullptr, CAtom::kUnlimited))
        {
            m_aryAtoms.Add(std::move(atom));
            start = m_Reader.GetPosition();
        }
    }
    catch (const Exception& error)
    {
        if (!(error.GetMessage() == Exception::kReadPastEOF))
            throw;
        cutShort = true;
    }
    if (start < m_Reader.GetLength())
        m_aryAtoms.Add(std::make_unique<CUnparsedBytes>(m_Reader, start, m_Reader.GetLength()));
    return cutShort;
}

bool CMp4File::Verify()
{
    return Guarded([&] {
        FindTopLevelAtoms();
        // A file without a file type atom is read all the same, as other readers take an older QuickTime file, which
        // has none.
        if (!m_pMovie)
            throw Exception(GetEndsInOpenAtom("moov"_4cc) ? L"The last MOOV Atom has size 0, which means that it runs "
                                                            L"to the end of the file, and such a file is not read"
                                                          : L"Missing MOOV Atom");
        if (m_aryMediaData.IsEmpty() && SearchMediaData())
            FindTopLevelAtoms();
        // Other readers take a last MDAT Atom of size 0 to run to the end of the file. This library reads no such
        // file, and says so rather than that the atom is missing.
        if (m_aryMediaData.IsEmpty() && !m_bAllowMissingMdat)
            throw Exception(GetEndsInOpenAtom("mdat"_4cc)
                                ? L"The last MDAT Atom has size 0, which means that it runs to the "
                                  L"end of the file, and such a file is not read"
                                : L"Missing MDAT Atom");
        m_pMovie->Verify(&m_aryMediaData, m_nVerifyLevel);
    });
}

void CMp4File::FindTopLevelAtoms()
{
    ForgetFoundAtoms();
    for (CAtom* atom : m_aryAtoms)
    {
        RememberOnly(m_pMovie, dynamic_cast<CMOOVAtom*>(atom), L"Too many MOOV atoms in file");
        RememberOnly(m_pFileType, dynamic_cast<CFTYPAtom*>(atom), L"Too many FTYP atoms in file");
        if (auto* uuid = dynamic_cast<CUUIDAtom*>(atom); uuid && uuid->GetExtendedType() == CUUIDAtom::kUITSPayload)
            RememberOnly(m_pUITSPayload, uuid, L"Too many UITS payload atoms in file");
        if (auto* mediaData = dynamic_cast<CMDATAtom*>(atom))
            m_aryMediaData.Add(mediaData);
    }
}

bool CMp4File::GetEndsInOpenAtom(uint32_t type)
{
    const auto* unparsed = m_aryAtoms.IsEmpty() ? nullptr : dynamic_cast<const CUnparsedBytes*>(m_aryAtoms.GetLast());
    return unparsed && m_Reader.Seek(unparsed->GetPosition()) && m_Reader.GetBytesLeft() >= CAtom::kHeaderBytes &&
           m_Reader.Get<uint32_t>() == 0 && m_Reader.Get<uint32_t>() == type;
}

// The walk of Read ends at damaged bytes, but the samples may still lie behind them. The bytes in front of an atom
// found there stay as they are, and the walk goes on behind it as far as it reads.
bool CMp4File::SearchMediaData()
{
    bool found = false;
    for (auto* unparsed = dynamic_cast<CUnparsedBytes*>(m_aryAtoms.GetLast()); unparsed;
         unparsed = dynamic_cast<CUnparsedBytes*>(m_aryAtoms.GetLast()))
    {
        uint64_t from = unparsed->GetPosition();
        std::unique_ptr<CAtom> atom;
        while (!atom && FindMediaDataHeader(from) != kNotFound)
        {
            // A header that would begin inside the atom in front is none.
            from = m_Reader.GetPosition();
            if (from >= unparsed->GetPosition())
                atom = CAtom::Read(m_Reader, nullptr, CAtom::kUnlimited);
            from += atom ? 0 : kStepPastFalseHeader;
        }
        if (!atom)
            break;
        if (from == unparsed->GetPosition())
            m_aryAtoms.RemoveAt(m_aryAtoms.GetCount() - 1);
        else
            unparsed->CutAt(from);
        m_aryAtoms.Add(std::move(atom));
        found = true;
        const int atoms = m_aryAtoms.GetCount();
        const uint64_t behind = m_Reader.GetPosition();
        try
        {
            m_bCutShort = ReadAtoms();
            // The error of the first walk goes with its flag.
            if (!m_bCutShort && m_strError == Exception::kReadPastEOF)
                m_strError.Empty();
        }
        catch (const Exception&)
        {
            // Damaged bytes behind it fail no file: they stay as they are and are searched on.
            while (m_aryAtoms.GetCount() > atoms)
                m_aryAtoms.RemoveAt(m_aryAtoms.GetCount() - 1);
            if (behind < m_Reader.GetLength())
                m_aryAtoms.Add(std::make_unique<CUnparsedBytes>(m_Reader, behind, m_Reader.GetLength()));
        }
    }
    return found;
}

int64_t CMp4File::ScanForMDATLocation(uint64_t from)
{
    int64_t position = kNotFound;
    Guarded([&] { position = FindMediaDataHeader(from); });
    return position;
}

int64_t CMp4File::FindMediaDataHeader(uint64_t from)
{
    if (!m_Reader.Seek(from) || m_Reader.GetBytesLeft() <= sizeof(uint32_t))
        return kNotFound;
    for (auto window = m_Reader.Get<uint32_t>(); window != "mdat"_4cc; window = window << 8 | m_Reader.GetByte())
    {
        if (m_Reader.GetBytesLeft() == 0)
            return kNotFound;
    }

    const int64_t header = static_cast<int64_t>(m_Reader.GetPosition()) - CAtom::kHeaderBytes;
    if (header <= 0)
        return kNotFound;
    if (!m_Reader.Seek(header))
        throw Exception(Exception::kSeekFailed);
    return header;
}
