/*
 * Builds WAVE files byte by byte, in RIFF and in RF64 form, has CWAVInfo change their tags, and
 * checks what is then on the disk. The usual path is a string of chunks written to m_strPath,
 * opened, changed with Set, saved by SaveMetadataChanges or Close, then opened again and compared:
 * fields, chunk order, audio, sizes. A save either works in place or writes a copy that replaces
 * the file, and both kinds are driven into failures by streams that count or refuse writes, by a
 * file-size limit and by killed child processes. mutagen, ffprobe and ffmpeg act as readers that
 * share no code with CWAVInfo.
 */
#include "tests/tags/TagFixtures.h"

#include "audio/ByteOrder.h"
#include "core/app/COptionsHelper.h"
#include "tests/support/Access.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/KeptAccess.h"
#include "tests/support/NoUnnamedFiles.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <signal.h>
#include <sstream>
#include <sys/wait.h>

namespace test
{
namespace
{

using testing::HasSubstr;

// Odd, so that the data chunk has a pad byte.
const std::string kAudio = Noise(3003);
// One channel of 24 bits makes blocks of 3 bytes, so the 3003 bytes of kAudio are 1001 whole
// blocks and still an odd number of bytes.
const std::string kFormat = Chunk("fmt ", FormatFields(WAVE_FORMAT_PCM, 1, 48000, 24));
// Far more than the 100 bytes of padding that TagChunk leaves by default, so a tag that takes this
// as its name cannot keep its size.
const std::string kLongText(5000, 'g');

std::string TagChunk(size_t padding = 100)
{
    // The id is in capitals, while a chunk that a save creates for a tag is named "id3 ", so the
    // tests can tell a kept chunk from a new one. The s suffix is needed because the text starts
    // with a zero byte, the encoding byte of the frame, and a plain literal would end there.
    return Chunk("ID3 ", Tag(3, Frame(3, "TALB", "\0Album"s), padding));
}

// What a layout's test does to the file. The values are only turned into Set calls and a padding
// size in NoEditOfAnyLayoutHarmsTheAudio; other tests use some of them to choose what to save.
enum class Edit
{
    // Sets a four-letter name, which a tag with 101 bytes of padding takes without growing. Where
    // the layout has no tag, one has to be made.
    Fit,
    // Sets kLongText as the name, so the tag needs more room than it has.
    Grow,
    // Starts from a tag with 300001 bytes of padding and sets the short name. The saved file has
    // to be smaller than the one before.
    Shrink,
    // Takes out the ID3v2 tags, two of them if there are two, and leaves the UITS and LIST chunks.
    Remove,
    // Changes the UITS payload alone; the name is not set.
    UITS,
    FitAndUITS,
};

// Chunks are given by their initials: format, data, id3, UITS, LIST.
struct Layout
{
    // The order in the file that is built. A letter may come twice: "fIdIL" has one tag in front
    // of the audio and one behind it.
    std::string before;
    Edit edit;
    std::string after;
};

// For example, {"fId", Grow, "fdI"} says that a tag in front of the audio that no longer fits goes
// behind it, while {"fIdL", Fit, "fIdL"} says that one that fits stays. {"fIUd", FitAndUITS,
// "fIdU"} has both: the tag keeps its place and the changed payload moves behind the audio.
const Layout kLayouts[] = {
    {"fd", Edit::Fit, "fdi"},           {"fUd", Edit::Fit, "fdiU"},     {"fdI", Edit::Fit, "fdI"},
    {"fIdL", Edit::Fit, "fIdL"},        {"fdI", Edit::Grow, "fdI"},     {"fId", Edit::Grow, "fdI"},
    {"IfLd", Edit::Grow, "fLdI"},       {"fUId", Edit::Grow, "fUdI"},   {"fdILU", Edit::Grow, "fdLUI"},
    {"fIdL", Edit::Shrink, "fdLI"},     {"fdI", Edit::Shrink, "fdI"},   {"fIUd", Edit::Remove, "fUd"},
    {"fdIL", Edit::Remove, "fdL"},      {"fIdIL", Edit::Remove, "fdL"}, {"fdL", Edit::Remove, "fdL"},
    {"fdI", Edit::UITS, "fdIU"},        {"fUdI", Edit::UITS, "fdIU"},   {"fIUd", Edit::FitAndUITS, "fIdU"},
    {"fUId", Edit::FitAndUITS, "fdiU"},
};

// Turns short strings of initials into files and files back into initials, so that an expected
// layout can be written as one word. The file under test is m_strPath, "song.wav" in m_Folder, and
// the tests that list the folder rely on that name.
class WaveSaving : public WaveTest
{
protected:
    static std::string Build(const std::string& initials, const std::string& audio, bool rf64, size_t padding = 100)
    {
        // The keys are the letters that may be used; at() throws for another one, so a mistyped
        // layout ends the test instead of giving a file that lacks a chunk. "old" and "Eve" have
        // three letters, which gives their chunks a pad byte as well.
        const std::map<char, std::string> chunks = {{'f', kFormat},
                                                    {'d', rf64 ? DataChunk64(audio) : Chunk("data", audio)},
                                                    {'I', TagChunk(padding)},
                                                    {'U', Chunk("UITS", "old")},
                                                    {'L', Chunk("LIST", "INFO" + Chunk("IENG", "Eve"))}};
        std::string body;
        for (const char initial : initials)
            body += chunks.at(initial);
        return rf64 ? Rf64(body, audio.size()) : Riff(body);
    }

    // Gives one letter for each chunk in the order of the walk, to be compared with Layout::after.
    static std::string Initials(const CWAVInfo& wave)
    {
        std::string initials;
        for (const CIFFChunk& chunk : wave.GetChunks())
            initials += static_cast<char>(chunk.m_nID);
        return initials;
    }

    // Opens the file, sets a long name and saves it under a file-size limit that the save would pass: the save fails,
    // names the limit, and leaves the file as it was and nothing beside it.
    void ExpectASaveBeyondTheSizeLimitLeavesTheFile(CWAVInfo& wave, const std::string& file)
    {
        // A fatal assertion ends only this function, so a caller has to wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_EQ(Open(wave), 0);
        ASSERT_TRUE(wave.Set(L"Name", KXString(kLongText)));
        {
            // A hundred bytes above the present size: the file as it is would pass, but not with
            // 5000 more for the name. The block ends the limit before the checks, and a later
            // Close by the caller can then save the change, which is still pending.
            const FileSizeLimit limit(file.size() + 100);
            EXPECT_FALSE(wave.SaveMetadataChanges(/*remove=*/false));
        }
        EXPECT_THAT(wave.GetLastError().ToUTF8(), HasSubstr("largest file size"));
        EXPECT_TRUE(ReadFile(m_strPath) == file);
        EXPECT_EQ(m_Folder.List(), std::vector<std::string>{"song.wav"});
    }

    // The root's size counts everything behind its own first 8 bytes, including bytes at the end
    // that belong to no chunk. It reads the whole file into memory, so it is meant for small
    // files.
    void ExpectRootSizeIsRight() const
    {
        const std::string file = ReadFile(m_strPath);
        // In RF64 the 32-bit field at 4 must say that the size is unknown, and the true one is the
        // 64-bit field at 20: 12 bytes of root header, then 8 of the ds64 chunk's own header. A
        // file of 4000 bytes has 3992 there, or at 4 if it is RIFF.
        if (file.starts_with("RF64"))
            EXPECT_EQ(file.substr(4, 4) + file.substr(20, 8),
                      Little(kChunkSizeUnknown, 4) + Little(file.size() - 8, 8));
        else
            EXPECT_EQ(file.substr(4, 4), Little(file.size() - 8, 4));
    }

    // One run of ffmpeg gives the checksum of every file's audio.
    static std::vector<std::string> AudioChecksums(const std::vector<std::string>& paths)
    {
        // For two paths the command becomes ffmpeg -v error -i A -i B -map 0:a -map 1:a -c copy -f
        // streamhash -, so the inputs have to be complete before the first map names one by its
        // index.
        Command command = {"ffmpeg", "-v", "error"};
        for (const std::string& path : paths)
            command.insert(command.end(), {"-i", path});
        for (size_t input = 0; input < paths.size(); ++input)
            command.insert(command.end(), {"-map", std::to_string(input) + ":a"});
        // With copy the packets are hashed as they are stored, without being decoded, so a single
        // changed or lost byte of audio shows. There is one line of output for each mapped stream,
        // in the order of the paths.
        command.insert(command.end(), {"-c", "copy", "-f", "streamhash", "-"});
        std::istringstream lines(Output(command));
        std::vector<std::string> checksums;
        for (std::string line; std::getline(lines, line);)
            checksums.push_back(line.substr(line.find('=')));
        return checksums;
    }
};

// The ids of the chunks that the tests write.
constexpr std::string_view kKnownIDs[] = {"fmt ", "data", "LIST", "id3 ", "ID3 ", "UITS", "odd "};

// The chunks of a RIFF file, each its header and body, as a walk finds them that takes a pad byte to be missing where
// a chunk that the tests write starts without it and none starts with it. It stops where the next chunk would run past
// the end of the file.
std::vector<std::string> ChunksOf(const std::string& file)
{
    // The size is 4 bytes behind the id. Nothing is checked here, so the loop tests that 8 bytes
    // are left before it asks for a size.
    const auto sizeAt = [&](size_t position) {
        return LoadLittleEndian<uint32_t>(reinterpret_cast<const uint8_t*>(file.data()) + position + 4);
    };
    // substr throws if the position is past the end. The first call below gets at most the file's
    // size, which gives an empty string, and the second is made only where a four-letter id was
    // found, so one byte further is inside the file too.
    const auto known = [&](size_t position) { return std::ranges::count(kKnownIDs, file.substr(position, 4)) > 0; };
    std::vector<std::string> chunks;
    // The first chunk starts behind the root's id, its size and "WAVE", 12 bytes. In an RF64 file
    // that chunk is the ds64 record.
    for (size_t position = 12; position + 8 <= file.size() && position + 8 + sizeAt(position) <= file.size();)
    {
        const size_t bytes = 8 + sizeAt(position);
        chunks.push_back(file.substr(position, bytes));
        // An example: a data chunk with 4001 bytes of audio has 4009 with its header. If "LIST"
        // starts right there and no known id starts one byte later, the pad byte is missing and
        // the walk goes on 4009 bytes further, otherwise 4010. The strings that are returned hold
        // no pad byte in either case.
        const bool padMissing = bytes % 2 != 0 && known(position + bytes) && !known(position + bytes + 1);
        position += bytes + (padMissing ? 0 : bytes % 2);
    }
    return chunks;
}

// The same walk for mutagen, which reads the ID3v2 tag of the chunk that it finds, and the INFO list: title, artist,
// INAM and IART of each file.
std::vector<std::string> TheirFields(const std::vector<std::string>& paths)
{
    // The script repeats the rules of ChunksOf, so its list of ids and its test for a missing pad
    // byte have to change together with the C++ ones. It needs no guard at the end of the file
    // because a Python slice past the end is just shorter. A field that is absent prints as a
    // dash: a file with a title in its tag and an INFO list may give New|-|abc|Someone.
    std::istringstream lines(Python(R"(
import io, sys
from mutagen.id3 import ID3
known = [b'fmt ', b'data', b'LIST', b'id3 ', b'ID3 ', b'UITS', b'odd ']
for path in sys.argv[1:]:
    b = open(path, 'rb').read()
    fields, position = {}, 12
    while position + 8 <= len(b) and position + 8 + int.from_bytes(b[position + 4:position + 8], 'little') <= len(b):
        id, size = b[position:position + 4], int.from_bytes(b[position + 4:position + 8], 'little')
        body = b[position + 8:position + 8 + size]
        if id in [b'id3 ', b'ID3 ']:
            tag = ID3(io.BytesIO(body))
            fields.update({key: str(tag[key]) for key in ['TIT2', 'TPE1'] if key in tag})
        if id == b'LIST' and body.startswith(b'INFO'):
            rest = body[4:]
            while len(rest) >= 8:
                entry, length = rest[:4].decode(), int.from_bytes(rest[4:8], 'little')
                fields[entry] = rest[8:8 + length].rstrip(b'\0').decode()
                rest = rest[8 + length + length % 2:]
        end = position + 8 + size
        position = end if size % 2 and b[end:end + 4] in known and b[end + 1:end + 5] not in known else end + size % 2
    print('|'.join(fields.get(key, '-') for key in ['TIT2', 'TPE1', 'INAM', 'IART']))
)",
                                    paths));
    std::vector<std::string> fields;
    for (std::string line; std::getline(lines, line);)
        fields.push_back(line);
    return fields;
}

// How mutagen and ffprobe read the title, artist and album.
std::string TheirTags(const std::string& path)
{
    // Prints the three values with a space between them and a dash for one that is missing. A file
    // without a tag gives None for tags, hence the empty dictionary.
    const std::string ours = Python(R"(
import sys
from mutagen.wave import WAVE
tags = WAVE(sys.argv[1]).tags or {}
print(*[str(tags[id]) if id in tags else '-' for id in ['TIT2', 'TPE1', 'TALB']], end=''))",
                                    {path});
    // The options leave out section and key names, so the values alone remain, joined by bars. A
    // tagged file gives "New Artist Album | New|Artist|Album" in all.
    const std::string ffprobe = Output(
        {"ffprobe", "-v", "error", "-show_entries", "format_tags=title,artist,album", "-of", "compact=p=0:nk=1", path});
    // Cuts the line ends. If ffprobe prints nothing, the search gives npos, adding one wraps to
    // zero, and the result is an empty string rather than an exception.
    return ours + " | " + ffprobe.substr(0, ffprobe.find_last_not_of('\n') + 1);
}

