#pragma once

#include "core/files/KXFileGuard.h"
#include "core/files/KXFilename.h"
#include "mp4/base/CAtom.h"

struct ALACSpecificConfig;
struct tWAVEFORMATEX;
class CALACTrackBuilder;
class CFTYPAtom;
class CMOOVAtom;
class CUUIDAtom;

// An MP4, M4A or QuickTime file as the list of its top-level atoms. No exception leaves it: an operation that answers
// false leaves its reason in the error text.
//
// To change a file: Open, Read, Verify, change the tree, WriteFile.
// To make an Apple Lossless one: CreateALACContainer, AddSample for each packet, WriteEncodedFile.
class CMp4File
{
public:
    static constexpr int64_t kNotFound = -1;

    // With a verify level other than 0, Verify also looks for overlapping samples.
    explicit CMp4File(int verifyLevel = 0, bool allowMissingMdat = false);
    ~CMp4File();

    // Closes what it held and forgets its tree. Opening for writing creates or empties the file.
    bool Open(const KXFilename& name, bool forWriting);
    // Writes the file when it is marked as modified.
    bool Close();
    void SetModified() { m_bModified = true; }

    // What does not read as atoms, from a header that starts none or an atom that the file cuts short, is kept as it
    // is, to be written back at its place. A cut is no failure, though the error text tells of it.
    bool Read();
    // Also ties each chunk to its media data, without which WriteFile refuses to move it.
    bool Verify();
    // Moves to the next "mdat" header from a position on, wherever it lies, and gives its position or kNotFound.
    int64_t ScanForMDATLocation(uint64_t from);

    // Writes the tree to a temporary file, reads that back and only then puts it in this file's place, which closes
    // this one. After a failure the file is as it was, and the temporary one is gone. A file that was read is written
    // only while its name leads to it and it is as it was read, and only where this process may write it.
    bool WriteFile();

    // The steps of WriteFile. Arrange repeats the first three until all sizes and offsets agree.
    bool ConvertToRelative();
    bool ComputeSize();
    bool ConvertToAbsolute();
    bool Arrange();
    bool Put(CGeneralReader& out);

    // Until WriteEncodedFile succeeds the destination holds nothing but the packets.
    bool CreateALACContainer(const KXFilename& destination, const tWAVEFORMATEX* format);
    // Removes the copies that WriteFile leaves in the temporary folder when its process ends in the middle, killed
    // say, as a replacement copy is removed; WriteFile does so first too. A copy that a live process holds stays.
    static void s_RemoveCopiesOfEndedProcesses();
    // False once a write has failed, with its reason in errno; WriteEncodedFile then fails too.
    bool AddSample(const uint8_t* data, uint32_t bytes, uint32_t frames);
    // Fills in the configuration's average bit rate.
    bool WriteEncodedFile(ALACSpecificConfig& config, uint64_t totalEncodedBytes);

    const KXString& GetErrorText() const { return m_strError; }
    // The stream's after Open, the tree's after ComputeSize.
    uint64_t GetFileLength() const { return m_nFileLength; }
    // Whoever changes the list calls Verify again.
    KXOwnedPtrArray<CAtom>& GetAtoms() { return m_aryAtoms; }
    // As found by Verify, or null.
    CFTYPAtom* GetFileType() const { return m_pFileType; }
    CMOOVAtom* GetMovie() const { return m_pMovie; }
    CUUIDAtom* GetUITSPayload() const { return m_pUITSPayload; }
    const MediaDataList& GetMediaData() const { return m_aryMediaData; }

    // The code of the "ilst" item that holds one of the host's fields, named in any case; 0 when there is none.
    static uint32_t GetItemCode(const KXString& field);

private:
    template <class Work>
    bool Guarded(Work work);

    void ForgetTree();
    void ForgetFoundAtoms();
    void FindTopLevelAtoms();
    bool ReadAtoms();
    bool SearchMediaData();
    // Whether the walk ends at an atom of the type with size 0, which runs to the end of the file.
    bool GetEndsInOpenAtom(uint32_t type);
    int64_t FindMediaDataHeader(uint64_t from);
    void CheckChunksHaveOwners() const;
    void CheckFragmentsStay() const;
    // Where each top-level atom but the movie starts, and where the data of each "mdat" does, in the file that was
    // read or in the one about to be written.
    std::vector<uint64_t> GetLayout(bool asRead) const;
    void CheckUnreadOffsetsStay() const;
    bool WriteCopy(const KXFilename& name);
    // Whether the name still leads to the file that was opened, and one that was read is as it was then.
    bool GetIsAsOpened() const;

    KXFilename m_Filename;
    const int m_nVerifyLevel;
    const bool m_bAllowMissingMdat;
    CGeneralReader m_Reader;
    KXOwnedPtrArray<CAtom> m_aryAtoms;
    CFTYPAtom* m_pFileType = nullptr;
    CMOOVAtom* m_pMovie = nullptr;
    CUUIDAtom* m_pUITSPayload = nullptr;
    MediaDataList m_aryMediaData;
    KXString m_strError;
    bool m_bModified = false;
    bool m_bCutShort = false;
    uint64_t m_nFileLength = 0;
    KXFileIdentity m_OpenedIdentity;
    bool m_bCreated = false;
    std::unique_ptr<CALACTrackBuilder> m_pBuilder;
};

template <class Work>
bool CMp4File::Guarded(Work work)
{
    try
    {
        work();
        return true;
    }
    catch (const Exception& error)
    {
        m_strError = error.GetMessage();
    }
    catch (const std::exception&)
    {
        m_strError = L"Unknown error";
    }
    return false;
}
