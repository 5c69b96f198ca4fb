/*
 * Checks CID3v2Tag against tags built byte by byte: how it reads versions 2.2 to 2.4, what Set and
 * a save produce, and when it refuses to write. The usual path is to load bytes into the fixture's
 * tag, ask for fields as text, then save and compare the whole result, padding included. That one
 * tag carries its state from step to step until the next Load replaces it.
 */
#include "tests/tags/TagFixtures.h"

#include "core/files/KXDateTime.h"

#include <zlib.h>

namespace test
{
namespace
{

using testing::ElementsAre;
using testing::HasSubstr;

constexpr int kUnsynchronized = CID3v2TagHeader::FLAG_UNSYNCHRONIZED;
constexpr int kExtended = CID3v2TagHeader::FLAG_EXTENDED_HEADER;
const std::string kJpeg = "\xFF\xD8\xFF\xE0 picture \xFF"s;

bool Has(std::string_view bytes, std::string_view part)
{
    return bytes.find(part) != bytes.npos;
}

// A text body in encoding 0, Latin-1, with no closing zero. Text with zeros inside has to come as
// a std::string, since a plain literal is cut at its first zero.
std::string Text(std::string_view text)
{
    return '\0' + std::string(text);
}

std::string Picture(int type, std::string_view description, std::string_view image)
{
    return Frame(3, "APIC", "\0image/png\0"s + char(type) + std::string(description) + '\0' + std::string(image));
}

std::string Deflate(const std::string& plain)
{
    std::string packed(compressBound(plain.size()), '\0');
    uLongf size = packed.size();
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(plain.data()),
             plain.size());
    return packed.substr(0, size);
}

// Puts a zero behind every FF, whatever follows it, so FF E0 FF is stored as FF 00 E0 FF 00. The
// result grows by one byte for each FF, which is what sets stored sizes apart from restored ones.
std::string Synchronize(std::string_view bytes)
{
    std::string stored;
    for (const char byte : bytes)
        stored += byte == '\xFF' ? "\xFF\0"s : std::string(1, byte);
    return stored;
}

class ID3v2Tag : public testing::Test
{
protected:
    bool Load(std::string_view bytes) { return m_Tag.Load(ToBuffer(bytes), 44); }
    std::string Value(const wchar_t* name, int flags = 0) { return m_Tag.GetSimple(name, flags).ToUTF8(); }
    std::string Stored(const wchar_t* name) { return Value(name, ID3_GET_STORED); }

    std::string Property(const wchar_t* name, const wchar_t* property)
    {
        KXPropertyMap properties;
        m_Tag.Get(name, properties);
        return properties.GetProperty(property).ToUTF8();
    }

    std::string Image()
    {
        KXBuffer image;
        image.FromStringBase64(m_Tag.GetSimple(kFieldImageFile));
        return ToString(image);
    }

    // A failed save is reported, but the buffer is returned all the same. maxSlack is the most
    // unused room a save may keep from the old tag; 0 sets no limit.
    std::string Save(int maxSlack = 262144)
    {
        KXBuffer out;
        EXPECT_TRUE(m_Tag.SaveToBuffer(out, maxSlack));
        return ToString(out);
    }

    std::vector<std::string> Summaries() const
    {
        std::vector<std::string> lines;
        for (int index = 0; index < m_Tag.GetFrameCount(); ++index)
            lines.push_back(m_Tag.GetFrameSummary(index).ToUTF8());
        return lines;
    }

