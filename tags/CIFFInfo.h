#pragma once

#include "audio/CAudioFormat.h"
#include "core/files/KXFileGuard.h"
#include "tags/CUITSChunk.h"
#include "tags/id3/CID3v2Tag.h"

#include <memory>
#include <optional>
#include <vector>

// Reads the format, the audio and the metadata of a chunked audio file, and writes changed metadata back.
//
// Operations that give an int give 0 for success and -1 for failure; every query gives -1 while no file is open.
// An object is used by one thread at a time. A derived class calls Close in its destructor: saving needs its
// operations.
class CIFFInfo
{
public:
    static constexpr int kSuccess = 0;
    static constexpr int kFailure = -1;

    // The user's setting behind GetTagWritingEnabled.
    static constexpr const wchar_t* kOptionsKey = L"Plugins\\Input\\WAV";
    static constexpr const wchar_t* kOptionDoNotWriteTags = L"DoNotWriteTagsToFiles";

    CIFFInfo();
    virtual ~CIFFInfo();
    CIFFInfo(const CIFFInfo&) = delete;
    CIFFInfo& operator=(const CIFFInfo&) = delete;

    // `onlyPCM` refuses all but integer and floating-point samples. Without `allChunks` the chunks behind the audio
    // are not read until the first change.
    virtual int Open(const wchar_t* path, bool onlyPCM, bool allChunks);

    // The stream must be open and stays the caller's. Null means the stream already held.
    virtual int Open(IKXReader* reader, bool onlyPCM, bool allChunks);
    virtual int ReOpen();

    // Saves what has changed. It closes even when it reports that this failed.
    virtual int Close();

    // Paths opened from now on are opened without write access.
    void SetReadOnly(bool readOnly) { m_bReadOnly = readOnly; }

    // Files opened from now on are read for their format and audio alone, without write access: the other chunks are
    // passed over unread whatever their size or number and left out of GetChunks, so no field can be read or changed,
    // and the format is left for the caller to judge.
    void SetAudioOnly(bool audioOnly) { m_bAudioOnly = audioOnly; }

    bool GetIsOpen() const { return m_bOpen; }

    // Reads up to `count` frames from frame `first`, never past the audio, and stores the number of bytes read.
    // A short read succeeds too: GetReadFailed tells whether the last one stopped before the end of the audio.
    virtual int ReadBlocks(void* buffer, long long first, long long count, long long* bytesRead, bool restorePosition);
    bool GetReadFailed() const { return m_bReadFailed; }

    // Whether the file ends before the audio that its header announces. The lengths count only what is there.
    bool GetIsTruncated() const { return m_bTruncated; }

    // In the plain form, without a channel mask, unless the samples are of a kind that has no format tag.
    virtual CAudioFormat* GetAudioFormat();
    virtual int GetLengthMS();
    virtual long long GetTotalBlocks();
    virtual long long GetTotalSamples(); // Of all channels, in whole frames.
    virtual unsigned int GetSampleRate();
    virtual int GetBitsPerSample();  // The valid bits.
    virtual int GetBytesPerSample(); // The container.
    virtual int GetChannels();
    virtual unsigned int GetAverageBytesPerSecond();
    virtual int GetFormatID();
    virtual int GetBlockAlign(); // The bytes of one frame as ReadBlocks reads it; 0 when a frame is no whole byte.
    virtual long long GetDataBytes();
    virtual long long GetTotalBytes();
    virtual long long GetHeaderBytes();
    long long GetTrailerBytes() const { return m_bOpen ? m_nTrailerBytes : kFailure; }

    // Copies the GetHeaderBytes bytes that precede the audio.
    virtual int GetHeaderData(void* out);

    virtual long long GetByteFromBlock(long long block) = 0;
    virtual long long GetBlockFromByte(long long offset) = 0;

    const std::vector<CIFFChunk>& GetChunks() const { return m_aryChunks; }
    int GetID3ChunkIndex() const { return m_nID3ChunkIndex; }

    // "Image File" gives the path of a new temporary file, which is the caller's to delete.
    virtual bool Get(const KXString& name, KXString& value);
    virtual bool Set(const KXString& name, KXString value);

    // With `remove` every ID3 chunk of the file is deleted. The object goes on describing the file, except after a
    // failure while chunks were being moved: then it is no longer open. No chunk is added to or moved in a file whose
    // empty data chunk is followed by bytes that may be its audio.
    virtual bool SaveMetadataChanges(bool remove);

    // Why the last Open, Set or save answered false: empty when it did not. Once the tag has refused a Set, a save that
    // does not remove it changes nothing and answers false, so that the caller learns that the change is not in the
    // file. A file with more than one ID3 chunk keeps its tags as they are; removing tags takes out all of them.
    const KXString& GetLastError() const { return m_strLastError; }

    // The user's setting, read once in the object's life.
    virtual bool GetTagWritingEnabled();
    virtual bool GetSupportTags();

    // The tag as lines of text for people.
    virtual KXString GetTagFormatString();

    // Converts a size field between the container's byte order and the machine's.
    virtual void FlipLong(unsigned char* bytes);
    virtual bool ChangeRootChunkLength(IKXReader* stream, int delta);
    virtual unsigned int GetRootChunkLength(IKXReader* stream);

