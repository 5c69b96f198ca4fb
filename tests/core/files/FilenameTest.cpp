#include "core/files/CMarkup.h"
#include "core/files/KXFilename.h"
#include "tests/core/files/FilesTest.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(Filename, SplitsOffPostExtensionData)
{
    const struct
    {
        const wchar_t *text, *name, *data;
    } cases[] = {
        {L"/Music/a.mp3;2", L"/Music/a.mp3", L"2"},
        {L"/Music/a.flac5;x", L"/Music/a.flac5", L"x"},
        {L"/Music.d/a;x", L"/Music.d/a", L"x"},
        {L"/Music/a.mp3;", L"/Music/a.mp3", L""},
        {L"/Music/a.abcdef;x", L"/Music/a.abcdef;x", L"none"},
        {L"/Music/a.;x", L"/Music/a.;x", L"none"},
        {L"/a;x", L"/a;x", L"none"},
        {L"/Music/a.b;c.mp3", L"/Music/a.b;c.mp3", L"none"},
        {L"ftp://server/a.mp3;2", L"ftp://server/a.mp3;2", L"none"},
        {L"/Music/a.mp3;2/", L"/Music/a.mp3;2/", L"none"},
    };
    for (const auto& [text, name, data] : cases)
    {
        const KXFilename file(text);
        EXPECT_EQ(file.GetFilename(), name);
        EXPECT_EQ(file.GetProperties().GetProperty(L"PostExtensionData", L"none"), data) << KXString(text);
    }
    EXPECT_EQ(KXFilename(L"/Music/a.MP3;2").GetNameAndExtension(/*withPostExtensionData=*/true), L"a.mp3;2");
}

TEST(Filename, TravelsAsXML)
{
    KXFilename name(L"/a&b.mp3;2");
    EXPECT_EQ(name.GetFilenameWithProperties(), LR"(<XMLFN version="1.0"><Item Name="Filename">/a&amp;b.mp3</Item>)"
                                                LR"(<Item Name="PostExtensionData">2</Item></XMLFN>)");
    name.SetFilename(L" /<\"\x01\r\n\t\U0001F3B5 ", /*clearProperties=*/false);
    name.GetProperties().SetProperty(L"FileType", L" ");
    const KXFilename copy(name.GetFilenameWithProperties());
    EXPECT_EQ(copy.GetFilename(), name.GetFilename());
    EXPECT_EQ(copy.GetProperties().GetCount(), 2);
    EXPECT_TRUE(copy.GetProperties().CompareProperties(name.GetProperties()));

    EXPECT_EQ(KXFilename(LR"(<XMLFN version="1.0"><Item Name="FILENAME">x</Item></XMLFN>)").GetFilename(), L"x");
    EXPECT_TRUE(KXFilename(LR"(<XMLFN version="1.00"><Item Name="Filename">x</Item></XMLFN>)").IsEmpty());
    EXPECT_TRUE(KXFilename(LR"(<XMLFN version="1.0"><Item Name="Filename">/cut)").IsEmpty());

    name.SetFilename(L"/plain");
    EXPECT_EQ(name.GetFilenameWithProperties(), L"/plain");
}

TEST(Filename, GivesTheSystemItsPath)
{
    const KXString longPath(L'/' + std::wstring(3000, L'a'));
    const std::pair<KXString, KXString> cases[] = {
        {L"file:///me/My%20Song%2520.mp3", L"/me/My Song%20.mp3"},
        {L"FILE://LocalHost/tmp/x", L"/tmp/x"},
        {L"/tmp/a%20b", L"/tmp/a%20b"},
        {L"(install drive):/x", L"/x"},
        {longPath, longPath},
    };
    for (const auto& [text, path] : cases)
        EXPECT_EQ(KXFilename(text).GetFilenameForUseWithOperatingSystem(), path);
    EXPECT_EQ(KXFilename(longPath).GetFilenameWithProperties(/*longPathPrefix=*/true), L"\\\\?\\" + longPath);
}

