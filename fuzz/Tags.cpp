// Opens the input as a WAVE file, reads its fields, changes them and saves. Besides not crashing, a save must succeed
// (unless the file may be an unfinished recording), keep the audio, and the next open must read what was set and every
// chunk that the first one read. A tag that may not
// be changed must say why, and the save must then fail and leave the file as it was, unless it removes the tag.
// Every chunk that the save had no reason to change keeps its bytes, and so does every frame of a tag of which only
// the name was set.

#include "fuzz/Host.h"
#include "tags/CWAVInfo.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string_view>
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
    SET_NAME = 0x80, // Without SET_FIELDS, the name alone.
};

// The low byte of the root's size, which reading ignores.
constexpr size_t kChoiceOffset = 4;

// "image file" gives the picture without making a file of it.
constexpr const wchar_t* kFields[] = {L"Artist",  L"Track #", L"Genre",       L"Date",       L"Year",
                                      L"Comment", L"Rating",  L"Replay Gain", L"Peak Level", L"Cue Sheet",
                                      L"Lyrics",  L"Mood",    L"image file"};

// Keeps the user's settings out of it.
class CWritableWAVInfo : public CWAVInfo
{
public:
    bool GetTagWritingEnabled() override { return true; }
};

// A file of its own on a volume in memory where there is one, so that a save may put a copy in its place.
class CWaveFile
{
public:
    CWaveFile()
    {
        std::string folder = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/fuzz-tags-XXXXXX");
        Require(mkdtemp(folder.data()) != nullptr, "no folder");
        m_strFolder = folder;
        m_strPath = folder + "/wave.wav";
    }
    ~CWaveFile()
    {
        unlink(m_strPath.c_str());
        rmdir(m_strFolder.c_str());
    }
    CWaveFile(const CWaveFile&) = delete;
    CWaveFile& operator=(const CWaveFile&) = delete;