// Runs its test twice; the parameter is true for RF64.
class EitherForm : public WaveSaving, public testing::WithParamInterface<bool>
{};

TEST_P(EitherForm, NoEditOfAnyLayoutHarmsTheAudio)
{
    const bool rf64 = GetParam();
    // More than one block of a move.
    const std::string audio = Noise(1100001);
    // The reference is plain RIFF in both runs, so the RF64 run also shows that the form of the
    // file does not matter to the audio that ffmpeg finds.
    std::vector<std::string> paths = {m_Folder / "untouched.wav"};
    WriteFile(paths[0], Build("fd", audio, false));

    for (const auto& [before, edit, after] : kLayouts)
    {
        // Only the number of the edit is shown, counted from 0 in the order of the enum.
        SCOPED_TRACE(before + " " + std::to_string(static_cast<int>(edit)));
        // UITS alone must not touch the tag, and Remove sets nothing, so the two flags decide both
        // what is set below and which values are expected after the file is opened again.
        const bool setsUITS = edit == Edit::UITS || edit == Edit::FitAndUITS;
        const bool setsName = edit != Edit::Remove && edit != Edit::UITS;
        const std::string name = edit == Edit::Grow ? kLongText : "Song";
        const auto has = [](const std::string& initials, char initial) {
            return initials.find(initial) != initials.npos;
        };

        CWAVInfo wave;
        // The odd padding makes the tag odd too: 10 bytes of header, 16 for the album frame and
        // 101 make 127, so the chunk needs a pad byte. With 300001 bytes the tag is large enough
        // for the save to give room back.
        const std::string file = Build(before, audio, rf64, edit == Edit::Shrink ? 300001 : 101);
        // The chunks are not all read on opening, so a save has to find out for itself what lies
        // behind the audio.
        ASSERT_EQ(OpenBytes(wave, file, true, /*allChunks=*/false), 0);
        EXPECT_TRUE(!setsName || wave.Set(L"Name", KXString(name)));
        EXPECT_TRUE(!setsUITS || wave.Set(L"uits payload", L"newer"));
        ASSERT_TRUE(wave.SaveMetadataChanges(edit == Edit::Remove));
        // Read through the object that saved, without opening the file again: its own idea of
        // where the audio starts must have moved along with the bytes.
        EXPECT_TRUE(ReadAudio(wave) == audio);
        const std::string saved = ReadFile(m_strPath);
        EXPECT_EQ(wave.Close(), 0);
        // Close comes after a save that left nothing pending, so it must not write again.
        EXPECT_TRUE(ReadFile(m_strPath) == saved);

        ASSERT_EQ(Open(wave), 0);
        EXPECT_EQ(Initials(wave), after);
        // The last chunk ends where the file ends. Old bytes left behind a shortened file, or a
        // gap between chunks, would show here.
        EXPECT_EQ(wave.GetChunks().back().GetPaddedEnd(), wave.GetTotalBytes());
        EXPECT_EQ(Field(wave, L"Name"), setsName ? name : "(none)");
        // The album came with the tag in the built file, so it proves that a tag was changed and
        // not written anew with the name alone.
        EXPECT_EQ(Field(wave, L"Album"), has(before, 'I') && edit != Edit::Remove ? "Album" : "(none)");
        // An old payload must outlive edits that do not name it, including those that move its
        // chunk.
        EXPECT_EQ(Field(wave, kFieldUITSPayload), setsUITS ? "newer" : has(before, 'U') ? "old" : "(none)");
        EXPECT_EQ(Field(wave, L"Engineer"), has(before, 'L') ? "Eve" : "(none)");
        EXPECT_TRUE(edit != Edit::Shrink || saved.size() < file.size());
        ExpectRootSizeIsRight();
        // The name is taken from the number of paths so far, so the first result is "1.wav".
        // Moving the file away also leaves m_strPath free for the next layout.
        paths.push_back(m_Folder / (std::to_string(paths.size()) + ".wav"));
        std::filesystem::rename(m_strPath, paths.back());
    }
    const std::vector<std::string> checksums = AudioChecksums(paths);
    ASSERT_EQ(checksums.size(), paths.size());
    EXPECT_THAT(checksums, testing::Each(checksums[0]));
}

INSTANTIATE_TEST_SUITE_P(WaveSaving, EitherForm, testing::Bool(),
                         [](const auto& test) { return test.param ? "RF64" : "RIFF"; });

TEST_F(WaveSaving, ATagThatFitsIsAllThatIsWritten)
{
    // The tag stands in front of the audio, where a tag that changed its size would mean moving
    // everything behind it.
    WriteFile(m_strPath, Build("fId", kAudio, false));
    // Declared before the CWAVInfo that uses it, so it is still there when that object is
    // destroyed at the end of the inner block.
    WatchedStream stream(m_strPath);
    {
        CWAVInfo wave;
        ASSERT_EQ(wave.Open(&stream, true, true), 0);
        // Nothing calls Close or SaveMetadataChanges here: the write happens when the object goes
        // out of scope.
        wave.Set(L"Name", L"Song");
    }
    // The new frame takes its bytes from the padding, so the chunk keeps its size: 8 bytes of
    // chunk header, 10 of tag header, 16 of album frame and 100 of padding, 134 in all. One byte
    // more would mean that a size or the audio was written as well.
    EXPECT_EQ(stream.m_nBytesWritten, std::ssize(TagChunk()));
    EXPECT_THAT(ReadFile(m_strPath), HasSubstr("Song"));
}

TEST_F(WaveSaving, RepairsBadSizesAndKeepsWhatFollowsTheChunks)
{
    const std::string data = Chunk("data", kAudio);
    // The last byte of data is the pad byte of the 3003 bytes of audio, so whatever follows now
    // starts at an odd position.
    const std::string unpadded = data.substr(0, data.size() - 1);
    // 9001 bytes of padding make an odd tag, so the last byte of this chunk is a pad byte that a
    // case below can cut off.
    const std::string roomyTag = TagChunk(9001);
    // 3 bytes, 5 and 120 make 128, the length of an ID3v1 tag at the end of a file.
    const std::string id3v1 = "TAGTitle" + std::string(120, ' ');
    // An RF64 file whose audio follows the data chunk's header although the ds64 record gives 0
    // for the size of the root, at position 20, and 0 for the size of the data.
    const std::string zeroDataSize64 = Rf64(kFormat + DataChunk64("") + kAudio, 0).replace(20, 8, Little(0, 8));
    // Each pair is a file and the bytes behind it that belong to no chunk. The files have sizes
    // that are too small, too large or unknown; the tails range from an ID3v1 tag and zeros to
    // what looks like a chunk header but claims more than is there, such as 100000 bytes with two
    // present.
    const std::pair<std::string, std::string> cases[] = {
        {Riff(kFormat + unpadded), ""},
        {Riff(kFormat + TagChunk() + unpadded), ""},
        {Riff(kFormat + TagChunk() + data + "odd " + Little(1, 4) + "x"), ""},
        {Riff(kFormat + TagChunk() + "data" + Little(9999, 4) + kAudio), ""},
        {Riff(kFormat + DataChunk64("") + kAudio).replace(4, 4, Little(kChunkSizeUnknown, 4)), ""},
        {Rf64(kFormat + TagChunk() + "data" + Little(7, 4) + kAudio, 1ULL << 63).replace(4, 4, Little(7, 4)), ""},
        {zeroDataSize64, ""},
        {Riff(kFormat + data), id3v1},
        {Riff(kFormat + unpadded), id3v1},
        {Riff(kFormat + unpadded), "Xabc" + Little(100000, 4) + "zz"},
        {Riff(kFormat + unpadded), "\1\2\3"},
        {Riff(kFormat + data + roomyTag.substr(0, roomyTag.size() - 1)), id3v1},
        {Riff(kFormat + data), "TAGX" + std::string(124, '\0')},
        {Riff(kFormat + data), std::string(100, '\0')},
        {Riff(kFormat + TagChunk() + data), "xyz"},
        {Riff(kFormat + TagChunk() + data), "cut " + Little(9000000, 4) + Noise(2500000)},
        {Riff(kFormat + TagChunk(300000) + data), "cut " + Little(9000000, 4) + Noise(2500000)},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(&testCase - cases);
        const auto& [file, tail] = testCase;
        CWAVInfo wave;
        ASSERT_EQ(OpenBytes(wave, file + tail), 0);
        // The long name makes every case add a tag or move one, so the bad sizes are met while
        // chunks change places and not only while a tag is patched.
        wave.Set(L"Name", KXString(kLongText));
        ASSERT_EQ(wave.Close(), 0);

        ASSERT_EQ(Open(wave), 0);
        ASSERT_TRUE(Field(wave, L"Name") == kLongText);
        // Exactly the 3003 bytes, also where the chunk claimed 9999 or 7: the size is made to
        // match what is there, without the pad byte and without the tail.
        EXPECT_TRUE(ReadAudio(wave) == kAudio);
        EXPECT_FALSE(wave.GetIsTruncated());
        const CIFFChunk& tag = wave.GetChunks()[wave.GetID3ChunkIndex()];
        // Chunks start at even positions. Where the audio lacked its pad byte, the save has to
        // supply it before it puts a tag behind.
        EXPECT_EQ(tag.m_nPosition % 2, 0);
        // The new tag goes between the chunks and the tail, and the tail has to follow it byte for
        // byte. Everything behind the tag's pad byte is compared, so an extra byte there fails
        // too.
        EXPECT_TRUE(ReadFile(m_strPath).substr(tag.GetPaddedEnd()) == tail);
        ExpectRootSizeIsRight();
    }
}