TEST(Filename, ConvertsSyntax)
{
    using enum KXFilename::EFilenameSyntax;
    const struct
    {
        const wchar_t* text;
        KXFilename::EFilenameSyntax from, to;
        const wchar_t* result;
    } cases[] = {
        {L"file:///C:/a%20b%2F", SyntaxFileURL, SyntaxWindows, L"C:\\a b/"},
        {L"a\\b/c", SyntaxDetect, SyntaxWindows, L"a\\b\\c"},
        {L"a\\b", SyntaxDetect, SyntaxNative, L"a/b"},
        {L"a\\b/c", SyntaxNative, SyntaxUnix, L"a\\b/c"},
        {L"a\\b/c", SyntaxAny, SyntaxUnix, L"a/b/c"},
        {L"a\\b/c", SyntaxAny, SyntaxFileURL, L"a\\b/c"},
    };
    for (const auto& [source, from, to, result] : cases)
    {
        KXString text = source;
        KXFilename::ConvertFilenameSyntax(text, from, to);
        EXPECT_EQ(text, result);
    }
}

TEST(Filename, AnalyzesIntoDriveDirectoryNameAndExtension)
{
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"", L"|||"},
        {L"/", L"|/||"},
        {L"/Users/me/Song.MP3", L"|/Users/me/|Song|mp3"},
        {L"/me/.profile", L"|/me/|.profile|"},
        {L"/me/..", L"|/me/|..|"},
        {L"..", L"||.|"},
        {L".mp3", L"|||mp3"},
        {L"/me/a.b.c", L"|/me/|a.b|c"},
        {L"/me.d/file", L"|/me.d/|file|"},
        {L"file.txt", L"||file|txt"},
        {L"c:\\Music\\a.mp3", L"C:|\\Music\\|a|mp3"},
        {L"c:a.mp3", L"C:|a||mp3"},
        {L"\\\\server\\share\\a.mp3", L"\\\\server|\\share\\|a|mp3"},
        {L"\\\\server", L"\\\\server|/||"},
        {L"/DEV/disk2/x/a", L"/DEV/disk2|/x/|a|"},
        {L"/dev/x", L"/dev/x|/||"},
        {L"ftp://server/dir/sub/a.MP3?x=1", L"ftp://|server/dir/sub/|a|MP3"},
        {L"ftp://server", L"ftp://|server||"},
        {L"ftp://server/", L"ftp://|server/||"},
        {L"file:///me/a%20b.mp3", L"|/me/|a b|mp3"},
        {L"file:///m/What%3F.mp3", L"|/m/|What?|mp3"},
    };
    for (const auto& [text, parts] : cases)
    {
        const KXFilename name(text);
        EXPECT_EQ(
            KXFormatString(L"%s|%s|%s|%s", name.GetDrive(), name.GetDirectory(), name.GetName(), name.GetExtension()),
            parts);
    }

    // A server's name ends at a slash as well as at a backslash. Here a name that begins with two slashes is a local
    // path, whose folder is where its last separator says: ending the server only at a backslash would make the
    // whole path its drive.
    const KXFilename doubled(L"//tmp/a.m4a");
    EXPECT_EQ(KXFormatString(L"%s|%s|%s", doubled.GetDrive(), doubled.GetPath(), doubled.GetNameAndExtension()),
              L"//tmp|//tmp/|a.m4a");

    KXFilename name(L"/Users/me/Song.MP3");
    name.GetProperties().SetProperty(L"FileType", L"flac");
    EXPECT_EQ(name.GetExtension(), L"flac");
    EXPECT_EQ(name.GetNameAndExtension(), L"Song.mp3");
    EXPECT_EQ(name.GetPathLastFolder(/*withSeparator=*/true), L"me/");
    EXPECT_EQ(name.GetPathLastFolder(/*withSeparator=*/false), L"me");
    EXPECT_EQ(KXFilename(L"x/a").GetPathLastFolder(/*withSeparator=*/true), L"");
}

