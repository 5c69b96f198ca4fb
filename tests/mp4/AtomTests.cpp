/*
 * Feeds hand-built bytes to the atom classes of an MP4 file and checks what they print, answer,
 * write back or throw. Parse turns bytes into a tree of atoms, Dump prints it and Written gives
 * its bytes again, so reading and writing are checked against each other. Sample tables, tracks
 * and whole movies need a call of Verify after parsing before they are asked about their samples.
 * Thrown gives the message of an exception, or an empty text if there was none. The test groups
 * are aliases of one fixture, Mp4Test.
 */
#include "codecs/alac/ALACSpecificConfig.h"
#include "core/app/CLogHelper.h"
#include "core/containers/KXBuffer.h"
#include "core/services/ILogManager.h"
#include "core/services/Services.h"
#include "mp4/descriptions/SoundEntries.h"
#include "mp4/metadata/MetadataContainers.h"
#include "mp4/movie/CELSTAtom.h"
#include "mp4/movie/CMDATAtom.h"
#include "mp4/movie/CMOOVAtom.h"
#include "tests/mp4/Mp4Test.h"

#include <filesystem>

using namespace test;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace
{

using Atoms = Mp4Test;
using Streams = Mp4Test;
using SampleTables = Mp4Test;
using Descriptions = Mp4Test;
using Merging = Mp4Test;

// Puts the atom into depth atoms of the given type, one around the other; depth 0 returns it
// unchanged.
std::string Nested(std::string atom, int depth, const char* type)
{
    while (depth-- > 0)
        atom = Atom(type, atom);
    return atom;
}

std::string Configuration(CSOUNAtom& entry)
{
    KXBuffer buffer;
    // "none" tells a missing configuration from an empty one.
    return entry.GetDecoderConfiguration(buffer) ? std::string(buffer.begin(), buffer.end()) : "none";
}

std::string Replaced(std::string bytes, const std::string& from, const std::string& to)
{
    // Changes the first occurrence only. The text has to be there: otherwise find gives npos and
    // replace throws.
    return bytes.replace(bytes.find(from), from.size(), to);
}

} // namespace