TEST_F(WaveSaving, ChunksWithoutTheirPadByteKeepTheirNeighbours)
{
    const std::string frames =
        Frame(3, "TIT2", "\0Old"s) + Frame(3, "TPE1", "\0Artist"s) + Frame(3, "TALB", "\0Album"s);
    // 10 bytes of header, frames of 14, 17 and 16, and 4 of padding make 61. The next check guards
    // this, because an even tag would have no pad byte to miss.
    const std::string odd = Tag(3, frames, 4);
    ASSERT_EQ(odd.size() % 2, 1u);
    // Chunk adds a pad byte to an odd body; cutting at 8 bytes of header plus the body takes it
    // off again and leaves an even chunk as it was.
    const auto unpadded = [](const std::string& id, const std::string& body) {
        const std::string chunk = Chunk(id, body);
        return chunk.substr(0, 8 + body.size());
    };
    const std::string audio = Noise(4000);
    // The engineer's entry inside the list lacks its pad byte too, so the same search for the next
    // id is needed one level down.
    const std::string info = Chunk("LIST", "INFO" + unpadded("IENG", "Eve") + Chunk("INAM", "abc\0"s));
    // ffprobe reads the INFO list in place of the ID3v2 tag.
    const std::pair<std::string, std::string> layouts[] = {
        {kFormat + Chunk("data", audio) + unpadded("id3 ", odd) + info, "abc"},
        {kFormat + unpadded("data", audio + "x") + Chunk("id3 ", odd) + info, "abc"},
        {kFormat + unpadded("id3 ", odd) + unpadded("LIST", "INFO" + Chunk("IENG", "Eve")) + Chunk("data", audio), ""},
    };
    for (const auto& [layout, ffprobe] : layouts)
    {
        // "New" is as long as "Old", so the tag keeps its size and can stay where it is; the long
        // name forces it to grow. The neighbours must survive both.
        for (const std::string& name : {"New"s, kLongText})
        {
            SCOPED_TRACE(ffprobe + std::to_string(layout.size()));
            const std::string file = Riff(layout);
            CWAVInfo wave;
            ASSERT_EQ(OpenBytes(wave, file), 0);
            EXPECT_EQ(Field(wave, L"Engineer"), "Eve");
            // Compared with itself after the save, not with audio, because the second layout has
            // one byte more in its data chunk.
            const std::string before = ReadAudio(wave);
            ASSERT_TRUE(wave.Set(L"Name", KXString(name)));
            ASSERT_EQ(wave.Close(), 0);

            ASSERT_EQ(Open(wave), 0);
            EXPECT_TRUE(Field(wave, L"Name") == name);
            EXPECT_EQ(Field(wave, L"Artist") + Field(wave, L"Album") + Field(wave, L"Engineer"), "ArtistAlbumEve");
            EXPECT_TRUE(ReadAudio(wave) == before);
            const std::string saved = ReadFile(m_strPath);
            // The tag is the only chunk that may differ. The others must be found again whole,
            // wherever they are now; ChunksOf leaves pad bytes out, so one that gained its pad
            // byte still matches.
            for (const std::string& chunk : ChunksOf(file))
            {
                if (!chunk.starts_with("id3 "))
                {
                    EXPECT_THAT(ChunksOf(saved), testing::Contains(chunk));
                }
            }
            ExpectRootSizeIsRight();
            if (name != "New")
            {
                // The last layout has an INFO list with an engineer but no title, so ffprobe finds
                // nothing there and its half is empty.
                EXPECT_EQ(TheirTags(m_strPath), kLongText + " Artist Album | " + ffprobe);
            }
        }
    }
}

TEST_F(WaveSaving, TheSuccessorOfAnUnpaddedChunkKeepsItsPlaceWhateverFollowsIt)
{
    // An odd length, so that in the files below the chunk behind the audio starts at an odd
    // position.
    const std::string audio = Noise(4001);
    const auto unpadded = [](const std::string& id, const std::string& body) {
        return Chunk(id, body).substr(0, 8 + body.size());
    };
    const std::string info = Chunk("LIST", "INFO" + Chunk("INAM", "abc\0"s) + Chunk("IART", "Someone\0"s));
    const std::string tag = Chunk("id3 ", Tag(3, Frame(3, "TIT2", "\0abc"s) + Frame(3, "TPE1", "\0Someone"s), 11));
    // An odd chunk that may gain its pad byte, and bytes that stay as they are.
    const std::string odd = unpadded("odd ", "abc");
    // The first member is a further chunk and the second the bytes behind the last chunk. Together
    // they vary what stands behind the successor, from nothing at all to an ID3v1 tag of 128
    // bytes.
    const std::pair<std::string, std::string> tails[] = {
        {"", ""},  {"", "xyz"}, {"", "TAG" + std::string(125, 'v')}, {"", std::string(64, '\0')},
        {odd, ""}, {odd, "xyz"}};
    enum class Change
    {
        Name,
        LongName,
        UITS,
        Remove,
    };
    std::vector<std::string> paths = {m_Folder / "original.wav"};
    // The same audio with its pad byte in place, as the reference for the checksums.
    WriteFile(paths[0], Riff(kFormat + Chunk("data", audio)));
    std::vector<std::string> expected;
    for (const std::string& successor : {info, tag})
    {
        for (const auto& [oddChunk, tail] : tails)
        {
            for (const Change change : {Change::Name, Change::LongName, Change::UITS, Change::Remove})
            {
                SCOPED_TRACE(successor.substr(0, 4) + " " + oddChunk + tail.substr(0, 3) + " " +
                             std::to_string(static_cast<int>(change)));
                const std::string file = Riff(kFormat + unpadded("data", audio) + successor + oddChunk + tail);
                const std::string name = change == Change::LongName ? kLongText : "New";
                CWAVInfo wave;
                ASSERT_EQ(OpenBytes(wave, file), 0);
                // ChunkOrder joins the ids with bars, so three ids take 14 characters. The rest is
                // left out because a further chunk may follow.
                ASSERT_EQ(ChunkOrder(wave).substr(0, 14), "fmt |data|" + successor.substr(0, 4));
                if (change == Change::UITS)
                {
                    ASSERT_TRUE(wave.Set(kFieldUITSPayload, L"payload"));
                }
                else if (change != Change::Remove)
                {
                    ASSERT_TRUE(wave.Set(L"Name", KXString(name)));
                }
                ASSERT_TRUE(wave.SaveMetadataChanges(change == Change::Remove));
                ASSERT_EQ(wave.Close(), 0);

                ASSERT_EQ(Open(wave), 0);
                // Removing takes the ID3v2 tag only. If the successor is the INFO list, its title
                // and artist are still read afterwards.
                const bool removed = change == Change::Remove && successor == tag;
                const bool named = change == Change::Name || change == Change::LongName;
                // A name that was set wins over the one in the INFO list. Without one, both kinds
                // of successor give "abc".
                EXPECT_TRUE(Field(wave, L"Name") == (named ? name : removed ? "(none)" : "abc"));
                EXPECT_EQ(Field(wave, L"Artist"), removed ? "(none)" : "Someone");
                EXPECT_EQ(Field(wave, kFieldUITSPayload), change == Change::UITS ? "payload" : "(none)");
                EXPECT_TRUE(ReadAudio(wave) == audio);
                const std::string saved = ReadFile(m_strPath);
                EXPECT_TRUE(saved.ends_with(tail));
                // Both have to be there exactly once: a save that shifts them must neither lose
                // them nor leave a second copy in the old place. An empty string stands for a
                // chunk that this case does not have.
                for (const std::string& chunk : {successor == info ? info : ""s, oddChunk})
                {
                    EXPECT_TRUE(chunk.empty() || std::ranges::count(ChunksOf(saved), chunk) == 1);
                }
                ExpectRootSizeIsRight();
                const std::string title = named ? name : removed ? "-" : successor == tag ? "abc" : "-";
                // Three examples: naming a file with an INFO list gives New|-|abc|Someone, as the
                // new tag gets the title alone and the list stays; naming one with a tag gives
                // New|Someone|-|-; removing that tag gives dashes throughout.
                expected.push_back(title +
                                   (removed            ? "|-"
                                    : successor == tag ? "|Someone"
                                                       : "|-") +
                                   (successor == info ? "|abc|Someone" : "|-|-"));
                paths.push_back(m_Folder / (std::to_string(paths.size()) + ".wav"));
                std::filesystem::rename(m_strPath, paths.back());
            }
        }
    }
    // The first path is the reference, which has no entry in expected.
    const std::vector<std::string> theirs = TheirFields({paths.begin() + 1, paths.end()});
    EXPECT_EQ(theirs, expected);
    const std::vector<std::string> checksums = AudioChecksums(paths);
    ASSERT_EQ(checksums.size(), paths.size());
    EXPECT_THAT(checksums, testing::Each(checksums[0]));
}

// A pad byte that is not zero counts as one only for what follows it, so a save that brings other bytes behind it must
// not leave it so.
TEST_F(WaveSaving, APadByteThatIsNoZeroStaysAPadWhenWhatFollowedItGoes)
{
    const std::string tag = Chunk("id3 ", Tag(3, Frame(3, "TIT2", "\0abc"s), 11));
    const std::string tail(64, '\0');
    for (const char pad : {'\xD0', 'x'})
    {
        SCOPED_TRACE(static_cast<int>(pad));
        std::string data = Chunk("data", "abc");
        // Three bytes of audio need a pad byte, and it is the last byte of the chunk. Both values
        // replace the zero that Chunk put there.
        data.back() = pad;
        CWAVInfo wave;
        ASSERT_EQ(OpenBytes(wave, Riff(kFormat + data + tag + tail)), 0);
        ASSERT_EQ(ChunkOrder(wave).substr(0, 14), "fmt |data|id3 ");
        // Once the tag is gone, the zeros of the tail come right behind the audio. No known id is
        // left there to show that the byte in between is a pad.
        ASSERT_TRUE(wave.SaveMetadataChanges(/*remove=*/true));
        ASSERT_EQ(wave.Close(), 0);

        ASSERT_EQ(Open(wave), 0);
        // Three bytes and not four: the pad byte must not have become audio.
        EXPECT_EQ(ReadAudio(wave), "abc");
        EXPECT_EQ(Field(wave, L"Name"), "(none)");
        for (const CIFFChunk& chunk : wave.GetChunks())
        {
            EXPECT_EQ(chunk.m_nPosition % 2, 0) << chunk.m_nPosition;
        }
        const std::string saved = ReadFile(m_strPath);
        EXPECT_TRUE(saved.ends_with(tail));
        ExpectRootSizeIsRight();
    }
}