    KXString Store(const uint8_t* data, size_t size) const
    {
        const int file = open(m_strPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const bool stored = file >= 0 && write(file, data, size) == static_cast<ssize_t>(size);
        if (file >= 0)
            close(file);
        Require(stored, "no file");
        KXString path;
        path.FromUTF8(m_strPath.c_str());
        return path;
    }

    std::string Read() const
    {
        std::ifstream file(m_strPath, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    bool GetHolds(const uint8_t* data, size_t size) const
    {
        return Read() == std::string_view(reinterpret_cast<const char*>(data), size);
    }

    // A save leaves no copy behind.
    bool GetIsAlone() const
    {
        return std::distance(std::filesystem::directory_iterator(m_strFolder), std::filesystem::directory_iterator()) ==
               1;
    }

private:
    std::string m_strFolder;
    std::string m_strPath;
};

KXBuffer ReadAudio(CWAVInfo& wave)
{
    KXBuffer audio(wave.GetDataBytes());
    long long bytes = 0;
    wave.ReadBlocks(audio.GetData(), 0, LLONG_MAX, &bytes, /*restorePosition=*/true);
    Require(bytes == audio.GetSize(), "the audio was not read whole");
    return audio;
}

uint32_t LoadBigEndian(std::string_view bytes)
{
    uint8_t stored[4];
    std::memcpy(stored, bytes.data(), sizeof(stored));
    return stored[0] << 24 | stored[1] << 16 | stored[2] << 8 | stored[3];
}

bool GetIsTagChunk(const CIFFChunk& chunk)
{
    return CIFFInfo::ChunkIsID3(reinterpret_cast<const char*>(&chunk.m_nID));
}

// Each chunk's header and body as the reader found them in the file.
std::vector<std::string_view> GetChunkBytes(const CWAVInfo& wave, std::string_view file)
{
    std::vector<std::string_view> chunks;
    for (const CIFFChunk& chunk : wave.GetChunks())
        chunks.push_back(file.substr(chunk.m_nPosition, chunk.GetBodyEnd() - chunk.m_nPosition));
    return chunks;
}

// The frames of the file's one ID3v2 tag, when it is plain enough to be read here: version 2.3 or 2.4 without
// unsynchronisation, extended header or footer, and frames up to padding or the end.
std::optional<std::multiset<std::string_view>> ReadPlainFrames(const CWAVInfo& wave, std::string_view file)
{
    if (std::ranges::count_if(wave.GetChunks(), GetIsTagChunk) != 1)
        return std::nullopt;
    const std::string_view chunk = GetChunkBytes(wave, file)[wave.GetID3ChunkIndex()];
    if (chunk.size() < 18 || !chunk.substr(8).starts_with("ID3"))
        return std::nullopt;
    const std::string_view tag = chunk.substr(8);
    const int version = tag[3];
    if ((version != 3 && version != 4) || tag[5] != 0)
        return std::nullopt;
    std::multiset<std::string_view> frames;
    std::string_view rest = tag.substr(10);
    while (rest.size() >= 10 && std::ranges::all_of(rest.substr(0, 4), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
           }))
    {
        uint32_t size = LoadBigEndian(rest.substr(4));
        if (version == 4 && (size & 0x80808080) == 0)
            size = (size >> 24 & 0x7F) << 21 | (size >> 16 & 0x7F) << 14 | (size >> 8 & 0x7F) << 7 | (size & 0x7F);
        if (size > rest.size() - 10)
            return std::nullopt;
        frames.insert(rest.substr(0, 10 + size));
        rest.remove_prefix(10 + size);
    }
    if (!std::ranges::all_of(rest, [](char c) { return c == 0; }))
        return std::nullopt;
    return frames;
}

template <typename T>
bool GetContains(const std::multiset<T>& whole, const std::multiset<T>& part)
{
    return std::ranges::all_of(part, [&](const T& item) { return whole.count(item) >= part.count(item); });
}

// All but the chunks that a save may change: the tags, the audio, which is compared by itself, and a new UITS
// payload. Each is its id and its body: a chunk that the end of the file cuts gets its real size where a save moves it.
std::multiset<std::string> GetKeptChunks(const CWAVInfo& wave, std::string_view file, bool uitsChanged)
{
    std::multiset<std::string> kept;
    const std::vector<std::string_view> bytes = GetChunkBytes(wave, file);
    for (size_t index = 0; index < bytes.size(); ++index)
    {
        const CIFFChunk& chunk = wave.GetChunks()[index];
        if (!GetIsTagChunk(chunk) && chunk.m_nID != kChunkData && !(uitsChanged && chunk.m_nID == kChunkUITS))
            kept.insert(std::string(bytes[index].substr(0, 4)) + std::string(bytes[index].substr(kChunkHeaderBytes)));
    }
    return kept;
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
    static const CWaveFile s_File;
    const int choices = size > kChoiceOffset ? data[kChoiceOffset] : 0;
    const KXString path = s_File.Store(data, size);
    const std::string_view original(reinterpret_cast<const char*>(data), size);
    const bool setsUITS = choices & SET_UITS;

    CWritableWAVInfo wave;
    if (wave.Open(path, choices & ONLY_PCM, /*allChunks=*/true) != CWAVInfo::kSuccess)
        return 0;
    wave.GetTagFormatString();
    wave.GetLengthMS();
    wave.GetTotalSamples();
    const KXBuffer audio = ReadAudio(wave);
    const KXString payload = GetField(wave, kFieldUITSPayload);
    const std::multiset<std::string> keptBefore = GetKeptChunks(wave, original, setsUITS);
    const auto framesBefore = ReadPlainFrames(wave, original);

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
    const bool setsName = choices & (SET_FIELDS | SET_NAME);
    const bool nameSet = setsName && wave.Set(L"Name", name);
    bool refused = setsName && !nameSet;
    Require(!refused || !wave.GetLastError().IsEmpty(), "the name was refused without a reason");
    if (choices & SET_FEED)
        refused = (!wave.Set(kFieldFeedURL, L"http://feed") && !wave.GetLastError().IsEmpty()) || refused;
    const bool uitsSet = setsUITS && wave.Set(kFieldUITSPayload, L"payload");
    Require(uitsSet == setsUITS || !wave.GetLastError().IsEmpty(), "the payload was refused without a reason");
    refused = refused || uitsSet != setsUITS;
    // Only a removal that finds a tag to take out goes on past a refusal.
    const bool strips = (choices & REMOVE_TAG) && wave.GetID3ChunkIndex() >= 0;
    const bool saved = wave.SaveMetadataChanges(choices & REMOVE_TAG);
    if (refused && !strips)
    {
        Require(!saved && !wave.GetLastError().IsEmpty(), "a refused change was saved");
        Require(wave.Close() != CWAVInfo::kSuccess, "the close hid the refused change");
        Require(s_File.GetHolds(data, size) && s_File.GetIsAlone(), "a refused tag changed the file");
        return 0;
    }
    if (!saved)
    {
        Require(audio.IsEmpty() && wave.GetTrailerBytes() > 0, "the save failed");
        Require(s_File.GetHolds(data, size) && s_File.GetIsAlone(), "a failed save changed the file");
        return 0;
    }
    Require(wave.Close() == CWAVInfo::kSuccess, "the close failed");

    // The next open reads what was set and every chunk that was there.
    const std::string file = s_File.Read();
    Require(s_File.GetIsAlone(), "the save left a copy behind");
    Require(wave.Open(path, choices & ONLY_PCM, /*allChunks=*/true) == CWAVInfo::kSuccess, "the file is lost");
    Require(ReadAudio(wave) == audio, "the audio changed");
    if (nameSet && !(choices & REMOVE_TAG))
        Require(GetField(wave, L"Name") == name, "the name is lost");
    Require(GetField(wave, kFieldUITSPayload) == (uitsSet ? KXString(L"payload") : payload),
            "the UITS payload is lost");
    Require(GetContains(GetKeptChunks(wave, file, setsUITS), keptBefore),
            "a chunk that the save did not change lost its bytes");
    const bool onlyName = !(choices & (SET_FIELDS | SET_FEED | REMOVE_TAG));
    if (framesBefore && onlyName)
    {
        std::multiset<std::string_view> unchanged = *framesBefore;
        std::erase_if(unchanged, [&](std::string_view frame) { return nameSet && frame.starts_with("TIT2"); });
        const auto after = ReadPlainFrames(wave, file);
        Require(after && GetContains(*after, unchanged), "a frame that the save did not change lost its bytes");
    }
    return 0;
}
