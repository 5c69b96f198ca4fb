/*
 * Checks that MP4 files survive being loaded, changed and written, and that a newly built ALAC
 * container has the expected bytes. Input comes from ffmpeg runs or from atoms put together by
 * hand. A test puts it at `m_strPath`, loads it into a `CMp4File`, often makes the movie grow, and
 * writes it. The result is compared byte for byte, or through ffmpeg, ffprobe and mutagen as
 * independent readers. Where a write must be refused, the old bytes have to remain. The fixtures
 * share that one path, so a step that writes it sets the input for the next.
 */
#include "audio/WaveFormat.h"
#include "codecs/alac/ALACSpecificConfig.h"
#include "mp4/CALACTrackBuilder.h"
#include "mp4/descriptions/SoundEntries.h"
#include "mp4/metadata/CUUIDAtom.h"
#include "mp4/metadata/MetadataItemAtom.h"
#include "mp4/metadata/MetadataItemKeysAtom.h"
#include "mp4/metadata/TagItems.h"
#include "tests/mp4/Mp4Test.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/KeptAccess.h"
#include "tests/support/NoUnnamedFiles.h"

#include <filesystem>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace test;
using testing::HasSubstr;
using testing::IsEmpty;

namespace
{

// One ffmpeg run, with what the loaded result has to report.
struct Recipe
{
    // Becomes part of the test name, so it may hold letters, digits and underscores only. A name
    // that ends in "keys" also selects the other way of setting the title in the test that lets a
    // tag grow.
    const char* name;
    // Split at white space without any regard for quotes, so no single option may contain a space.
    const char* options;
    uint32_t audioType;
    // Adds a second input with a 32x24 test picture, and turns on the check of the video track's
    // width.
    bool video = false;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// `Recipe`. `PrintToStringParamName` takes the test names from it.
void PrintTo(const Recipe& recipe, std::ostream* stream)
{
    *stream << recipe.name;
}

// Some tests pick entries by index: 0 has its media data in front of the movie, 1 and 2 have it
// behind, as AAC and as ALAC. New entries belong at the end, or those indexes have to follow.
constexpr Recipe kRecipes[] = {
    {"aac", "-c:a aac -f ipod", AUDIO_TYPE_MPEG4},
    {"aac_faststart", "-c:a aac -movflags +faststart -f ipod", AUDIO_TYPE_MPEG4},
    {"alac_faststart", "-c:a alac -movflags +faststart -f ipod", AUDIO_TYPE_ALAC},
    {"video", "-c:a aac -c:v mpeg4 -f mp4", AUDIO_TYPE_MPEG4, true},
    {"video_faststart", "-c:a alac -c:v mpeg4 -bf 2 -movflags +faststart -f mp4", AUDIO_TYPE_ALAC, true},
    {"mov_aac_keys", "-c:a aac -c:v mjpeg -movflags use_metadata_tags+faststart -f mov", AUDIO_TYPE_MPEG4, true},
    {"mov_pcm_keys", "-c:a pcm_s16le -movflags use_metadata_tags+faststart -f mov", AUDIO_TYPE_PCM_LITTLE_ENDIAN},
};

// The pointer leads into `bytes` and is valid only until that string is changed or destroyed.
const uint8_t* Bytes(const std::string& bytes)
{
    return reinterpret_cast<const uint8_t*>(bytes.data());
}

class Files : public Mp4Test
{
protected:
    // Gives the first track the size that `resize` makes of its own and the movie's, and answers the bytes.
    std::string MakeWithTrackSize(const Recipe& recipe, uint32_t (*resize)(uint32_t track, uint32_t movie))
    {
        // ffmpeg is started without -y, so it would not simply replace a file left by an earlier
        // round.
        std::filesystem::remove(m_strPath);
        Make(recipe);
        std::string bytes = ReadFile(m_strPath);
        // `find` hits the type of an atom, and the size field lies in the 4 bytes in front of it.
        const size_t movie = bytes.find("moov") - 4, track = bytes.find("trak") - 4;
        const auto sizeAt = [&](size_t at) { return LoadBigEndian<uint32_t>(Bytes(bytes) + at); };
        // Both sizes are read before the replacement. Only the 4 bytes of the track's size change,
        // so nothing else in the file moves and the chunk offsets still fit.
        bytes.replace(track, 4, Words({resize(sizeAt(track), sizeAt(movie))}));
        WriteFile(m_strPath, bytes);
        return bytes;
    }

    // Gives one checksum per decoded frame. Equal output before and after a write means that the
    // chunk offsets still lead to the same media data.
    std::string Decode() const { return Output({"ffmpeg", "-v", "error", "-i", m_strPath, "-f", "framemd5", "-"}); }

    void Make(const Recipe& recipe)
    {
        // The rate of 22050 is what a later test expects from the sound track.
        Command command = {"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=r=22050:d=1.5"};
        // The optional video input has to come before the metadata and codec options, which belong
        // to the output. The title "Tune" is the first item of the tag list, on which many tests
        // rely.
        std::istringstream words((recipe.video ? "-f lavfi -i testsrc=s=32x24:r=10:d=1.5 " : "") +
                                 std::string("-metadata title=Tune ") + recipe.options);
        for (std::string word; words >> word;)
            command.push_back(word);
        command.push_back(m_strPath);
        Output(command);
    }

    // The reference leads into the atoms that `file` owns, so it must not be used beyond their
    // life.
    static CContainerAtom& ItemList(CMp4File& file) { return At<CContainerAtom>(*file.GetMovie(), "udta/meta/ilst"); }

    // The list becomes both the parent and the owner of the new item. The text is set through the
    // pointer that `AddChild` returns, when the item is already in its place.
    template <class Item>
    static void AddItem(CMp4File& file, uint32_t code, const KXString& text)
    {
        CContainerAtom& list = ItemList(file);
        EXPECT_TRUE(list.AddChild(std::make_unique<Item>(code, &list))->Set(text));
    }
};

class RealFiles : public Files, public testing::WithParamInterface<Recipe>
{
protected:
    // Makes the file anew for each test and recipe, so a test may change it freely.
    void SetUp() override { Make(GetParam()); }
};

class Container : public Mp4Test
{
protected:
    // Packet i has i + 1 bytes, all of that value.
    bool Build(CMp4File& file, uint32_t rate, const std::vector<uint32_t>& frames)
    {
        // Two channels of 16 bits make the block of 4 bytes. Only the rate varies between tests.
        const tWAVEFORMATEX format = {WAVE_FORMAT_PCM, 2, rate, 0, 4, 16, 0};
        if (!file.CreateALACContainer(KXString(m_strPath), &format))
            return false;
        uint32_t total = 0;
        // `size` counts from 1 and so is both the packet's length and one more than its index.
        // `size++` adds the old value to the total: three packets give 1 + 2 + 3 = 6. The
        // parentheses in `ByteVector(size, size)` matter, as braces would make a vector of two
        // elements.
        for (uint32_t size = 1; size <= frames.size(); total += size++)
            file.AddSample(ByteVector(size, size).data(), size, frames[size - 1]);
        ALACSpecificConfig config;
        config.sampleRate = rate;
        return file.WriteEncodedFile(config, total);
    }

    // The file is loaded only if it was built. The movie belongs to `m_File`, which the next call
    // loads again, so callers take a new reference after each call.
    CMOOVAtom& BuildAndLoad(uint32_t rate, const std::vector<uint32_t>& frames)
    {
        EXPECT_TRUE(Build(m_File, rate, frames) && Load(m_File)) << m_File.GetErrorText();
        return *m_File.GetMovie();
    }