TEST_F(Atoms, EachTypeIsUnderstoodPrintedAndWrittenBackAlsoFromACopy)
{
    // Version 1 and flags of zero. In this version times and durations take 64 bits, two words
    // with the high one first: the words 1, 0 are 4294967296.
    const std::string version1 = Hex("01000000");
    // Each row has an atom's bytes and a part of its dump. Some fields share a word: 0x60007 is
    // layer 6 and group 7, and 0x80000 is volume 8. An edit's time is signed, so 0xFFFFFFFF prints
    // as -1, while the same word as a duration, a delta or a chunk offset stays 4294967295. Atoms
    // that lack what their type needs, such as a meta without a handler, are kept as FREE with
    // their own type.
    const std::pair<std::string, std::string> cases[] = {
        {Atom("ftyp", "M4A " + Words({7}) + "mp42"),
         "Major Brand: M4A , Minor Version: 7\n  Compatible brand 0: mp42\n"},
        {Atom("mdat", "sound"), "MDAT 1 files\n Atom: mdat\tPosition: 0, length=13 \n"},
        {Atom("what"), "FREE\n Atom: what"},
        {Atom("frma", "alac"), "FREE\n Atom: frma"},
        {Atom("mvhd", version1 + Words({1, 2, 3, 4, 10, 0, 100, 9}) + Hex("0100") + Zeros(10) + std::string(64, 'm')),
         "MVHD timescale=10  duration=100 Length = 10.000000\n"},
        {Atom("tkhd",
              version1 + Words({1, 2, 3, 4, 5, 0, 1, 0, 0, 0, 0x60007, 0x80000, 1, 2, 3, 4, 5, 6, 7, 8, 9, 20, 30})),
         "TKHD track_id=5 duration=4294967296 time 0.000000\n Layer: 6, Alt Group 7, Volume 8, Width 20, Height 30\n"
         " Matrix: 1 2 3 4 5 6 7 8 9 \n"},
        {Atom("tkhd", Hex("02000000") + Words({0, 1, 0, 2, 3, 0, 1, 0}) + Zeros(60)),
         "TKHD track_id=3 duration=4294967296 time"},
        {Full("mvhd", Words({0, 0, 1, 0xFFFFFFFF}) + Zeros(80)), "MVHD timescale=1  duration=4294967295 "},
        {Atom("mdhd", version1 + Words({0, 1, 0, 2, 4, 0, 6, 5 << 16})),
         "MDHD Create 1 Mod 2 Timescale 4, Duration 6 (1.500000) Language 5\n"},
        {Full("hdlr", "mhlr" + Words({7, 1, 2, 3}) + "\2me"), "HDLR handler type 7 Name \2me\n"},
        {Full("hdlr", std::string(19, 'r')), "HDLR handler type 0 Name \n"},
        {Full("smhd", Hex("0005 0000")), "SMHD balance 5\nAtom: smhd"},
        {Full("vmhd", Hex("0001 0002 0003 0004")), "VMHD, mode 1, opcolor 2 3 4 \n"},
        {Full("hmhd", Words({0x10002, 3, 4, 0})), "HMHD: Max PDU 1, Avg PDU 2, Max bitrate 3, Avg bitrate 4\n"},
        {Atom("nmhd", Hex("02abcdef")), "length=12 \nVersion: 2, Flags: abcdef\n"},
        {Atom("dinf", Full("dref", Words({0}) + Full("urn ", Hex("6e00 6c00")) + Full("url ", "far"))),
         "    DATAENTRY URN: n URL: l \n"},
        {Atom("edts", Full("elst", Words({2, 100, 0xFFFFFFFF, 0x10000, 200, 5, 0x20003}))),
         "0: Duration 100, Time -1, Media rate 1 0\n   1: Duration 200, Time 5, Media rate 2 3\n"
         "   Track Duration (sum of all edits) 300\n"},
        {Atom("elst", version1 + Words({1, 1, 0, 0, 7, 0})), "Duration 4294967296, Time 7,"},
        {Atom("tref", Atom("hint", Words({4, 9}))), "  hint TrackReferenceTypeAtom\n   0: 4\n   1: 9\n"},
        {Full("stsc", Words({2, 1, 10, 1, 3, 5, 2})),
         "First chunk: 3, Samples/Chunk 5, Sample Desc. Index 2, Total samples: 15\n"},
        {Full("stsz", Words({0, 2, 7, 8})), "  2 samples of varying size\n  0: size 7\n  1: size 8\n"},
        {Full("stsz", Words({7, 2})), "2 samples of default size 7\n"},
        {Full("stts", Words({1, 2, 0xFFFFFFFF})), " 0: 2 samples @ 4294967295 delta\n"},
        {Full("stss", Words({1, 25})), " 0: 25\n"},
        {Full("stco", Words({1, 0xFFFFFFFF})), "  0: 4294967295\n"},
        {Full("co64", Words({1, 0, 6})), "CO64 chunk offsets\n"},
        {Full("stsd", Words({9}) + SoundEntry("mp4a", Words({1, 2, 3, 4}) + Full("esds", "\3") + Zeros(4), 1, 1)),
         "STSD Type o, # Children: 9\n Atom: stsd\tPosition: 0, length=85 \n"
         "  SOUN channels 1, sample size 16 sample rate 44100\n    Atom: mp4a\tPosition: 16, length=69 \n     ESDS 3 "
         "\n"},
        {SoundEntry("sowt", Full("chan", Words({0x650002, 0, 0}))), "SOWT channels 2,"},
        {SoundEntry("ec-3", Zeros(16) + Words({0x7F000000, 1, 2, 3, 4}) + Atom("wave"), 3, 2), "SOUN channels 3,"},
        {Atom("wave", Full("chan", "any")), "WAVE\n Atom: wave\tPosition: 0, length=23 \n  CHAN\n"},
        {VideoEntry("avc1", Atom("avcC", "x") + Zeros(4)),
         "VIDE Height 9, Width: 16, Hor. Res. 72, Ver Res 73\n Frame count 1, Depth: 24, Compressor: " +
             std::string(32, 'n') + ", Unknown: ffff\n"},
        {Atom("rtp ", Words({0, 1, 0x10002, 1450}) + Atom("tims", "x")), "RTP hint version 1, compatible revision 2\n"},
        {Atom("mp4s", Words({0, 1}) + Full("iods", Hex("0a ff"))), " IODS Length: 2\n   a ff \n"},
        {Atom("uuid", Hex("0a0b") + Zeros(14) + "\x1F"), "ab00000000000000additional data Length: 1\n  1f \n"},
        {Atom("udta", Full("cprt", "enMine") + Zeros(7)), "  _COPYRIGHT\n"},
        {Atom("udta", Atom("©nam", "opaque")), "  FREE\n"},
        {Atom("dinf", Atom("free") + Words({3}) + "not an atom"), "DINF\n"},
        {Full("meta", Handler("mdir") + Atom("ilst", Atom("cprt") + Atom(Words({3}), Data(1, "a")))),
         "    MetadataItem 3\n     Atom: " + Words({3}) +
             "\tPosition: 60, length=25 \n"
             "      _DATA atom Type: 0, 1\n_DATA atom Locale: 0, 0\n_DATA atom Length: 1\n        61 \n"},
        {Atom("meta", Handler("mdta") + Full("keys", Words({0}))), "New META\n"},
        {Atom("meta", Atom("free") + Handler("mdta")), "New META\n"},
        {Full("meta", Atom("ilst")), "FREE\n Atom: meta"},
        {Atom("meta"), "FREE\n Atom: meta"},
        // Reserved bytes that are not zero, which other readers take, and empty tables, which some writers leave.
        {Full("mdhd", Zeros(18) + "\1\2"), "Language 0\n"},
        {Full("mvhd", Zeros(31) + "\1" + Zeros(64)), "MVHD timescale=0 "},
        {Full("tkhd", Zeros(12) + "\1" + Zeros(10) + "\2\3" + Zeros(9) + "\4\5" + Zeros(44)), "TKHD track_id=0 "},
        {Full("smhd", Hex("0005 0102")), "SMHD balance 5\n"},
        {Full("hmhd", Words({0x10002, 3, 4, 5})), "HMHD: Max PDU 1,"},
        {Atom("mp4s", Words({1, 1})), "Atom: mp4s"},
        {Atom("sowt", Hex("0102 0304 0506 0001") + Zeros(20)), "SOWT channels 0,"},
        {Atom("avc1", Hex("0102 0304 0506 0001") + Zeros(28) + Words({7}) + Zeros(38)), "VIDE Height 0,"},
        {Atom("stsz"), "STSZ\n"},
        {Atom("nmhd", "ab"), "Version: 0, Flags: 0\n"},
        {Full("hdlr"), "HDLR handler type 0 Name \n"},
        {Full("stsz", Words({7})), "STSZ\n"},
        {Atom("stts", "x"), "STTS Time To Sample entries: 0\n"},
        {Full("stsc"), "STSC Sample to Chunk entries: 0\n"},
        {Atom("stco"), "STCO chunk offsets\n"},
        {Full("co64", "ab"), "CO64 chunk offsets\n"},
        {Full("stss"), "STSS (0 samples)\n"},
        {Atom("----", Atom("mean", "a") + Atom("name", "bc")),
         "  _MEAN Length: 1\n    61 \n   Atom: mean\tPosition: 8, length=9 \n  __NAME Length: 2\n"},
    };
    for (const auto& [bytes, dump] : cases)
    {
        SCOPED_TRACE(dump);
        CAtom& atom = Parse(bytes);
        EXPECT_THAT(Dump(atom, 2), HasSubstr(dump));
        // Also holds for reserved bytes, trailing zeros and missing table bodies: what is read
        // must come back byte for byte, even where the dump does not show it.
        EXPECT_EQ(Written(atom), bytes);
        // The copy has no parent, and has to print and write the same without one.
        const std::unique_ptr<CAtom> copy = atom.Copy(nullptr);
        EXPECT_EQ(Dump(*copy, 2), Dump(atom, 2));
        EXPECT_EQ(Written(*copy), bytes);
    }
    // A large header is kept, however small the atom.
    EXPECT_EQ(Written(Parse(Large("free", 17) + "x")), Large("free", 17) + "x");
    // The large header takes 16 bytes and the data atom 8 + 8 + 4, which gives the 36.
    EXPECT_EQ(Written(Parse(Atom("ilst", Large("\xA9nam", 36) + Atom("data", Words({1, 0}) + "name")))),
              Atom("ilst", Large("\xA9nam", 36) + Atom("data", Words({1, 0}) + "name")));
}

