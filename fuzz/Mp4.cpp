// Reads the input as an MP4 file, then verifies, prints, copies, merges, retags and writes it. Besides not crashing,
// a write must keep each track's samples where its table says, and one that fails must leave the file alone.

#include "core/containers/KXBuffer.h"
#include "fuzz/Host.h"
#include "mp4/CMp4File.h"
#include "mp4/descriptions/SoundEntries.h"
#include "mp4/metadata/TagItems.h"
#include "mp4/movie/CMOOVAtom.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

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

void Exercise(CAtom* atom)
{
    if (auto* item = dynamic_cast<CTagAtomBase*>(atom))
        Retag(*item);
    if (auto* sound = dynamic_cast<CSOUNAtom*>(atom))
    {
        KXBuffer configuration;
        sound->GetDecoderConfiguration(configuration);
        sound->GetSampleRate();
        sound->GetAudioType();
    }
    if (auto* container = dynamic_cast<CContainerAtom*>(atom))
        std::ranges::for_each(container->GetChildren(), Exercise);
    IgnoringRefusal([&] { atom->Copy(atom->GetParent())->Append(atom); });
}

// -1 stands for a byte that is not in the file.
std::vector<int> GetFirstByteOfEachTrack(const CMOOVAtom& movie, const std::string& bytes)
{
    std::vector<int> found;
    for (const CTRAKAtom* track : movie.GetTracks())
    {
        const CChunkOffsetAtomBase* chunks = track->GetSampleTable()->FindChunkOffsets();
        const uint64_t offset = chunks->GetChunkOffset(0);
        const bool present = !chunks->GetHasChunkWithoutOwner() && offset < bytes.size();
        found.push_back(present ? static_cast<uint8_t>(bytes[offset]) : -1);
    }
    return found;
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
    for (CAtom* atom : file.GetAtoms())
    {
        atom->Print(/*detail=*/2, 0, s_pNowhere);
        Exercise(atom);
    }
    if (!verified)
        return 0;

    CMOOVAtom& movie = *file.GetMovie();
    if (std::ranges::all_of(movie.GetTracks(), [](const CTRAKAtom* track) {
            return track->GetSampleTable()->NumberSamples() <= kMostSamplesWalked;
        }))
        IgnoringRefusal([&] { movie.CheckChunks(); });

    const std::vector<int> before = GetFirstByteOfEachTrack(movie, input);
    if (file.WriteFile())
        Require(GetFirstByteOfEachTrack(movie, Load(path)) == before, "a track lost its samples");
    else
        Require(Load(path) == input, "a failed write changed the file");
    return 0;
}