TEST_F(WaveSaving, NothingIsAddedBehindADataChunkThatHoldsNothing)
{
    // Players read such a chunk to the end of the file.
    std::vector<std::string> paths = {m_Folder / "empty.wav"};
    // The reference has a data chunk with a size of 0 and nothing behind it.
    WriteFile(paths[0], Build("fd", "", false));
    // Everything behind the data chunk's header, that is, what a player that reads on to the end
    // of the file would take for audio.
    const auto behindData = [](const std::string& file) { return file.substr(file.find("data") + 8); };
    // The order is expected after a name is set. A new tag goes in front of the data chunk, and so
    // does a tag that stood behind it, even if the new name fits; a LIST chunk behind it stays.
    const std::pair<std::string, std::string> layouts[] = {
        {"fd", "fmt |id3 |data"},       {"fId", "fmt |ID3 |data"},      {"fUd", "fmt |id3 |UITS|data"},
        {"fdL", "fmt |id3 |data|LIST"}, {"fdU", "fmt |id3 |UITS|data"}, {"fIdU", "fmt |ID3 |data|UITS"},
        {"fdI", "fmt |ID3 |data"}};
    for (const auto& [initials, after] : layouts)
    {
        SCOPED_TRACE(initials);
        for (const bool uits : {false, true})
        {
            const std::string file = Build(initials, "", false);
            CWAVInfo wave;
            ASSERT_EQ(OpenBytes(wave, file), 0);
            // A name that fits the tag behind the data chunk, or one that does not.
            const std::string name = initials == "fdI" ? "Song" : kLongText;
            if (uits)
                EXPECT_TRUE(wave.Set(kFieldUITSPayload, L"new"));
            else
                EXPECT_TRUE(wave.Set(L"Name", KXString(name)));
            ASSERT_EQ(wave.Close(), 0);
            ASSERT_EQ(Open(wave), 0);
            EXPECT_EQ(wave.GetDataBytes(), 0);
            EXPECT_TRUE(Field(wave, uits ? kFieldUITSPayload : L"Name") == (uits ? "new" : name));
            // The orders in the table are for a new name; after a new payload only the bytes
            // behind the data chunk are checked.
            if (!uits)
            {
                EXPECT_EQ(ChunkOrder(wave), after);
            }
            const std::string saved = ReadFile(m_strPath);
            // Either nothing is left there or exactly what was there before. A save may take
            // something away from behind the audio, but must not add to it or change it.
            EXPECT_TRUE(behindData(saved).empty() || behindData(saved) == behindData(file));
            ExpectRootSizeIsRight();
            // Where a chunk stood behind the header from the start, ffmpeg would take it for
            // audio, so only the other files are compared with the reference.
            if (behindData(file).empty())
            {
                paths.push_back(m_Folder / (std::to_string(paths.size()) + ".wav"));
                std::filesystem::rename(m_strPath, paths.back());
            }
        }
    }
    const std::vector<std::string> checksums = AudioChecksums(paths);
    ASSERT_EQ(checksums.size(), paths.size());
    EXPECT_THAT(checksums, testing::Each(checksums[0]));
}

TEST_F(WaveSaving, ATagChunkThatRunsPastTheEndIsReadOrLeftAlone)
{
    const std::string frames =
        Frame(3, "TIT2", "\0Old"s) + Frame(3, "TPE1", "\0Artist"s) + Frame(3, "TALB", "\0Album"s);
    const std::string head = Riff(kFormat + Chunk("data", kAudio));
    // Writes a tag chunk whose size claims more bytes than the file has, by the number in missing.
    // The root's size covers only the part in front of it.
    const auto cutTag = [&](const std::string& tag, size_t missing) {
        return head + "id3 " + Little(tag.size() + missing, 4) + tag;
    };

    // All of the tag is there: it is read, and a save gives its chunk its size.
    const std::string whole = cutTag(Tag(3, frames, 100), 3000);
    CWAVInfo wave;
    ASSERT_EQ(OpenBytes(wave, whole), 0);
    EXPECT_EQ(Field(wave, L"Artist"), "Artist");
    ASSERT_TRUE(wave.Set(L"Name", L"New"));
    ASSERT_EQ(wave.Close(), 0);
    EXPECT_EQ(TheirTags(m_strPath), "New Artist Album | New|Artist|Album");
    // The format, the audio and the tag. ChunksOf stops at a chunk that runs past the end, so the
    // third is only counted if its size was put right.
    EXPECT_EQ(ChunksOf(ReadFile(m_strPath)).size(), 3u);
    ExpectRootSizeIsRight();

    // The end of the file cuts the tag itself: it is left as it is, unless it is removed.
    const std::string cut = cutTag(Tag(3, frames).substr(0, 30), 100);
    ASSERT_EQ(OpenBytes(wave, cut), 0);
    EXPECT_FALSE(wave.Set(L"Name", L"New"));
    EXPECT_THAT(wave.GetLastError().ToUTF8(), HasSubstr("ends inside its ID3v2 tag"));
    // A Set that was refused is reported by Close as well, so a caller that ignores the first
    // answer still learns that its change is not in the file.
    EXPECT_EQ(wave.Close(), -1);
    EXPECT_THAT(wave.GetLastError().ToUTF8(), HasSubstr("ends inside its ID3v2 tag"));
    EXPECT_TRUE(ReadFile(m_strPath) == cut);

    // Whatever is added goes in front of it, where readers find it.
    ASSERT_EQ(Open(wave), 0);
    EXPECT_TRUE(wave.Set(kFieldUITSPayload, L"new"));
    ASSERT_EQ(wave.Close(), 0);
    // The cut chunk keeps its bytes and its claimed size. The payload is stored with a zero byte
    // at its end, which makes "new" four bytes long.
    EXPECT_TRUE(ReadFile(m_strPath) ==
                Riff(kFormat + Chunk("data", kAudio) + Chunk("UITS", "new\0"s) + cut.substr(head.size())));
    ASSERT_EQ(Open(wave), 0);
    EXPECT_EQ(Field(wave, kFieldUITSPayload), "new");
    // Removing works even on a tag that could not be read, and the UITS chunk that now stands in
    // front of it stays.
    EXPECT_TRUE(wave.SaveMetadataChanges(/*remove=*/true));
    EXPECT_TRUE(ReadFile(m_strPath) == Riff(kFormat + Chunk("data", kAudio) + Chunk("UITS", "new\0"s)));
}

TEST_F(WaveSaving, AUITSOrInfoChunkThatRunsPastTheEndIsReadAndKeptOnce)
{
    const std::string head = Riff(kFormat + Chunk("data", kAudio));
    const std::string payload = "old payload";
    // 11 bytes are there, but the chunk claims 511.
    const std::string uits = "UITS" + Little(payload.size() + 500, 4) + payload;
    const std::string info = "INFO" + Chunk("INAM", "Old\0"s);
    const std::string list = "LIST" + Little(info.size() + 500, 4) + info;

    CWAVInfo wave;
    // Once the payload is kept while a tag is added, once it is replaced. In both cases the chunk
    // ends up last, with its true size.
    for (const wchar_t* name : {L"Name", kFieldUITSPayload})
    {
        ASSERT_EQ(OpenBytes(wave, head + uits), 0);
        EXPECT_EQ(Field(wave, kFieldUITSPayload), payload);
        ASSERT_TRUE(wave.Set(name, L"New"));
        ASSERT_EQ(wave.Close(), 0);
        ASSERT_EQ(Open(wave), 0);
        const std::string kept = name == kFieldUITSPayload ? "New\0"s : payload;
        // c_str() stops at the zero byte that ends a stored payload, as the field is read without
        // it.
        EXPECT_EQ(Field(wave, kFieldUITSPayload), kept.c_str());
        const std::string saved = ReadFile(m_strPath);
        EXPECT_TRUE(saved.ends_with(Chunk("UITS", kept)));
        // The first and the last hit are the same, so the old chunk was not left beside the new
        // one.
        EXPECT_EQ(saved.find("UITS"), saved.rfind("UITS"));
        ExpectRootSizeIsRight();
        wave.Close();
    }

    // One that moves keeps its length: a pad byte behind it would be read as part of it.
    ASSERT_EQ(OpenBytes(wave, Riff(kFormat + TagChunk() + Chunk("data", kAudio)) + uits), 0);
    EXPECT_TRUE(wave.SaveMetadataChanges(/*remove=*/true));
    ASSERT_EQ(Open(wave), 0);
    EXPECT_EQ(Field(wave, kFieldUITSPayload), payload);
    EXPECT_TRUE(ReadFile(m_strPath).ends_with(uits));
    wave.Close();

    // What is added goes in front of it, and what moves away from in front of it is gone.
    ASSERT_EQ(OpenBytes(wave, Riff(kFormat + Chunk("UITS", "old\0"s) + Chunk("data", kAudio) + TagChunk()) + list), 0);
    EXPECT_EQ(Field(wave, L"Name"), "Old");
    ASSERT_TRUE(wave.Set(L"Artist", L"New"));
    ASSERT_TRUE(wave.Set(kFieldUITSPayload, L"new"));
    ASSERT_EQ(wave.Close(), 0);
    ASSERT_EQ(Open(wave), 0);
    EXPECT_EQ(Field(wave, L"Artist") + Field(wave, L"Album") + Field(wave, L"Name") + Field(wave, kFieldUITSPayload),
              "NewAlbumOldnew");
    const std::string saved = ReadFile(m_strPath);
    EXPECT_TRUE(saved.ends_with(list));
    EXPECT_EQ(saved.find("UITS"), saved.rfind("UITS"));
    // An ID3v2 tag begins with these letters itself, so a single hit means two things: there is
    // one tag, and its chunk is now called "id3 " and no longer "ID3 ".
    EXPECT_EQ(saved.find("ID3"), saved.rfind("ID3"));
}

TEST_F(WaveSaving, TwoTagsAreLeftAsTheyAre)
{
    // The two chunks differ in the case of their ids and stand on both sides of the audio, and
    // both have to count as tags.
    const std::string first = Chunk("id3 ", Tag(3, Frame(3, "TIT2", "\0First"s) + Frame(3, "TPE1", "\0Artist"s)));
    const std::string second = Chunk("ID3 ", Tag(3, Frame(3, "TIT2", "\0Second"s)));
    const std::string file = Riff(kFormat + first + Chunk("data", kAudio) + second);
    WriteFile(m_strPath, file);
    const std::string theirs = TheirTags(m_strPath);

    CWAVInfo wave;
    ASSERT_EQ(Open(wave), 0);
    EXPECT_FALSE(wave.Set(L"Name", L"New"));
    EXPECT_THAT(wave.GetLastError().ToUTF8(), HasSubstr("more than one ID3v2 tag"));
    // The refused Set makes Close fail too, and the file is still as it was.
    EXPECT_EQ(wave.Close(), -1);
    EXPECT_TRUE(ReadFile(m_strPath) == file);

    // What does not touch them is saved, and they stay whole.
    ASSERT_EQ(Open(wave), 0);
    EXPECT_TRUE(wave.Set(kFieldUITSPayload, L"new"));
    ASSERT_EQ(wave.Close(), 0);
    EXPECT_EQ(TheirTags(m_strPath), theirs);
    const std::vector<std::string> chunks = ChunksOf(ReadFile(m_strPath));
    // Both tags are odd, so their last byte is a pad byte, which ChunksOf leaves out and the
    // comparison has to drop as well.
    for (const std::string& tag : {first, second})
        EXPECT_EQ(std::ranges::count(chunks, tag.substr(0, tag.size() - 1)), 1);

    ASSERT_EQ(Open(wave), 0);
    EXPECT_TRUE(wave.SaveMetadataChanges(/*remove=*/true));
    // Unlike a change, a removal needs no choice between the two tags and takes out both.
    EXPECT_EQ(ChunkOrder(wave), "fmt |data|UITS");
}

TEST_F(WaveSaving, TwoUITSChunksAreLeftAsTheyAre)
{
    // The texts have six bytes each, with the zero byte in the first, so neither chunk has a pad
    // byte and both can be compared whole.
    const std::string first = Chunk("UITS", "first\0"s);
    const std::string second = Chunk("UITS", "second");
    for (const std::string& layout : {kFormat + first + Chunk("data", kAudio) + second,
                                      kFormat + first + second + Chunk("data", kAudio) + TagChunk()})
    {
        const std::string file = Riff(layout);
        CWAVInfo wave;
        ASSERT_EQ(OpenBytes(wave, file), 0);
        // With two chunks the later one is read, whether the audio lies between them or not.
        EXPECT_EQ(Field(wave, kFieldUITSPayload), "second");
        EXPECT_FALSE(wave.Set(kFieldUITSPayload, L"new"));
        EXPECT_THAT(wave.GetLastError().ToUTF8(), HasSubstr("more than one UITS chunk"));
        EXPECT_EQ(wave.Close(), -1);
        EXPECT_THAT(wave.GetLastError().ToUTF8(), HasSubstr("more than one UITS chunk"));
        EXPECT_TRUE(ReadFile(m_strPath) == file);

        // A new tag leaves them where they are.
        ASSERT_EQ(Open(wave), 0);
        // A refused payload does not block the tag: after the file is opened again, a name that
        // needs more room is saved around both chunks.
        EXPECT_TRUE(wave.Set(L"Name", KXString(kLongText)));
        ASSERT_EQ(wave.Close(), 0);
        ASSERT_EQ(Open(wave), 0);
        EXPECT_TRUE(Field(wave, L"Name") == kLongText);
        EXPECT_EQ(Field(wave, kFieldUITSPayload), "second");
        const std::vector<std::string> chunks = ChunksOf(ReadFile(m_strPath));
        for (const std::string& uits : {first, second})
            EXPECT_EQ(std::ranges::count(chunks, uits), 1);
    }
}