TEST_F(Atoms, ATrackShortOfItsLastAtomEndsWithItWhereTheParentEnds)
{
    // The free atom has 28 bytes and mdia 8 + 40, so the track has 8 + 28 + 48 = 84.
    const std::string track = Atom("trak", Atom("free", Zeros(20)) + Atom("mdia", Atom("minf", Zeros(32))));
    // Short by less than a header, by more, and so far that the last atom's header ends where the track does.
    for (const uint32_t under : {1u, 8u, 40u})
    {
        SCOPED_TRACE(under);
        std::string shorter = track;
        // Only the size word changes, to 83, 76 or 44. With 44 the track ends 8 bytes into mdia,
        // just behind its header.
        shorter.replace(0, 4, Words({static_cast<uint32_t>(track.size()) - under}));
        CAtom& movie = Parse(Atom("moov", shorter));
        // 84 + 8: the movie has taken the track at its full length, and the next line shows the
        // size corrected on writing.
        EXPECT_EQ(movie.GetSize(), track.size() + 8);
        EXPECT_EQ(Written(movie), Atom("moov", track));
    }
    // Where the last atom reaches past the parent, or its end is no atom's start, the words name the track.
    std::string shorter = track;
    // Now the track claims 64 of its 84 bytes.
    shorter.replace(0, 4, Words({static_cast<uint32_t>(track.size()) - 20}));
    // Three bytes are cut off, so mdia would end behind the movie. Byte 8 is where the track
    // starts, after the movie's header.
    EXPECT_EQ(Thrown([&] { Parse(Atom("moov", shorter.substr(0, track.size() - 3))); }),
              "trak atom at byte 8 is 20 bytes short of its last atom, mdia, and no atom starts where that one ends");
    // Here mdia fits, but the three bytes behind it are too few for an atom's header.
    EXPECT_EQ(Thrown([&] { Parse(Atom("moov", shorter + "\x01\x02\x03")); }),
              "trak atom at byte 8 is 20 bytes short of its last atom, mdia, and no atom starts where that one ends");
    // Any four bytes make a size at the top level: only an atom that the file holds counts.
    EXPECT_EQ(Thrown([&] { Parse(shorter + Words({8})); }),
              "trak atom at byte 0 is 20 bytes short of its last atom, mdia, and no atom starts where that one ends");
    // With a complete atom behind it the same track is accepted, at 84 bytes.
    EXPECT_EQ(Parse(shorter + Atom("free")).GetSize(), track.size());
}

TEST_F(Atoms, DamageThrowsBeforeMemoryOrStackIsSpent)
{
    // The message is the line that the log has: the bytes left over (negative where the fields reach past the atom),
    // the atom's position and its size.
    const auto left = [](int64_t bytes, int position, int64_t size, const char* atom) {
        return "CAtom::Read Expected empty size " + std::to_string(bytes) + ", Pos " + std::to_string(position) +
               ", Size " + std::to_string(size) + ", " + atom + "\n";
    };
    // The negative counts show that a table's length is checked against the atom before anything
    // is stored: 0xFFFFFFFF edits of 12 bytes are 51539607540 bytes, and 0x40000000 sizes of 4
    // bytes are 4294967296, a product that would be 0 in 32 bits. A large header needs 16 bytes,
    // so a size of 15 is impossible, and one near UINT64_MAX must not wrap around. Nesting costs a
    // file only a few bytes per level, so its depth has a limit of its own.
    const std::pair<std::string, std::string> cases[] = {
        {Atom("dinf", Zeros(7)), left(7, 0, 15, "dinf")},
        // A track ends with its last atom only where an atom that the file holds starts behind it.
        {Atom("trak", Atom("free") + std::string(1, 1)) + Atom("free", "x"), left(1, 0, 17, "trak")},
        {Atom("hint", Zeros(9)), left(1, 0, 17, "hint")},
        {Words({200}) + "smhd" + Zeros(10), "Read past EOF"},
        {Atom("ilst", Atom("©nam", "x")), left(1, 8, 9, "©nam")},
        {Atom("data", Zeros(7)), left(-1, 0, 15, "data")},
        {Full("elst", Words({0xFFFFFFFF})), left(-51539607540, 0, 16, "elst")},
        {Full("stsz", Words({0, 0x40000000})), left(-4294967296, 0, 20, "stsz")},
        {Full("stco", Words({2, 0})) + Atom("free"), left(-4, 0, 20, "stco")},
        {Words({0xFFFFFFF0}) + "free", "Read past EOF"},
        {Words({0xFFFFFFF0}) + "stts" + Words({0, 0x1FFFFFFC}), "Read past EOF"},
        {Large("esds", uint64_t{1} << 60) + Zeros(9), "Read past EOF"},
        {"cut", "Read past EOF"},
        {Large("mdat", 15), "mdat atom has an impossible size"},
        {Large(std::string(4, '\0'), 15), "0x00000000 atom has an impossible size"},
        {Large("mdat", UINT64_MAX - 7), "mdat atom has an impossible size"},
        {Atom("udta", Large("free", 17)) + Atom("free"), "free atom has an impossible size"},
        {Nested("", 3000, "udta"), "Atoms are nested too deeply"},
        {Nested("", 50, "meta"), "Atoms are nested too deeply"},
        {Atom("ftyp", Zeros(8 + 4 * 101)), "ftyp compatible brands out of range"},
        {Atom("ftyp", Zeros(14)), "In FTYP, non zero size"},
        {Atom("ftyp", Zeros(4)), "In FTYP, non zero size"},
        {Atom("uuid", Zeros(15)), "uuid atom must have larger size"},
        {Full("dref", Words({2}) + Full("url ")), "CContainerAtom::ReadChildren didn't read the requested atoms"},
    };
    // Only the beginning is compared, as a message may go on with details.
    for (const auto& c : cases)
        EXPECT_THAT(Thrown([&] { Parse(c.first); }), StartsWith(c.second))
            << testing::PrintToString(c.first.substr(0, 30));

    // With 15 bytes to read from, none of these is an atom: the size is 0, is less than the 8
    // bytes of a header, or goes past the end.
    for (const std::string& header :
         {Words({0}) + "mdat", Words({7}) + "free", Words({16}) + "free", Large("free", 16)})
    {
        CGeneralReader& reader = Stream(header + Zeros(8));
        EXPECT_FALSE(CAtom::Read(reader, nullptr, 15));
        // The reader is back where it was, so a caller can treat the bytes as something else.
        EXPECT_EQ(reader.GetPosition(), 0u);
    }
}

