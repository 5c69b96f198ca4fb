// Opens the input as a WAVE file, reads its fields, changes them and saves. Besides not crashing, a save must succeed
// (unless the file may be an unfinished recording), keep the audio, and be found by the next open. A tag that may not
// be changed must say why, and the save must then fail and leave the file as it was, unless it removes the tag.
// Every chunk that the save had no reason to change keeps its bytes, and so does every frame of a tag of which only
// the name was set.

#include "fuzz/Host.h"
#include "tags/CWAVInfo.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <set>
#include <string_view>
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

std::string ReadMemoryFile()
{
    std::string bytes(lseek(GetMemoryFile(), 0, SEEK_END), '\0');
    Require(pread(GetMemoryFile(), bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()), "no file");
    return bytes;
}

uint32_t LoadSize(std::string_view bytes, bool bigEndian = false)
{
    uint8_t stored[4];
    std::memcpy(stored, bytes.data(), sizeof(stored));
    return bigEndian ? stored[0] << 24 | stored[1] << 16 | stored[2] << 8 | stored[3]
                     : stored[3] << 24 | stored[2] << 16 | stored[1] << 8 | stored[0];
}

bool GetIsChunkID(std::string_view id)
{
    return std::ranges::all_of(id, [](char c) { return c >= ' ' && c <= '~'; });
}

// Each chunk's header and body, found as the reader finds them: where the padded position starts no chunk and the
// other one starts one that the end of the file or another chunk follows, the writer left out the pad byte.
std::vector<std::string_view> WalkChunks(std::string_view file)
{
    // The audio may run to the end of the file, and in RF64 its length is in the ds64 record. The reader cuts it to
    // the file.
    const bool rf64 = file.starts_with("RF64") && file.size() >= DataSize64Header::kPosition + sizeof(DataSize64Header);
    DataSize64Header sizes = {};
    if (rf64)
        std::memcpy(&sizes, file.data() + DataSize64Header::kPosition, sizeof(sizes));
    const auto getBytes = [&](size_t position) -> size_t {
        const uint32_t size = LoadSize(file.substr(position + 4));
        if (file.substr(position, 4) != "data")
            return 8 + static_cast<size_t>(size);
        const size_t remaining = file.size() - position - 8;
        const uint64_t announced = rf64 ? sizes.m_nDataSize : size;
        const bool unknown = size == kChunkSizeUnknown && (!rf64 || (sizes.m_nDataSize == 0 && sizes.m_nRIFFSize == 0));
        return 8 + (unknown ? remaining : std::min<uint64_t>(announced, remaining));
    };
    // Like the reader, the walk goes on past ids that are no names, such as zeros.
    const auto holdsChunk = [&](size_t position) {
        return position + 8 <= file.size() && position + getBytes(position) <= file.size();
    };
    const auto startsChunk = [&](size_t position) {
        return holdsChunk(position) && GetIsChunkID(file.substr(position, 4));
    };
    // One that the end of the file or another chunk follows, so that a size that fits by chance does not decide.
    const auto startsChain = [&](size_t position) {
        if (!startsChunk(position))
            return false;
        const size_t bytes = 8 + static_cast<size_t>(LoadSize(file.substr(position + 4)));
        return file.substr(position, 4) == "data" || position + bytes + bytes % 2 >= file.size() ||
               startsChunk(position + bytes) || startsChunk(position + bytes + 1);
    };
    const auto getNext = [&](size_t position, size_t bytes) {
        const bool padMissing = bytes % 2 != 0 && !startsChunk(position + bytes + 1) && startsChain(position + bytes);
        return position + bytes + (padMissing ? 0 : bytes % 2);
    };

    // The ds64 record of RF64, with its table, comes before the chunks.
    size_t position = DataSize64Header::kPosition;
    if (rf64)
    {
        const size_t table = position + sizeof(sizes) + sizes.m_nTableLength * sizeof(ChunkSize64);
        position = std::max(table, getNext(position, 8 + static_cast<size_t>(sizes.m_nSize)));
    }
    std::vector<std::string_view> chunks;
    while (holdsChunk(position))
    {
        const size_t bytes = getBytes(position);
        chunks.push_back(file.substr(position, bytes));
        position = getNext(position, bytes);
    }
    return chunks;
}