TEST_F(WaveSaving, LeavesAFileAloneThatItCannotOrMayNotChange)
{
    const std::string good = Build("fId", kAudio, false);
    CWAVInfo wave;
    // Tries two changes that would both need a write, expects Close to fail with a reason, and
    // returns that reason. The second Close gives 0, so the failed changes are dropped and not
    // tried again on the next file.
    const auto expectRefusal = [&](const std::string& file) {
        wave.Set(L"Name", KXString(kLongText));
        wave.Set(kFieldUITSPayload, L"new");
        EXPECT_EQ(wave.Close(), -1);
        const std::string reason = wave.GetLastError().ToUTF8();
        EXPECT_FALSE(reason.empty());
        EXPECT_EQ(wave.Close(), 0);
        EXPECT_TRUE(ReadFile(m_strPath) == file);
        return reason;
    };
    // An AIFF file, whose odd chunks always have their pad byte, is none of ours.
    const std::string tag = Tag(3, Frame(3, "TIT2", "\0n"s), 2);
    // The sizes are big-endian here, and the audio is followed by its pad byte.
    const std::string aiffChunks = "COMM" + Big(18, 4) + std::string(18, '\1') + "SSND" + Big(kAudio.size(), 4) +
                                   kAudio + '\0' + "ID3 " + Big(tag.size(), 4) + tag + '\0';
    const std::string aiff = "FORM" + Big(aiffChunks.size() + 4, 4) + "AIFF" + aiffChunks;
    for (const std::string& file :
         {Noise(500), aiff, Riff(TagChunk() + Chunk("fmt ", FormatFields(0x55, 2, 8000, 0)) + Chunk("data", kAudio))})
    {
        // After a failed Open the object still has to cope with Set and Close without writing to
        // the path it was given.
        EXPECT_EQ(OpenBytes(wave, file), -1);
        expectRefusal(file);
    }

    ASSERT_EQ(OpenBytes(wave, good), 0);
    // The file on the disk is exchanged while it is open. The positions that were read no longer
    // hold, so a save would write into the middle of other chunks.
    const std::string changedElsewhere = Build("fdIL", kAudio, false);
    WriteFile(m_strPath, changedElsewhere);
    expectRefusal(changedElsewhere);

    // The data chunk says 0 and the audio follows behind the end that the root gives. No place for
    // a tag can be told without touching that audio.
    const std::string unfinishedRecording = Riff(kFormat + Chunk("data", "")) + kAudio;
    ASSERT_EQ(OpenBytes(wave, unfinishedRecording), 0);
    expectRefusal(unfinishedRecording);

    // Set before the file is opened, as are the settings for the audio alone below.
    wave.SetReadOnly(true);
    ASSERT_EQ(OpenBytes(wave, good), 0);
    EXPECT_THAT(expectRefusal(good), HasSubstr("without write access"));

    // A file opened for its audio alone has no tags to change.
    wave.SetAudioOnly(true);
    ASSERT_EQ(OpenBytes(wave, good), 0);
    // Here Set itself refuses, and Close then gives 0: nothing was taken as pending.
    for (const wchar_t* name : {L"Name", kFieldUITSPayload})
    {
        EXPECT_FALSE(wave.Set(name, L"new"));
        EXPECT_THAT(wave.GetLastError().ToUTF8(), HasSubstr("audio alone"));
    }
    EXPECT_FALSE(wave.SaveMetadataChanges(/*remove=*/true));
    EXPECT_THAT(wave.GetLastError().ToUTF8(), HasSubstr("audio alone"));
    EXPECT_EQ(wave.Close(), 0);
    EXPECT_TRUE(ReadFile(m_strPath) == good);
}

TEST_F(WaveSaving, ATagThatWasNotReadWholeStaysByteForByte)
{
    const std::string frames = Frame(3, "TALB", "\0Album"s) + Frame(3, "TIT2", "\0Old"s);
    const std::string tag = Tag(3, frames, 10);
    // Four bodies that cannot be written back in full: a tag that claims two bytes more than its
    // chunk has, a frame id in small letters, a version 2 tag with a CRM frame, and bytes that are
    // no tag at all.
    for (const std::string& body :
         {tag.substr(0, tag.size() - 2), Tag(3, frames + Frame(3, "tpe1", "\0x"s)),
          Tag(2, Frame(2, "TT2", "\0Old"s) + Frame(2, "CRM", "me\0x\0\1"s)), std::string(99, '\0') + "x"})
    {
        const std::string file = Riff(kFormat + Chunk("id3 ", body) + Chunk("data", kAudio));
        CWAVInfo wave;
        ASSERT_EQ(OpenBytes(wave, file), 0);
        // Opening and closing without a change must succeed, however odd the tag.
        EXPECT_EQ(wave.Close(), 0);
        ASSERT_EQ(Open(wave), 0);
        EXPECT_FALSE(wave.Set(L"Name", L"Song"));
        EXPECT_THAT(wave.GetLastError().ToUTF8(), HasSubstr("ID3v2 tag"));

        // A removal gives false even when it succeeds, so only the save can tell that it did not.
        EXPECT_FALSE(wave.Set(L"Album", L""));
        // The payload is a change that could be saved by itself, but the save answers for all that
        // was asked. As the removal of the album cannot be done, it fails and writes neither.
        EXPECT_TRUE(wave.Set(kFieldUITSPayload, L"new"));
        EXPECT_FALSE(wave.SaveMetadataChanges(/*remove=*/false));
        EXPECT_THAT(wave.GetLastError().ToUTF8(), HasSubstr("ID3v2 tag"));
        EXPECT_EQ(wave.Close(), -1);
        // The first Close reports the failure and drops the changes, so the second has nothing
        // left to report.
        EXPECT_EQ(wave.Close(), 0);
        EXPECT_TRUE(ReadFile(m_strPath) == file);

        // The user may still take it out.
        ASSERT_EQ(Open(wave), 0);
        // Removing needs no understanding of what the chunk holds.
        EXPECT_TRUE(wave.SaveMetadataChanges(/*remove=*/true));
        EXPECT_EQ(ChunkOrder(wave), "fmt |data");
    }
}

TEST_F(WaveSaving, TagsOfOtherWritersReachMutagenWhole)
{
    const std::string text = "\0x"s;
    // Where a digit follows the zero byte, the literal is split, because "\03" would be read as
    // one octal escape. PRIV has no field here that is set or read, so it shows whether a frame
    // that CWAVInfo does not change comes through a save.
    const std::string flaggedExtended =
        Tag(3,
            Frame(3, "TIT2", "\0Old"s) + Frame(3, "TALB", "\0Album"s) + Frame(3, "TPE1", "\0Artist"s) +
                Frame(3, "TRCK",
                      "\0"
                      "3/12"s) +
                Frame(3, "TYER",
                      "\0"
                      "2021"s) +
                Frame(3, "TCON", "\0(17)"s) + Frame(3, "PRIV", "owner\0\1\2"s),
            0, CID3v2TagHeader::FLAG_EXTENDED_HEADER);
    // Version 2 ids have three letters and have to be turned into the four of version 3, as TT2
    // into TIT2 or TS2 into TSO2. A picture needs more than a new id: its format "PNG" becomes the
    // type "image/png".
    const std::string version22 =
        Tag(2, Frame(2, "TT2", "\0Old"s) + Frame(2, "TAL", "\0Album"s) +
                   Frame(2, "TBP",
                         "\0"
                         "120"s) +
                   Frame(2, "TT3", "\0Sub"s) + Frame(2, "TST", "\0Sort"s) + Frame(2, "TS2", "\0Band"s) +
                   Frame(2, "TSC", "\0Writer"s) + Frame(2, "ULT", "\0engVerse\0la la"s) +
                   Frame(2, "RVA", "\3\x10\1\0\2\0\3\0\4\0"s) +
                   Frame(2, "TDA",
                         "\0"
                         "0407"s) +
                   Frame(2, "TYE",
                         "\0"
                         "2021"s) +
                   Frame(2, "PIC",
                         "\1PNG\3\xFF\xFE"
                         "F\0r\0o\0n\0t\0\0\0\x89PNG\r\n\x1A\nimage"s));
    // What mutagen must print: the ids in alphabetical order, a bar, then the values in the order
    // that the script asks for them.
    const std::pair<std::string, std::string> cases[] = {
        {flaggedExtended, "PRIV TALB TCON TIT2 TPE1 TRCK TYER|Album Artist 3/12 2021 (17) b'\\x01\\x02'"},
        {version22,
         "APIC RVAD TALB TBPM TDAT TIT2 TIT3 TSO2 TSOC TSOT TYER USLT|Album 2021 120 Sub Sort Band Writer la la "
         "0407 image/png Front b'\\x89PNG\\r\\n\\x1a\\nimage'"},
    };
    for (const auto& [tag, theirs] : cases)
    {
        WriteFile(m_strPath, Riff(kFormat + Chunk("data", kAudio) + Chunk("id3 ", tag)));
        CWAVInfo wave;
        ASSERT_EQ(Open(wave), 0);
        ASSERT_TRUE(wave.Set(L"Name", L"Song"));
        ASSERT_EQ(wave.Close(), 0);
        // Without translate=False mutagen would bring the frames up to version 4 as it loads them,
        // and TYER and TDAT would not be seen as they are stored. The leading 3 says that the
        // version 2 tag was saved as version 3 as well.
        EXPECT_EQ(Python(R"(
import sys
from mutagen.wave import WAVE
tags = WAVE(sys.argv[1], translate=False).tags
ids = ' '.join(sorted(frame.FrameID for frame in tags.values()))
text = lambda id: str(tags[id]) if id in tags else None
values = [text(id) for id in ['TALB', 'TPE1', 'TRCK', 'TYER', 'TCON', 'TBPM', 'TIT3', 'TSOT', 'TSO2', 'TSOC']]
values += [lyrics.text for lyrics in tags.getall('USLT')] + [text('TDAT')]
values += [part for picture in tags.getall('APIC') for part in [picture.mime, picture.desc, picture.data]]
values += [private.data for private in tags.getall('PRIV')]
print(tags.version[1], text('TIT2'), ids + '|' + ' '.join(str(value) for value in values if value), end=''))",
                         {m_strPath}),
                  "3 Song " + theirs);
    }
}