    // A member rather than a local of the helper, since the movie handed out by `BuildAndLoad` has
    // to outlive that call.
    CMp4File m_File{/*verifyLevel=*/1};
};

} // namespace

// The first write covers atoms as they were read, the second covers what `Copy` makes of them. A
// field that `Copy` dropped or changed would show up as a difference from the original bytes.
TEST_P(RealFiles, AreWrittenBackToTheSameBytesAlsoFromACopy)
{
    const std::string original = ReadFile(m_strPath);
    CMp4File file(/*verifyLevel=*/1);
    ASSERT_TRUE(Load(file)) << file.GetErrorText();
    CSOUNAtom* sound = file.GetMovie()->GetFirstTrack(MEDIA_TYPE_AUDIO)->GetSOUNAtom();
    EXPECT_EQ(sound->GetAudioType(), GetParam().audioType);
    EXPECT_EQ(sound->GetSampleRate(), 22050u);
    if (GetParam().video)
    {
        EXPECT_EQ(file.GetMovie()->GetFirstTrack(MEDIA_TYPE_VIDEO)->GetVIDEAtom()->GetEncoding().width, 32);
    }
    ASSERT_TRUE(file.WriteFile()) << file.GetErrorText();
    EXPECT_TRUE(ReadFile(m_strPath) == original);

    ASSERT_TRUE(Load(file));
    // `release` gives up the copy's ownership, which passes to the list together with the raw
    // pointer.
    for (int i = 0; i < file.GetAtoms().GetCount(); ++i)
        file.GetAtoms().SetAt(i, file.GetAtoms()[i]->Copy(nullptr).release());
    // The copies have not been through `Load`, so they are verified before the write.
    ASSERT_TRUE(file.Verify() && file.WriteFile()) << file.GetErrorText();
    EXPECT_TRUE(ReadFile(m_strPath) == original);
    EXPECT_THAT(ListTemporaryFiles(), IsEmpty());
}

TEST_P(RealFiles, DecodeTheSameAfterATagHasGrown)
{
    // Kept as a command because it runs twice, before and after the change, on the same path.
    const Command decode = {"ffmpeg", "-v", "error", "-i", m_strPath, "-f", "framemd5", "-"};
    const std::string frames = Output(decode);
    // From 4 characters to 250, so the movie grows. In the faststart recipes it lies in front of
    // the media data, which then has to move together with its chunk offsets.
    const std::string title(250, 't');
    {
        CMp4File file;
        ASSERT_TRUE(Load(file));
        CAtom* item = ItemList(file).GetChildren()[0];
        KXString old;
        EXPECT_TRUE(At<CTagAtomBase>(*item).Get(old));
        EXPECT_EQ(old, L"Tune");
        // With `use_metadata_tags`, ffmpeg names the tags in a separate list of keys. The first
        // key must be "title", which has the 5 characters checked here, and the item is then set
        // with an explicit data type.
        if (std::string_view(GetParam().name).ends_with("keys"))
        {
            EXPECT_EQ(At<MetadataItemKeysAtom>(*file.GetMovie(), "udta/meta/keys").GetKeys().at(0).name.size(), 5u);
            EXPECT_TRUE(At<MetadataItemAtom>(*item).Set(KXString(title), 0, TAG_DATA_UTF8, 0, 0));
        }
        else
            EXPECT_TRUE(At<CNameAtom>(*item).Set(KXString(title)));
        // No `WriteFile` follows. The change has to reach the disk by the end of this block, when
        // `file` is destroyed, because the decoding below reads the path again.
        file.SetModified();
    }
    EXPECT_EQ(Output(decode), frames);
    EXPECT_THAT(Output({"ffprobe", "-v", "error", "-show_format", m_strPath}), HasSubstr("title=" + title + "\n"));
}

// Compares the size and position of the samples, as the sample tables give them, with the packets
// that ffprobe lists.
TEST_P(RealFiles, SamplesAreWhereFfprobeFindsThem)
{
    CMp4File file;
    ASSERT_TRUE(Load(file));
    for (const MEDIA_TYPES type : {MEDIA_TYPE_AUDIO, MEDIA_TYPE_VIDEO})
    {
        // ffmpeg hands out uncompressed sound a chunk at a time.
        if (type == MEDIA_TYPE_AUDIO && GetParam().audioType == AUDIO_TYPE_PCM_LITTLE_ENDIAN)
            continue;
        std::string packets;
        // A recipe without video gives a null track and leaves `packets` empty. ffprobe lists
        // nothing for a stream that is not there, so both sides still agree.
        for (CTRAKAtom* track = file.GetMovie()->GetFirstTrack(type); track && track->HasMoreSamples();
             track->NextSample())
        {
            uint64_t position;
            uint32_t size, duration;
            track->GetSampleInfo(position, size, duration);
            packets += std::to_string(size) + "," + std::to_string(position) + "\n";
        }
        // The value of the media type doubles as the letter by which ffprobe selects streams.
        // `csv=p=0` leaves out the section name, so a line is just size and position.
        const Command probe = {
            "ffprobe",         "-v",  "error",   "-select_streams", std::string(1, type), "-show_entries",
            "packet=size,pos", "-of", "csv=p=0", m_strPath};
        // A packet with side data, such as the first one of AAC, gets an empty field and an empty line.
        std::istringstream lines(Output(probe));
        std::string theirs;
        for (std::string line; std::getline(lines, line);)
        {
            // Cuts trailing commas and drops empty lines: "371,44," becomes "371,44", the form
            // built above.
            if (!line.empty())
                theirs += line.substr(0, line.find_last_not_of(',') + 1) + "\n";
        }
        EXPECT_EQ(packets, theirs) << static_cast<char>(type);
    }
}

// The prefix is empty, so the recipe's name alone follows the test's name.
INSTANTIATE_TEST_SUITE_P(, RealFiles, testing::ValuesIn(kRecipes), testing::PrintToStringParamName());

// Fragments are accepted as long as nothing moves. The refusal of a movie that grows in front of
// them is tested further down.
TEST_F(Files, FragmentsThatStayInPlaceAreWritten)
{
    Make({"", "-c:a aac -frag_duration 500000 -f ipod", AUDIO_TYPE_MPEG4});
    const std::string original = ReadFile(m_strPath);
    // Without this check the test could pass on a file that has no fragments at all.
    ASSERT_THAT(original, HasSubstr("moof"));
    CMp4File file;
    EXPECT_TRUE(Load(file) && file.WriteFile()) << file.GetErrorText();
    EXPECT_TRUE(ReadFile(m_strPath) == original);
}

// Runs in both directions: mutagen's tags are read and written back unchanged, then changed tags
// are read by mutagen.
TEST_F(Files, TradeTagsWithMutagen)
{
    Make(kRecipes[1]);
    Python(R"(import sys
from mutagen.mp4 import MP4
file = MP4(sys.argv[1])
file.update({'©ART': 'Björk 🎵', 'trkn': [(3, 12)], 'tmpo': [120], 'cpil': True, 'plID': [2**40], '----:ns:Mood': [b'calm']})
file.save())",
           {m_strPath});
    const std::string theirs = ReadFile(m_strPath);
    CMp4File file(/*verifyLevel=*/1);
    ASSERT_TRUE(Load(file) && file.WriteFile()) << file.GetErrorText();
    EXPECT_TRUE(ReadFile(m_strPath) == theirs);
    ASSERT_TRUE(Load(file));
    // The code, the text to be read and the text to set. Setting "5" replaces the track number and
    // keeps the total, so (3, 12) becomes (5, 12). The empty text for `plID` leaves its number, 2
    // to the power of 40, as it was, which the last check expects.
    const std::array<const char*, 3> changes[] = {{"©ART", "Björk 🎵", "Sigur Rós"},
                                                  {"trkn", "3/12", "5"},
                                                  {"tmpo", "120", "300"},
                                                  {"cpil", "1", "0"},
                                                  {"plID", "1099511627776", ""}};
    // `theirs` hides the file's bytes of the same name for the length of this loop.
    for (const auto& [code, theirs, ours] : changes)
    {
        KXString text;
        auto& item = At<CTagAtomBase>(ItemList(file), code);
        item.Get(text);
        EXPECT_EQ(text.ToUTF8(), theirs);
        item.Set(KXString(ours));
    }
    // The content is no PNG, yet mutagen has to report format 14, its value for PNG. The type
    // therefore cannot come from a look at the picture's bytes.
    WriteFile(m_Folder / "cover.png", "picture");
    AddItem<CCoverartAtom>(file, "covr"_4cc, KXString(m_Folder / "cover.png"));
    // The two codes are looked up by the items' display names, and have to be the `©gen` and
    // `disk` that mutagen reads below.
    AddItem<CStandardGenreAtom>(file, CMp4File::GetItemCode(L"Genre"), L"Rock");
    AddItem<CDiskNumAtom>(file, CMp4File::GetItemCode(L"Disc #"), L"1/2");
    ASSERT_TRUE(file.WriteFile());