TEST(Filename, AnalyzesTheAuthorityOfAURL)
{
    KXString query, user, password, host, path;
    bool isURL = false;
    int port = 0;
    KXFilename(L"ftp://me:secret@server:2121/dir/sub/a.mp3?x=1")
        .AnalyzeFilename(nullptr, nullptr, nullptr, nullptr, &query, &isURL, &user, &password, &host, &port, &path);
    EXPECT_EQ(KXFormatString(L"%s|%d|%s|%s|%s|%d|%s", query, isURL, user, password, host, port, path),
              L"x=1|1|me|secret|server|2121|/dir/sub/");
}

TEST(Filename, TellsLocalFilesFromOtherNames)
{
    EXPECT_TRUE(KXFilename::GetIsLocalFile(L"/Users/me/a.mp3"));
    for (const wchar_t* text : {L"", L"(0x0123abcd):/a.mp3", L"x://y", L"/a/b.tvlb", L"<xmlph version=", L"(1:a)"})
    {
        EXPECT_FALSE(KXFilename::GetIsLocalFile(text)) << KXString(text);
        EXPECT_TRUE(KXFilename::GetIsLocalFile(text, true, true, true, true));
    }
}

TEST(Filename, TransformsPaths)
{
    for (const auto& [before, after] :
         {std::pair{L"", L""}, {L"a", L"a/"}, {L"a///", L"a/"}, {L"//", L"//"}, {L"///", L"/"}})
    {
        KXString text = before;
        text.FixDirectoryPath();
        EXPECT_EQ(text, after);
    }
    for (const auto& [folder, after] :
         {std::pair{L"b", L"/a/b/"}, {L"b/", L"/a/b/"}, {L"/", L"/a/"}, {L"/b", L"/a//b/"}})
    {
        KXString text = L"/a";
        text.AddDirectory(folder);
        EXPECT_EQ(text, after);
    }
    KXString text = L"/Music/Song.MP3;2";
    text.IncrementFilename();
    EXPECT_EQ(text, L"/Music/Song (1).mp3");
}

TEST(PropertyForms, SaveFormRoundTripsAndStopsAtDamage)
{
    KXPropertyMap map;
    map.SetProperty(L"Mode", L"2");
    KXString text;
    map.SaveProperties(text);
    map.SaveProperties(text, /*include=*/false);
    EXPECT_EQ(text, L"(1:1)(4:Mode)(1:2)(1:0)");

    KXPropertyMap loaded;
    int position = 0;
    loaded.LoadProperties(text, position);
    EXPECT_TRUE(loaded.CompareProperties(map));
    EXPECT_EQ(text.Mid(position), L"(1:0)");

    // Items beyond the text read as empty: the name without its value, then the empty name.
    const auto holds = [](const KXPropertyMap& properties,
                          std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> pairs) {
        bool all = properties.GetCount() == static_cast<int>(pairs.size());
        for (const auto& [name, value] : pairs)
            all = all && properties.GetHasProperty(name) && properties.GetProperty(name) == value;
        return all;
    };
    loaded.LoadProperties(L"(10:2000000000)(4:Mode)(1:2)(4:Half)");
    EXPECT_TRUE(holds(loaded, {{L"Mode", L"2"}, {L"Half", L""}, {L"", L""}}));
    loaded.LoadProperties(L"(1:2)(4:Mode)(1:2)");
    EXPECT_TRUE(holds(loaded, {{L"Mode", L"2"}, {L"", L""}}));
    loaded.LoadProperties(L"(1:1)(4:Mode)");
    EXPECT_TRUE(holds(loaded, {{L"Mode", L""}}));
}