TEST_F(WaveSaving, OnlyRF64MayPassFourGigabytes)
{
    // 256 bytes short of 2^32, so the file itself can still be described by 32 bits but has almost
    // no room for a tag.
    constexpr long long kBytes = 0xFFFFFF00;
    for (const bool rf64 : {false, true})
    {
        const std::string header =
            rf64 ? Rf64(kFormat + DataChunk64(""), kBytes) : Riff(kFormat + "data" + Little(kBytes, 4));
        WriteFile(m_strPath, header);
        // The file is extended without its bytes being written, which keeps a test with 4 GB
        // quick.
        std::filesystem::resize_file(m_strPath, header.size() + kBytes);
        WatchedStream stream(m_strPath);
        CWAVInfo wave;
        ASSERT_EQ(wave.Open(&stream, true, true), 0);
        wave.Set(L"Name", L"Song");
        EXPECT_EQ(wave.SaveMetadataChanges(false), rf64);
        // The RIFF save has to be refused before the first write, since a partly written tag would
        // leave the file changed.
        EXPECT_EQ(stream.m_nWrites > 0, rf64);
        if (rf64)
        {
            EXPECT_EQ(Field(wave, L"Name"), "Song");
            // In RF64 the size in the ds64 record takes the whole length without its first 8
            // bytes, however large it has become.
            EXPECT_EQ(static_cast<long long>(wave.GetDataSize64()->m_Header.m_nRIFFSize), stream.GetSize() - 8);
        }
    }
}

// The root's size is repaired only where it can be told whole and is written whole: the low 32 bits of a longer
// file's length would tell readers that it ends gigabytes early.
TEST_F(WaveSaving, ARootSizeRepairAnswersFalseWhereTheSizeCannotBeTold)
{
    const std::string start = Riff(kFormat + Chunk("data", kAudio)).replace(4, 4, Little(7, 4));
    const struct
    {
        // The length that the file is given before it is opened. With 8 + 2^32 bytes the root's
        // size would be 2^32, one more than 32 bits can hold, and its low 32 bits are 0.
        long long length;
        // Counted from 0, so 0 makes the first write fail; -1 matches none.
        int failingWrite;
        bool repaired;
    } cases[] = {
        {static_cast<long long>(start.size()), -1, true},
        {static_cast<long long>(start.size()), 0, false},
        {8 + (1LL << 32), -1, false},
    };
    for (const auto& [length, failingWrite, repaired] : cases)
    {
        SCOPED_TRACE(length);
        // The data chunk reaches the end, so that the walk does not step through the zeros.
        const long long header = static_cast<long long>(start.size() - kAudio.size());
        WriteFile(m_strPath, std::string(start).replace(header - 4, 4, Little(length - header, 4)));
        std::filesystem::resize_file(m_strPath, length);
        {
            WatchedStream stream(m_strPath);
            stream.m_nFailingWrite = failingWrite;
            CWAVInfo wave;
            ASSERT_EQ(wave.Open(&stream, true, true), 0);
            EXPECT_EQ(wave.FixBadRootChunkSize(), repaired);
        }
        // Only the root's header is read, as one of the files is longer than 4 GB.
        std::string root(8, '\0');
        std::ifstream(m_strPath, std::ios::binary).read(root.data(), 8);
        // Where the repair answers false, the old size of 7 must still be there, not a shortened
        // one.
        EXPECT_EQ(root.substr(4), Little(repaired ? length - 8 : 7, 4));
    }
}

TEST_F(WaveSaving, AChunkBeyondFourGigabytesIsMeasuredByTheTable)
{
    // The low 32 bits of this number are 16, so a reader that drops the upper half would look for
    // the next chunk 16 bytes on, among zeros.
    constexpr long long kBigBytes = (1LL << 32) + 16;
    const std::string marker = "the end of it.";
    // The chunk's own size field says only that it is unknown. The true size is in the table of
    // the ds64 record, with one entry made of the id and 8 bytes of size.
    const std::string header = Rf64(kFormat + DataChunk64(kAudio) + "big " + Little(kChunkSizeUnknown, 4),
                                    kAudio.size(), "big " + Little(kBigBytes, 8), /*tableLength=*/1);
    WriteFile(m_strPath, header);
    std::filesystem::resize_file(m_strPath, header.size() + kBigBytes);
    {
        std::fstream file(m_strPath, std::ios::in | std::ios::out | std::ios::binary);
        // Puts 14 bytes at the very end of the large chunk, where a tag written too early would
        // overwrite them.
        file.seekp(std::ssize(header) + kBigBytes - std::ssize(marker));
        file.write(marker.data(), std::ssize(marker));
    }

    CWAVInfo wave;
    ASSERT_EQ(Open(wave), 0);
    EXPECT_EQ(ChunkOrder(wave), "fmt |data|big ");
    EXPECT_TRUE(wave.Set(L"Name", L"Song"));
    ASSERT_EQ(wave.Close(), 0);

    ASSERT_EQ(Open(wave), 0);
    // The tag is added behind the large chunk, which needs the size from the table.
    EXPECT_EQ(ChunkOrder(wave), "fmt |data|big |id3 ");
    EXPECT_EQ(wave.GetChunks()[2].m_nBodyBytes, kBigBytes);
    EXPECT_EQ(Field(wave, L"Name"), "Song");
    EXPECT_TRUE(ReadAudio(wave) == kAudio);
    std::ifstream file(m_strPath, std::ios::binary);
    std::string end(marker.size(), '\0');
    // Uses the position that the walk found, so this checks both that the marker survived and that
    // the chunk's end was measured correctly.
    file.seekg(wave.GetChunks()[2].GetBodyEnd() - std::ssize(marker));
    file.read(end.data(), std::ssize(end));
    EXPECT_EQ(end, marker);
    EXPECT_EQ(static_cast<long long>(wave.GetDataSize64()->m_Header.m_nRIFFSize), wave.GetTotalBytes() - 8);
}

TEST_F(WaveSaving, EveryFailedWriteIsReportedAndEndsTheSave)
{
    // The paddings give a tag that is too small for the long name, one with 9001 bytes of room and
    // one that is far larger than needed. The bytes "tail" must stay last.
    for (const auto& [initials, padding] : {std::pair{"fUIdL", 100}, {"fIUd", 9001}, {"fId", 300000}})
    {
        const std::string file = Build(initials, kAudio, /*rf64=*/true, padding) + "tail";
        // Lets the first write fail, then the second, and so on, with a new file each time. The
        // loop has no bound of its own; it ends at the first number that the save does not reach.
        for (int failing = 0;; ++failing)
        {
            WriteFile(m_strPath, file);
            WatchedStream stream(m_strPath);
            stream.m_nFailingWrite = failing;
            CWAVInfo wave;
            ASSERT_EQ(wave.Open(&stream, true, true), 0);
            wave.Set(L"Name", KXString(kLongText));
            wave.Set(kFieldUITSPayload, L"new");
            const int result = wave.Close();
            // Fewer writes were made than it takes to reach the failing one, so this save ran
            // undisturbed and has to succeed.
            if (stream.m_nWrites <= failing)
            {
                EXPECT_EQ(result, 0);
                break;
            }
            EXPECT_EQ(result, -1) << initials << " " << failing;
            const std::string left = ReadFile(m_strPath);
            if (wave.GetLastError().ToUTF8().find("moved") == std::string::npos)
            {
                // Until chunks move, what was written is put back.
                EXPECT_TRUE(left == file) << wave.GetLastError().ToUTF8();
                continue;
            }
            // Once chunks have moved, the save must stop at the failure: a further write would
            // work from a layout that is no longer true. Before that, further writes are allowed,
            // as they put the old bytes back.
            EXPECT_EQ(stream.m_nWrites, failing + 1);
            // Only the root's size is written after the file has been cut to its new length.
            EXPECT_TRUE(left.size() >= file.size() || left.ends_with(Chunk("UITS", "new\0"s) + "tail"));
        }
    }
}

TEST_F(WaveSaving, AFullDiskIsNoticedBeforeAnythingMoves)
{
    // Sizes to repair: the root's, and the pad byte of the audio.
    const std::string data = Chunk("data", kAudio);
    const std::string file = Riff(kFormat + TagChunk() + data.substr(0, data.size() - 1)).replace(4, 4, Little(9, 4));
    WriteFile(m_strPath, file);
    WatchedStream stream(m_strPath);
    // Room for 100 bytes more, which is too little for the name. The file also has sizes to
    // repair, and a repair made before the disk was found to be full would show in the comparison
    // below.
    stream.m_nDiskBytes = std::ssize(file) + 100;
    CWAVInfo wave;
    ASSERT_EQ(wave.Open(&stream, true, true), 0);
    wave.Set(L"Name", KXString(kLongText));
    EXPECT_FALSE(wave.SaveMetadataChanges(false));
    EXPECT_THAT(wave.GetLastError().ToUTF8(), HasSubstr("no room on the disk"));
    EXPECT_TRUE(ReadFile(m_strPath) == file);

    // The failed save kept the change, so the same object can save it once there is room.
    stream.m_nDiskBytes = LLONG_MAX;
    EXPECT_TRUE(wave.SaveMetadataChanges(false));
    EXPECT_TRUE(Field(wave, L"Name") == kLongText);
    EXPECT_TRUE(ReadAudio(wave) == kAudio);
}

// Keeps the user's settings out of a process that only saves.
class CWritableWAVInfo : public CWAVInfo
{
public:
    bool GetTagWritingEnabled() override { return true; }
};

TEST_F(WaveSaving, ASaveThatMovesTheAudioLeavesTheOldOrTheNewFileWhenKilled)
{
    // Each change must move the audio: a tag in front of it grows or goes, or a UITS chunk in front of it changes. A
    // root size to repair is repaired in the new file alone.
    const std::string audio = Chunk("data", Noise(32 << 20));
    const struct
    {
        std::string file;
        Edit edit;
    } cases[] = {{Riff(kFormat + TagChunk() + audio), Edit::Grow},
                 {Riff(kFormat + TagChunk() + audio).replace(4, 4, Little(12345, 4)), Edit::Grow},
                 {Riff(kFormat + TagChunk() + audio + Chunk("LIST", "INFO")), Edit::Remove},
                 {Riff(kFormat + Chunk("UITS", "old\0"s) + audio), Edit::UITS}};
    // Runs in this process for the reference and in the children that get killed, and tells only
    // whether it worked.
    const auto save = [&](Edit edit) {
        CWritableWAVInfo wave;
        if (wave.Open(KXString(m_strPath), true, true) != 0)
            return false;
        if (edit == Edit::Remove)
            return wave.SaveMetadataChanges(/*remove=*/true) && wave.Close() == 0;
        const bool set = edit == Edit::UITS ? wave.Set(kFieldUITSPayload, KXString(kLongText))
                                            : wave.Set(L"Name", KXString(kLongText));
        return set && wave.Close() == 0;
    };
    // Owner may read and write, group may read. The copy that takes the file's place has to have
    // this mode too.
    constexpr auto kMode =
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write | std::filesystem::perms::group_read;
    for (const auto& [original, edit] : cases)
    {
        SCOPED_TRACE(static_cast<int>(edit));
        WriteFile(m_strPath, original);
        std::filesystem::permissions(m_strPath, kMode);
        ASSERT_TRUE(save(edit));
        // One undisturbed save gives the bytes of the new file. The later comparisons need a save
        // of the same file to give the same bytes each time.
        const std::string saved = ReadFile(m_strPath);
        ASSERT_NE(saved, original);
        EXPECT_EQ(std::filesystem::status(m_strPath).permissions() & std::filesystem::perms::all, kMode);

        int old = 0;
        int changed = 0;
        constexpr int kMoments = 8;
        for (int moment = 0; moment < kMoments; ++moment)
        {
            SCOPED_TRACE(moment);
            WriteFile(m_strPath, original);
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            // The child leaves through _exit, so it runs none of the destructors and exit handlers
            // that it shares with the test program.
            if (child == 0)
                _exit(save(edit) ? 0 : 1);
            // At a share of the copy, from before its first byte to after its last.
            const long long momentBytes = moment * std::ssize(saved) / (kMoments - 2);
            int status = 0;
            pid_t ended = 0;
            // Ends when the child has written enough or is gone. In the second case waitpid has
            // already collected it, and it must not be killed or waited for again.
            while (ended == 0 && test::BytesWrittenBy(child) < momentBytes)
                ended = waitpid(child, &status, WNOHANG);
            if (ended == 0)
            {
                kill(child, SIGKILL);
                // Waits for the child to be gone before the file is read. If it ended by itself
                // just before the signal, it is still there to be collected, so this returns in
                // that case too.
                ended = waitpid(child, &status, 0);
            }
            ASSERT_EQ(ended, child);

            const std::string left = ReadFile(m_strPath);
            // There is no third state: a file that is half old and half new fails here.
            EXPECT_TRUE(left == original || left == saved);
            old += left == original;
            changed += left == saved;
            // The copy has no name until it takes the file's place, so a kill leaves nothing in
            // the folder.
            EXPECT_EQ(m_Folder.List(), std::vector<std::string>{"song.wav"});
        }
        // Both outcomes have to occur, or the moments missed the save and the checks above proved
        // nothing.
        EXPECT_GT(old, 0);
        EXPECT_GT(changed, 0);
    }
}

