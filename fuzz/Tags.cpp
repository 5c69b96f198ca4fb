// Opens the input as a WAVE file, reads its fields, changes them and saves. Besides not crashing, a save must succeed
// (unless the file may be an unfinished recording), keep the audio, and the next open must read what was set and every
// chunk that the first one read, as a walk of the target's own finds them. A tag that may not be changed must say why,
// and the save must then fail and leave the file as it was, unless it removes the tag. Every chunk that the save had no
// reason to change keeps its bytes, and so does every frame of a tag of which only the name was set.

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

uint64_t LoadLittleEndian(std::string_view bytes, size_t count = 4)
{
    uint64_t value = 0;
    for (size_t index = count; index-- > 0;)
        value = value << 8 | static_cast<uint8_t>(bytes[index]);
    return value;
}

bool GetIsTagID(std::string_view id)
{
    return id == "id3 " || id == "ID3 " || id == "tag ";
}

bool GetIsTagChunk(std::string_view chunk)
{
    return GetIsTagID(chunk.substr(0, 4));
}

bool GetIsID(std::string_view bytes)
{
    return bytes.size() >= 4 && std::ranges::all_of(bytes.substr(0, 4), [](char c) { return c >= ' ' && c <= '~'; });
}

// The ids that writers use, which decide between two places where an unpadded odd body may be followed by a chunk.
bool GetIsCommonID(std::string_view bytes)
{
    static constexpr std::string_view kIDs[] = {"fmt ", "data", "LIST", "id3 ", "ID3 ", "tag ", "UITS", "bext",
                                                "BEXT", "JUNK", "junk", "PAD ", "fact", "cue ", "smpl", "inst",
                                                "plst", "iXML", "axml", "PEAK", "levl", "acid", "cart", "umid",
                                                "FLLR", "DISP", "_PMX", "chna", "ds64"};
    return GetIsID(bytes) && std::ranges::count(kIDs, bytes.substr(0, 4)) > 0;
}

// Each chunk, header and body, as a WAVE file lays them out: the audio runs to the end of the file where its size is
// not known or too large, RF64 gives large sizes in its ds64 record, a chunk whose content is read is taken as far as
// the file holds it (any other ends the walk), and an odd body's pad byte is missing where the file ends there, or
// where the byte is no zero and the chunk that would start one byte on is less likely than the one without it.
std::vector<std::string_view> WalkChunks(std::string_view file)
{
    const bool rf64 = file.starts_with("RF64");
    if (rf64 && file.size() < 48)
        return {};
    const uint64_t riffSize = rf64 ? LoadLittleEndian(file.substr(20), 8) : 0;
    const uint64_t dataSize = rf64 ? LoadLittleEndian(file.substr(28), 8) : 0;
    std::vector<std::pair<std::string_view, uint64_t>> large;
    for (size_t entry = 0; rf64 && entry < LoadLittleEndian(file.substr(44)) && 60 + 12 * entry <= file.size(); ++entry)
        large.emplace_back(file.substr(48 + 12 * entry, 4), LoadLittleEndian(file.substr(52 + 12 * entry), 8));
    const auto getNext = [&](size_t position, size_t bodyBytes) {
        const size_t end = position + 8 + bodyBytes;
        if (bodyBytes % 2 == 0)
            return end;
        if (end >= file.size())
            return end;
        const std::string_view next = file.substr(end);
        if (next[0] == 0)
            return end + 1;
        const bool unpadded = GetIsID(next);
        const bool padded = GetIsID(next.substr(1));
        if (!unpadded)
            return padded ? end + 1 : end;
        return !padded || GetIsCommonID(next) || !GetIsCommonID(next.substr(1)) ? end : end + 1;
    };

    size_t position = 12;
    if (rf64)
        position = std::max<size_t>(48 + 12 * LoadLittleEndian(file.substr(44)),
                                    getNext(12, LoadLittleEndian(file.substr(16))));
    std::vector<std::string_view> chunks;
    while (position + 8 <= file.size())
    {
        const std::string_view id = file.substr(position, 4);
        const uint32_t size = static_cast<uint32_t>(LoadLittleEndian(file.substr(position + 4)));
        const size_t remaining = file.size() - position - 8;
        uint64_t body = size;
        const auto entry = std::ranges::find(large, id, &std::pair<std::string_view, uint64_t>::first);
        if (id != "data" && size == kChunkSizeUnknown && entry != large.end())
        {
            body = std::min<uint64_t>(entry->second, file.size());
            large.erase(entry);
        }
        if (id == "data")
        {
            const bool unknown = size == kChunkSizeUnknown && (!rf64 || (dataSize == 0 && riffSize == 0));
            body = unknown ? remaining : std::min<uint64_t>(rf64 ? dataSize : size, remaining);
        }
        else if (body > remaining)
        {
            if (id != "LIST" && id != "UITS" && id != "bext" && id != "BEXT" && !GetIsTagID(id))
                break;
            body = remaining;
        }
        chunks.push_back(file.substr(position, 8 + body));
        position = getNext(position, body);
    }
    return chunks;
}