    // True when it wrote the byte.
    virtual bool PadOneByteAtCurrentPositionIfNeeded(IKXReader* stream, unsigned int size);
    virtual const char* GetID3ChunkIDName() = 0;

    // Makes the root's size agree with the file's length. False when that could not be written.
    virtual bool FixBadRootChunkSize();

    // When the data chunk reaches the end of the file, gives it its real size and its pad byte. False when it does
    // not, or when that could not be written.
    virtual bool FixBadDataChunkSize();

    static bool ChunkIsID3(const char* id);
    static void IFFInfoFlipLong(unsigned char* bytes);
    static void IFFInfoFlipShort(unsigned char* bytes);

protected:
    static constexpr unsigned int kID3ReadFailed = 0xFFFFFFFF;

    // Walks the held stream and fills the members below, which Reset has emptied.
    virtual int OpenInternal(bool onlyPCM, bool allChunks) = 0;
    virtual void Reset();

    // Makes sure that the chunks behind the audio are known. Nothing may change before that, nor when it fails, for
    // the reason that it gives.
    bool CompleteWalk();

    // Loads the tag from the next `size` bytes: 1 when they hold one, 0 when not, or kID3ReadFailed.
    unsigned int ReadID3Tags(unsigned int size);

    // Why the tag may not be changed, or nothing when it may.
    KXString GetTagRefusal() const;

    // Answers false with the reason, which every save that does not remove the tag then gives as well.
    bool RefuseChange(const KXString& reason);

    long long GetBitsPerBlock() const;
    virtual long long GetMaxFileBytes() const;

    // The size repairs, in the file or in the copy that is to take its place. The root's size is made to agree with
    // the stream's length. The data chunk whose header is at `position` is given the size of the audio that the file
    // holds; `header` is the one that the stream has there, and becomes the one that it has then.
    virtual bool RepairRootSize(IKXReader& stream);
    virtual bool RepairDataSize(IKXReader& stream, long long position, IFFChunkHeader& header);

    bool GetDataEndsFile() const;
    bool PadDataAtEndOfFile();
    bool WriteChunkHeader(long long position, uint32_t id, uint32_t size);
    bool WriteChunkHeader(IKXReader& stream, long long position, uint32_t id, uint32_t size);

    IKXReader* m_pReader = nullptr;
    CAudioFormat m_Format;
    long long m_nHeaderBytes = 0;
    long long m_nTrailerBytes = 0;
    long long m_nTotalBytes = 0;
    long long m_nDataBytes = 0;
    bool m_bOpen = false;
    bool m_bTruncated = false;
    bool m_bWalkComplete = false;
    CID3v2Tag m_ID3Tag;
    int m_nID3ChunkIndex = -1;
    std::vector<CIFFChunk> m_aryChunks; // In file order.
    std::unique_ptr<CUITSChunk> m_pUITSChunk;
    bool m_bAudioOnly = false;
    KXString m_strChunkRefusal;  // Why the file's chunks do not let the tag change.
    KXString m_strRefusedChange; // Why a change was refused since the last save.
    int m_nUITSChunks = 0;
    KXString m_strLastError;

private:
    struct SavePlan;
    struct SaveUndo;
    struct Layout;

    int Walk(bool allChunks);
    bool GetHasChanges() const;
    bool PlanSave(bool strip, SavePlan& plan);
    void PlanTail(SavePlan& plan);
    void SetTail(SavePlan& plan, long long start, long long id3v1Position) const;
    bool ReserveRoom(const SavePlan& plan);
    bool WriteTagChunk(IKXReader& stream, long long position, uint32_t id, const KXBuffer& tag, bool pad);
    long long GetMovedBytes(const CIFFChunk& chunk, long long tailStart) const;
    Layout GetLayout(const SavePlan& plan) const;
    KXString GetFileToWriteAnew() const;
    bool WriteAnew(const SavePlan& plan, const Layout& layout, const KXString& target, const KXFileSaveLock& lock);
    bool WriteLayout(IKXReader& stream, const SavePlan& plan, const Layout& layout);
    bool WriteNewChunks(IKXReader& stream, const SavePlan& plan, const Layout& layout);
    void KeepForUndo(SaveUndo& undo, long long position, long long bytes);
    void Undo(const SaveUndo& undo);
    bool Rearrange(const SavePlan& plan, const Layout& layout);
    // Walks the stream again after a save; the stream holds the file that `before` describes, as the name led to it
    // before the stream was opened or written.
    bool ReadBack(const KXFileIdentity& before);
    KXString GetSystemPath() const;
    // Notes what the name leads to after a walk of a stream that it led to before: the file that was read, unless it
    // changed in between.
    void NoteRead(const KXFileIdentity& before);
    // Whether the stream is as it was read, and the name still leads to it.
    bool GetIsAsRead();
    // After writes in place, the file is as they left it, while the name leads to it.
    void NoteOwnWrites();

    std::unique_ptr<IKXReader> m_pOwnedReader;
    // The file that was read through the name, as it was then.
    KXFileIdentity m_ReadIdentity;
    // Whether the name's file let this process write it when the stream was opened, and so with write access.
    bool m_bWritableAtOpen = false;
    KXString m_strFilename;
    std::optional<bool> m_bTagWriting;
    bool m_bReadOnly = false;
    bool m_bOnlyPCM = false;
    bool m_bReadFailed = false;
};