TEST_F(Atoms, TheLogShowsTheFirstBytesThatWereLeftOver)
{
    // Without this the category is silent and there would be nothing to compare.
    GetLogManager()->SetCategories(LOG_CATEGORY_MP4);
    CaptureStderr();
    // Two characters, 22 times a and a z are 25 bytes left over, and the atom has 8 + 4 + 25 = 37.
    Thrown([&] { Parse(Full("nmhd", "%\n" + std::string(22, 'a') + "z")); });
    // Each byte is printed in hex with its character, but the line break without one, as it would
    // split the line. The list stops after 24 bytes: the z, the 25th, must not appear, and the
    // expression has to match the whole text. The % must not act as a format.
    EXPECT_THAT(GetCapturedStderr(),
                testing::MatchesRegex("[^\n]*CAtom::Read Expected empty size 25, Pos 0, Size 37, nmhd\n"
                                      "[^\n]*: 25 %\n[^\n]*: a\n([^\n]*: 61 a\n){22}"));
}

TEST_F(Atoms, TheLargeHeaderStartsAtTheLimit)
{
    CMDATAtom mediaData(Stream(""), nullptr);
    // With the 8 bytes of a small header this makes 0x7FFFFFFE.
    mediaData.Extend(0x7FFFFFF6);
    EXPECT_EQ(mediaData.UpdateSize(), 0x7FFFFFFEu);
    mediaData.Extend(1);
    // One byte more would make 0x7FFFFFFF, and there the header grows from 8 to 16 bytes:
    // 0x7FFFFFF7 + 16 = 0x80000007.
    EXPECT_EQ(mediaData.UpdateSize(), 0x80000007u);

    // Cut short, it is written back as it was.
    const std::string bytes = Large("mdat", 0x100000000) + "start";
    // The header claims 4 GiB, but only 5 bytes follow it.
    CAtom& cut = Parse(bytes);
    CGeneralReader out;
    ASSERT_TRUE(out.Open(KXString(m_strPath), /*forWriting=*/true));
    // Must keep the claimed size, not replace it by what the file really holds.
    cut.UpdateSize();
    cut.Put(out);
    // Closed before the file is read again, so that nothing is still waiting to be written.
    EXPECT_TRUE(out.Close(/*closeStream=*/true));
    EXPECT_EQ(ReadFile(m_strPath), bytes);
}