    // The freeform `Mood` item was never touched on this side, so its value shows that items
    // without a change come through the write.
    EXPECT_EQ(Python(R"(import sys
from mutagen.mp4 import MP4
tags = MP4(sys.argv[1])
print(*(tags[key] for key in '©ART trkn tmpo cpil plID ©gen disk'.split()), tags['covr'][0].imageformat == 14,
      tags['covr'][0].decode(), tags['----:ns:Mood'][0].decode()))",
                     {m_strPath}),
              "['Sigur Rós'] [(5, 12)] [300] False [1099511627776] ['Rock'] [(1, 2)] True picture calm\n");
}

// The order and number of the top-level atoms decide whether a file loads. An atom cut off at the
// end leaves an error text but does not make the load fail.
TEST_F(Files, TheTopLevelIsChecked)
{
    const std::string head = kFileType + MakeMovie("");
    const std::string mediaData = Atom("mdat", "data");
    const std::string uits = Atom("uuid", Hex("99454E27 963A4B56 8E761DB6 8C899CD4"));
    // An example of the positions: the stray `dinf` is reported at 144, which is the 132 bytes of
    // `head` plus the 12 of `mediaData`. Its size of 9 is the header of 8 and the one byte in it.
    const struct
    {
        std::string bytes;
        // What `Load` has to answer. It is separate from the text, because "Read past EOF" comes
        // with a successful load.
        bool sound;
        const char* error;
    } cases[] = {
        {head + uits + Atom("uuid", Zeros(16)) + mediaData, true, ""},
        {head + mediaData + Words({99}) + "free", true, "Read past EOF"},
        {head + Zeros(9) + "mdat" + Zeros(3) + mediaData, true, ""},
        {head + mediaData + Atom("dinf", "x"), false, "CAtom::Read Expected empty size 1, Pos 144, Size 9, dinf\n"},
        {head + MakeMovie(""), false, "Too many MOOV atoms in file"},
        {head + kFileType, false, "Too many FTYP atoms in file"},
        {head + uits + uits, false, "Too many UITS payload atoms in file"},
        {MakeMovie("") + mediaData, true, ""},
        {"", false, "Missing MOOV Atom"},
        {kFileType, false, "Missing MOOV Atom"},
        {head + Words({0}) + "mdatdata", false, "runs to the end of the file"},
        {kFileType + mediaData + Words({0}) + MakeMovie("").substr(4), false,
         "The last MOOV Atom has size 0, which means that it runs to the end of the file"},
        {head + Atom("free", "data"), false, "Missing MDAT Atom"},
        {kFileType + Atom("moov") + mediaData, false, "moov atom has wrong number of mvhd atoms"},
    };
    // One object takes all the cases in turn, so a load also has to clear the atoms and the error
    // text of the one before.
    CMp4File file;
    EXPECT_FALSE(file.Read());
    EXPECT_EQ(file.GetErrorText(), L"Failed to open file");
    for (const auto& c : cases)
    {
        WriteFile(m_strPath, c.bytes);
        EXPECT_EQ(Load(file), c.sound) << c.error;
        // An empty string is part of any text, so this proves nothing for the cases without an
        // error. The next line covers those.
        EXPECT_THAT(file.GetErrorText().ToUTF8(), HasSubstr(c.error));
        EXPECT_EQ(file.GetErrorText().IsEmpty(), !*c.error);
    }
}

// What does not read as atoms stays where it was, however the atoms in front of it move.
TEST_F(Files, BytesThatAreNoAtomsAreWrittenBackAtTheirPlace)
{
    const std::string mediaData = Atom("mdat", "data");
    const std::string payload = Zeros(16) + "payload";
    // `rest` is all that follows the movie, and `error` is the text left by loading the written
    // file again.
    const struct
    {
        std::string rest;
        const char* error;
    } cases[] = {
        {mediaData + Zeros(4) + Atom("uuid", payload), ""},
        {mediaData + Words({0}) + "uuid" + payload, ""},
        {Zeros(9) + "mdat" + Zeros(3) + mediaData + Words({0}) + "free", ""},
        {mediaData + Words({99}) + "free", "Read past EOF"},
        // Behind media data that the search found, what does not read as atoms is searched on, as it was.
        {Zeros(8) + mediaData + Atom("ftyp", "M4A 123456"), ""},
    };
    // The added atom has 8 bytes of header, 4 of version and flags and 4 for a count of zero. All
    // of `rest` therefore moves by 16 bytes.
    const std::string grown = kFileType + MakeMovie(Full("dref", Words({0})));
    for (const auto& [rest, error] : cases)
    {
        WriteFile(m_strPath, kFileType + MakeMovie("") + rest);
        CMp4File file;
        ASSERT_TRUE(Load(file)) << file.GetErrorText();
        // An empty `dref` is the smallest handy way to make the movie grow. Many tests below use
        // it for the same purpose.
        file.GetMovie()->AddChild(std::make_unique<CDREFAtom>(file.GetMovie()));
        ASSERT_TRUE(file.WriteFile()) << file.GetErrorText();
        EXPECT_TRUE(ReadFile(m_strPath) == grown + rest) << error;
        ASSERT_TRUE(Load(file));
        EXPECT_EQ(file.GetErrorText().ToUTF8(), error);
    }

    // A fragment finds its samples by their distance from it, which stays, as does the header form of each atom.
    for (const std::string& mediaData : {Words({0}) + "mdatdata", Large("mdat", 20) + "data"})
    {
        const std::string fragmented = kFileType + MakeMovie("") + Atom("moof") + mediaData;
        WriteFile(m_strPath, fragmented);
        CMp4File file(/*verifyLevel=*/0, /*allowMissingMdat=*/true);
        EXPECT_TRUE(Load(file) && file.WriteFile()) << file.GetErrorText();
        EXPECT_TRUE(ReadFile(m_strPath) == fragmented);
    }
}