TEST(PropertyForms, XMLFormRoundTripsUnderItsRootAndVersion)
{
    KXPropertyMap map;
    EXPECT_EQ(map.SavePropertiesXML(L"S", /*emptyIfNone=*/true, 1), L"");
    EXPECT_EQ(map.SavePropertiesXML(L"S", /*emptyIfNone=*/false, 1), L"<S version=\"1.0\">\r\n</S>");

    map.SetProperty(L"a \"<&>\"\t", L" <x>&amp;\r\n\x02\U0001F3B5 ");
    map.SetProperty(L"blank", L"  ");
    map.SetProperty(L"empty", L"");
    const KXString text = map.SavePropertiesXML(L"S", /*emptyIfNone=*/true, 1.5);
    KXPropertyMap loaded;
    EXPECT_TRUE(loaded.LoadPropertiesXML(text, L"S", 1.5));
    EXPECT_TRUE(loaded.CompareProperties(map)) << text;

    EXPECT_FALSE(loaded.LoadPropertiesXML(text, L"S", 1));
    EXPECT_TRUE(loaded.IsEmpty());
    EXPECT_FALSE(loaded.LoadPropertiesXML(text, L"Other", 1.5));
    EXPECT_TRUE(loaded.LoadPropertiesXML(L"", L"S", 1));
}

TEST(PropertyForms, SerializeKeepsAVariableWhosePropertyIsMissing)
{
    KXPropertyMap map;
    int number = 5;
    bool flag = false;
    KXString text = L"kept";
    map.Serialize(/*load=*/false, L"Number", number);
    map.Serialize(/*load=*/true, L"Number", flag);
    map.Serialize(/*load=*/true, L"Missing", text);
    EXPECT_TRUE(flag);
    EXPECT_EQ(text, L"kept");
}

TEST(Markup, MovesBetweenLevels)
{
    CMarkup document(L"<a><b>1</b><c/><b>2<![CDATA[<]]></b></a><z/>");
    EXPECT_FALSE(document.IntoElem() || document.OutOfElem());
    ASSERT_TRUE(document.FindElem(L"a") && document.IntoElem() && document.FindElem(L"b") && document.FindElem(L"b"));
    EXPECT_FALSE(document.FindElem(L"c"));
    EXPECT_EQ(document.GetData(), L"2<");
    EXPECT_TRUE(document.OutOfElem() && document.FindElem(L"z"));
}

TEST_F(FilesTest, GivesTheSizeOfAFileAFolderOrAFileAddress)
{
    const KXString file = Write("a b.mp3", "12345");
    struct stat folder;
    ASSERT_EQ(stat(m_Folder.Path().c_str(), &folder), 0);
    EXPECT_EQ(KXFilename(file).GetFileSize(false), 5);
    EXPECT_EQ(KXFilename(Path()).GetFileSize(false), folder.st_size);
    EXPECT_EQ(KXFilename(Path("missing")).GetFileSize(true), -1);

    const KXString address = L"file://" + Path("a%20b.mp3");
    EXPECT_EQ(KXFilename(address).GetFileSize(false), -1);
    EXPECT_EQ(KXFilename(L"http://127.0.0.1:1/a.mp3").GetFileSize(false), -1);

    // Asked of an address, the size is read without opening the file for writing, which would tell those who watch
    // it that it was written.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(inotify_add_watch(watch, m_Folder.Path().c_str(), IN_CLOSE_WRITE | IN_CLOSE_NOWRITE), 0);
    EXPECT_EQ(KXFilename(address).GetFileSize(true), 5);
    alignas(inotify_event) char events[4096];
    const ssize_t length = read(watch, events, sizeof events);
    close(watch);
    ASSERT_GT(length, 0);
    for (ssize_t at = 0; at < length;)
    {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        EXPECT_EQ(event->mask & IN_CLOSE_WRITE, 0u) << event->name;
        at += sizeof(inotify_event) + event->len;
    }
}