TEST_F(Streams, CopyTheRightBytesWhereverTheReadAheadStands)
{
    std::string bytes;
    // The word at byte 4 * i holds i, so a value read tells where it came from. The 200,000 bytes
    // are meant to be read in several pieces.
    for (uint32_t i = 0; i < 50'000; ++i)
        bytes += Words({i});
    CGeneralReader& source = Stream(bytes);
    EXPECT_EQ(source.Get<uint64_t>(), 1u);
    {
        CGeneralReader out;
        ASSERT_TRUE(out.Open(KXString(m_strPath), /*forWriting=*/true));
        // The last two arguments are the start and the end, not a length: 149,992 bytes are
        // copied.
        out.WriteFromFile(&source, 8, 150'000);
        // Goes back to bytes already copied, for the single word 2.
        out.WriteFromFile(&source, 8, 12);
        // The reader still stands at byte 8, where the 64-bit read left it; copying does not move
        // it.
        EXPECT_EQ(source.Get<uint32_t>(), 2u);
        // A short read at the end of the file is no error of the system, and leaves none from before it.
        errno = ENOSPC;
        // Asks for two bytes where only one is left.
        EXPECT_THAT(Thrown([&] { out.WriteFromFile(&source, 199'999, 200'001); }), StartsWith("Read did not get"));
        EXPECT_EQ(errno, 0);
    }
    // The copy that failed has added nothing to the file. The writer's scope has ended, so the
    // file is complete.
    EXPECT_TRUE(ReadFile(m_strPath) == bytes.substr(8, 149'992) + Words({2}));

    ASSERT_TRUE(source.Seek(199'996));
    EXPECT_EQ(source.Get<uint32_t>(), 49'999u);
    EXPECT_EQ(Thrown([&] { source.GetByte(); }), "Read past EOF");

    // The same reader is opened on another file, and must forget the bytes it had read ahead from
    // the first.
    ASSERT_TRUE(source.Open(KXString(m_strPath), /*forWriting=*/false));
    EXPECT_EQ(source.Get<uint32_t>(), 2u);
    // The file shrinks while it is open. The reader still goes by the old length, so the seek
    // works and the read itself has to report the failure, in other words than at a normal end.
    std::filesystem::resize_file(m_strPath, 70'000);
    ASSERT_TRUE(source.Seek(70'000));
    EXPECT_THAT(Thrown([&] { source.GetByte(); }), StartsWith("Read did not get"));
}

TEST_F(SampleTables, AnswerInAnyOrder)
{
    // The time runs are 2 samples of 10, none of 15 and 4 of 20, together 2 * 10 + 4 * 20 = 100.
    // The first two chunks hold 3 samples and later ones 1, so the four chunks hold 3 + 3 + 1 + 1
    // = 8, although nine sizes are listed.
    auto& table =
        Parse<CSTBLAtom>(Atom("stbl", Full("stsd", Words({0})) + Full("stts", Words({3, 2, 10, 0, 15, 4, 20})) +
                                          Full("stsc", Words({2, 1, 3, 1, 3, 1, 1})) +
                                          Full("stsz", Words({0, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9})) +
                                          Full("co64", Words({4, 0, 100, 0, 200, 1, 0, 0, 400}))));
    table.Verify(nullptr, 0);
    ASSERT_EQ(table.NumberSamples(), 8u);
    // Chunks are counted from 0 here but from 1 in the file, so 2 is the third chunk, where the
    // second run starts.
    EXPECT_EQ(At<CSTSCAtom>(table, "stsc").GetSamplesInChunk(1), 3u);
    EXPECT_EQ(At<CSTSCAtom>(table, "stsc").GetSamplesInChunk(2), 1u);
    EXPECT_THAT(Dump(table), StartsWith("STBL duration 100\n"));

    // A position is the chunk's offset plus the sizes before it: sample 5 is at 200 + 4 + 5 = 209.
    // The third offset has a high word of 1 and needs 64 bits. Sample 8 has a size but no chunk.
    const uint64_t positions[] = {100, 101, 103, 200, 204, 209, 0x100000000, 400, UINT64_MAX};
    // The time runs cover six samples; those after them get UINT32_MAX.
    const uint32_t durations[] = {10, 10, 20, 20, 20, 20, UINT32_MAX, UINT32_MAX, UINT32_MAX};
    // Goes forward, back and in jumps, so an answer must not depend on which sample was asked for
    // before.
    for (const uint32_t sample : {0, 1, 2, 3, 4, 5, 6, 7, 8, 5, 4, 7, 2, 1, 6})
    {
        uint64_t position;
        uint32_t size, duration;
        table.GetSampleInfo(sample, position, size, duration);
        EXPECT_EQ(std::tuple(position, size, duration), std::tuple(positions[sample], sample + 1, durations[sample]));
    }
}

TEST_F(SampleTables, TakeTheirCountAndOffsetsFromTheRightTables)
{
    const auto table = [this](const std::string& sizes, const std::string& offsets) -> CSTBLAtom& {
        return Parse<CSTBLAtom>(Atom("stbl", Full("stsd", Words({0})) + Full("stts", Words({0})) +
                                                 Full("stsc", Words({1, 1, 2, 1})) + Full("stsz", sizes) + offsets));
    };
    // There are two offset tables, one for a single chunk and one for two. The answers come from
    // stco: sample 1 is at 50 + 1 and sample 2 starts the second chunk at 90.
    CSTBLAtom& both = table(Words({0, 3, 1, 2, 3}), Full("co64", Words({1, 1, 0})) + Full("stco", Words({2, 50, 90})));
    // The duration is printed only once Verify has run.
    EXPECT_THAT(Dump(both), StartsWith("STBL\n"));
    both.Verify(nullptr, 0);
    EXPECT_THAT(Dump(both), StartsWith("STBL duration 0\n"));
    EXPECT_EQ(both.NumberSamples(), 3u);
    EXPECT_EQ(both.GetSamplePosition(1), 51u);
    EXPECT_EQ(both.GetSamplePosition(2), 90u);
    EXPECT_EQ(both.GetSamplePosition(3), UINT64_MAX);

    CSTBLAtom& more = table(Words({5, 9}), Full("stco", Words({2, 50, 90})));
    more.Verify(nullptr, 0);
    // Nine samples are claimed, but two chunks of two hold only four, and the smaller number
    // counts.
    EXPECT_EQ(more.NumberSamples(), 4u);

    // As in the chapters of some audio books: a size table without a body has no samples.
    auto& bare = Parse<CSTBLAtom>(Atom("stbl", Full("stsd", Words({0})) + Full("stts", Words({0})) + Atom("stsc") +
                                                   Atom("stsz") + Full("stco", Words({2, 50, 90}))));
    bare.Verify(nullptr, 0);
    EXPECT_EQ(bare.NumberSamples(), 0u);

    const std::string two = Full("stco", Words({0}));
    // One table of each kind is accepted, as above; two of the same kind, or none at all, are not.
    EXPECT_EQ(Thrown([&] {
                  table(Words({5, 0}), two + two).Verify(nullptr, 0);
              }),
              "stbl atom has wrong number of stco or co64 atoms");
    EXPECT_EQ(Thrown([&] {
                  table(Words({5, 0}), Full("co64", Words({0})) + Full("co64", Words({0}))).Verify(nullptr, 0);
              }),
              "stbl atom has wrong number of stco or co64 atoms");
    EXPECT_EQ(Thrown([&] {
                  table(Words({5, 0}), "").Verify(nullptr, 0);
              }),
              "stbl atom has wrong number of stco or co64 atoms");
}

TEST_F(SampleTables, TracksWalkTheirSamplesAndTakeTheirKindFromTheHandlerFirst)
{
    // Verifies the whole movie and not the track alone, since a track needs its movie as parent.
    const auto verified = [this](const Track& track) -> CTRAKAtom& {
        CAtom& movie = Parse(MakeMovie(MakeTrack(track)));
        movie.Verify(nullptr, 0);
        return At<CTRAKAtom>(movie, "trak");
    };
    // A handler of soun or vide decides, even against the sample entry. Only with another handler,
    // such as text, does the entry decide, and without an entry the kind is 'o'.
    const struct
    {
        const char* handler;
        std::string entry;
        char type;
    } kinds[] = {
        {"text", VideoEntry("avc1"), 'v'},
        {"text", SoundEntry("sowt"), 'a'},
        {"soun", VideoEntry("avc1"), 'a'},
        {"vide", "", 'v'},
        {"text", "", 'o'},
    };
    for (const auto& kind : kinds)
        EXPECT_EQ(verified({{}, kind.handler, 4, true, kind.entry}).MediaType(), kind.type) << kind.handler;

    // A video track needs no sync samples.
    EXPECT_FALSE(verified({{}, "vide", 4, true, VideoEntry("avc1")}).HasMoreSamples());

    CTRAKAtom& track = verified({{8, 20, 40}});
    std::vector<uint64_t> positions;
    for (; track.HasMoreSamples(); track.NextSample())
        positions.push_back(track.GetSamplePosition());
    // The chunk offsets come back as sample positions, so here each chunk has one sample.
    EXPECT_THAT(positions, ElementsAre(8, 20, 40));
    EXPECT_EQ(track.GetSamplePosition(), UINT64_MAX);

    std::string twoHeaders = MakeTrack({});
    const std::string header = Full("tkhd", Words({0, 0, 1, 0, 500}) + Zeros(60));
    // Byte 8 is just behind the track's own header.
    twoHeaders.insert(8, header);
    // The size has to grow with the insertion, or the track would end before its last atom does.
    twoHeaders.replace(0, 4, Words({static_cast<uint32_t>(twoHeaders.size())}));
    EXPECT_EQ(Thrown([&] { Parse(MakeMovie(twoHeaders)).Verify(nullptr, 0); }),
              "trak atom has wrong number of tkhd atoms");
}

TEST_F(SampleTables, SurviveRunsThatMakeNoSense)
{
    uint32_t chunk, index;
    // No run at all, and a run of chunks without samples. Neither can place a sample: the count
    // must be 0, and the search has to throw rather than divide by zero or go on forever.
    for (const std::string& runs : {Words({0}), Words({1, 1, 0, 1})})
    {
        auto& table = Parse<CSTSCAtom>(Full("stsc", runs));
        EXPECT_EQ(table.NumberSamples(9), 0u);
        EXPECT_NE(Thrown([&] { table.GetChunkNumber(0, chunk, index); }), "");
    }
    // The second run starts far behind the three chunks asked about, so only the first counts: 3 *
    // 2 = 6.
    EXPECT_EQ(Parse<CSTSCAtom>(Full("stsc", Words({2, 1, 2, 1, 0x7FFFFFFF, 5, 1}))).NumberSamples(3), 6u);
}

TEST_F(SampleTables, EachChunkHoldsTheSamplesOfItsRun)
{
    // Runs by first chunk, counted from 1: one that starts no later than the one before takes no chunk.
    const std::pair<std::vector<uint32_t>, std::vector<uint32_t>> cases[] = {
        {{2, 1, 10, 1, 3, 5, 1}, {10, 10, 5, 5, 5}},       {{1, 1, 5, 1}, {5, 5, 5, 5, 5}},
        {{3, 1, 2, 1, 4, 7, 1, 2, 9, 1}, {2, 2, 2, 9, 9}}, {{3, 1, 2, 1, 0xFFFFFFF0, 7, 1, 3, 9, 1}, {7, 7, 9, 9, 9}},
        {{2, 1, 2, 1, 0x7FFFFFFF, 5, 1}, {2, 2, 2, 2, 2}}, {{0}, {0, 0, 0, 0, 0}},
    };
    for (const auto& [runs, samples] : cases)
    {
        std::string words;
        for (const uint32_t word : runs)
            words += Words({word});
        auto& table = Parse<CSTSCAtom>(Full("stsc", words));
        std::vector<uint32_t> found;
        uint32_t total = 0;
        for (uint32_t chunk = 0; chunk < samples.size(); ++chunk)
        {
            found.push_back(table.GetSamplesInChunk(chunk));
            total += found.back();
        }
        EXPECT_EQ(found, samples) << testing::PrintToString(runs);
        // The total is worked out separately from the single answers and must agree with them, 35
        // for the first row.
        EXPECT_EQ(table.NumberSamples(static_cast<uint32_t>(samples.size())), total);
    }

    // A table that grows answers for the runs added since.
    CSTSCAtom grown(nullptr);
    grown.AddChunk(1, 5, 1);
    // Asked between two additions on purpose: whatever the table keeps from this answer must not
    // outlive the next run.
    EXPECT_EQ(grown.GetSamplesInChunk(3), 5u);
    // Same samples and description as the run before, so it extends that run and writes no new
    // one.
    grown.AddChunk(2, 5, 1);
    grown.AddChunk(3, 2, 1);
    EXPECT_EQ(Written(grown), Full("stsc", Words({2, 1, 5, 1, 3, 2, 1})));
    EXPECT_EQ(grown.GetSamplesInChunk(1), 5u);
    // The third chunk, which answered 5 before its run was added.
    EXPECT_EQ(grown.GetSamplesInChunk(2), 2u);

    // Samples of no bytes are listed, so that the table reads again with its count.
    CSTSZAtom sizes(nullptr);
    sizes.AddSamples(0, 2);
    // A default size of 0 means that a list of sizes follows, so two samples of size 0 have to be
    // written out one by one.
    EXPECT_EQ(Written(sizes), Full("stsz", Words({0, 2, 0, 0})));
    sizes.AddSamples(7, 1);
    EXPECT_EQ(Written(Parse(Written(sizes))), Full("stsz", Words({0, 3, 0, 0, 7})));
}

TEST_F(SampleTables, EachChunkFindsItsOwnMediaData)
{
    // The atom starts at 0, so its data are bytes 8 to 17.
    auto& mediaData = Parse<CMDATAtom>(Atom("mdat", Zeros(10)));
    const MediaDataList list = {&mediaData};
    // Offsets 8 and 17 are the first and last byte of the data; 18 is just behind it and 7 still
    // in the header.
    auto& table = Parse<CSTCOAtom>(Full("stco", Words({4, 8, 18, 7, 17})));
    // Matches the offsets with the media data in the list, which the two conversions rely on.
    table.Verify(&list, 0);
    table.ConvertToRelative();
    // Between the two conversions the offsets count from the start of the data, so moving it moves
    // them.
    mediaData.SetStart(1000);
    table.ConvertToAbsolute();
    // 8 became 0 and then 1000, 17 became 9 and then 1009. The two offsets outside the data are
    // left as they were.
    EXPECT_EQ(Written(table), Full("stco", Words({4, 1000, 18, 7, 1009})));
}

TEST_F(SampleTables, OverlappingSamplesAreFound)
{
    // Overlaps are looked for from level 1 on; level 0 skips the search, as the third case shows.
    const auto verify = [this](const std::string& tracks, int level = 1) {
        return Thrown([&] { Parse(MakeMovie(tracks)).Verify(nullptr, level); });
    };
    // Samples have 4 bytes here, so those at 0, 4, 8 and 12 touch without overlapping. The text
    // track shares byte 0 with the sound, which is not counted as an overlap.
    EXPECT_EQ(verify(MakeTrack({{0, 8}}) + MakeTrack({{4, 12}, "vide"}) + MakeTrack({{0}, "text"})), "");
    EXPECT_EQ(verify(MakeTrack({{0, 7}}) + MakeTrack({{4, 12}, "vide"})), "Overlapping samples");
    EXPECT_EQ(verify(MakeTrack({{0, 3}}), 0), "");
    // The end of the first sample is past 32 bits and must not wrap around to a small number.
    EXPECT_EQ(verify(MakeTrack({{0xFFFFFFFE, 0xFFFFFFFF}})), "Overlapping samples");
    EXPECT_EQ(verify(Atom("trak")), "trak atom has wrong number of tkhd atoms");
    EXPECT_EQ(Thrown([&] { Parse(MakeTrack({})).Verify(nullptr, 0); }), "trak Parent is null");
    // The path picks the track inside udta, whose parent is the wrong kind of atom.
    EXPECT_EQ(Thrown([&] { Parse(Atom("udta", MakeTrack({})), "trak").Verify(nullptr, 0); }),
              "trak Parent is not moov: udta");
}

TEST_F(Descriptions, DecideTheMediaTypeAndHandOutOnlyRealEntries)
{
    const auto verified = [this](const std::string& entries) -> CSTSDAtom& {
        // The count says 1 whatever the number of entries, and entries beyond it are still read.
        auto& table = Parse<CSTSDAtom>(Full("stsd", Words({1}) + entries));
        table.Verify(nullptr, 0);
        return table;
    };
    EXPECT_EQ(verified(Atom("text") + SoundEntry("twos") + SoundEntry("alac")).GetSOUNAtom()->GetAudioType(), 0xFF03u);
    EXPECT_EQ(verified(VideoEntry("rle ")).GetVIDEAtom()->GetEncoding().height, 9);
    EXPECT_EQ(verified(Atom("AVdn")).MediaType(), 'v');
    // The type alone makes the track video, but the atom has no fields of a video entry to hand
    // out.
    EXPECT_FALSE(verified(Atom("AVdn")).GetVIDEAtom());
    EXPECT_THAT(Thrown([&] { verified(VideoEntry("avc1") + SoundEntry("mp4a")); }), HasSubstr("conflicting types"));
    // An entry of another format may hold an alac atom, which must not pass for an elementary
    // stream.
    EXPECT_FALSE(Parse<CSOUNAtomGeneral>(SoundEntry("ac-3", Atom("alac", Zeros(28)))).GetESDSAtom());
}

TEST_F(Descriptions, ElementaryStreamsAreParsedAsFarAsTheyGo)
{
    // The payloads are MPEG-4 descriptors, each a tag and a length. A length has 7 bits per byte,
    // and the high bit says that more follow: 80808002 is 2. The flags e0 in the second row
    // announce three optional fields, which have to be skipped. In the third the last length goes
    // far beyond the data, so there is no configuration, but the values before it stand.
    const struct
    {
        const char* payload;
        uint32_t type, maximum, average;
        const char* configuration;
    } cases[] = {
        {"03 80808080 0001 00 04 11 6b 15000000 00000009 00000008 05 80808002 6162 06", 0x6B, 9, 8, "ab"},
        {"03 19 0001 e0 0002 02 7878 0003 04 11 6b 15000000 00000009 00000008 05 01 61", 0x6B, 9, 8, "a"},
        {"03 19 0001 00 04 11 6b 15000000 00000009 00000008 05 ffffff7f 61", 0x6B, 9, 8, "none"},
        {"00 04 11 6b 15000000 00000009 0000", 0x6B, 9, 0, "none"},
        {"03 19 0001 40 05 040404", 0xFF08, 0, 0, "none"},
        {"", 0xFF08, 0, 0, "none"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.payload);
        // The esds is inside a wave atom and not directly in the entry, and must still be found.
        auto& entry = Parse<CSOUNAtom>(SoundEntry("ac-3", Atom("wave", Full("esds", Hex(c.payload)))));
        // Without a decoder description the type falls back to 0xFF08, and the bitrates are 0.
        EXPECT_EQ(entry.GetAudioType(), c.type);
        EXPECT_EQ(entry.GetMaxBitrate(), c.maximum);
        EXPECT_EQ(entry.GetAveBitrate(), c.average);
        EXPECT_EQ(Configuration(entry), c.configuration);
        EXPECT_EQ(entry.GetSampleRate(), 44100u);
    }
}

TEST_F(Descriptions, AppleLosslessAnswersFromItsLatestConfiguration)
{
    // The descriptor breaks off after the channel count, 06, so the sample rate has to come from
    // the sound entry around it.
    const std::string descriptor = Full("alac", Hex("00001000 00 21 28 0a 0e 06"));
    auto& table = Parse<CSTSDAtom>(Full("stsd", Words({1}) + SoundEntry("alac", descriptor)));
    auto& entry = At<CSOUNAtom>(table, "alac");
    const auto format = [&] {
        return std::array{entry.GetSampleSize(), entry.GetChannelCount(), entry.GetSampleRate()};
    };
    EXPECT_THAT(format(), ElementsAre(16, 6, 44100));
    EXPECT_EQ(Configuration(entry), Atom("frma", "alac") + descriptor);

    ALACSpecificConfig config;
    config.bitDepth = 24;
    config.channels = 1;
    config.sampleRate = 96000;
    // Called on the table, and the entry inside it must answer with the new values from then on.
    table.UpdateALACSpecificConfig(config);
    EXPECT_THAT(format(), ElementsAre(24, 1, 96000));
    // Compared with the descriptor as it is written now, so the update has reached the bytes as
    // well as the answers.
    EXPECT_EQ(Configuration(entry), Atom("frma", "alac") + Written(At(entry, "alac")));
}

TEST_F(Merging, JoinsWhatCanBeJoined)
{
    const auto edit = [](uint32_t duration) { return Atom("edts", Full("elst", Words({1, duration, 0, 0x10000}))); };
    // Ours, theirs and the result. Media data and tables grow, edits add up their durations, 1000
    // + 2500, and a free atom or a different compressor name leaves ours as it was. Time runs are
    // put one behind the other, even if both have the same delta.
    const std::array<std::string, 3> cases[] = {
        {Atom("mdat", "one"), Atom("mdat", "two"), Atom("mdat", "onetwo")},
        {Atom("free", "one"), Atom("free", "two"), Atom("free", "one")},
        {edit(1000), edit(2500), edit(3500)},
        {VideoEntry("avc1"), Replaced(VideoEntry("avc1"), std::string(32, 'n'), std::string(32, 'm')),
         VideoEntry("avc1")},
        {Full("stsz", Words({0, 1, 7})), Full("stsz", Words({0, 1, 8})), Full("stsz", Words({0, 2, 7, 8}))},
        {Full("stts", Words({1, 2, 3})), Full("stts", Words({1, 4, 3})), Full("stts", Words({2, 2, 3, 4, 3}))},
    };
    for (const auto& [ours, theirs, merged] : cases)
    {
        CAtom& atom = Parse(ours);
        atom.Append(&Parse(theirs));
        EXPECT_EQ(Written(atom), merged);
    }
}

TEST_F(Merging, KeepsBrandsAndTrackReferencesWithAWarning)
{
    const std::array<std::string, 3> cases[] = {
        {kFileType, kFileType, ""},
        {kFileType, Atom("ftyp", "M4A " + Words({7}) + "mp42"),
         "Warning: FTYP Major brands incompatible: isom and M4A \nWarning: FTYP minor versions incompatible: 0 and "
         "7\n"},
        {Atom("tref", Atom("sync", Words({1}))), Atom("tref", Atom("sync", Words({2}))),
         "Warning skipping append of sync TrackReferenceTypeAtom\n"},
    };
    for (const auto& [ours, theirs, warning] : cases)
    {
        CAtom& atom = Parse(ours);
        CAtom& other = Parse(theirs);
        // Starts after parsing, so that only the output of Append is compared.
        CaptureStderr();
        atom.Append(&other);
        EXPECT_EQ(GetCapturedStderr(), warning);
        // A difference in brands or references is only a warning, and our atom stays unchanged.
        EXPECT_EQ(Written(atom), ours);
    }
}

TEST_F(Merging, SyncSamplesCountOnFromTheFirstTrack)
{
    const std::string syncSamples = Full("stss", Words({2, 1, 25}));
    CAtom& table = Parse(Atom("stbl", Full("stsd", Words({1}) + VideoEntry("avc1")) + Full("stts", Words({0})) +
                                          Full("stsc", Words({1, 1, 100, 1})) + Full("stsz", Words({4, 100})) +
                                          Full("stco", Words({1, 0})) + syncSamples));
    table.Verify(nullptr, 0);
    // The sync samples do not tell how many samples their track has. That count, 100, comes from
    // the table around them, and turns their 1 and 25 into 101 and 125.
    At(table, "stss").Append(&Parse(syncSamples));
    EXPECT_THAT(At<CSTSSAtom>(table, "stss").GetSamples(), ElementsAre(1, 25, 101, 125));
}

TEST_F(Merging, RefusesWhatDiffers)
{
    // The third text is the complete message. For edits it names both values of each field:
    // 0x20003 is a rate of 2 with a fraction of 3. A child that only one side has, and one that
    // occurs twice, are refused separately.
    const std::array<std::string, 3> cases[] = {
        {Handler("soun"), Handler("vide"), "HDLR: Handler types are different"},
        {Full("mdhd", Zeros(20)), Full("mdhd", Words({0, 0, 1, 0, 0})), "MDHD: Timescales are different\n"},
        {Full("vmhd", Zeros(8)), Full("vmhd", Words({0, 1})), "VMHD Atom has different data"},
        {Atom("url ", Words({1})), Full("url "), "Cannot merge content referred to by URL"},
        {Full("elst", Words({0})), Full("elst", Words({0})), "Cannot merge ELST boxes with multiple entries"},
        {Full("elst", Words({1, 1, 0, 0x10000})), Full("elst", Words({1, 1, 5, 0x20003})),
         "ELST boxes are too complex to merge.\r\nMedia Time (should be 0): 0 5\r\nMedia Rate Int (should be 1): 1 "
         "2\r\n"
         "Media Rate Frac (should be 0): 0 3"},
        {Full("stsz", Words({1, 1})), Full("stsz", Words({2, 1})), "STSZ Sample Size is different"},
        {Full("stsd", Words({1})), Full("stsd", Words({2})), "STSD: Mismatched number of children"},
        {SoundEntry("sowt"), SoundEntry("sowt", "", 1), "Sound tracks have different number of channels"},
        {VideoEntry("avc1"), VideoEntry("mp4v"), "VIDEAtom: different types"},
        {VideoEntry("avc1"), VideoEntry("avc1", "", 10), "VIDEAtom: Different encodings"},
        {Data(1, "a"), Data(1, "a"), "Append not implemented for this atom"},
        {Full("meta", Handler("mdir")), Atom("meta"), "Append not implemented for this atom"},
        {Full("nmhd"), Full("nmhd"), "CContainerAtom::AppendRoot not implemented for nmhd"},
        {Atom("udta"), Atom("udta", Atom("free")), "CContainerAtom::AppendMissing not implemented for udta"},
        {Atom("udta", Atom("free") + Atom("free")), Atom("udta", Atom("free")),
         "CContainerAtom::AppendMultiple not implemented for udta with child free"},
        {MakeMovie(Atom("free") + Atom("free")), MakeMovie(Atom("free")), "MOOVAtom Append not finished free"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Thrown([&] { Parse(c[0]).Append(&Parse(c[1])); }), c[2]);
}

TEST_F(Merging, MoviesJoinTrackByKindUpToTheChunkOffsets)
{
    const auto movie = [this](const std::string& tracks) -> CAtom& {
        CAtom& atom = Parse(MakeMovie(tracks));
        atom.Verify(nullptr, 0);
        return atom;
    };
    CAtom& ours = movie(MakeTrack({{1, 2}}));
    // The text track comes first and has no partner in ours. It does not stop the merge, and the
    // sound track behind it is still found by its kind.
    CAtom& theirs = movie(MakeTrack({{}, "text"}) + MakeTrack({{3}}));
    // Append works through the atoms in order and throws at the chunk offsets. What was joined
    // before that stays joined, which the lines below check.
    EXPECT_EQ(Thrown([&] { ours.Append(&theirs); }), "AppendRoot not implemented");
    EXPECT_EQ(At<CMVHDAtom>(ours, "mvhd").GetDuration(), 1000u);
    EXPECT_THAT(Dump(ours), HasSubstr("TKHD track_id=1 duration=1000 time 1.000000\n"));
    // 30 units at 100 a second are 0.3 seconds.
    EXPECT_THAT(Dump(ours), HasSubstr("MDIA duration 30, timescale 100, time 0.300000\n"));
    // We have two chunks, so their first chunk becomes our third. Its run is written separately,
    // although it equals the one before.
    EXPECT_EQ(Written(At(ours, "trak/mdia/minf/stbl/stsc")), Full("stsc", Words({2, 1, 1, 1, 3, 1, 1})));

    CAtom& video = movie(MakeTrack({{}, "vide"}) + MakeTrack({{}, "vide"}));
    // Unlike the text track above, a video track without a partner is an error.
    EXPECT_THAT(Thrown([&] { ours.Append(&video); }), HasSubstr("no track of type v"));
}