TEST_F(Files, AUUIDBehindZerosOutlivesARetagForOtherReaders)
{
    Make(kRecipes[1]);
    // The four zeros do not read as an atom header, so the `uuid` atom can be found only by
    // looking past them.
    const std::string tail = Zeros(4) + Atom("uuid", Zeros(16) + "kept");
    const std::string made = ReadFile(m_strPath);
    WriteFile(m_strPath, made + tail);
    {
        CMp4File file;
        ASSERT_TRUE(Load(file));
        // 200 characters instead of 4, so that the movie grows and everything behind it has to
        // move.
        EXPECT_TRUE(At<CNameAtom>(*ItemList(file).GetChildren()[0]).Set(std::wstring(200, L'n').c_str()));
        ASSERT_TRUE(file.WriteFile()) << file.GetErrorText();
    }
    const std::string written = ReadFile(m_strPath);
    // The tail must be whole and still last, and the file must have grown. Otherwise the write
    // might have changed nothing.
    EXPECT_TRUE(written.ends_with(tail) && written.size() > made.size() + tail.size());
    EXPECT_EQ(Python(R"(import sys
from mutagen.mp4 import MP4
print(len(MP4(sys.argv[1])['\xa9nam'][0])))",
                     {m_strPath}),
              "200\n");
    // Decodes the whole file and throws the result away. Any message at the level of errors makes
    // the test fail.
    EXPECT_EQ(Output({"ffmpeg", "-v", "error", "-i", m_strPath, "-f", "null", "-"}), "");
}

TEST_F(Files, AreLeftAloneWhenWritingWouldLoseSomething)
{
    // The bytes have to load without trouble. It is `change` that makes the write impossible, and
    // then neither the file nor the temporary folder may show a trace of the attempt.
    const auto expectRefusal = [this](const std::string& bytes, const char* error, auto change) {
        SCOPED_TRACE(error);
        WriteFile(m_strPath, bytes);
        CMp4File file(/*verifyLevel=*/0, /*allowMissingMdat=*/true);
        ASSERT_TRUE(Load(file));
        change(file);
        EXPECT_FALSE(file.WriteFile());
        EXPECT_THAT(file.GetErrorText().ToUTF8(), HasSubstr(error));
        EXPECT_EQ(ReadFile(m_strPath), bytes);
        EXPECT_THAT(ListTemporaryFiles(), IsEmpty());
    };
    const std::string start = kFileType + Atom("mdat", "data");
    const auto grow = [](CMp4File& file) { file.GetMovie()->AddChild(std::make_unique<CDREFAtom>(file.GetMovie())); };

    // The second chunk offset, 500, lies far behind the 4 bytes of media data at the front. When
    // the movie grows, nothing tells whether such an offset has to move.
    expectRefusal(start + MakeMovie(MakeTrack({{24, 500}})) + Words({0}) + "mdat" + Zeros(200), "outside every", grow);
    expectRefusal(start + MakeMovie("") + Atom("moof") + Atom("mdat"), "fragments", grow);
    // A second `mvhd` breaks the structure instead of the offsets, so the check has to run at the
    // time of writing as well as on loading.
    expectRefusal(start + MakeMovie(""), "wrong number of mvhd",
                  [](CMp4File& file) { file.GetMovie()->AddMVHD(std::make_unique<CMVHDAtom>(file.GetMovie())); });
}

