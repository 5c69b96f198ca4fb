// Opens the input as a WAVE file, reads its fields, changes them and saves. Besides not crashing, a save must succeed
// (unless the file may be an unfinished recording), keep the audio, and be found by the next open. A tag that may not
// be changed must say why, and the save must then fail and leave the file as it was, unless it removes the tag.

#include "fuzz/Host.h"
#include "tags/CWAVInfo.h"

#include <algorithm>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace
{

// The bits of the byte that chooses what is done to the file.
enum EChoices
{
    ONLY_PCM = 0x1,
    ALL_CHUNKS = 0x2,
    SET_FIELDS = 0x4,
    LONG_NAME = 0x8,
    SET_UITS = 0x10,
    SET_FEED = 0x20,
    REMOVE_TAG = 0x40,
};

// The low byte of the root's size, which reading ignores.
constexpr size_t kChoiceOffset = 4;

// "image file" gives the picture without making a file of it.
constexpr const wchar_t* kFields[] = {L"Artist",    L"Track #", L"Genre",       L"Date",
                                      L"Comment",   L"Rating",  L"Replay Gain", L"Peak Level",
                                      L"Cue Sheet", L"Lyrics",  L"Mood",        L"image file"};

// Keeps the user's settings out of it.
class CWritableWAVInfo : public CWAVInfo
{
public:
    bool GetTagWritingEnabled() override { return true; }
};

int GetMemoryFile()
{
    static const int s_nFile = memfd_create("wave", 0);
    return s_nFile;
}

KXString StoreInMemoryFile(const uint8_t* data, size_t size)
{
    const int file = GetMemoryFile();
    Require(ftruncate(file, 0) == 0 && pwrite(file, data, size, 0) == static_cast<ssize_t>(size), "no file");
    return KXFormatString(L"/proc/self/fd/%d", file);
}

bool GetMemoryFileHolds(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> stored(size + 1);
    return pread(GetMemoryFile(), stored.data(), stored.size(), 0) == static_cast<ssize_t>(size) &&
           std::equal(data, data + size, stored.begin());
}

KXBuffer ReadAudio(CWAVInfo& wave)
{
    KXBuffer audio(wave.GetDataBytes());
    long long bytes = 0;
    wave.ReadBlocks(audio.GetData(), 0, LLONG_MAX, &bytes, /*restorePosition=*/true);
    Require(bytes == audio.GetSize(), "the audio was not read whole");
    return audio;
}

KXString GetField(CWAVInfo& wave, const wchar_t* name)
{
    KXString value;
    wave.Get(name, value);
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const CHost s_Host;
    const int choices = size > kChoiceOffset ? data[kChoiceOffset] : 0;
    const KXString path = StoreInMemoryFile(data, size);

    CWritableWAVInfo wave;
    if (wave.Open(path, choices & ONLY_PCM, /*allChunks=*/true) != CWAVInfo::kSuccess)
        return 0;
    wave.GetTagFormatString();
    wave.GetLengthMS();
    wave.GetTotalSamples();
    const KXBuffer audio = ReadAudio(wave);

    // RF64 has one length for all data chunks, so with several there is no telling what the audio is.
    if (wave.GetDataSize64() && std::ranges::count(wave.GetChunks(), kChunkData, &CIFFChunk::m_nID) > 1)
        return 0;

    Require(wave.Open(path, choices & ONLY_PCM, choices & ALL_CHUNKS) == CWAVInfo::kSuccess, "no second open");
    const KXString name = choices & LONG_NAME ? KXString(std::wstring(3000, L'\U0001F3B5')) : KXString(L"Song");
    for (const wchar_t* field : kFields)
    {
        const KXString value = GetField(wave, field);
        if (choices & SET_FIELDS)
            wave.Set(field, KXString(field).IsEqualNoCase(kFieldImageFile) ? KXString() : value);
    }
    const bool nameSet = (choices & SET_FIELDS) && wave.Set(L"Name", name);
    bool refused = (choices & SET_FIELDS) && !nameSet;
    Require(!refused || !wave.GetLastError().IsEmpty(), "the name was refused without a reason");
    if (choices & SET_FEED)
        refused = (!wave.Set(kFieldFeedURL, L"http://feed") && !wave.GetLastError().IsEmpty()) || refused;
    if (choices & SET_UITS)
        wave.Set(kFieldUITSPayload, L"payload");
    const bool saved = wave.SaveMetadataChanges(choices & REMOVE_TAG);
    if (refused && !(choices & REMOVE_TAG))
    {
        Require(!saved && !wave.GetLastError().IsEmpty(), "a refused change was saved");
        Require(wave.Close() != CWAVInfo::kSuccess, "the close hid the refused change");
        Require(GetMemoryFileHolds(data, size), "a refused tag changed the file");
        return 0;
    }
    if (!saved)
    {
        Require(audio.IsEmpty() && wave.GetTrailerBytes() > 0, "the save failed");
        return 0;
    }
    Require(wave.Close() == CWAVInfo::kSuccess, "the close failed");

    Require(wave.Open(path, choices & ONLY_PCM, /*allChunks=*/true) == CWAVInfo::kSuccess, "the file is lost");
    Require(ReadAudio(wave) == audio, "the audio changed");
    if (nameSet && !(choices & REMOVE_TAG))
        Require(GetField(wave, L"Name") == name, "the name is lost");
    if (choices & SET_UITS)
        Require(GetField(wave, kFieldUITSPayload) == L"payload", "the UITS payload is lost");
    return 0;
}
