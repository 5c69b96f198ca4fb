/*
 * Checks how metadata items, keys, notices and UUID payloads are read as text, changed and written
 * back. Item and Parse turn bytes built with helpers such as Atom and Data into an atom tree; Text
 * or Get reads from it, Set changes it, and Written gives the bytes, which the tests compare
 * exactly. A Set that is refused must return false and leave the bytes as they were. The two large
 * tables hold one rule or edge case to a row.
 */
#include "mp4/metadata/CCopyrightAtom.h"
#include "mp4/metadata/CUUIDAtom.h"
#include "mp4/metadata/MetadataItemAtom.h"
#include "mp4/metadata/MetadataItemKeysAtom.h"
#include "mp4/metadata/TagItems.h"
#include "tests/mp4/Mp4Test.h"

#include <filesystem>
#include <thread>

using namespace test;
using testing::EndsWith;

namespace
{

// Text returns this when Get fails, so a missing value differs from one that reads as empty text.
constexpr const char* kNothing = "nothing";

class Tags : public Mp4Test
{
protected:
    template <class Class = CTagAtomBase>
    Class& Item(const char* code, const std::string& children = {})
    {
        // The code serves twice: it names the atom and then picks it out of the parsed tree.
        // Without children the item exists but holds no value.
        return Parse<Class>(Atom("ilst", Atom(code, children)), code);
    }

    template <class Class>
    static std::string Text(const Class& item)
    {
        KXString text;
        return item.Get(text) ? text.ToUTF8() : kNothing;
    }
};

} // namespace

