// Reads the input as an MP4 file, then verifies, prints, copies, merges and writes it, either retagged or with a grown
// movie. Besides not crashing, a write must keep the samples of every track where its table says, by a walk of the
// file's own that takes a track as leniently as other readers do; it must keep every atom byte for byte that it did
// not change, which after a retag is all but those that hold tags, and read and verify again; and one that fails must
// leave the file alone.

#include "core/containers/KXBuffer.h"
#include "fuzz/Host.h"
#include "mp4/CMp4File.h"
#include "mp4/descriptions/SoundEntries.h"
#include "mp4/metadata/TagItems.h"
#include "mp4/movie/CMOOVAtom.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

namespace
{

// A few bytes can declare billions of samples, and walking those finds nothing new.
constexpr uint32_t kMostSamplesWalked = 10'000;

// Holds the file under test, and the settings and temporary files in place of the user's folders.
class CScratchFolder
{
public:
    CScratchFolder()
    {
        Require(mkdtemp(m_strPath.data()), "no folder");
        setenv("XDG_CONFIG_HOME", m_strPath.c_str(), 1);
        setenv("XDG_DATA_HOME", m_strPath.c_str(), 1);
    }
    ~CScratchFolder() { std::filesystem::remove_all(m_strPath); }

    std::string GetFile() const { return m_strPath + "/input.mp4"; }

private:
    std::string m_strPath = std::filesystem::temp_directory_path() / "fuzz-mp4-XXXXXX";
};

std::string Load(const std::string& path)
{
    std::string bytes(std::filesystem::file_size(path), '\0');
    std::ifstream(path, std::ios::binary).read(bytes.data(), std::ssize(bytes));
    return bytes;
}

template <class Work>
void IgnoringRefusal(Work work)
{
    try
    {
        work();
    }
    catch (const Exception&)
    {}
}

void Retag(CTagAtomBase& item)
{
    // Getting a picture makes a file.
    const auto* data = item.FindChild<CTagDataAtom>("data"_4cc);
    const uint32_t type = data ? data->GetDataType() : 0;
    if (item.GetType() == "covr"_4cc || type == TAG_DATA_JPEG || type == TAG_DATA_PNG || type == TAG_DATA_BMP)
        return;
    KXString text;
    item.Get(text);
    item.Set(L"1" + text);
}

void Exercise(CAtom* atom, bool retag)
{
    if (auto* item = dynamic_cast<CTagAtomBase*>(atom); item && retag)
        Retag(*item);
    if (auto* sound = dynamic_cast<CSOUNAtom*>(atom))
    {
        KXBuffer configuration;
        sound->GetDecoderConfiguration(configuration);
        sound->GetSampleRate();
        sound->GetAudioType();
    }
    if (auto* container = dynamic_cast<CContainerAtom*>(atom))
        std::ranges::for_each(container->GetChildren(), [&](CAtom* child) { Exercise(child, retag); });
    IgnoringRefusal([&] { atom->Copy(atom->GetParent())->Append(atom); });
}

// An atom found by the walks below, which need nothing of the library.
struct Box
{
    std::string type;
    size_t start; // Of the body.
    size_t end;
    bool whole = true; // False for bytes from a header that starts no atom on, and for an atom that the file cuts.
};

uint64_t LoadNumber(const std::string& bytes, size_t at, size_t width)
{
    uint64_t value = 0;
    for (size_t i = 0; i < width && at + i < bytes.size(); ++i)
        value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

// The atoms in [start, end). Strictly, the bytes from a header that starts no atom on are one box without a type.
// Leniently, as other readers take them, a size of 0 or one that runs past the end reaches to the end.
std::vector<Box> GetBoxes(const std::string& bytes, size_t start, size_t end, bool lenient)
{
    std::vector<Box> boxes;
    end = std::min(end, bytes.size());
    while (end - start >= 8)
    {
        uint64_t size = LoadNumber(bytes, start, 4);
        size_t header = 8;
        if (size == 1 && end - start >= 16)
        {
            size = LoadNumber(bytes, start + 8, 8);
            header = 16;
        }
        // An atom that the end of the file cuts short is written back as short, perhaps with a larger header.
        const bool cut = size > end - start && end == bytes.size() && size >= header;
        if (cut || (lenient && (size == 0 || size > end - start)))
            size = end - start;
        if (size < header || size > end - start)
            break;
        // A track whose atoms end a few bytes before it, where an atom that fits starts, ends with its atoms.
        if (bytes.compare(start + 4, 4, "trak") == 0)
        {
            const std::vector<Box> inner = GetBoxes(bytes, start + header, start + size, lenient);
            const size_t own = inner.empty() ? start + size : inner.back().start;
            const uint64_t next = LoadNumber(bytes, own, 4);
            if (!inner.empty() && inner.back().type.empty() && inner.back().end - own < 8 && end - own >= 8 &&
                next >= 8 && next <= end - own)
                size = own - start;
            // One whose last atom ends behind it, however far, where an atom that fits starts or the parent ends,
            // ends with that atom.
            const std::vector<Box> strict = GetBoxes(bytes, start + header, start + size, false);
            const size_t last = strict.empty() ? start + size : strict.back().start;
            const uint64_t lastSize = LoadNumber(bytes, last, 4);
            const size_t lastEnd = last + lastSize;
            const uint64_t behind = LoadNumber(bytes, lastEnd, 4);
            if (!strict.empty() && strict.back().type.empty() && strict.back().end - last >= 8 && lastSize >= 8 &&
                lastEnd > start + size && lastEnd <= end &&
                (lastEnd == end || (end - lastEnd >= 8 && behind >= 8 && behind <= end - lastEnd)))
                size = lastEnd - start;
        }
        boxes.push_back({bytes.substr(start + 4, 4), start + header, start + size, !cut});
        start += size;
    }
    if (start < end)
        boxes.push_back({"", start, end, false});
    return boxes;
}

std::optional<Box> FindBox(const std::vector<Box>& boxes, const char* type)
{
    const auto found = std::ranges::find(boxes, type, &Box::type);
    return found == boxes.end() ? std::nullopt : std::optional(*found);
}

// Data entries without the flag that name something count as another file, as the library has them.
bool GetIsElsewhere(const std::string& bytes, const Box& minf)
{
    const std::optional<Box> dinf = FindBox(GetBoxes(bytes, minf.start, minf.end, true), "dinf");
    const std::optional<Box> dref = dinf ? FindBox(GetBoxes(bytes, dinf->start, dinf->end, true), "dref") : dinf;
    if (!dref || dref->end - dref->start < 8)
        return false;
    const std::vector<Box> entries = GetBoxes(bytes, dref->start + 8, dref->end, false);
    return !entries.empty() && std::ranges::all_of(entries, [&](const Box& entry) {
        const bool flagged = entry.end - entry.start < 4 || (LoadNumber(bytes, entry.start, 4) & 1);
        const bool blank =
            entry.end - entry.start <= 4 ||
            std::all_of(bytes.begin() + entry.start + 4, bytes.begin() + entry.end, [](char c) { return c == 0; });
        return !entry.type.empty() && !flagged && !blank;
    });
}

// For each track of the first movie, the chunk offsets of the first table of them, as other readers walk the file.
std::vector<std::vector<uint64_t>> GetChunkOffsets(const std::string& bytes)
{
    constexpr size_t kMostChunks = 64;
    std::vector<std::vector<uint64_t>> tracks;
    const std::optional<Box> movie = FindBox(GetBoxes(bytes, 0, bytes.size(), true), "moov");
    for (const Box& track : movie ? GetBoxes(bytes, movie->start, movie->end, true) : std::vector<Box>())
    {
        if (track.type != "trak")
            continue;
        std::vector<uint64_t>& offsets = tracks.emplace_back();
        const std::optional<Box> media = FindBox(GetBoxes(bytes, track.start, track.end, true), "mdia");
        const std::optional<Box> information =
            media ? FindBox(GetBoxes(bytes, media->start, media->end, true), "minf") : media;
        if (!information || GetIsElsewhere(bytes, *information))
            continue;
        const std::optional<Box> table = FindBox(GetBoxes(bytes, information->start, information->end, true), "stbl");
        for (const Box& box : table ? GetBoxes(bytes, table->start, table->end, true) : std::vector<Box>())
        {
            if (box.type != "stco" && box.type != "co64")
                continue;
            const size_t width = box.type == "co64" ? 8 : 4;
            const uint64_t count = LoadNumber(bytes, box.start + 4, 4);
            for (size_t at = box.start + 8;
                 offsets.size() < std::min(count, uint64_t{kMostChunks}) && at + width <= box.end; at += width)
                offsets.push_back(LoadNumber(bytes, at, width));
            break;
        }
    }
    return tracks;
}

// The first bytes of each chunk that lies inside the data of a top-level "mdat", and -1 for the others.
std::vector<std::vector<int>> GetSampleBytes(const std::string& bytes)
{
    const std::vector<Box> top = GetBoxes(bytes, 0, bytes.size(), true);
    const auto isMediaData = [&](uint64_t offset) {
        return std::ranges::any_of(
            top, [&](const Box& box) { return box.type == "mdat" && offset >= box.start && offset < box.end; });
    };
    std::vector<std::vector<int>> tracks;
    for (const std::vector<uint64_t>& offsets : GetChunkOffsets(bytes))
    {
        std::vector<int>& found = tracks.emplace_back();
        for (const uint64_t offset : offsets)
            found.push_back(isMediaData(offset) ? static_cast<uint8_t>(bytes[offset]) : -1);
    }
    return tracks;
}

// The atoms of a file, each as its type and body, down through the atoms that lead to the samples, with the sizes of
// the chunk offset tables only, and without what the walk cannot delimit. The last "dref" in the movie itself, which a
// grown movie ends its atoms with, can be left out, and so can the atoms that may hold tags.
std::vector<std::string> GetAtoms(const std::string& bytes, bool withoutAddedReferences, bool withoutTags = false)
{
    std::vector<std::string> atoms;
    const auto walk = [&](const auto& self, size_t start, size_t end, int depth) -> void {
        std::vector<Box> boxes = GetBoxes(bytes, start, end, false);
        const auto added = std::ranges::find(boxes.rbegin(), boxes.rend(), "dref", &Box::type);
        if (depth == 1 && withoutAddedReferences && added != boxes.rend())
            boxes.erase(std::next(added).base());
        for (const Box& box : boxes)
        {
            static const std::set<std::string> s_Path = {"moov", "trak", "mdia", "minf", "stbl"};
            if (s_Path.contains(box.type))
                self(self, box.start, box.end, depth + 1);
            // What this walk cannot delimit may still hold atoms that the library finds, such as media data that is
            // written back with a larger header, or tags. Media data inside another atom may be written back with a
            // smaller one.
            else if (!box.whole || (withoutTags && (box.type == "udta" || box.type == "meta" || box.type == "ilst")) ||
                     bytes.substr(box.start, box.end - box.start).find("mdat") != std::string::npos)
                continue;
            else if (box.type == "stco" || box.type == "co64")
                atoms.push_back("chunk offsets " + std::to_string(LoadNumber(bytes, box.start + 4, 4)));
            else
                atoms.push_back(box.type + bytes.substr(box.start, box.end - box.start));
        }
    };
    walk(walk, 0, bytes.size(), 0);
    return atoms;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const CScratchFolder s_Folder;
    static const CHost s_Host;
    static FILE* const s_pNowhere = std::fopen("/dev/null", "w");

    const std::string path = s_Folder.GetFile();
    const std::string input(data, data + size);
    std::filesystem::remove(path);
    std::ofstream(path, std::ios::binary) << input;

    CMp4File file(/*verifyLevel=*/0, /*allowMissingMdat=*/true);
    Require(file.Open(KXString(path), /*forWriting=*/false), "the file did not open");
    const bool verified = file.Read() && file.Verify();
    Require(file.GetErrorText() != L"Unknown error", "something other than an Exception was thrown");
    // Half the inputs have their movie grown, and nothing else changed.
    const bool grow = size % 2 != 0;
    for (CAtom* atom : file.GetAtoms())
    {
        atom->Print(/*detail=*/2, 0, s_pNowhere);
        Exercise(atom, !grow);
    }
    if (!verified)
        return 0;

    CMOOVAtom& movie = *file.GetMovie();
    if (std::ranges::all_of(movie.GetTracks(), [](const CTRAKAtom* track) {
            return track->GetSampleTable()->NumberSamples() <= kMostSamplesWalked;
        }))
        IgnoringRefusal([&] { movie.CheckChunks(); });

    if (grow)
        movie.AddChild(std::make_unique<CDREFAtom>(&movie));
    if (!file.WriteFile())
    {
        // Everything was read before the write, so it can only fail to read what it wrote itself.
        Require(!file.GetErrorText().BeginsWith(L"CAtom::Read"), "the write does not read what it wrote");
        Require(Load(path) == input, "a failed write changed the file");
        return 0;
    }
    // What was written reads as what was read did, so that a later write of it can succeed too.
    CMp4File written(/*verifyLevel=*/0, /*allowMissingMdat=*/true);
    Require(written.Open(KXString(path), /*forWriting=*/false) && written.Read() && written.Verify(),
            "the written file does not read again");
    written.Close();
    const std::string output = Load(path);
    Require(GetSampleBytes(output) == GetSampleBytes(input), "a track lost its samples");
    Require(GetAtoms(output, /*withoutAddedReferences=*/grow, !grow) == GetAtoms(input, false, !grow),
            "an atom changed");
    return 0;
}