TEST_F(Files, AFullDiskLeavesTheOldFileAndALaterTryWorks)
{
    const std::string bytes = kFileType + MakeMovie(MakeTrack({{1000}})) + Atom("mdat", std::string(300'000, 's'));
    WriteFile(m_strPath, bytes);
    CMp4File file;
    ASSERT_TRUE(Load(file));
    ASSERT_THAT(ListTemporaryFiles(), IsEmpty());
    // The write breaks off near its start, in the middle of the media data, and one byte before
    // the end.
    for (const size_t room : {size_t{100}, size_t{100'000}, bytes.size() - 1})
    {
        // The comma operator keeps the temporary limit alive until the whole expression ends. It
        // therefore covers `WriteFile` and is gone before the file is read and compared below.
        EXPECT_FALSE((FileSizeLimit(room), file.WriteFile()));
        EXPECT_EQ(file.GetErrorText(),
                  L"The changed file would pass the largest file size that this process may write.");
        EXPECT_TRUE(ReadFile(m_strPath) == bytes);
        EXPECT_THAT(ListTemporaryFiles(), IsEmpty());
    }
    // The same object, after three failures, must still hold what it needs to write the file in
    // full.
    EXPECT_TRUE(file.WriteFile());
    EXPECT_TRUE(ReadFile(m_strPath) == bytes);
}

// Had the refused write already moved the chunk offsets, the write after `Verify` would move them
// again, by 32 bytes in all instead of 16.
TEST_F(Files, AWriteRefusedForWantOfVerifyMovesNothing)
{
    const auto fileWith = [](const std::string& extra) {
        // The movie has the same size whatever offset is in it, so it is first built with 0 to be
        // measured. The 8 bytes are the header of the media data, and the chunk starts 20 bytes
        // further on, at "data".
        const auto start = static_cast<uint32_t>((kFileType + MakeMovie(MakeTrack({{0}}) + extra)).size() + 8);
        return kFileType + MakeMovie(MakeTrack({{start + 20}}) + extra) + Atom("mdat", Zeros(20) + "data");
    };
    WriteFile(m_strPath, fileWith(""));
    CMp4File file;
    // `Open` and `Read` are called directly, to get a file that has not been verified.
    ASSERT_TRUE(file.Open(KXString(m_strPath), /*forWriting=*/false) && file.Read());
    // The second atom, behind the file type.
    auto& movie = At<CMOOVAtom>(*file.GetAtoms()[1]);
    movie.AddChild(std::make_unique<CDREFAtom>(&movie));
    EXPECT_FALSE(file.WriteFile());
    ASSERT_TRUE(file.Verify() && file.WriteFile()) << file.GetErrorText();
    EXPECT_EQ(ReadFile(m_strPath), fileWith(Full("dref", Words({0}))));
}

// A chunk of no bytes may stand right behind the last byte of its media data, and moves with it.
TEST_F(Files, AnEmptyChunkAtTheEndOfTheMediaDataMovesWithIt)
{
    // Two chunks of one sample each: the first of no bytes, the last of as many as given.
    const auto fileWith = [](uint32_t lastSize, const std::string& extra) {
        // The media data has 4 bytes, so `first + 4` is one past its last byte. A chunk of size 0
        // fits there, while one of size 1 would need a byte that the atom does not have.
        const auto track = [&](uint32_t first) {
            return MakeTrack({.offsets = {first, first + 4}, .sizes = {0, lastSize}});
        };
        const auto start = static_cast<uint32_t>((kFileType + MakeMovie(track(0) + extra)).size() + 8);
        return kFileType + MakeMovie(track(start) + extra) + Atom("mdat", "data");
    };
    WriteFile(m_strPath, fileWith(0, ""));
    CMp4File file;
    ASSERT_TRUE(Load(file)) << file.GetErrorText();
    file.GetMovie()->AddChild(std::make_unique<CDREFAtom>(file.GetMovie()));
    ASSERT_TRUE(file.WriteFile()) << file.GetErrorText();
    EXPECT_EQ(ReadFile(m_strPath), fileWith(0, Full("dref", Words({0}))));

    // No atom is added this time. The chunk of one byte gets the write refused even though nothing
    // has to move.
    WriteFile(m_strPath, fileWith(1, ""));
    ASSERT_TRUE(Load(file));
    EXPECT_FALSE(file.WriteFile());
    EXPECT_EQ(file.GetErrorText(), L"A chunk lies outside every MDAT Atom");
}

TEST_F(Files, AWriteThroughALinkChangesTheFileItLeadsTo)
{
    const std::string real = m_Folder / "Song.m4a";
    WriteFile(real, kFileType + MakeMovie("") + Atom("mdat", "data"));
    // A mode set on purpose, so that the check at the end can tell it from a default given to a
    // new file.
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);
    // The target is relative and is resolved from the folder of the link, not from the working
    // directory.
    ASSERT_EQ(symlink("Song.m4a", m_strPath.c_str()), 0);
    CMp4File file;
    ASSERT_TRUE(Load(file));
    file.GetMovie()->AddChild(std::make_unique<CDREFAtom>(file.GetMovie()));
    ASSERT_TRUE(file.WriteFile()) << file.GetErrorText();

    EXPECT_EQ(ReadFile(real), kFileType + MakeMovie(Full("dref", Words({0}))) + Atom("mdat", "data"));
    struct stat status = {};
    // `lstat` looks at the link itself, which must still be one. A write that put a new file in
    // its place would leave the real file unchanged. `stat` on the next line looks at that real
    // file.
    EXPECT_TRUE(lstat(m_strPath.c_str(), &status) == 0 && S_ISLNK(status.st_mode));
    EXPECT_TRUE(stat(real.c_str(), &status) == 0 && (status.st_mode & ALLPERMS) == 0640);
}

// A write keeps the file's owner, group, mode and extended attributes, on the temporary folder's volume or another,
// with files without a name or without, and leaves no copy behind.
TEST_F(Files, AWriteKeepsTheFilesAccess)
{
    // Held in memory on Linux and so normally another volume than the temporary folder. A file
    // cannot be renamed from one volume to another.
    const TempFolder elsewhere("/dev/shm");
    for (const std::string& real : {m_Folder / "Song.m4a", elsewhere / "Song.m4a"})
    {
        for (const bool unnamed : {true, false})
        {
            SCOPED_TRACE(testing::Message() << real << (unnamed ? " unnamed" : " named"));
            // Removes the link of the round before, not the file behind it. Creating a link where
            // one exists would throw.
            std::filesystem::remove(m_strPath);
            WriteFile(real, kFileType + MakeMovie("") + Atom("mdat", "data"));
            // A fatal failure inside a helper ends only the helper. This macro ends the test too,
            // which would otherwise go on with a file that lacks the access to be kept.
            ASSERT_NO_FATAL_FAILURE(GiveAccess(real));
            std::filesystem::create_symlink(real, m_strPath);
            // The guard lives to the end of the round, and so covers the load and the write. It is
            // absent in the rounds that may use files without a name.
            const std::optional<NoUnnamedFiles> none = unnamed ? std::nullopt : std::make_optional<NoUnnamedFiles>();
            CMp4File file;
            ASSERT_TRUE(Load(file));
            file.GetMovie()->AddChild(std::make_unique<CDREFAtom>(file.GetMovie()));
            ASSERT_TRUE(file.WriteFile()) << file.GetErrorText();
            EXPECT_EQ(ReadFile(real), kFileType + MakeMovie(Full("dref", Words({0}))) + Atom("mdat", "data"));
            ExpectAccessGiven(real);
            EXPECT_THAT(ListTemporaryFiles(), IsEmpty());
            // The folder is empty while the real file lies in the other one, and holds just that
            // file afterwards. Anything else would be a leftover of the write.
            EXPECT_THAT(elsewhere.List(), testing::AnyOf(IsEmpty(), testing::ElementsAre("Song.m4a")));
        }
    }
}

// An entry that names no other file stands for this one, as other readers take it.
TEST_F(Files, OffsetsIntoAnotherFileStay)
{
    // The length is given because a plain "\0" literal would become an empty string.
    const std::string nothing(1, '\0');
    // The offsets 32 and 9999 count in b.mov. They must stay as they are, and 9999, far outside
    // this file's media data, must not get the write refused.
    const std::string elsewhere =
        MakeTrack({.offsets = {32, 9999}, .inThisFile = false, .location = "b.mov" + nothing});
    // The media data follows the movie, which grows.
    const auto fileWith = [&](const std::string& added) {
        const auto movie = [&](uint32_t offset) {
            std::string tracks;
            // Both forms of naming nothing: no location at all, and a location of just its
            // terminating zero.
            for (const std::string& location : {std::string(), nothing})
                tracks += MakeTrack({.offsets = {offset}, .inThisFile = false, .location = location});
            return MakeMovie(MakeTrack({{offset}}) + tracks + elsewhere + added);
        };
        // An offset takes the same room whatever its value, so the movie can be measured with 0
        // before the real offset is known.
        const auto offset = static_cast<uint32_t>(kFileType.size() + movie(0).size() + CAtom::kHeaderBytes);
        return kFileType + movie(offset) + Atom("mdat", "data");
    };
    WriteFile(m_strPath, fileWith(""));
    CMp4File file;
    ASSERT_TRUE(Load(file));
    file.GetMovie()->AddChild(std::make_unique<CDREFAtom>(file.GetMovie()));
    ASSERT_TRUE(file.WriteFile()) << file.GetErrorText();
    EXPECT_EQ(ReadFile(m_strPath), fileWith(Full("dref", Words({0}))));
}

TEST_F(Files, OffsetsThatArePushedPast4GiBGet64Bits)
{
    // The second track fits until the first one's table has grown.
    const std::string head = kFileType + MakeMovie(MakeTrack({{5000, 0xFFFFFFF8}}) + MakeTrack({{0xFFFFFFE8}, "vide"}) +
                                                   MakeTrack({{6000}, "text"}));
    // Just the header is written. It claims 4 GiB, so the high offsets lie inside the media data
    // without a file of that size.
    WriteFile(m_strPath, head + Large("mdat", 0x100000000));
    CMp4File file(/*verifyLevel=*/1);
    ASSERT_TRUE(Load(file));
    file.GetMovie()->AddChild(std::make_unique<CDREFAtom>(file.GetMovie()));
    ASSERT_TRUE(file.WriteFile() && Load(file)) << file.GetErrorText();

    // 16 bytes for the `dref`, 8 for the first track's two widened offsets and 4 for the second
    // track's one.
    constexpr uint32_t kGrowth = 16 + 8 + 4;
    const auto offsets = [&](int track) {
        return Written(*file.GetMovie()->GetTracks()[track]->GetSampleTable()->FindChunkOffsets());
    };
    // An entry is a high and a low word. 0xFFFFFFF8 + 28 passes the 32-bit range by 20, which
    // gives 1 and `kGrowth - 8`. The 5000 is widened along with it, since a table has one width
    // for all its entries.
    EXPECT_EQ(offsets(0), Full("co64", Words({2, 0, 5000 + kGrowth, 1, kGrowth - 8})));
    EXPECT_EQ(offsets(1), Full("co64", Words({1, 1, kGrowth - 24})));
    // The third track is moved but keeps its 32-bit table, as its own offset still fits.
    EXPECT_EQ(offsets(2), Full("stco", Words({1, 6000 + kGrowth})));
}

TEST_F(Container, ThirteenPacketsMakeExactlyThisFile)
{
    std::vector<uint32_t> frames(12, 4096);
    frames.push_back(1000);
    // A zone hours away from UTC, with summer time all year. A creation time taken from the local
    // clock would fall outside the range checked below.
    setenv("TZ", "XST-5XDT,0,365", 1);
    const uint64_t before = std::time(nullptr);
    CMOOVAtom& movie = BuildAndLoad(96000, frames);
    unsetenv("TZ");

    const auto stamps = [&](const char* path) {
        // MP4 counts seconds from 1904 and `time` from 1970, with 2082844800 seconds between them.
        const uint64_t time = At<CTimedHeaderAtom>(movie, path).GetCreationTime();
        EXPECT_THAT(time - 2082844800, testing::AllOf(testing::Ge(before), testing::Le(std::time(nullptr))));
        // The creation time is used for both fields, so a modification time that differs makes the
        // comparison of the file fail.
        return Words({static_cast<uint32_t>(time), static_cast<uint32_t>(time)});
    };
    const std::string matrix = Words({0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000});
    // The 13 packets have 1 + 2 + ... + 13 = 91 bytes, and the frames are 12 * 4096 + 1000 =
    // 50152. The result is 1393, rounded down.
    const uint32_t bitRate = 91 * 8 * 96000 / 50152;
    const std::string config = Full("alac", Hex("00001000 00 00 28 0a 0e 00 00ff") + Words({0, bitRate, 96000}));
    // Chunks take 5, 5 and 3 packets, so `stsc` has one run from chunk 1 and another from chunk 3.
    // The first 5 packets have 15 bytes and the first 10 have 55, which gives the distances in
    // `stco`.
    const std::string table =
        Atom("stbl", Full("stsd", Words({1}) + Atom("alac", Words({0, 1, 0, 0, 0x20010, 0, 0}) + config)) +
                         Full("stts", Words({2, 12, 4096, 1, 1000})) + Full("stsc", Words({2, 1, 5, 1, 3, 3, 1})) +
                         Full("stsz", Words({0, 13, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13})) +
                         Full("stco", Words({3, 658, 658 + 15, 658 + 55})));
    const std::string media =
        Full("mdhd", stamps("trak/mdia/mdhd") + Words({96000, 50152, 0x55C40000})) +
        Full("hdlr", Zeros(4) + "soun" + Zeros(14)) +
        Atom("minf",
             Full("smhd", Zeros(4)) + Atom("dinf", Full("dref", Words({1}) + Atom("url ", Words({1})))) + table);
    // Built with `Atom` because its flags are 7, where `Full` puts zeros.
    const std::string trackHeader =
        Atom("tkhd", Words({7}) + stamps("trak/tkhd") + Words({1, 0, 50152, 0, 0, 0, 0x1000000}) + matrix + Zeros(8));
    const std::string movieHeader = Full("mvhd", stamps("mvhd") + Words({96000, 50152, 0x10000, 0x1000000, 0, 0}) +
                                                     matrix + Zeros(24) + Words({2}));
    std::string packets;
    // `size` serves as the count and as the byte to repeat.
    for (char size = 1; size <= 13; ++size)
        packets.append(size, size);

    EXPECT_EQ(table.size(), 268u);
    // The first chunk offset depends on this: 32 bytes of file type, 618 of movie and 8 of media
    // data header make 658.
    EXPECT_EQ(movie.GetSize(), 618u);
    EXPECT_EQ(ReadFile(m_strPath), Atom("ftyp", "M4A " + Zeros(4) + "M4A mp42isom" + Zeros(4)) +
                                       Atom("moov", movieHeader + Atom("trak", trackHeader + Atom("mdia", media))) +
                                       Atom("mdat", packets));
}

TEST_F(Container, FullChunksNoPacketsAndNoRate)
{
    const char* const runs = "trak/mdia/minf/stbl/stsc";
    // Ten packets fill two chunks of 5 exactly, so one run is enough and no entry for a shorter
    // last chunk may follow.
    EXPECT_EQ(Written(At(BuildAndLoad(44100, std::vector<uint32_t>(10, 4096)), runs)),
              Full("stsc", Words({1, 1, 5, 1})));
    EXPECT_EQ(Written(At(BuildAndLoad(48000, {}), runs)), Full("stsc", Words({0})));
    // With no packets the movie's timescale is 44100, although the container was built for 48000.
    EXPECT_EQ(m_File.GetMovie()->GetTimescale(), 44100u);

    WriteFile(m_strPath, "precious");
    // A rate of 0 has to be refused before the file at the path is opened for writing, or its old
    // content would be lost.
    EXPECT_FALSE(Build(m_File, 0, {1}));
    EXPECT_EQ(ReadFile(m_strPath), "precious");
}

TEST_F(Container, ReachesAnotherVolumeThanTheTemporaryFolder)
{
    // The space, the quote and the dollar sign would be changed or split if the path ever went
    // through a shell unquoted. The process id keeps runs at the same time apart.
    m_strPath = "/dev/shm/orvane-test-" + std::to_string(getpid()) + " it's $far.m4a";
    EXPECT_TRUE(Build(m_File, 44100, {4096, 7}) && Load(m_File)) << m_File.GetErrorText();
    // The two packets have 1 and 2 bytes, each filled with its own size.
    EXPECT_THAT(ReadFile(m_strPath), testing::EndsWith(Atom("mdat", "\1\2\2")));
    EXPECT_THAT(ListTemporaryFiles(), IsEmpty());
    // The path lies outside the fixture's own folder, so the test removes the file itself.
    std::filesystem::remove(m_strPath);
}

TEST_F(Container, HeadersWidenOnlyForADurationBeyond32Bits)
{
    // 0x80000000 + 0x7FFFFFFF is 0xFFFFFFFF, the last value of 32 bits. One more frame needs 64.
    for (const uint32_t last : {0x7FFFFFFFu, 0x80000000u})
    {
        CMOOVAtom& movie = BuildAndLoad(192000, {0x80000000, last});
        for (const char* path : {"mvhd", "trak/tkhd", "trak/mdia/mdhd"})
        {
            const auto& header = At<CTimedHeaderAtom>(movie, path);
            EXPECT_EQ(header.GetDuration(), uint64_t{0x80000000} + last);
            // The shift gives 0 for the first value and 1 for the second, which is the header
            // version expected for each.
            EXPECT_EQ(header.GetVersion(), last >> 31);
        }
    }
}

TEST_F(Container, PacketsPast4GiBKeepTheirPositions)
{
    CMOOVAtom movie(nullptr);
    CMDATAtom mediaData(Stream(""), nullptr);
    // The builder is used without a file. It is told only the size of each packet, so 11 GB of
    // sound need no memory or disk.
    CALACTrackBuilder builder(movie, mediaData, {WAVE_FORMAT_PCM, 2, 44100, 0, 4, 16, 0});
    for (int i = 0; i < 11; ++i)
        builder.AddSample(1'000'000'000, 4096);
    ALACSpecificConfig config;
    builder.Finish(config, 0);

    // Written out and parsed again, so the check covers the table as stored and not just as held
    // in memory.
    auto& written = Parse<CMOOVAtom>(Written(movie));
    written.Verify(nullptr, /*level=*/1);
    EXPECT_EQ(At<CCO64Atom>(written, "trak/mdia/minf/stbl/co64").NumberChunks(), 3u);
    // Index 9 has nine packets of 1,000,000,000 bytes in front of it. The 11 packets take three
    // chunks, of 5, 5 and 1.
    EXPECT_EQ(written.GetTracks()[0]->GetSampleTable()->GetSamplePosition(9), 9'000'000'000u);
}

// ffmpeg takes a track that runs past the end of the movie, or whose size is 0, to end with the movie. Its chunk
// offsets are then among the bytes that do not read as atoms, and must not lose the media data they point at.
TEST_F(Files, ATrackThatCannotBeDelimitedKeepsItsMediaDataWhereItWas)
{
    const struct
    {
        const char* options;
        // A plain function pointer, which the lambdas convert to because they capture nothing.
        uint32_t (*size)(uint32_t size, uint32_t movieSize);
        // True where the media data lies behind the movie. Growth would then move it, while the
        // offsets to correct are out of reach, so the write has to be refused.
        bool moves;
    } cases[] = {
        {"-c:a alac -movflags +faststart -f ipod", [](uint32_t, uint32_t) { return 0u; }, true},
        {"-c:a aac -movflags +faststart -f ipod", [](uint32_t, uint32_t movie) { return movie; }, true},
        {"-c:a alac -f ipod", [](uint32_t, uint32_t) { return 0u; }, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.options);
        // `Make` uses neither the name nor the audio type, so both are left empty.
        const std::string bytes = MakeWithTrackSize({"", c.options, 0}, c.size);
        const std::string frames = Decode();
        // Shows that ffmpeg decoded frames of stream 0. Two empty outputs would be equal too and
        // prove nothing.
        ASSERT_THAT(frames, HasSubstr("0,"));

        CMp4File file;
        ASSERT_TRUE(Load(file)) << file.GetErrorText();
        file.GetMovie()->AddChild(std::make_unique<CDREFAtom>(file.GetMovie()));
        EXPECT_EQ(file.WriteFile(), !c.moves) << file.GetErrorText();
        if (c.moves)
        {
            EXPECT_THAT(file.GetErrorText().ToUTF8(), HasSubstr("could not be read"));
            // A second try on the same object must not get through where the first was refused.
            EXPECT_FALSE(file.WriteFile());
            EXPECT_TRUE(ReadFile(m_strPath) == bytes);
            EXPECT_THAT(ListTemporaryFiles(), IsEmpty());
        }
        else
            EXPECT_GT(ReadFile(m_strPath).size(), bytes.size());
        EXPECT_EQ(Decode(), frames);
    }
}

TEST_F(Container, ATrackWhoseSizeIsOneTooLargeKeepsItsMediaData)
{
    ASSERT_TRUE(Build(m_File, 44100, std::vector<uint32_t>(8, 4096)));
    std::string bytes = ReadFile(m_strPath);
    const size_t track = bytes.find("trak") - 4;
    // The size is stored big-endian, so its fourth byte is the lowest. This adds 1 as long as that
    // byte is not 0xFF. The track is the last atom of this movie, so it now runs past the movie's
    // end.
    ++bytes[track + 3];
    WriteFile(m_strPath, bytes);
    CMp4File file;
    ASSERT_TRUE(Load(file)) << file.GetErrorText();
    file.GetMovie()->AddChild(std::make_unique<CDREFAtom>(file.GetMovie()));
    EXPECT_FALSE(file.WriteFile());
    EXPECT_TRUE(ReadFile(m_strPath) == bytes);
}

TEST_F(Files, AnEntryThatNamesNoFileDecodesTheSameAfterTheMovieHasGrown)
{
    Make(kRecipes[2]);
    std::string bytes = ReadFile(m_strPath);
    // Behind the 4 bytes of the type come one of version and three of flags. Offset 7 is the
    // lowest flag byte, whose bit says that the media is in this same file. With it cleared and no
    // location given, the entry names no file.
    bytes[bytes.rfind("url ") + 7] = 0;
    WriteFile(m_strPath, bytes);
    const Command decode = {"ffmpeg", "-v", "error", "-i", m_strPath, "-f", "framemd5", "-"};
    const std::string frames = Output(decode);
    CMp4File file;
    ASSERT_TRUE(Load(file));
    EXPECT_TRUE(At<CNameAtom>(*ItemList(file).GetChildren()[0]).Set(std::wstring(200, L'n').c_str()));
    ASSERT_TRUE(file.WriteFile()) << file.GetErrorText();
    EXPECT_EQ(Output(decode), frames);
}

TEST_F(Files, ASetReplacesEveryValueThatMutagenWrote)
{
    Make(kRecipes[1]);
    // With a second argument the script first stores two values for each tag. It prints both tags
    // either way, so one script serves before and after the write.
    const char* const script = R"(import sys
from mutagen.mp4 import MP4
file = MP4(sys.argv[1])
if len(sys.argv) > 2:
    file['©nam'] = ['T1', 'T2']
    file['tmpo'] = [120, 121]
    file.save()
print(file['©nam'], file['tmpo']))";
    EXPECT_EQ(Python(script, {m_strPath, "write"}), "['T1', 'T2'] [120, 121]\n");
    CMp4File file;
    ASSERT_TRUE(Load(file));
    EXPECT_TRUE(At<CTagAtomBase>(ItemList(file), "©nam").Set(L"New"));
    EXPECT_TRUE(At<CTagAtomBase>(ItemList(file), "tmpo").Set(L"120"));
    ASSERT_TRUE(file.WriteFile()) << file.GetErrorText();
    EXPECT_EQ(Python(script, {m_strPath}), "['New'] [120]\n");
}

// Other readers take these files, so they are read, and what they hold is kept.
TEST_F(Files, ReservedBytesThatAreNotZeroAndAMissingFileTypeAreKept)
{
    Make(kRecipes[1]);
    const std::string made = ReadFile(m_strPath);
    // Turns an offset within an atom into a position in the file. The offset counts from the size
    // field, 4 bytes in front of the type.
    const auto fieldOf = [&](const char* type, size_t offset) { return made.find(type) - 4 + offset; };
    // 12 bytes are the size, the type and the version with flags. In `tkhd` three fields of 4
    // bytes follow before the reserved one. In `mdhd` there are four such fields and the 2 bytes
    // of the language.
    const struct
    {
        const char* what;
        size_t at;
        std::string bytes;
    } cases[] = {
        {"no ftyp", 4, "free"},
        {"tkhd", fieldOf("tkhd", 12 + 12), "\1"},
        {"mdhd", fieldOf("mdhd", 12 + 18), "\1"},
        {"sample entry", fieldOf("mp4a", 8), "\1"},
    };
    const Command decode = {"ffmpeg", "-v", "error", "-i", m_strPath, "-f", "framemd5", "-"};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string bytes = made;
        bytes.replace(c.at, c.bytes.size(), c.bytes);
        WriteFile(m_strPath, bytes);
        // Taken from the altered file, so that the write is measured against what ffmpeg made of
        // that same input.
        const std::string frames = Output(decode);
        CMp4File file;
        ASSERT_TRUE(Load(file)) << file.GetErrorText();
        EXPECT_TRUE(At<CNameAtom>(*ItemList(file).GetChildren()[0]).Set(L"A longer title"));
        ASSERT_TRUE(file.WriteFile()) << file.GetErrorText();
        const std::string written = ReadFile(m_strPath);
        // The position still holds after the title has grown, because these fields lie in front of
        // it.
        EXPECT_EQ(written.substr(c.at, c.bytes.size()), c.bytes);
        EXPECT_EQ(Output(decode), frames);
        EXPECT_EQ(Python(R"(import sys
from mutagen.mp4 import MP4
print(MP4(sys.argv[1])['\xa9nam'][0]))",
                         {m_strPath}),
                  "A longer title\n");
    }
}

// ffmpeg plays a track whose size reaches a few bytes into the atom behind it: it ends where its atoms do.
TEST_F(Files, WhatOtherReadersTakeIsWrittenOrRefusedInWords)
{
    const struct
    {
        const char* name;
        // Takes its own copy of the bytes and answers the damaged ones.
        std::string (*damage)(std::string bytes);
        const char* error; // Empty where the file is written.
    } cases[] = {
        {"stray bytes between the movie and the media data",
         [](std::string bytes) {
             // The chunks keep their place in the media data.
             const size_t table = bytes.find("stco") + 8;
             const uint32_t count = LoadBigEndian<uint32_t>(Bytes(bytes) + table);
             // Three bytes are put in front of the media data below, so each chunk starts 3 bytes
             // later than its entry said.
             for (size_t entry = table + 4; entry < table + 4 + 4 * count; entry += 4)
                 bytes.replace(entry, 4, Words({LoadBigEndian<uint32_t>(Bytes(bytes) + entry) + 3}));
             return bytes.insert(bytes.find("mdat") - 4, "xyz");
         },
         ""},
        {"media data of size 0 at the end",
         [](std::string bytes) { return bytes.replace(bytes.rfind("mdat") - 4, 4, Words({0})); },
         "runs to the end of the file"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(m_strPath);
        Make(kRecipes[1]);
        const std::string bytes = c.damage(ReadFile(m_strPath));
        WriteFile(m_strPath, bytes);
        // Makes sure that another reader does take the damaged file, which is the reason for
        // testing it.
        ASSERT_EQ(Output({"ffprobe", "-v", "error", "-show_entries", "format_tags=title", "-of", "csv=p=0", m_strPath}),
                  "Tune\n");
        CMp4File file;
        const bool loaded = Load(file);
        if (*c.error)
        {
            EXPECT_FALSE(loaded);
            EXPECT_THAT(file.GetErrorText().ToUTF8(), HasSubstr(c.error));
            EXPECT_TRUE(ReadFile(m_strPath) == bytes);
            // A file that was refused is not changed, so the checks of a written one do not apply.
            continue;
        }
        ASSERT_TRUE(loaded) << file.GetErrorText();
        const std::string frames = Decode();
        EXPECT_TRUE(At<CNameAtom>(*ItemList(file).GetChildren()[0]).Set(std::wstring(200, L'n').c_str()));
        ASSERT_TRUE(file.WriteFile()) << file.GetErrorText();
        EXPECT_EQ(Decode(), frames);
        EXPECT_EQ(Python(R"(import sys
from mutagen.mp4 import MP4
print(len(MP4(sys.argv[1])['\xa9nam'][0])))",
                         {m_strPath}),
                  "200\n");
        // The stray bytes stay in front of the media data.
        const std::string written = ReadFile(m_strPath);
        const size_t stray = written.find("xyz");
        ASSERT_NE(stray, std::string::npos);
        // 3 stray bytes and the 4 of the size field lie in front of the type.
        EXPECT_EQ(written.substr(stray + 7, 4), "mdat");
    }
}

TEST_F(Files, ATrackThatReachesIntoTheNextAtomOrEndsInItsOwnLastIsReadAndWrittenWithItsOwnSize)
{
    using Resize = uint32_t (*)(uint32_t track, uint32_t movie);
    // The number says by how many bytes the size is too large, or too small where negative. It
    // repeats what the lambda does, because a plain function pointer cannot capture it, so the two
    // have to be changed together.
    const std::pair<int, Resize> sizes[] = {{1, [](uint32_t track, uint32_t) { return track + 1; }},
                                            {7, [](uint32_t track, uint32_t) { return track + 7; }},
                                            {-1, [](uint32_t track, uint32_t) { return track - 1; }},
                                            {-7, [](uint32_t track, uint32_t) { return track - 7; }},
                                            {-8, [](uint32_t track, uint32_t) { return track - 8; }},
                                            {-9, [](uint32_t track, uint32_t) { return track - 9; }},
                                            {-100, [](uint32_t track, uint32_t) { return track - 100; }}};
    for (const Recipe& recipe : {kRecipes[0], kRecipes[1], kRecipes[2]})
    {
        for (const auto& [over, resize] : sizes)
        {
            SCOPED_TRACE(testing::Message() << recipe.name << " " << over);
            const std::string bytes = MakeWithTrackSize(recipe, resize);
            const size_t track = bytes.find("trak") - 4;
            // The stated size less `over` gives the track's true end, where `udta` has to start.
            // This confirms both the layout that ffmpeg chose and the pairing in `sizes`.
            ASSERT_EQ(bytes.substr(track + LoadBigEndian<uint32_t>(Bytes(bytes) + track) - over + 4, 4), "udta");
            // Other readers lose the end of a track that is short by more than its last table.
            std::string whole = bytes;
            // The true size is put back for the reference decoding, and the damaged bytes return
            // to the path before the load.
            whole.replace(track, 4, Words({LoadBigEndian<uint32_t>(Bytes(bytes) + track) - over}));
            WriteFile(m_strPath, whole);
            const std::string frames = Decode();
            ASSERT_THAT(frames, HasSubstr("0,"));
            WriteFile(m_strPath, bytes);

            CMp4File file;
            ASSERT_TRUE(Load(file)) << file.GetErrorText();
            EXPECT_TRUE(At<CNameAtom>(*ItemList(file).GetChildren()[0]).Set(std::wstring(300, L'n').c_str()));
            ASSERT_TRUE(file.WriteFile()) << file.GetErrorText();
            const std::string written = ReadFile(m_strPath);
            // The written size must be the true one, neither the damaged one nor one that takes in
            // bytes of `udta`.
            EXPECT_EQ(LoadBigEndian<uint32_t>(Bytes(written) + written.find("trak") - 4),
                      LoadBigEndian<uint32_t>(Bytes(bytes) + track) - over);
            EXPECT_EQ(Decode(), frames);
            CMp4File reopened;
            ASSERT_TRUE(Load(reopened)) << reopened.GetErrorText();
            KXString title;
            EXPECT_TRUE(At<CTagAtomBase>(ItemList(reopened), "\u00a9nam").Get(title));
            // This string is not raw, so C++ resolves the escape and Python gets the sign itself.
            EXPECT_EQ(
                Python("import sys\nfrom mutagen.mp4 import MP4\nprint(MP4(sys.argv[1])['\u00a9nam'][0])", {m_strPath}),
                title.ToUTF8() + "\n");
        }
    }
}

TEST_F(Files, ATrackShortOfItsLastAtomWhereNoAtomStartsBehindThatIsRefusedInWords)
{
    for (const uint32_t under : {1u, 8u, 100u})
    {
        SCOPED_TRACE(under);
        std::filesystem::remove(m_strPath);
        Make(kRecipes[0]);
        std::string bytes = ReadFile(m_strPath);
        const size_t movie = bytes.find("moov") - 4, track = bytes.find("trak") - 4;
        const auto sizeAt = [&](size_t at) { return LoadBigEndian<uint32_t>(Bytes(bytes) + at); };
        // Three stray bytes between the track's last atom and the atom behind it.
        bytes.insert(track + sizeAt(track), "\x01\x02\x03");
        // The movie takes in the stray bytes, so that its own end still fits and the track alone
        // is at fault.
        bytes.replace(movie, 4, Words({sizeAt(movie) + 3}));
        bytes.replace(track, 4, Words({sizeAt(track) - under}));
        WriteFile(m_strPath, bytes);

        CMp4File file;
        EXPECT_FALSE(Load(file));
        // The text has to name the track's position in the file and the exact shortfall, here 1, 8
        // or 100.
        EXPECT_EQ(file.GetErrorText().ToUTF8(),
                  "trak atom at byte " + std::to_string(track) + " is " + std::to_string(under) +
                      " bytes short of its last atom, mdia, and no atom starts where that one ends");
        EXPECT_TRUE(ReadFile(m_strPath) == bytes);
    }
}