// Where the volume has no files without a name, the copy has a short name from the start and is the user's alone while
// it is written, whatever the file allows. A save that is killed leaves it; a later save in that folder removes it,
// but not a file of the user's that only looks like one.
TEST_F(WaveSaving, ACopyThatAKillLeavesIsPrivateAndALaterSaveRemovesIt)
{
    // Makes files without a name unavailable for as long as the object lives, in the child as
    // well, since it is made before the fork.
    const NoUnnamedFiles none;
    const std::string original = Riff(kFormat + TagChunk() + Chunk("data", Noise(16 << 20)));
    const auto save = [&] {
        CWAVInfo wave;
        return Open(wave) == 0 && wave.Set(L"Name", KXString(kLongText)) && wave.Close() == 0;
    };
    // Starts like the name of a copy but does not go on with numbers, so the clean-up must leave
    // it.
    WriteFile(m_Folder / ".orvane-replace-notes", "mine");
    WriteFile(m_strPath, original);
    std::filesystem::permissions(m_strPath, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // With this mask a file created in the usual way could be read by everyone. The child inherits
    // it, so the mode 0600 found below is the save's doing and not that of the caller's mask.
    const mode_t umask = ::umask(022);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(save() ? 0 : 1);
    // Waits until half of the original's size is written. The child must still be running each
    // time, as a finished save would leave no copy to look at.
    while (test::BytesWrittenBy(child) < std::ssize(original) / 2)
        ASSERT_EQ(waitpid(child, nullptr, WNOHANG), 0) << "the save ended before it could be killed";
    kill(child, SIGKILL);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    ::umask(umask);

    std::vector<std::string> left = m_Folder.List();
    std::erase(left, ".orvane-replace-notes");
    std::erase(left, "song.wav");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_THAT(left[0], testing::MatchesRegex(R"(\.orvane-replace-[0-9]+-[0-9]+)"));
    struct stat status;
    ASSERT_EQ(stat((m_Folder / left[0]).c_str(), &status), 0);
    // Masked to the permission bits, since st_mode holds the type of the file as well.
    EXPECT_EQ(status.st_mode & ALLPERMS, 0600);
    EXPECT_TRUE(ReadFile(m_strPath) == original);

    // This save runs in the test's own process after the child is gone. It has to recognise a copy
    // that another process made.
    ASSERT_TRUE(save());
    EXPECT_THAT(m_Folder.List(), testing::UnorderedElementsAre(".orvane-replace-notes", "song.wav"));
    CWAVInfo wave;
    ASSERT_EQ(Open(wave), 0);
    EXPECT_TRUE(Field(wave, L"Name") == kLongText);
}

// The copy's name is short, whatever the file's: the longest name that the folder takes is saved, with files without a
// name or without.
TEST_F(WaveSaving, ASaveThatMovesTheAudioTakesTheLongestNames)
{
    const std::string file = Build("fId", kAudio, false);
    // 255 bytes are the most that a Linux file system commonly takes for a name. A copy named
    // after the file with something added would fail there, and with 230 if it added more than 25.
    for (const size_t length : {230, 255})
    {
        for (const bool unnamed : {true, false})
        {
            SCOPED_TRACE(testing::Message() << length << (unnamed ? " unnamed" : " named"));
            const std::string name = std::string(length - 4, 'n') + ".wav";
            WriteFile(m_Folder / name, file);
            // An empty optional leaves files without a name in use; a filled one rules them out
            // until the end of this round.
            const std::optional<NoUnnamedFiles> none = unnamed ? std::nullopt : std::make_optional<NoUnnamedFiles>();
            CWAVInfo wave;
            ASSERT_EQ(wave.Open(KXString(m_Folder / name), true, true), 0);
            ASSERT_TRUE(wave.Set(L"Name", KXString(kLongText)));
            EXPECT_TRUE(wave.SaveMetadataChanges(/*remove=*/false)) << wave.GetLastError().ToUTF8();
            EXPECT_EQ(wave.Close(), 0);
            EXPECT_EQ(m_Folder.List(), std::vector<std::string>{name});
            ASSERT_EQ(wave.Open(KXString(m_Folder / name), true, true), 0);
            EXPECT_TRUE(Field(wave, L"Name") == kLongText);
            EXPECT_TRUE(ReadAudio(wave) == kAudio);
            EXPECT_EQ(wave.Close(), 0);
            // Both rounds of a length use the same name, and the list of the folder must hold one
            // file.
            std::filesystem::remove(m_Folder / name);
        }
    }
}

// A save that writes the file anew keeps its owner, group, mode and extended attributes, with files without a name or
// without.
TEST_F(WaveSaving, ASaveThatMovesTheAudioKeepsTheFilesAccess)
{
    const std::string file = Build("fId", kAudio, false);
    for (const bool unnamed : {true, false})
    {
        SCOPED_TRACE(unnamed);
        WriteFile(m_strPath, file);
        // Makes the test stop if the access could not be given, as the comparison at the end would
        // then mean nothing.
        ASSERT_NO_FATAL_FAILURE(GiveAccess(m_strPath));
        const std::optional<NoUnnamedFiles> none = unnamed ? std::nullopt : std::make_optional<NoUnnamedFiles>();
        CWAVInfo wave;
        ASSERT_EQ(Open(wave), 0);
        ASSERT_TRUE(wave.Set(L"Name", KXString(kLongText)));
        EXPECT_TRUE(wave.SaveMetadataChanges(/*remove=*/false)) << wave.GetLastError().ToUTF8();
        EXPECT_EQ(wave.Close(), 0);
        ASSERT_EQ(Open(wave), 0);
        EXPECT_TRUE(Field(wave, L"Name") == kLongText);
        ExpectAccessGiven(m_strPath);
        EXPECT_EQ(m_Folder.List(), std::vector<std::string>{"song.wav"});
    }
}

TEST_F(WaveSaving, ASaveBeyondTheFileSizeLimitSaysSoAndLeavesTheFile)
{
    // The one moves the audio and writes a copy; the other adds a tag behind it in place.
    for (const std::string initials : {"fId", "fdI"})
    {
        SCOPED_TRACE(initials);
        const std::string file = Build(initials, kAudio, false);
        WriteFile(m_strPath, file);
        CWAVInfo wave;
        ASSERT_NO_FATAL_FAILURE(ExpectASaveBeyondTheSizeLimitLeavesTheFile(wave, file));
        // The limit is lifted by now and the change is still pending, so Close saves it. The
        // reopened file proves that it did.
        EXPECT_EQ(wave.Close(), 0);
        ASSERT_EQ(Open(wave), 0);
        EXPECT_TRUE(Field(wave, L"Name") == kLongText);
    }
}

TEST_F(WaveSaving, ASaveThatWritesTheFileAnewRepairsItsSizesInTheCopyAlone)
{
    // Each tag grows in front of the audio, and each file has a size to repair: the root's, the data chunk's, its pad
    // byte, or those in the ds64 record.
    const std::string data = Chunk("data", kAudio);
    const std::string unpadded = data.substr(0, data.size() - 1);
    const std::string rf64 = Rf64(kFormat + TagChunk() + DataChunk64(kAudio), kAudio.size());
    // An RF64 file without the pad byte of its audio. Both data headers are equally long, so the
    // length of the RIFF chunk serves to cut this one.
    const std::string rf64Unpadded = Rf64(kFormat + TagChunk() + DataChunk64(kAudio).substr(0, data.size() - 1), 0);
    // The positions are those of the sizes: 4 for the root, 20 for the root in the ds64 record and
    // 28 for the data there. The last file claims 2^40 bytes of audio and has 3003.
    const std::string files[] = {
        Riff(kFormat + TagChunk() + data).replace(4, 4, Little(12345, 4)),
        Riff(kFormat + TagChunk() + unpadded),
        Riff(kFormat + TagChunk() + "data" + Little(9999, 4) + kAudio),
        std::string(rf64).replace(20, 8, Little(12345, 8)),
        std::string(rf64).replace(4, 4, Little(7, 4)),
        std::string(rf64Unpadded).replace(28, 8, Little(1ULL << 40, 8)),
    };
    // Far enough in the past that a single write during the failed save would change the time,
    // even one that leaves the same bytes.
    const auto modified = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1000);
    for (const std::string& file : files)
    {
        SCOPED_TRACE(&file - files);
        WriteFile(m_strPath, file);
        std::filesystem::last_write_time(m_strPath, modified);
        CWAVInfo wave;
        ASSERT_NO_FATAL_FAILURE(ExpectASaveBeyondTheSizeLimitLeavesTheFile(wave, file));
        // Not one byte was written, not even one put back.
        EXPECT_EQ(std::filesystem::last_write_time(m_strPath), modified);

        EXPECT_EQ(wave.Close(), 0);
        ASSERT_EQ(Open(wave), 0);
        EXPECT_EQ(ChunkOrder(wave), "fmt |data|ID3 ");
        EXPECT_TRUE(Field(wave, L"Name") == kLongText);
        EXPECT_TRUE(ReadAudio(wave) == kAudio);
        EXPECT_FALSE(wave.GetIsTruncated());
        // The audio, as the tag has moved behind it and is the last chunk.
        const CIFFChunk& saved = wave.GetChunks()[wave.GetChunks().size() - 2];
        // In RF64 the true size of the data is in the ds64 record, in RIFF in the chunk's own
        // header.
        if (const DataSize64Chunk* sizes = wave.GetDataSize64())
            EXPECT_EQ(sizes->m_Header.m_nDataSize, kAudio.size());
        else
            EXPECT_EQ(saved.m_nSize, kAudio.size());
        EXPECT_EQ(wave.GetChunks().back().m_nPosition, saved.GetPaddedEnd());
        ExpectRootSizeIsRight();
    }
}

TEST_F(WaveSaving, ASaveThatMovesTheAudioReplacesTheFileThatALinkLeadsTo)
{
    const std::string file = Build("fId", kAudio, false);
    const std::string real = m_Folder / "real.wav";
    const std::string hard = m_Folder / "hard.wav";
    WriteFile(real, file);
    std::filesystem::create_hard_link(real, hard);
    // The target has no folder, so it is looked up beside the link and not in the current
    // directory.
    std::filesystem::create_symlink("real.wav", m_strPath);
    CWAVInfo wave;
    ASSERT_EQ(Open(wave), 0);
    ASSERT_TRUE(wave.Set(L"Name", KXString(kLongText)));
    ASSERT_EQ(wave.Close(), 0);
    // Replacing the path as given would put a plain file where the link was and leave real.wav
    // with the old tags.
    EXPECT_TRUE(std::filesystem::is_symlink(m_strPath));
    ASSERT_EQ(Open(wave), 0);
    EXPECT_TRUE(Field(wave, L"Name") == kLongText);
    EXPECT_TRUE(ReadAudio(wave) == kAudio);
    // The copy splits the hard link, as a replace does.
    EXPECT_TRUE(ReadFile(hard) == file);
    wave.Close();
}