TEST_F(Tags, StoredValuesReadAsText)
{
    // The same bytes read differently by item and type. A gnre number is one above the index that
    // ©gen puts in brackets: 0x0112 counts as its low byte 0x12, which is 18, and gives Rock, as
    // (17) does. In item, ffffffff is -1 as type 21 and 4294967295 as type 22, while a single ff
    // of type 21 is 255. A byte too many is ignored, as in fffe 01 of type 76; three bytes of type
    // 67 are too few and give nothing.
    const struct
    {
        const char* code;
        uint32_t type;
        // A std::string, since payloads contain zero bytes that would end a C string.
        std::string payload;
        const char* text;
    } cases[] = {
        {"©nam", 0, "é" + Hex("00 41"), "é"},
        {"©nam", 1, "", kNothing},
        {"©gen", 1, "(17)", "Rock"},
        {"©gen", 1, "(148)", "(148)"},
        {"©gen", 1, "(017", "(017"},
        {"gnre", 0, Hex("0112"), "Rock"},
        {"gnre", 0, Hex("0094"), "SynthPop"},
        {"gnre", 0, Hex("0095"), kNothing},
        {"gnre", 0, Hex("0000"), kNothing},
        {"trkn", 0, Hex("0000 0003 000c 0000"), "3/12"},
        {"trkn", 0, Hex("0000 0003 00ff"), "3"},
        {"disk", 0, Hex("0000"), "1/1"},
        {"disk", 0, Hex("0000 0000 0002"), kNothing},
        {"tmpo", 21, Hex("ffff"), "65535"},
        {"©mvi", 21, Hex("0000"), kNothing},
        {"©mvc", 21, Hex("01"), kNothing},
        {"pgap", 21, Hex("00"), "0"},
        {"cpil", 21, Hex("02"), kNothing},
        {"stik", 21, Hex("fe"), "254"},
        {"tvsn", 21, Hex("00000001"), kNothing},
        {"item", 4, "sort", "sort"},
        {"item", 2, "ab", kNothing},
        {"item", 0x1000001, "version 1", kNothing},
        {"item", 21, Hex("ff"), "255"},
        {"item", 21, Hex("ffffffff"), "-1"},
        {"item", 22, Hex("ffffffff"), "4294967295"},
        {"item", 21, Hex("00000001 00000002"), "4294967298"},
        {"item", 21, Hex("ffffffff fffffffe"), "-2"},
        {"item", 22, Hex("ffffffff ffffffff"), "18446744073709551615"},
        {"item", 65, Hex("ff"), "-1"},
        {"item", 66, Hex("fffe"), "-2"},
        {"item", 76, Hex("fffe 01"), "65534"},
        {"item", 67, Hex("000001"), kNothing},
        {"item", 23, Hex("40200000"), "2.5"},
        {"item", 24, Hex("bfe00000 00000000"), "-0.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(Item(c.code, Data(c.type, c.payload))), c.text) << c.code << testing::PrintToString(c.payload);
    EXPECT_EQ(Text(Item("©nam", Atom("free", "x"))), kNothing);
}

TEST_F(Tags, TextIsStoredOrRefusedWithoutAChange)
{
    const std::string threeOfTwelve = Data(0, Hex("0000 0003 000c 0000"));
    // ©ART keeps 255 bytes: one more letter fits behind these, but the three bytes of € do not and
    // are dropped whole rather than split.
    const std::string a254(254, 'a');
    // A Set to what the item already reads as is refused, so Rock is no change to ©gen (17).
    // Numbers are cut to the width of the field: 300 is 0x12c and stik stores 2c, and -1 becomes
    // ffff in tmpo, although 65536 is refused there. A disk number without a slash keeps the
    // stored total, and so does the track 5/, while 7/0 clears it.
    const struct
    {
        const char* code;
        std::string before;
        std::string text;
        std::string after = {}; // Empty for a refusal.
    } cases[] = {
        {"©nam", Data(0, "song"), "Song", Data(1, "Song")},
        {"©nam", Data(1, "Song"), "Song"},
        {"©ART", "", a254 + "bc", Data(1, a254 + "b")},
        {"©ART", "", a254 + "€", Data(1, a254)},
        {"©lyr", "", a254 + "€", Data(1, a254 + "€")},
        {"purl", "", "x"},
        {"egid", "", "x"},
        {"tves", "", "1"},
        {"item", "", "x"},
        {"©gen", Data(1, "(17)"), "Rock"},
        {"gnre", "", "rock"},
        {"gnre", "", "Contemporary C", Data(0, Hex("008d"))},
        {"trkn", threeOfTwelve, "5/", Data(0, Hex("0000 0005 000c 0000"))},
        {"trkn", threeOfTwelve, "7/0", Data(0, Hex("0000 0007 0000 0000"))},
        {"trkn", threeOfTwelve, "3"},
        {"trkn", threeOfTwelve, "/12"},
        {"trkn", threeOfTwelve, "0/4"},
        {"disk", Data(0, Hex("0000 0003 012c")), "5", Data(0, Hex("0000 0005 012c"))},
        {"disk", "", "1", Data(0, Hex("0000 0001 0000"))},
        {"tmpo", "", "65536"},
        {"tmpo", "", "-1", Data(21, Hex("ffff"))},
        {"cpil", "", "yes", Data(21, Hex("00"))},
        {"pcst", "", "2", Data(21, Hex("01"))},
        {"pgap", Data(21, Hex("01")), "1"},
        {"shwm", "", "0"},
        {"shwm", "", "2", Data(21, Hex("02"))},
        {"rtng", "", "3", Data(21, Hex("04"))},
        {"rtng", "", "258", Data(21, Hex("02"))},
        {"stik", "", "300", Data(21, Hex("2c"))},
        // A set replaces every value of the item, also when the first is already the new one.
        {"©nam", Data(1, "T1") + Data(1, "T2"), "New", Data(1, "New")},
        {"©nam", Data(1, "T1") + Atom("name", "n") + Data(1, "T2"), "T1", Data(1, "T1") + Atom("name", "n")},
        {"trkn", threeOfTwelve + Data(0, Hex("0000 0005 0009 0000")), "3", threeOfTwelve},
        {"gnre", Data(0, Hex("0012")) + Data(0, Hex("0002")), "Rock", Data(0, Hex("0012"))},
        {"tmpo", Data(21, Hex("0078")) + Data(21, Hex("0079")), "120", Data(21, Hex("0078"))},
    };
    for (const auto& c : cases)
    {
        // The inner brackets make a std::string first, as two C strings cannot be added.
        SCOPED_TRACE(c.code + (" " + c.text));
        // Working on a copy also shows that a copied item reads, sets and writes like a parsed
        // one.
        const std::unique_ptr<CAtom> item = Item(c.code, c.before).Copy(nullptr);
        EXPECT_EQ(At<CTagAtomBase>(*item).Set(KXString(c.text)), !c.after.empty());
        EXPECT_EQ(Written(*item), Atom(c.code, c.after.empty() ? c.before : c.after));
    }
}

TEST_F(Tags, AKeyedItemHasOneValueForEachTypeAndLocale)
{
    auto& item = Item<MetadataItemAtom>("item");
    // Refused are a second argument of 1 on an item without values, a type that it cannot store,
    // and a picture file that does not exist. A trace of any of them would show in the bytes
    // compared below.
    EXPECT_FALSE(item.Set(L"x", 1, TAG_DATA_UTF8, 0, 0));
    EXPECT_FALSE(item.Set(L"x", 0, 2, 0, 0));
    EXPECT_FALSE(item.Set(L"/no/such.png", 0, TAG_DATA_PNG, 0, 0));
    // Values keep the order in which their types were first set, so "new" takes the place of "old"
    // at the front. The type fixes the width: 300 as type 75 keeps one byte, 2c, and -2 takes two
    // bytes as type 66 but eight as type 74.
    const std::pair<const wchar_t*, uint32_t> values[] = {{L"old", 1}, {L"2.5", 23}, {L"300", 75}, {L"-2", 66},
                                                          {L"-2", 74}, {L"7", 21},   {L"0.5", 24}, {L"new", 1}};
    for (const auto& [text, type] : values)
        EXPECT_TRUE(item.Set(text, 0, type, 0, 0));
    // The last two arguments form the word behind the type: 3 and 4 give 0x30004. That differs
    // from the 0 of the other values, so this text stands beside "new" instead of replacing it.
    EXPECT_TRUE(item.Set(L"neu", 0, TAG_DATA_UTF8, 3, 4));
    EXPECT_EQ(Written(item),
              Atom("item", Data(1, "new") + Data(23, Hex("40200000")) + Data(75, Hex("2c")) + Data(66, Hex("fffe")) +
                               Data(74, Hex("ffffffff fffffffe")) + Data(21, Words({7})) +
                               Data(24, Hex("3fe00000 00000000")) + Atom("data", Words({1, 0x30004}) + "neu")));

    // Type 1 occurs twice: a set rewrites the first in place and drops the second, and the value
    // of type 23 between them stays.
    auto& twice = Item<MetadataItemAtom>("pair", Data(1, "a") + Data(23, Hex("40200000")) + Data(1, "b"));
    EXPECT_TRUE(twice.Set(L"c", 0, TAG_DATA_UTF8, 0, 0));
    EXPECT_EQ(Written(twice), Atom("pair", Data(1, "c") + Data(23, Hex("40200000"))));
}

TEST_F(Tags, PicturesTravelWholeOrNotAtAll)
{
    const std::string picture(150'000, 'p');
    const std::string path = m_Folder / "front.PNG";
    WriteFile(path, picture);
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    const std::string huge = m_Folder / "huge.jpg";
    WriteFile(huge, "");
    // 4,294,967,296 bytes, one more than a 32-bit length can hold.
    std::filesystem::resize_file(huge, uint64_t{1} << 32);

    auto& cover = Item<CCoverartAtom>("covr", Data(13, "old"));
    // A picture reads as the path of a file that holds its bytes; type 13 gives that file the
    // ending .jpg.
    EXPECT_THAT(Text(cover), EndsWith(".jpg"));
    EXPECT_TRUE(cover.Set(KXString(path)));
    // Not even root may open a running program for writing.
    EXPECT_TRUE(Item<CCoverartAtom>("covr").Set(L"/proc/self/exe"));
    // The last claims a length that it does not deliver.
    for (const std::string& bad :
         {huge, m_Folder / "missing.jpg", m_Folder.Path(), std::string("/sys/kernel/uevent_seqnum")})
        EXPECT_FALSE(cover.Set(KXString(bad))) << bad;

    auto& keyed = Item<MetadataItemAtom>("item");
    // Here the type passed in decides, not the file's name: front.PNG set as BMP reads back as
    // .bmp.
    EXPECT_TRUE(keyed.Set(KXString(path), 0, TAG_DATA_BMP, 0, 0));
    // The cover is read after the four refusals above, so it also shows that they left the picture
    // alone.
    for (const auto& [copy, extension] : {std::pair(Text(cover), ".png"), std::pair(Text(keyed), ".bmp")})
    {
        EXPECT_THAT(copy, EndsWith(extension));
        EXPECT_TRUE(ReadFile(copy) == picture);
    }
    for (const std::string& file : ListTemporaryFiles())
        std::filesystem::remove(file);
}

TEST_F(Tags, APayloadCanBeFilledInPieces)
{
    auto& data = Parse<CTagDataAtom>(Data(1, "abc"));
    data.SetDataLength(2);
    EXPECT_EQ(Written(data), Data(1, "ab"));
    // Growing starts over with zeros, so "ab" is gone. The piece of two bytes fits exactly at 2.
    // At 3 it would end at 5 and is dropped whole, and at UINT32_MAX its end would wrap round to 1
    // in 32 bits, which must not pass for a fit.
    data.SetDataLength(4);
    const uint8_t piece[] = {1, 2};
    for (const uint32_t offset : {2u, 3u, UINT32_MAX})
        data.AppendData(offset, piece);
    EXPECT_EQ(Written(data), Data(1, Hex("0000 0102")));
}

TEST_F(Tags, KeysKeepTheirNumbersAndStayInsideTheirAtom)
{
    // The first key has an empty name but still takes up a place, so that "title" stays the
    // second.
    const std::string entries = Atom("mdta") + Atom("mdta", "title");
    // This entry claims 99 bytes and has 10: reading stops before it instead of running on into
    // the ilst behind.
    const std::string unfit = Words({99}) + "mdtaxy";
    CAtom& parent = Parse(Atom("udta", Full("keys", Words({5}) + entries + unfit) + Atom("ilst")));
    const auto& keys = At<MetadataItemKeysAtom>(parent, "keys").GetKeys();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(std::string(keys[1].name.begin(), keys[1].name.end()), "title");

    // The count stays as declared, so that the unfit bytes behind the keys read as such again.
    const std::string written = Written(*parent.Copy(nullptr));
    EXPECT_EQ(written, Atom("udta", Full("keys", Words({5}) + entries + unfit) + Atom("ilst")));
    EXPECT_EQ(Written(Parse(written)), written);
    EXPECT_EQ(Written(Parse(Full("keys", Words({2}) + entries))), Full("keys", Words({2}) + entries));
}

// Too short for their fields, keys and notices read as empty and are written back byte for byte, so that a later
// save reads them again.
TEST_F(Tags, ShortKeysAndNoticesKeepTheirBytes)
{
    // Both atoms begin with four bytes of version and flags, which none of these bodies holds
    // whole.
    for (const std::string& body : {std::string(), std::string("a"), std::string("ab"), std::string("abc")})
    {
        for (const std::string& atom : {Atom("udta", Atom("keys", body)), Atom("udta", Atom("cprt", body)),
                                        Atom("udta", Atom("cprt", Zeros(4) + body.substr(0, 1))),
                                        Atom("meta", Handler("mdta") + Atom("keys", body))})
        {
            SCOPED_TRACE(testing::PrintToString(atom));
            const std::string written = Written(Parse(atom));
            EXPECT_EQ(written, atom);
            EXPECT_EQ(Written(Parse(written)), atom);
        }
    }
    // A notice set where there was none lays out the atom whole.
    auto& notice = Parse<CCopyrightAtom>(Atom("udta", Atom("cprt", "ab")), "cprt");
    EXPECT_EQ(Text(notice), kNothing);
    EXPECT_TRUE(notice.Set(L"Mine"));
    EXPECT_EQ(Written(notice), Full("cprt", Zeros(2) + "Mine" + Zeros(1)));
    // The lone M is only half of the two bytes that precede the text, so the set lays out both
    // anew as zeros.
    auto& unsized = Parse<CCopyrightAtom>(Atom("udta", Full("cprt", "M")), "cprt");
    EXPECT_TRUE(unsized.Set(L"Mine"));
    EXPECT_EQ(Written(unsized), Full("cprt", Zeros(2) + "Mine" + Zeros(1)));
}

TEST_F(Tags, FieldNamesLeadToKeysAndCodes)
{
    // Two threads fill the maps at once, and the lookup comes before the join: whichever call
    // returns first, the maps must be complete by then.
    std::thread other(MetadataItemKeysAtom::IntializeKeyMaps);
    MetadataItemKeysAtom::IntializeKeyMaps();
    const NameAndType rating = MetadataItemKeysAtom::s_mapTagToKeyUDTA.Get(L"Access Rating");
    other.join();
    EXPECT_EQ(rating.m_strName, L"rtng");
    EXPECT_EQ(rating.m_nType, TAG_DATA_UINT8);
    EXPECT_EQ(MetadataItemKeysAtom::s_mapKeyToTagUDTA.Get(L"©cpy").m_strName, L"Copyright");
    EXPECT_EQ(MetadataItemKeysAtom::s_mapKeyToTagMDTA.Get(L"com.apple.quicktime.title").m_strName, L"Name");
    EXPECT_FALSE(MetadataItemKeysAtom::s_mapTagToKeyMDTA.Find(L"name"));
    // The code is the byte A9 for ©, then a, l and b. An unknown name gives 0.
    EXPECT_EQ(CMp4File::GetItemCode(L"ALBUM"), 0xA9616C62);
    EXPECT_EQ(CMp4File::GetItemCode(L"Mood"), 0u);
}

TEST_F(Tags, NoticesAndUUIDPayloadsTakeText)
{
    // A set keeps the two bytes "en" before the text and adds a closing zero. Text that differs
    // only in case counts as unchanged here, whereas ©nam takes "Song" over "song".
    auto& notice = Parse<CCopyrightAtom>(Atom("udta", Full("cprt", "enMine")), "cprt");
    EXPECT_EQ(Text(notice), "Mine");
    EXPECT_FALSE(notice.Set(L"MINE"));
    EXPECT_TRUE(notice.Set(L"©"));
    EXPECT_EQ(Written(notice), Full("cprt", "en©" + Zeros(1)));

    auto& uuid = Parse<CUUIDAtom>(Atom("uuid", Zeros(16)));
    EXPECT_EQ(Text(uuid), kNothing);
    uint8_t nothing[10] = {};
    EXPECT_FALSE(uuid.Get(nothing, 10));
    EXPECT_TRUE(uuid.Set(L"aé"));
    EXPECT_EQ(Text(uuid), "aé");
    EXPECT_EQ(Written(uuid), Atom("uuid", Zeros(16) + "aé" + Zeros(1)));
    // Only the one byte asked for is copied, so the second stays 0.
    uint8_t bytes[2] = {};
    EXPECT_TRUE(uuid.Get(bytes, 1));
    EXPECT_THAT(bytes, testing::ElementsAre('a', 0));
    const uint8_t five[] = {1, 2, 3, 4, 5};
    // Raw bytes get a closing zero as well: five go in and six are written.
    EXPECT_TRUE(uuid.Set(five, 5));
    EXPECT_EQ(Written(uuid), Atom("uuid", Zeros(16) + Hex("0102030405 00")));
}