bool GetIsTagChunk(std::string_view chunk)
{
    return CIFFInfo::ChunkIsID3(chunk.data());
}

// The frames of the file's one ID3v2 tag, when it is plain enough to be read here: version 2.3 or 2.4 without
// unsynchronisation, extended header or footer, and frames up to padding or the end.
std::optional<std::multiset<std::string_view>> ReadPlainFrames(std::string_view file)
{
    std::vector<std::string_view> tags;
    std::ranges::copy_if(WalkChunks(file), std::back_inserter(tags), GetIsTagChunk);
    if (tags.size() != 1 || tags[0].size() < 18 || !tags[0].substr(8).starts_with("ID3"))
        return std::nullopt;
    const std::string_view tag = tags[0].substr(8);
    const int version = tag[3];
    if ((version != 3 && version != 4) || tag[5] != 0)
        return std::nullopt;
    std::multiset<std::string_view> frames;
    std::string_view rest = tag.substr(10);
    while (rest.size() >= 10 && std::ranges::all_of(rest.substr(0, 4), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
           }))
    {
        uint32_t size = LoadSize(rest.substr(4), /*bigEndian=*/true);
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
// payload.
std::multiset<std::string_view> GetKeptChunks(std::string_view file, bool uitsChanged)
{
    std::multiset<std::string_view> kept;
    for (const std::string_view chunk : WalkChunks(file))
    {
        const std::string_view id = chunk.substr(0, 4);
        if (!GetIsTagChunk(chunk) && id != "data" && !(uitsChanged && id == "UITS"))
            kept.insert(chunk);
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
    const int choices = size > kChoiceOffset ? data[kChoiceOffset] : 0;
    const KXString path = StoreInMemoryFile(data, size);

    CWritableWAVInfo wave;
    if (wave.Open(path, choices & ONLY_PCM, /*allChunks=*/true) != CWAVInfo::kSuccess)
        return 0;
    wave.GetTagFormatString();
    wave.GetLengthMS();
    wave.GetTotalSamples();
    const KXBuffer audio = ReadAudio(wave);
    const KXString payload = GetField(wave, kFieldUITSPayload);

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

    const std::string_view original(reinterpret_cast<const char*>(data), size);
    const std::string file = ReadMemoryFile();
    const bool uitsChanged = choices & SET_UITS;
    Require(GetContains(GetKeptChunks(file, uitsChanged), GetKeptChunks(original, uitsChanged)),
            "a chunk that the save did not change lost its bytes");
    const bool onlyName = !(choices & (SET_FIELDS | SET_FEED | REMOVE_TAG));
    if (const auto before = ReadPlainFrames(original); before && onlyName)
    {
        std::multiset<std::string_view> unchanged = *before;
        std::erase_if(unchanged, [&](std::string_view frame) { return nameSet && frame.starts_with("TIT2"); });
        const auto after = ReadPlainFrames(file);
        Require(after && GetContains(*after, unchanged), "a frame that the save did not change lost its bytes");
    }

    Require(wave.Open(path, choices & ONLY_PCM, /*allChunks=*/true) == CWAVInfo::kSuccess, "the file is lost");
    Require(ReadAudio(wave) == audio, "the audio changed");
    if (nameSet && !(choices & REMOVE_TAG))
        Require(GetField(wave, L"Name") == name, "the name is lost");
    Require(GetField(wave, kFieldUITSPayload) == (choices & SET_UITS ? KXString(L"payload") : payload),
            "the UITS payload is lost");
    return 0;
}