// Whether the library read the chunks that the walk finds, in order, up to one that it may take as the end: a format
// that does not do, a tag that does not load, or a UITS payload whose size is not the one in its header. It reads no
// chunk that the walk does not find.
bool GetReadsWalk(const CWAVInfo& wave, std::string_view file, const std::vector<std::string_view>& walked)
{
    const std::vector<CIFFChunk>& chunks = wave.GetChunks();
    if (chunks.size() > walked.size())
        return false;
    for (size_t index = 0; index < chunks.size(); ++index)
    {
        const CIFFChunk& chunk = chunks[index];
        const size_t position = static_cast<size_t>(walked[index].data() - file.data());
        const size_t next =
            index + 1 < walked.size() ? static_cast<size_t>(walked[index + 1].data() - file.data()) : file.size();
        if (chunk.m_nPosition != static_cast<long long>(position) ||
            chunk.GetBodyEnd() != static_cast<long long>(position + walked[index].size()) ||
            std::memcmp(&chunk.m_nID, walked[index].data(), 4) != 0 ||
            (index + 1 < walked.size() && chunk.GetEnd() != static_cast<long long>(next)))
            return false;
    }
    if (chunks.size() == walked.size())
        return true;
    const std::string_view id = walked[chunks.size()].substr(0, 4);
    return id == "fmt " || id == "UITS" || GetIsTagID(id);
}

// The frames of the file's one ID3v2 tag, when it is plain enough to be read here: version 2.3 or 2.4 without
// unsynchronisation, extended header or footer, and frames up to padding or the end.
std::optional<std::multiset<std::string_view>> ReadPlainFrames(const std::vector<std::string_view>& chunks)
{
    std::vector<std::string_view> tags;
    std::ranges::copy_if(chunks, std::back_inserter(tags), GetIsTagChunk);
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
std::multiset<std::string> GetKeptChunks(const std::vector<std::string_view>& chunks, bool uitsChanged)
{
    std::multiset<std::string> kept;
    for (const std::string_view chunk : chunks)
    {
        const std::string_view id = chunk.substr(0, 4);
        if (!GetIsTagID(id) && id != "data" && !(uitsChanged && id == "UITS"))
            kept.insert(std::string(id) + std::string(chunk.substr(kChunkHeaderBytes)));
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
    const std::vector<std::string_view> walkedBefore = WalkChunks(original);
    Require(GetReadsWalk(wave, original, walkedBefore), "the chunks read are not those of the file");
    const std::multiset<std::string> keptBefore = GetKeptChunks(walkedBefore, setsUITS);
    const auto framesBefore = ReadPlainFrames(walkedBefore);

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
    const std::vector<std::string_view> walkedAfter = WalkChunks(file);
    Require(GetReadsWalk(wave, file, walkedAfter), "the chunks read after the save are not those of the file");
    if (nameSet && !(choices & REMOVE_TAG))
        Require(GetField(wave, L"Name") == name, "the name is lost");
    Require(GetField(wave, kFieldUITSPayload) == (uitsSet ? KXString(L"payload") : payload),
            "the UITS payload is lost");
    Require(GetContains(GetKeptChunks(walkedAfter, setsUITS), keptBefore),
            "a chunk that the save did not change lost its bytes");
    const bool onlyName = !(choices & (SET_FIELDS | SET_FEED | REMOVE_TAG));
    if (framesBefore && onlyName)
    {
        std::multiset<std::string_view> unchanged = *framesBefore;
        std::erase_if(unchanged, [&](std::string_view frame) { return nameSet && frame.starts_with("TIT2"); });
        const auto after = ReadPlainFrames(walkedAfter);
        Require(after && GetContains(*after, unchanged), "a frame that the save did not change lost its bytes");
    }
    return 0;
}