TEST_F(WaveSaving, ASaveThatMovesTheAudioPutsItsCopyBesideTheFileByAnyName)
{
    // Another volume than the temporary folder's, where only a copy beside the file can take its place.
    const TempFolder elsewhere("/dev/shm");
    const std::string real = elsewhere / "real.wav";
    const std::string file = Build("fId", kAudio, false);
    std::filesystem::create_symlink(real, m_strPath);
    const std::filesystem::path start = std::filesystem::current_path();
    // Needed for the names without a folder below, which are looked up in the current directory.
    std::filesystem::current_path(elsewhere.Path());
    // A bare name, one with a dot in front and a link from another volume. In each case the copy
    // has to be made in the folder of the real file, because a rename cannot cross volumes.
    for (const std::string& name : {"real.wav"s, "./real.wav"s, m_strPath})
    {
        SCOPED_TRACE(name);
        WriteFile(real, file);
        CWAVInfo wave;
        ASSERT_EQ(wave.Open(KXString(name), true, true), 0);
        ASSERT_TRUE(wave.Set(L"Name", KXString(kLongText)));
        EXPECT_TRUE(wave.SaveMetadataChanges(/*remove=*/false)) << wave.GetLastError().ToUTF8();
        EXPECT_EQ(wave.Close(), 0);
        ASSERT_EQ(wave.Open(KXString(real), true, true), 0);
        EXPECT_TRUE(Field(wave, L"Name") == kLongText);
        EXPECT_TRUE(ReadAudio(wave) == kAudio);
        EXPECT_EQ(elsewhere.List(), std::vector<std::string>{"real.wav"});
    }
    std::filesystem::current_path(start);
}

TEST_F(WaveSaving, AFailedReadNeverCostsWhatCouldNotBeRead)
{
    const std::string file = Build("fIdL", kAudio, false);
    WriteFile(m_strPath, file);
    WatchedStream stream(m_strPath);
    CWAVInfo wave;
    // With allChunks false, chunks can still be unread when Set is called, so reading may fail
    // there and not on opening.
    ASSERT_EQ(wave.Open(&stream, true, /*allChunks=*/false), 0);
    // The tag lies in front of this position, but the LIST chunk lies behind the 3003 bytes of
    // audio and can no longer be read.
    stream.m_nUnreadableFrom = 1000;
    EXPECT_FALSE(wave.Set(L"Name", L"Song"));
    EXPECT_FALSE(wave.SaveMetadataChanges(/*remove=*/true));

    // With reading restored, the album's removal becomes pending; its false says nothing, as a
    // removal gives that even when it works. The next failure then hits the save itself, which
    // must not drop what it could not read.
    stream.m_nUnreadableFrom = LLONG_MAX;
    EXPECT_FALSE(wave.Set(L"Album", L""));
    stream.m_nUnreadableFrom = 1000;
    EXPECT_FALSE(wave.SaveMetadataChanges(/*remove=*/true));
    EXPECT_EQ(wave.Close(), -1);
    EXPECT_TRUE(ReadFile(m_strPath) == file);
}

TEST_F(WaveSaving, OpeningAnotherFileSavesAndForgetsTheFirst)
{
    const std::string other = m_Folder / "other.wav";
    WriteFile(other, Build("fd", kAudio, false));
    CWAVInfo wave;
    ASSERT_EQ(OpenBytes(wave, Build("fdIUL", kAudio, false)), 0);
    wave.Set(L"Name", L"First");
    // Nothing closed the first file. Open has to save its pending name before it turns to the
    // other one.
    ASSERT_EQ(wave.Open(KXString(other), true, true), 0);
    EXPECT_THAT(ReadFile(m_strPath), HasSubstr("First"));
    // The second file has neither a tag, a payload nor a list, so a value found here would be left
    // over from the first.
    for (const wchar_t* name : {L"Name", L"Album", L"Engineer", kFieldUITSPayload})
        EXPECT_EQ(Field(wave, name), "(none)");

    wave.Set(kFieldUITSPayload, L"abc");
    // ReOpen saves pending changes too, as the bytes of the file show.
    ASSERT_EQ(wave.ReOpen(), 0);
    EXPECT_EQ(ReadFile(other), Riff(kFormat + Chunk("data", kAudio) + Chunk("UITS", "abc\0"s)));
}

TEST_F(WaveSaving, TheUserCanForbidWriting)
{
    COptionsHelper options(L"Plugins\\Input\\WAV");
    ASSERT_TRUE(options.Set(L"DoNotWriteTagsToFiles", 1));
    const std::string file = Build("fdI", kAudio, false);
    CWAVInfo wave;
    ASSERT_EQ(OpenBytes(wave, file), 0);
    EXPECT_FALSE(wave.Set(L"Name", L"Song"));
    // The object keeps to the answer it got while writing was forbidden, so changing the option
    // while the file is open has no effect on it.
    options.Set(L"DoNotWriteTagsToFiles", 0);
    EXPECT_FALSE(wave.Set(L"Name", L"Song"));
    // From here on the calls report success and still write nothing: with writing forbidden, the
    // file is left as it is without an error.
    EXPECT_TRUE(wave.Set(kFieldUITSPayload, L"new"));
    EXPECT_TRUE(wave.SaveMetadataChanges(/*remove=*/true));
    EXPECT_EQ(wave.Close(), 0);
    EXPECT_TRUE(ReadFile(m_strPath) == file);
}

TEST_F(WaveSaving, ReadsAndChangesTheRootLength)
{
    CWAVInfo wave;
    for (const bool rf64 : {false, true})
    {
        const std::string file = Build("fd", kAudio, rf64);
        WriteFile(m_strPath, file);
        WatchedStream stream(m_strPath);
        // Works on the given stream without a file being opened, and adds the number to the size
        // that is stored: the file's length less 8 becomes the length less 18.
        EXPECT_TRUE(wave.ChangeRootChunkLength(&stream, -10));
        // For RF64 this gives 0, so the new size is checked in the bytes of the ds64 record
        // instead.
        EXPECT_EQ(wave.GetRootChunkLength(&stream), rf64 ? 0 : file.size() - 18);
        EXPECT_EQ(ReadFile(m_strPath).substr(rf64 ? 20 : 4, 4), Little(file.size() - 18, 4));
    }
}

TEST_F(WaveSaving, TradesTagsWithMutagen)
{
    // Larger than 64 KB, so the picture's size does not fit in 16 bits.
    const std::string cover = "\x89PNG\r\n\x1A\n" + Noise(70000);
    WriteFile(m_Folder / "theirs.png", cover);
    WriteFile(m_Folder / "ours.jpg", "\xFF\xD8ours");
    for (const std::string version : {"3", "4"})
    {
        SCOPED_TRACE(version);
        WriteFile(m_strPath, Build("fd", kAudio, false));
        // The first number of a text frame is its encoding, and the frames use all four: 0 for
        // Latin-1, 1 for UTF-16 with a byte order mark, 2 for UTF-16BE and 3 for UTF-8.
        // update_to_v23 rewrites what version 3 cannot hold, such as TDRC and lists of values.
        Python(R"(
import sys
from mutagen.id3 import APIC, COMM, GEOB, POPM, TALB, TCOM, TCON, TDRC, TIT2, TPE1, TRCK, TXXX, UFID
from mutagen.wave import WAVE
wave, version = WAVE(sys.argv[1]), int(sys.argv[2])
wave.add_tags()
for frame in [TIT2(1, 'Ærø 🎵'), TALB(3, '夜 🌙'), TCOM(2, 'Dvořák'), TPE1(0, ['A', 'B']), TRCK(0, '3/12'), TCON(0, '(17)'),
              TDRC(0, '2021-07-04'), COMM(1, 'eng', '', 'née'), TXXX(1, '気分', 'calm'), POPM('me', 196, 7),
              APIC(1, 'image/png', 3, 'Front 🎵', open(sys.argv[3], 'rb').read()),
              GEOB(0, 'a/b', 'name', 'object', bytes(range(256))), UFID('owner', b'\xff\0id')]:
    wave.tags.add(frame)
if version == 3:
    wave.tags.update_to_v23()
wave.save(v2_version=version))",
               {m_strPath, version, m_Folder / "theirs.png"});

        CWAVInfo wave;
        ASSERT_EQ(Open(wave), 0);
        const bool v4 = version == "4";
        // Some values are converted as they are read. The date counts days from 30 December 1899,
        // so 4 July 2021 is 44381; the genre (17) is Rock; the track 3/12 gives 3; two artists are
        // joined by a semicolon in version 4 and a slash in version 3.
        const std::pair<const wchar_t*, std::string> theirs[] = {
            {L"Name", "Ærø 🎵"}, {L"Album", "夜 🌙"}, {L"Composer", "Dvořák"}, {L"Artist", v4 ? "A;B" : "A/B"},
            {L"Track #", "3"},  {L"Genre", "Rock"}, {L"Comment", "née"},     {L"気分", "calm"},
            {L"Rating", "4"},   {L"Date", "44381"}, {L"Year", "2021"}};
        for (const auto& [name, value] : theirs)
            EXPECT_EQ(Field(wave, name), value);
        // The field holds the path of a file with the picture, not the picture itself.
        EXPECT_TRUE(ReadFile(Field(wave, kFieldImageFile)) == cover);

        // The track is set without a total, and the 12 that was there has to stay, which gives
        // 5/12. The date 36891.5 is noon on 31 December 2000.
        const std::pair<const wchar_t*, KXString> ours[] = {{L"Name", L"Über 🎻"},
                                                            {L"Artist", L"X;Ÿ"},
                                                            {L"Track #", L"5"},
                                                            {L"Disc #", L"1/2"},
                                                            {L"Comment", L"🙂"},
                                                            {L"気分", L"wild"},
                                                            {L"Rating", L"3"},
                                                            {L"Date", L"36891.5"},
                                                            {L"Lyrics", KXString(kLongText)},
                                                            {kFieldImageFile, KXString(m_Folder / "ours.jpg")}};
        for (const auto& [name, value] : ours)
            EXPECT_TRUE(wave.Set(name, value));
        ASSERT_EQ(wave.Close(), 0);

        // one() gives None unless there is exactly one such frame, so a value that was added
        // beside the old one fails. Version 3 has no TDRC, so the full date is found in a TXXX
        // frame, with a T before the time. GEOB and UFID were not set and must come back
        // unchanged.
        EXPECT_EQ(Python(R"(
import sys
from mutagen.wave import WAVE
tags = WAVE(sys.argv[1], translate=False).tags
one = lambda id: tags.getall(id)[0] if len(tags.getall(id)) == 1 else None
print(tags.version[1], one('TIT2'), one('TALB'), ';'.join(one('TPE1').text), one('TRCK'), one('TPOS'), one('COMM'),
      tags['TXXX:気分'], one('POPM').rating, one('TDRC') or tags['TXXX:Date'], len(one('USLT').text), one('APIC').mime,
      int(one('APIC').type), one('APIC').data, one('GEOB').data == bytes(range(256)), one('UFID').data, end=''))",
                         {m_strPath}),
                  version + " Über 🎻 夜 🌙 X;Ÿ 5/12 1/2 🙂 wild 128 2000-12-31" + (v4 ? " " : "T") +
                      R"(12:00:00 5000 image/jpeg 3 b'\xff\xd8ours' True b'\xff\x00id')");
    }
}

} // namespace
} // namespace test