    // Declared before the tag, the host is built first and destroyed last, so it is there for as
    // long as the tag is.
    Host m_Host;
    CID3v2Tag m_Tag;
};

TEST_F(ID3v2Tag, RejectedHeaderLeavesAnEmptyTag)
{
    // The tag takes 10 + 12 + 88 = 110 bytes. One missing byte is tolerated, so 109 load, while
    // 108 are rejected; 9 are less than the header itself.
    const std::string valid = Tag(3, Frame(3, "TIT2", Text("x")), 88);
    EXPECT_TRUE(Load(valid.substr(0, 109)));
    for (const std::string& bytes : {valid.substr(0, 9), valid.substr(0, 108), "XD3" + valid.substr(3), Tag(1, "", 9),
                                     Tag(4, "", 9, CID3v2TagHeader::FLAG_EXPERIMENTAL), Tag(5, "", 300)})
    {
        EXPECT_FALSE(Load(bytes));
        EXPECT_FALSE(m_Tag.m_bLoaded);
        EXPECT_EQ(m_Tag.GetFrameCount(), 0);
        EXPECT_EQ(m_Tag.m_nTagPosition, 44);
        EXPECT_EQ(ToString(m_Tag.m_bufTag), bytes);
    }

    // Zeros hold no tag to keep, and a new one takes a block of its own.
    EXPECT_FALSE(Load(std::string(9, '\0')));
    const std::string name(200, 'n');
    EXPECT_TRUE(m_Tag.Set(L"Name", KXString(name)));
    // Header 10, frame header 10, encoding byte 1, name 200 and closing zero 1 make 222 bytes, and
    // padding fills the block of 4096.
    EXPECT_EQ(Save(), Tag(3, Frame(3, "TIT2", Text(name) + '\0'), 4096 - 222));
}

TEST_F(ID3v2Tag, FindsTheFramesOfEveryLayout)
{
    const std::string name(254, 'n'); // With the encoding byte its size is FF.
    const auto frames = [&](int version) {
        return Frame(version, "TIT2", Text(name)) + Frame(version, "TALB", Text("\xFF\xE0\xFF"));
    };
    // Only the album's body is unsynchronised here: 00 FF E0 FF, 4 bytes, is stored as 6. With
    // size 6 the frame counts stored bytes. With 4 it counts restored ones, two bytes stand
    // outside it, and the title behind them has to be found all the same.
    const auto byBody = [&](int version, size_t size) {
        const std::string album = Synchronize(Text("\xFF\xE0\xFF"));
        return Frame(version, "TALB", album.substr(0, size)) + album.substr(size) + Frame(version, "TIT2", Text(name));
    };
    const std::string v22 = Frame(2, "TT2", Text(name)) + Frame(2, "TAL", Text("\xFF\xE0\xFF"));
    // A synchsafe byte never exceeds 7F, so the size byte FF gives a plain size away in 2.4. The
    // extended header of 2.3 leaves out its own four size bytes (6 covers TPE1xx, which must not
    // pass for a frame), while that of 2.4 counts them, 4 + 2 = 6. The empty TPE1 frame in the
    // footer layout is ten bytes long and stands in the footer's place, so it must not be counted.
    const std::pair<const char*, std::string> layouts[] = {
        {"2.2", Tag(2, v22, 7)},
        {"2.3", Tag(3, frames(3), 20)},
        {"2.4", Tag(4, frames(4))},
        {"2.4 with plain sizes", Tag(4, frames(3))},
        {"2.3 extended", Tag(3, Big(6, 4) + "TPE1xx" + frames(3), 0, kExtended)},
        {"2.4 extended", Tag(4, Synchsafe(6) + "\1\0"s + frames(4), 0, kExtended)},
        {"2.3 flagged extended without one", Tag(3, frames(3), 0, kExtended)},
        {"2.4 flagged extended without one", Tag(4, frames(4), 10, kExtended)},
        {"footer", Tag(4, frames(4), 0, CID3v2TagHeader::FLAG_FOOTER) + Frame(4, "TPE1", "")},
        {"2.2 unsynchronised", Tag(2, Synchronize(v22), 0, kUnsynchronized)},
        {"2.3 unsynchronised", Tag(3, Synchronize(frames(3)), 30, kUnsynchronized)},
        {"2.3 unsynchronised and extended",
         Tag(3, Synchronize(Big(10, 4) + "\x80\0\0\0\0\0\xFF\xFF\xFF\1"s + frames(3)), 0, kUnsynchronized | kExtended)},
        {"2.3 unsynchronised by body", Tag(3, byBody(3, 6), 0, kUnsynchronized)},
        {"2.4 unsynchronised, stored sizes", Tag(4, byBody(4, 6), 0, kUnsynchronized)},
        {"2.4 unsynchronised, restored sizes", Tag(4, byBody(4, 4), 0, kUnsynchronized)},
    };
    for (const auto& [layout, bytes] : layouts)
    {
        SCOPED_TRACE(layout);
        for (const bool saved : {false, true})
        {
            ASSERT_TRUE(Load(saved ? Save() : bytes));
            EXPECT_EQ(m_Tag.GetFrameCount(), 2);
            EXPECT_EQ(Value(L"Name"), name);
            EXPECT_EQ(Value(L"album"), "ÿàÿ");
        }
    }
}

TEST_F(ID3v2Tag, ATagReadInPartOrNotAtAllCannotBeChanged)
{
    const std::string frames = Frame(3, "TIT2", Text("n")) + Frame(3, "TALB", Text("a"));
    const std::string whole = Tag(3, frames, 20);
    constexpr int kFooter = CID3v2TagHeader::FLAG_FOOTER;
    const std::string frames24 = Frame(4, "TIT2", Text("n")) + Frame(4, "TALB", Text("a"));
    const std::string withFooter =
        Tag(4, frames24, 0, kFooter) + "3DI\4\0"s + char(kFooter) + Synchsafe(frames24.size());
    // Writing is refused where a save could lose what was not understood. FFFFFFF6 is -10 as a
    // signed number, which would cancel a frame's 10-byte header and leave a reader standing
    // still. XYZ? is the form in which a save keeps an unknown 2.2 id, and it still names no known
    // frame.
    const std::pair<const char*, std::string> cases[] = {
        {"frame past the end", Tag(3, frames + "TPE1" + Big(99, 4) + "\0\0\0x"s)},
        {"negative size", Tag(3, frames + "TPE1" + Big(0xFFFFFFF6, 4) + "\0\0\0x"s)},
        {"bad id", Tag(3, frames + Frame(3, "tpe1", Text("x")))},
        {"extended header past the end", Tag(4, Synchsafe(500) + frames, 0, kExtended)},
        {"size beyond the bytes", whole.substr(0, whole.size() - 2)},
        {"later version", Tag(5, frames)},
        {"experimental", Tag(4, frames, 0, CID3v2TagHeader::FLAG_EXPERIMENTAL)},
        {"not a tag", "TAG" + std::string(125, 'x')},
        {"2.2 frame that later versions lack", Tag(2, Frame(2, "TT2", Text("n")) + Frame(2, "CRM", "me\0x\0\1"s))},
        {"2.2 frame of an unknown id", Tag(2, Frame(2, "TT2", Text("n")) + Frame(2, "XYZ", "x"))},
        {"kept from 2.2 by an earlier save", Tag(3, Frame(3, "TIT2", Text("n")) + Frame(3, "XYZ?", "x"))},
        {"data behind the footer", withFooter + "\0\0" + Frame(4, "TPE1", Text("x"))},
    };
    for (const auto& [shape, bytes] : cases)
    {
        SCOPED_TRACE(shape);
        Load(bytes);
        const int frameCount = m_Tag.GetFrameCount();
        EXPECT_FALSE(m_Tag.GetWriteRefusal().IsEmpty());
        EXPECT_FALSE(m_Tag.Set(L"Name", L"new"));
        EXPECT_FALSE(m_Tag.Set(L"Album", L""));
        EXPECT_FALSE(m_Tag.m_bModified);
        EXPECT_EQ(m_Tag.GetFrameCount(), frameCount);
        KXBuffer out;
        EXPECT_FALSE(m_Tag.SaveToBuffer(out, 0));
    }

    // Where nothing is stored, nothing can be lost. Nor can a frame behind the start of the padding be.
    for (const std::string& bytes : {""s, std::string(30, '\0'), whole, Tag(3, frames + "\0\0\0\0left over"s),
                                     withFooter, withFooter + std::string(77, '\0')})
    {
        Load(bytes);
        EXPECT_TRUE(m_Tag.GetWriteRefusal().IsEmpty());
        EXPECT_EQ(Value(L"Album"), bytes.size() > 30 ? "a" : "");
        EXPECT_TRUE(m_Tag.Set(L"Name", L"new"));
    }
}

TEST_F(ID3v2Tag, UnsynchronizeBufferStopsAtTheLimit)
{
    KXBuffer bytes = ToBuffer("\xFF\0\xE0\xFF\1\xFF\0\0"s);
    int removed = 0;
    // The limit of 5 counts restored bytes, not stored ones. Five are restored from seven, FF 00
    // E0 FF 01 FF 00, and removed includes the zero behind the last FF; the eighth byte is cut
    // off. FF 01 stays, since only a zero is taken out.
    CID3v2Tag::UnsynchronizeBuffer(bytes, 5, &removed);
    EXPECT_EQ(ToString(bytes), "\xFF\xE0\xFF\1\xFF");
    EXPECT_EQ(removed, 2);
}

TEST_F(ID3v2Tag, Version22IsWidenedToTheFramesOfVersion23)
{
    // Encoding 1, a format of three letters, picture type 4, a UTF-16 description, then the image.
    // Widening changes only the format, from JPG to image/jpeg and a zero. The literal is split
    // before d, which would otherwise be read as a further digit of the escape FE.
    const std::string picture = "\1JPG\4\xFF\xFE"
                                "d\0\0\0"s +
                                kJpeg;
    const std::string volume = "\3\x10\1\0\2\0\3\0\4\0"s;
    Load(Tag(2, Frame(2, "PIC", picture) + Frame(2, "TBP", Text("120")) + Frame(2, "TT3", Text("sub")) +
                    Frame(2, "TST", Text("title")) + Frame(2, "TS2", Text("band")) + Frame(2, "TSC", Text("writer")) +
                    Frame(2, "ULT", Text("eng\0la"s)) + Frame(2, "RVA", volume) + Frame(2, "TDA", Text("0407")) +
                    Frame(2, "LNK", "TT2http://x\0id"s)));
    EXPECT_EQ(Property(kFieldImageFile, kPropertyMimeType), "image/jpeg");
    EXPECT_EQ(Property(kFieldImageFile, kPropertyDescription), "d");
    EXPECT_EQ(Image(), kJpeg);
    EXPECT_EQ(Value(L"Lyrics"), "la");
    EXPECT_TRUE(m_Tag.Set(L"Name", L"n"));

    const std::string saved = Save();
    // An id without a counterpart would be kept with a question mark. LNK shows that the id inside
    // its body is widened too, TT2 to TIT2.
    EXPECT_EQ(saved.find('?'), saved.npos);
    for (const std::string& frame :
         {Frame(3, "APIC",
                "\1image/jpeg\0\4\xFF\xFE"
                "d\0\0\0"s +
                    kJpeg),
          Frame(3, "TBPM", Text("120")), Frame(3, "TIT3", Text("sub")), Frame(3, "TSOT", Text("title")),
          Frame(3, "TSO2", Text("band")), Frame(3, "TSOC", Text("writer")), Frame(3, "USLT", Text("eng\0la"s)),
          Frame(3, "RVAD", volume), Frame(3, "TDAT", Text("0407")), Frame(3, "LINK", "TIT2http://x\0id"s)})
        EXPECT_THAT(saved, HasSubstr(frame));

    // What an earlier save wrote in place of these ids is taken for them.
    Load(Tag(3, Frame(3, "TBP?", Text("120")) + Frame(3, "ULT?", Text("eng\0la"s))));
    EXPECT_EQ(Value(L"Lyrics"), "la");
    EXPECT_THAT(Save(), HasSubstr(Frame(3, "TBPM", Text("120")) + Frame(3, "USLT", Text("eng\0la"s))));
}

TEST_F(ID3v2Tag, ReadsFrameFlagsByVersionAndWritesTheFrameBackUnchanged)
{
    const std::string plain = Text("Hello \xFF\xE0");
    const std::string packed = Deflate(plain);
    const std::string hello = "Hello ÿà";
    // The flag bits differ by version. In 2.3, 80 is compression, 40 encryption and 20 a group
    // byte, and 0B has no effect. In 2.4, 40 is the group byte, 08 compression, 04 encryption, 02
    // unsynchronisation and 01 a length in front, so 4B is 40 + 08 + 02 + 01. Encrypted text reads
    // as empty, and so does a body that does not inflate. The last case states its true size, 1 +
    // 9000 = 9001, and reads as empty as well.
    const struct
    {
        int version;
        int flags;
        std::string body;
        std::string value;
    } cases[] = {
        {3, 0x80, Big(plain.size(), 4) + packed, hello},
        {3, 0x20, "G" + plain, hello},
        {3, 0xA0, Big(plain.size(), 4) + "G" + packed, hello},
        {3, 0x0B, plain, hello},
        {3, 0x40, "\x80" + plain, ""},
        {4, 0x09, Synchsafe(plain.size()) + packed, hello},
        {4, 0x4B, Synchronize("G" + Synchsafe(plain.size()) + packed), hello},
        {4, 0x02, Synchronize(plain), hello},
        {4, 0x04, "\x80" + plain, ""},
        {4, 0x09, Synchsafe(plain.size()) + plain, ""},
        {4, 0x09, Synchsafe(9001) + Deflate(Text(std::string(9000, 'a'))), ""},
    };
    for (const auto& [version, flags, body, value] : cases)
    {
        SCOPED_TRACE(testing::Message() << version << " " << flags);
        const std::string bytes = Tag(version, Frame(version, "TIT2", body, flags), 10);
        Load(bytes);
        EXPECT_EQ(Value(L"Name"), value);
        EXPECT_EQ(Save(), bytes);
    }

    // The description of an encrypted comment cannot be read, so a new comment must not take its
    // place.
    const std::string secret = Frame(3, "COMM", "\x80secret", 0x40);
    Load(Tag(3, secret));
    m_Tag.Set(kFieldComment, L"open");
    EXPECT_THAT(Save(), HasSubstr(secret));
}

TEST_F(ID3v2Tag, DecodesEveryEncoding)
{
    // Empty values are dropped from the list. In encoding 1 each value may bring its own byte
    // order mark, so the second case turns from little to big endian midway, and without a mark
    // little endian holds. Encoding 2 stays big endian even behind FF FE. An unknown encoding,
    // such as 7, gives no text.
    const std::pair<std::string, std::string> cases[] = {
        {"\0A\0\0B\xE9\0"s, "A;Bé"},
        {"\1\xFF\xFE"
         "A\0\0\1\0\0\xFE\xFF\0B"s,
         "AĀ;B"},
        {"\1A\0\x3C\xD8\xB5\xDF"s, "A🎵"},
        {"\2\xFF\xFE\0A\xD8\x3C\xDF\xB5\0\0"s, "A🎵"},
        {"\3A🎵\0é"s, "A🎵;é"},
        {"\1\xFF\xFE", ""},
        {"\7text", ""},
        {"", ""},
    };
    for (const auto& [body, value] : cases)
    {
        Load(Tag(4, Frame(4, "TIT2", body)));
        EXPECT_EQ(Value(L"Name"), value);
    }
}

TEST_F(ID3v2Tag, ConvertsStoredValues)
{
    m_Tag.AddField(new CID3v2Field("PRIV", L"Private", L"me", ID3V2_FIELD_WRITE, ID3V2_PICTURE_ANY));
    // A genre's leading number in brackets decides, so (17)Hard is Rock, and a number without a
    // name is given as it is. Ratings rise in steps of 51: 51 gives 1, 52 gives 2, 204 gives 4 and
    // 205 gives 5. The podcast flag is read lowest byte first, so 00 00 00 01 is 2^24 = 16777216.
    // Dates count days: 44197 is 1 January 2021, 4 July is 184 days on, and noon adds a half.
    const struct
    {
        const wchar_t* name;
        const char* id;
        std::string body;
        std::string value;
    } cases[] = {
        {L"Track #", "TRCK", Text("3/12"), "3"},
        {L"Genre", "TCON", Text("(17)Hard"), "Rock"},
        {L"Genre", "TCON", Text("(1)(2)"), "Classic Rock"},
        {L"Genre", "TCON", Text("(200)"), "200"},
        {L"Genre", "TCON", Text("(4294967295)"), "4294967295"},
        {L"Genre", "TCON", Text("(RX)"), "RX"},
        {L"Genre", "TCON", Text("(Cover)(17)"), "Cover17"},
        {L"Genre", "TCON", Text("-1"), ""},
        // As the formatter writes a number: every decimal there is, up to 16.
        {L"Replay Gain", "TXXX", Text("REPLAYGAIN_TRACK_GAIN\0-6.50 dB"s), "-6.5"},
        {L"Replay Gain", "TXXX", Text("replaygain_track_gain\0-5.44 dB"s), "-5.4400000000000004"},
        {L"Replay Gain", "TXXX", Text("replaygain_track_gain\0+0.1 dB"s), "0.1"},
        {L"Replay Gain", "TXXX", Text("replaygain_track_gain\0"s), ""},
        {L"Peak Level", "TXXX", Text("replaygain_track_peak\0ReplayGain_Track_Peak0.5"s), "0.5"},
        {L"Date", "TDRC", Text("2021-07-04T12:00:00"), "44381.5"},
        {L"Date", "TDRC", Text("2003-01-30T03:28:45"), "37651.1449652777810115"},
        {L"Date", "TDRC", Text("someday"), ""},
        {L"Cue Sheet", "TXXX", Text("Cue Sheet (Base64)\0w6kA"s), "é"},
        {L"Mood", "COMM", Text("engQuillor: mood\0calm"s), "calm"},
        {L"Comment", "COMM", Text("engiTunNORM\0 0001"s), ""},
        {L"Lyrics", "USLT", Text("engVerse\0la"s), "la"},
        {L"Rating", "POPM", "me\0\0"s, "0"},
        {L"Rating", "POPM", "me\0\x33"s, "1"},
        {L"Rating", "POPM", "me\0\x34"s, "2"},
        {L"Rating", "POPM", "\0\xCC\0\0\0\7"s, "4"},
        {L"Rating", "POPM", "\0\xCD"s, "5"},
        {kFieldPodcastFlag, "PCST", "\0\0\0\1"s, "16777216"},
        {kFieldPodcastFlag, "PCST", "\1", "0"},
        {L"Private", "PRIV", "me\0abc"s, "YWJj"},
        {kFieldImageFile, "APIC", "\0image/jpeg\0\3\xFF\xD8\0"s, "/9gA"},
    };
    for (const auto& [name, id, body, value] : cases)
    {
        Load(Tag(4, Frame(4, id, body)));
        EXPECT_EQ(Value(name), value) << body;
    }

    // The language is its three letters as one number: 65 6E 67 in hex is 6647399. Of the two
    // moods the TXXX frame is read, though the comment stands first.
    Load(Tag(3, Frame(3, "TRCK", Text("3/12")) + Frame(3, "COMM", Text("engQuillor: Mood\0old"s)) +
                    Frame(3, "TXXX", Text("Mood\0new"s)) + Frame(3, "COMM", Text("eng\0hi"s))));
    EXPECT_EQ(Stored(L"Track #"), "3/12");
    EXPECT_EQ(Property(L"Track #", kPropertyValueOriginal), "3/12");
    EXPECT_EQ(Property(kFieldComment, kPropertyLanguageID), "6647399");
    EXPECT_EQ(Value(L"Mood"), "new");
    EXPECT_FALSE(m_Tag.m_bModified);
    // A removal answers false although it changes the tag. Both mood frames go, which takes the
    // count from 4 to 2.
    EXPECT_FALSE(m_Tag.Set(L"Mood", L""));
    EXPECT_TRUE(m_Tag.m_bModified);
    EXPECT_EQ(m_Tag.GetFrameCount(), 2);
}

TEST_F(ID3v2Tag, SetBuildsTheseFrames)
{
    m_Tag.AddField(new CID3v2Field("PRIV", L"Private", L"me", ID3V2_FIELD_WRITE, ID3V2_PICTURE_ANY));
    // Latin-1 is used where the text fits it, and UTF-16 with a mark where it does not. One
    // encoding byte serves a whole frame, so x is written in UTF-16 next to Ω. Only 2.4 splits A;
    // B into two values. A rating of 9 is out of range and stored as 0. 1 January without a time
    // passes for a bare year, so 44197 becomes 2021.
    const struct
    {
        int version;
        const wchar_t* name;
        const wchar_t* value;
        const char* id;
        std::string body;
    } cases[] = {
        {3, L"Name", L"é🎵", "TIT2", "\1\xFF\xFE\xE9\0\x3C\xD8\xB5\xDF\0\0"s},
        {3, L"Artist", L"A; B", "TPE1", Text("A; B\0"s)},
        {4, L"Artist", L"A; B", "TPE1", Text("A\0B\0"s)},
        {3, L"Ω", L"x", "TXXX", "\1\xFF\xFE\xA9\3\0\0\xFF\xFEx\0\0\0"s},
        {3, L"Comment", L"c", "COMM", Text("\0\0\0\0c\0"s)},
        {3, L"Replay Gain", L"1.5", "TXXX", Text("replaygain_track_gain\0+1.50 dB\0"s)},
        {3, L"Replay Gain", L"-3,2", "TXXX", Text("replaygain_track_gain\0-3.20 dB\0"s)},
        {3, L"Peak Level", L"0.5", "TXXX",
         Text("replaygain_track_peak\0"
              "0.500000\0"s)},
        {3, L"Cue Sheet", L"é", "TXXX", Text("Cue Sheet (Base64)\0w6kA\0"s)},
        {3, L"Rating", L"3", "POPM", "\0\x80"s},
        {3, L"Rating", L"9", "POPM", "\0\0"s},
        {3, L"Private", L"YWJj", "PRIV", "me\0abc"s},
        {3, L"Year", L"2021", "TYER", Text("2021\0"s)},
        {4, L"Year", L"2021", "TDRC", Text("2021\0"s)},
        {3, L"Date", L"44198", "TXXX",
         Text("Date\0"
              "2021-01-02\0"s)},
        {4, L"Date", L"44197", "TDRC", Text("2021\0"s)},
        {4, L"Date", L"44381.5", "TDRC", Text("2021-07-04T12:00:00\0"s)},
    };
    for (const auto& [version, name, value, id, body] : cases)
    {
        const std::string frame = Frame(version, id, body);
        const std::string expected = Tag(version, frame, 200 - frame.size());
        Load(Tag(version, "", 200));
        EXPECT_TRUE(m_Tag.Set(name, value));
        EXPECT_EQ(Save(), expected);

        // Another reader finds the frame again, and so replaces it.
        CID3v2Tag reader;
        reader.Load(ToBuffer(expected), 0);
        // The Private field was added to m_Tag alone, so the second reader does not know it.
        if (id != "PRIV"s)
        {
            EXPECT_TRUE(reader.Set(name, value));
            EXPECT_EQ(reader.GetFrameCount(), 1) << body;
        }
    }
}

TEST_F(ID3v2Tag, SetKeepsTheTotalUnlessGivenOne)
{
    // The order matters, as each step starts from what the last one stored: 5 takes over the 12 of
    // 3/12, and 5/10 then replaces it.
    for (const auto& [value, stored] : {std::pair{L"7", "7"}, {L"3/12", "3/12"}, {L"5", "5/12"}, {L"5/10", "5/10"}})
    {
        m_Tag.Set(L"Disc #", value);
        EXPECT_EQ(Stored(L"Disc #"), stored);
    }
}

TEST_F(ID3v2Tag, EachVersionKeepsABareYearInItsOwnFrame)
{
    // 44197 passes for a bare year, which in a 2.3 tag belongs to the year's own frame, so the
    // date stores nothing and answers false. The marker added below says that the day itself is
    // meant.
    EXPECT_FALSE(m_Tag.Set(kFieldDate, L"44197"));
    EXPECT_EQ(m_Tag.GetFrameCount(), 0);
    EXPECT_TRUE(m_Tag.Set(kFieldDate, KXDateTime(44197 + KXDateTime::kFullDateMarker).GetFloatString()));
    EXPECT_EQ(Stored(kFieldDate), "2021-01-01");
}

TEST_F(ID3v2Tag, AYearKeepsTheRestOfTheDateAndOnlyAnswersTrueForAChange)
{
    const std::string title = Frame(4, "TIT2", Text("n"));
    // Only the year changes where the rest of the date still holds. 1999 has no 29 February, so
    // that date shrinks to the year, and in 2.4 the TYER frame, which was read before TDRC, goes
    // as well. In 2.3 the year lives in TYER, and TDRC is left alone.
    const struct
    {
        int version;
        std::string before;
        std::string after;
    } cases[] = {
        {4, Frame(4, "TDRC", Text("2021-07-04")), Frame(4, "TDRC", Text("1999-07-04\0"s))},
        {4, Frame(4, "TYER", Text("2021")) + Frame(4, "TDRC", Text("2020-02-29")), Frame(4, "TDRC", Text("1999\0"s))},
        {3, Frame(3, "TYER", Text("2021")) + Frame(3, "TDRC", Text("2021-07-04")),
         Frame(3, "TYER", Text("1999\0"s)) + Frame(3, "TDRC", Text("2021-07-04"))},
    };
    for (const auto& [version, before, after] : cases)
    {
        constexpr size_t kRoom = 100;
        Load(Tag(version, title + before, kRoom - before.size()));
        EXPECT_EQ(Value(kFieldYear), "2021");
        EXPECT_TRUE(m_Tag.Set(kFieldYear, L"1999"));
        EXPECT_EQ(Value(kFieldYear), "1999");
        EXPECT_EQ(Save(), Tag(version, title + after, kRoom - after.size()));
    }

    // A false answer that is no removal leaves every frame.
    const TempFolder folder;
    const std::string cover = Picture(3, "", "front");
    const std::pair<const wchar_t*, KXString> failing[] = {{kFieldImageFile, KXString(folder / "missing.jpg")},
                                                           {kFieldImageFile, KXString(folder.Path())}};
    for (const auto& [name, value] : failing)
    {
        Load(Tag(3, cover));
        EXPECT_FALSE(m_Tag.Set(name, value));
        EXPECT_THAT(m_Tag.GetSetError().ToUTF8(), HasSubstr(value.ToUTF8()));
        EXPECT_FALSE(m_Tag.m_bModified);
        EXPECT_EQ(Image(), "front");
    }

    // A value stored as nothing is a removal, as an empty one is. Both say so.
    const std::string gain = Frame(3, "TXXX", Text("replaygain_album_gain\0-1.00 dB"s));
    // A gain of zero, however it is spelled, is not stored. The frame goes and its bytes turn into
    // padding.
    for (const wchar_t* value : {L"0", L"", L"0.000"})
    {
        Load(Tag(3, title + gain));
        EXPECT_FALSE(m_Tag.Set(L"Album Gain", value));
        EXPECT_FALSE(m_Tag.GetSetError().IsEmpty());
        EXPECT_EQ(Save(0), Tag(3, title, gain.size()));
    }
    Load(Tag(3, cover));
    EXPECT_FALSE(m_Tag.Set(kFieldImageFile, L""));
    EXPECT_FALSE(m_Tag.GetSetError().IsEmpty());
    EXPECT_EQ(m_Tag.GetFrameCount(), 0);
}

TEST_F(ID3v2Tag, JoinsTheDateFramesOfVersion23)
{
    const std::string year = Frame(3, "TYER", Text("2021"));
    const std::string day = Frame(3, "TDAT", Text("0407"));
    // TDAT holds the day before the month, so 0407 is 4 July, and it counts for nothing without a
    // year. 0000 is no day and leaves 1 January. Year and day may come in either order, and 1800
    // adds 18 / 24 = 0.75.
    const std::pair<std::string, std::string> cases[] = {{day, ""},
                                                         {year + Frame(3, "TDAT", Text("0000")), "44197"},
                                                         {day + year, "44381"},
                                                         {year + day + Frame(3, "TIME", Text("1800")), "44381.75"}};
    for (const auto& [frames, days] : cases)
    {
        Load(Tag(3, frames));
        EXPECT_EQ(Value(kFieldDate), days);
    }
    // Works on the last case, which is still loaded: TDAT and TIME go, the year stays.
    m_Tag.Set(kFieldDate, L"");
    EXPECT_THAT(Summaries(), ElementsAre("TYER (Year): 2021"));
}

TEST_F(ID3v2Tag, ACoverReplacesOnlyTheCoverAndOnlyWhenItCanBeRead)
{
    const TempFolder folder;
    const std::string back = Picture(4, "", "back");
    Load(Tag(3, back + Picture(0, "", "other") + Picture(3, "", "front")));
    EXPECT_FALSE(m_Tag.Set(kFieldImageFile, KXString(folder / "missing.jpg")));
    EXPECT_FALSE(m_Tag.m_bModified);
    EXPECT_EQ(Image(), "front");

    WriteFile(folder / "cover.JPG", kJpeg);
    EXPECT_TRUE(m_Tag.Set(kFieldImageFile, KXString(folder / "cover.JPG")));
    EXPECT_EQ(Image(), kJpeg);
    // The new cover replaces both the front picture and the one of type 0; the back, type 4,
    // stays. The MIME type follows the file's ending, here in capitals.
    EXPECT_EQ(m_Tag.GetFrameCount(), 2);
    EXPECT_THAT(Save(), HasSubstr(back + Frame(3, "APIC", "\0image/jpeg\0\3Picture\0"s + kJpeg)));
}

TEST_F(ID3v2Tag, PadsToTheOldRoomOrToABlock)
{
    const auto frameOf = [](size_t bytes) { return Frame(3, "XYZW", std::string(bytes - 10, 'x')); };
    // room is the old length of the tag and length the new one. The unused part is room - frames -
    // 10: 100 fits a slack of 100 and keeps 1110, while 101 does not, and the tag shrinks or grows
    // to whole blocks of 4096. Frames of 4086 and the header fill a block exactly, and the tag
    // then takes a second one, 8192.
    const struct
    {
        size_t frames;
        size_t room;
        int slack;
        size_t length;
    } cases[] = {{1000, 5000, 262144, 5000}, {1000, 400000, 262144, 4096}, {1000, 400000, 0, 400000},
                 {4086, 5000, 100, 8192},    {1000, 1110, 100, 1110},      {1000, 1111, 100, 4096}};
    for (const auto& [frames, room, slack, length] : cases)
    {
        Load(Tag(3, frameOf(frames), room - frames - 10));
        // A plain truth check keeps a failure from printing up to 400000 bytes.
        EXPECT_TRUE(Save(slack) == Tag(3, frameOf(frames), length - frames - 10)) << room << " " << slack;
    }
}

TEST_F(ID3v2Tag, SortsFramesAndKeepsTheOrderOfEquals)
{
    // The literals are split after the zero because a digit behind it would be read as part of the
    // escape. Language does not sort comments, so eng stays before deu.
    std::string frames = Frame(3, "ZZZZ", "") +
                         Frame(3, "TXXX",
                               Text("b\0"
                                    "1"s)) +
                         Frame(3, "GEOB", "") +
                         Frame(3, "TXXX",
                               Text("A\0"
                                    "2"s)) +
                         Frame(3, "COMM", Text("eng\0first"s)) + Frame(3, "COMM", Text("deu\0second"s)) +
                         Frame(3, "TALB", Text("a")) + Frame(3, "TIT2", Text("n"));
    Load(Tag(3, frames));
    Save();
    EXPECT_THAT(Summaries(),
                ElementsAre("TIT2 (Name): n", "TALB (Album): a", "COMM (Comment): first", "COMM (Comment): second",
                            "TXXX (A): 2", "TXXX (b): 1", "GEOB: <unknown data type>", "ZZZZ: <unknown data type>"));

    frames.clear();
    // An unstable sort often leaves a short list in order, which forty equal entries make
    // unlikely. Descriptions must not count either, so named and unnamed pictures stay mixed.
    for (int picture = 0; picture < 40; ++picture)
        frames += Picture(3, picture % 2 ? "" : "named", std::to_string(picture));
    Load(Tag(3, frames));
    EXPECT_EQ(Save(), Tag(3, frames));
}

TEST_F(ID3v2Tag, PodcastFramesFollowTheOrdinaryFields)
{
    // The feed address makes the file a podcast and at once brings the flag, with the value 0.
    m_Tag.Set(kFieldFeedURL, L"http://feed");
    EXPECT_EQ(Value(kFieldPodcastFlag), "0");
    m_Tag.Set(kFieldEpisodeURL, L"http://episode");
    m_Tag.Set(kFieldComment, L"About");
    m_Tag.Set(kFieldDate, L"44381");
    // The save copies the comment to TDES and the date to TDRL. WFED holds a bare address, with no
    // encoding byte.
    const std::string podcast = Frame(3, "PCST", "\0\0\0\0"s) + Frame(3, "TDES", Text("About\0"s)) +
                                Frame(3, "WFED", "http://feed\0"s) + Frame(3, "TGID", Text("http://episode\0"s)) +
                                Frame(3, "TDRL", Text("2021-07-04\0"s));
    EXPECT_THAT(Save(), HasSubstr(podcast));

    // As tagged by a program that writes only these.
    Load(Tag(3, podcast));
    EXPECT_EQ(Save(), Tag(3, podcast));

    // No longer a podcast: the feed and the flag go, what it said of itself stays.
    m_Tag.Set(kFieldFeedURL, L"");
    Save();
    EXPECT_THAT(Summaries(), ElementsAre("TDES (!@#$% iTunes Podca..): About", "TGID (Episode URL): http://episode",
                                         "TDRL (Date): 2021-07-04"));

    Load(Tag(3, podcast));
    // No ordinary date frame is there to remove, so the removal has to reach TDRL itself.
    m_Tag.Set(kFieldDate, L"");
    EXPECT_THAT(Save(), testing::Not(HasSubstr("TDRL")));
}

TEST_F(ID3v2Tag, ASaveLeavesThePodcastFramesThatNobodyChanged)
{
    const std::string title = Frame(3, "TIT2", Text("Old"));
    const std::string comment = Frame(3, "COMM", Text("\0\0\0\0a comment"s));
    const std::string description = Frame(3, "TDES", Text("About"));
    const std::string episode = Frame(3, "TGID", Text("id"));
    const std::string flag = Frame(3, "PCST", "\0\0\0\1"s);
    const std::string feed = Frame(3, "WFED", "http://feed\0"s);
    // The first set has the flag but no feed. The flag alone does not make the description follow
    // the comment.
    for (const std::string& podcast : {description + episode + flag, feed + description + episode + flag})
    {
        for (const wchar_t* name : {L"Name", kFieldComment})
        {
            Load(Tag(3, title + comment + podcast));
            ASSERT_TRUE(m_Tag.Set(name, L"New"));
            const std::string saved = Save();
            for (const std::string& frame : {episode, flag, feed})
                EXPECT_TRUE(!Has(podcast, frame) || Has(saved, frame));
            // A podcast's description follows its comment.
            const bool follows = Has(podcast, feed) && name == kFieldComment;
            EXPECT_EQ(Has(saved, description), !follows);
            EXPECT_EQ(Has(saved, Frame(3, "TDES", Text("New\0"s))), follows);
        }
    }

    // A file that becomes a podcast keeps the description it has.
    Load(Tag(3, title + comment + description));
    m_Tag.Set(kFieldFeedURL, L"http://feed");
    EXPECT_THAT(Save(), HasSubstr(description));
}

TEST_F(ID3v2Tag, SummarisesFramesInOneLine)
{
    // Names of up to 20 letters are shown whole, longer ones as 18 and two dots; values are shown
    // up to 128 letters. A line break, \r\n or \n, becomes a backslash and an n. The prefix before
    // Mood is dropped whatever its case, along with the blanks.
    Load(Tag(3, Frame(3, "COMM", Text("eng quillor: Mood \0a\r\nb\nc"s)) +
                    Frame(3, "TXXX", Text("abcdefghijklmnopqrstu\0"s + std::string(128, 'v'))) +
                    Frame(3, "TXXX", Text("abcdefghijklmnopqrst\0"s + std::string(129, 'v'))) + Picture(3, "", "abc") +
                    Picture(4, "Back", "abc") + Frame(3, "TOWN", Text("me")) + Frame(3, "TDRC", Text("2021-07-04"))));
    EXPECT_THAT(Summaries(),
                ElementsAre("COMM (Mood): a\\nb\\nc", "TXXX (abcdefghijklmnopqr..): " + std::string(128, 'v'),
                            "TXXX (abcdefghijklmnopqrst): <too large to display>", "APIC (Image File) (Cover): YWJj",
                            "APIC (Back) (4): YWJj", "TOWN: me", "TDRC (Date): 2021-07-04"));
    EXPECT_EQ(m_Tag.GetFrameSummary(-1), L"<invalid frame>");
    // Seven frames have the indexes 0 to 6, so 7 is the first past the end.
    EXPECT_EQ(m_Tag.GetFrameSummary(7), L"<invalid frame>");
}

} // namespace
} // namespace test
