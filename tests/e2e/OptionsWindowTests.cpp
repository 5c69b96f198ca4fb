#include "tests/support/Display.h"
#include "tests/support/Program.h"
#include "tests/support/Screenshot.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <tuple>
#include <xcb/xcb.h>

using namespace test;
using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

namespace
{

// The real program and plug-in under a window manager, driven by real input.
class OptionsWindow : public ProgramTest
{
protected:
    explicit OptionsWindow(int scale = 1, int width = 0, int height = 0)
        : m_Display({.windowManager = true, .scale = scale, .width = width, .height = height})
    {}

    void Open(const std::string& encoder, const std::string& title)
    {
        m_Program.emplace(Orvane({"options", encoder}));
        AwaitKeyboard(title);
    }

    // Until the window with this title has the keyboard.
    static void AwaitKeyboard(const std::string& title)
    {
        ASSERT_TRUE(WaitUntil([&] {
            return test::Run({"xdotool", "getwindowfocus", "getwindowname"}).out == title + "\n";
        })) << title;
    }

    static void Press(const std::string& keys) { Xdotool("key " + keys); }
    static void TypeText(const std::string& text) { RunWhilePumping({"xdotool", "type", "--", text}); }

    // Opens the focused combo box and picks the row that the keys lead to, without waiting for the list to show.
    static void Pick(const std::string& keys) { Press("--delay 0 Down " + keys + " Return"); }

    void CloseWith(const std::string& keys) { CloseBy("key " + keys); }

    void CloseBy(const std::string& input)
    {
        Xdotool(input);
        if (!WaitUntil([this] { return m_Program->HasEnded(); }))
            m_Program->Signal(SIGKILL);
        const Outcome outcome = m_Program->Wait();
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.out + outcome.err, "");
    }

    static platform::Rect GetWindowArea()
    {
        const std::string id = Output({"xdotool", "getwindowfocus"});
        const std::string info = Output({"xwininfo", "-id", id.substr(0, id.size() - 1)});
        const auto field = [&](const std::string& name) {
            return std::stoi(info.substr(info.find(name) + name.size()));
        };
        return {field("upper-left X:"), field("upper-left Y:"), field("Width:"), field("Height:")};
    }

    static std::string List() { return Output(Orvane({"list"})); }

    static std::string Store(const std::string& statement)
    {
        return Python("import os, sqlite3, sys\n"
                      "with sqlite3.connect(os.path.expanduser('~/.config/orvane/settings.db')) as store:\n"
                      "    print(*(row[0] for row in store.execute(sys.argv[1])), end='')",
                      {statement});
    }

    Display m_Display;
    std::optional<Process> m_Program;
};

struct Page
{
    const char* encoder;
    const char* title;
    int width;
};

constexpr Page kPages[] = {
    {"flac", "FLAC Encoder", 385}, {"mp3", "MP3 Encoder", 385},          {"external", "External Encoder", 585},
    {"dsd", "DSD", 365},           {"ape", "Monkey's Audio (APE)", 365}, {"wav", "WAVE/AIFF plugin configuration", 400},
};

struct OptionsWindowAtScale3 : OptionsWindow
{
    OptionsWindowAtScale3() : OptionsWindow(3) {}
};

struct EveryOptionsWindow : OptionsWindow, testing::WithParamInterface<int>
{
    EveryOptionsWindow() : OptionsWindow(GetParam()) {}
};

struct TallOptionsWindow : OptionsWindow, testing::WithParamInterface<int>
{
    TallOptionsWindow() : OptionsWindow(GetParam()) {}
};

struct Screen
{
    int width;
    int height;
};

// A screen's size, and the scale.
struct OptionsWindowOnAScreen : OptionsWindow, testing::WithParamInterface<std::tuple<Screen, int>>
{
    OptionsWindowOnAScreen()
        : OptionsWindow(std::get<1>(GetParam()), std::get<0>(GetParam()).width, std::get<0>(GetParam()).height)
    {}
};

// Left, right, top and bottom, of the frame that the window manager put around the focused window.
std::vector<int> GetFrameExtents()
{
    const std::string id = Output({"xdotool", "getwindowfocus"});
    std::string extents = Output({"xprop", "-id", id.substr(0, id.size() - 1), "_NET_FRAME_EXTENTS"});
    std::replace(extents.begin(), extents.end(), ',', ' ');
    std::istringstream words(extents.substr(extents.find('=') + 1));
    std::vector<int> sides;
    for (int side = 0; words >> side;)
        sides.push_back(side);
    return sides;
}

} // namespace

// A window opens with the focus on OK. Tab leads past Cancel to the page's first control.

TEST_P(EveryOptionsWindow, OpensUnderItsTitleAndStoresNothingOnEscape)
{
    // The user's own settings, beside which the plug-in's registration is kept.
    constexpr const char* kUserSettings =
        "SELECT name || '=' || value FROM settings WHERE all_users = 0 ORDER BY key, name";
    const std::string before = List();
    const std::string stored = Store(kUserSettings);
    for (const Page& page : kPages)
    {
        SCOPED_TRACE(page.encoder);
        Open(page.encoder, page.title);
        const platform::Rect area = GetWindowArea();
        EXPECT_EQ(area.width, (page.width + 16) * GetParam());

        // The focus shows where it is.
        constexpr uint32_t kFieldOrButton = 0xFFFFFF;
        ASSERT_TRUE(WaitUntil([&] { return Screenshot(area).Count(kFieldOrButton) > 1000; }));
        const Screenshot opened(area);
        Press("Tab Tab");
        EXPECT_TRUE(WaitUntil([&] { return Screenshot(area) != opened; }));
        Screenshot(area).Save(std::string(page.encoder) + "-options-" + std::to_string(GetParam()));
        // In a text field the first Escape only ends the typing.
        CloseWith(page.encoder == std::string("external") ? "Escape Escape" : "Escape");
    }
    EXPECT_EQ(List(), before);
    EXPECT_EQ(Store(kUserSettings), stored);
}

INSTANTIATE_TEST_SUITE_P(AtScale, EveryOptionsWindow, testing::Values(1, 2));

// Only OK stores: leaving any other way keeps even what the window tidies as it opens.
TEST_F(OptionsWindow, LeavingWithoutOKKeepsTheStoredValuesThatOpeningTidies)
{
    constexpr const char* kRows =
        "SELECT key || ' ' || name || '=' || value || char(10) FROM settings WHERE all_users = 0 ORDER BY key, name";
    const auto storeSettings = [](std::string title, const std::string& settings) {
        for (size_t quote = title.find('\''); quote != std::string::npos; quote = title.find('\'', quote + 2))
            title.insert(quote, 1, '\'');
        Store("REPLACE INTO settings VALUES (0, 'Plugins\\Encoders\\" + title + "', 'Settings', '" + settings + "')");
    };
    const struct
    {
        const char* encoder;
        const char* title;
        const char* stored;
        const char* keys;
    } cases[] = {
        {"mp3", "MP3 Encoder", "Mode=3|Bitrate=192 kbps", "Escape"},
        {"mp3", "MP3 Encoder", "Mode=3|Bitrate=192 kbps", "alt+F4"},
        {"mp3", "MP3 Encoder", "Mode=1|CommandLine=-V 9|Bitrate=100", "Tab space"},
        {"flac", "FLAC Encoder", "Quality=9|Verify=2", "Escape"},
        {"dsd", "DSD", "SampleRate=1", "Escape"},
        {"ape", "Monkey's Audio (APE)", "Compression=5000", "Escape"},
        {"external", "External Encoder", "Program Path=/usr/bin/lame|Bitrate=x", "Tab space"},
    };
    List();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.stored) + " " + c.keys);
        storeSettings(c.title, c.stored);
        Store("REPLACE INTO settings VALUES (0, 'Plugins\\Input\\WAV', 'DoNotWriteTagsToFiles', 2)");
        const std::string before = Store(kRows);
        Open(c.encoder, c.title);
        CloseWith(c.keys);
        EXPECT_EQ(Store(kRows), before);
    }
    Open("wav", "WAVE/AIFF plugin configuration");
    CloseWith("Tab Tab space Escape");
    EXPECT_EQ(Store("SELECT value FROM settings WHERE name = 'DoNotWriteTagsToFiles'"), "2");
}

TEST_F(OptionsWindow, TickingOggGivesAnOggFile)
{
    Open("flac", "FLAC Encoder");
    CloseWith("Tab Tab Tab Tab Tab Tab space Escape");
    EXPECT_THAT(List(), HasSubstr("Ogg=0"));

    Open("flac", "FLAC Encoder");
    Press("Tab Tab");
    Pick("Down Down");
    Press("Tab space Tab Tab Tab space");
    const platform::Rect area = GetWindowArea();
    Xdotool("mousemove " + std::to_string(area.Right() - 130) + " " + std::to_string(area.Bottom() - 20));
    CloseBy("click 1");
    EXPECT_THAT(List(), AllOf(HasSubstr("Quality=8"), HasSubstr("Verify=1"), HasSubstr("AddPB=1"), HasSubstr("Ogg=1")));

    const std::string pcm = WriteInput();
    Output(Encode("out", {"--encoder", "flac"}));
    EXPECT_EQ(ReadFile(m_Folder / "out").substr(0, 4), "OggS");
    EXPECT_TRUE(DecodePcm(m_Folder / "out", 16) == pcm);
}

TEST_F(OptionsWindow, ALevelThatIsNoChoiceSurvivesOK)
{
    List();
    Store("REPLACE INTO settings VALUES (0, 'Plugins\\Encoders\\FLAC Encoder', 'Settings', 'Quality=9')");
    Open("flac", "FLAC Encoder");
    CloseWith("Tab Tab Tab space Tab Tab Tab Tab Return");
    EXPECT_THAT(List(), AllOf(HasSubstr("Quality=9"), HasSubstr("Verify=1")));
}

// A level or a switch that is no choice shows what the encoder makes of it, and a change goes on from there.
TEST_F(OptionsWindow, AValueThatIsNoChoiceShowsWhatItMeans)
{
    const struct
    {
        const char* stored;
        const char* keys;
        const char* afterOK;
    } cases[] = {
        {"Quality=x", "Down", "Quality=1"}, {"Quality=", "Down", "Quality=1"}, {"Quality=9", "Up", "Quality=7"},
        {"Quality=-1", "Up", "Quality=7"},  {"Quality=06", "Up", "Quality=5"},
    };
    List();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        Store("REPLACE INTO settings VALUES (0, 'Plugins\\Encoders\\FLAC Encoder', 'Settings', '" +
              std::string(c.stored) + "|Verify=6')");
        Open("flac", "FLAC Encoder");
        Press("Tab Tab");
        Screenshot(GetWindowArea()).Save(std::string("flac-") + c.stored);
        Pick(c.keys);
        // A switch stored as 6 is on, and one click turns it off.
        CloseWith("Tab space Tab Tab Tab Tab Return");
        EXPECT_THAT(List(), AllOf(HasSubstr(c.afterOK), HasSubstr("Verify=0")));
    }
}

TEST_F(OptionsWindow, ChoosingCBR128Gives128Kbps)
{
    Open("mp3", "MP3 Encoder");
    Press("Tab Tab Down Tab Tab");
    Pick("Up");
    CloseWith("Tab space Tab Return");
    EXPECT_THAT(List(), AllOf(HasSubstr("Mode=0"), HasSubstr("Bitrate=128 kbps"), HasSubstr("ForceCBR=1"),
                              HasSubstr("CommandLine=lame.exe --preset cbr 128")));
    WriteInput();
    Output(Encode("cbr.mp3"));
    EXPECT_EQ(Probe(m_Folder / "cbr.mp3", "bit_rate"), "128000");

    Open("mp3", "MP3 Encoder");
    Press("Tab Tab space Tab Tab Tab");
    Pick("Down");
    CloseWith("Tab Return");
    EXPECT_THAT(List(), AllOf(HasSubstr("VBRQualityMode=3"), HasSubstr("CommandLine=-V 2 --vbr-new")));

    Open("mp3", "MP3 Encoder");
    Press("Tab Tab Down Down Tab ctrl+a");
    TypeText("-b 64");
    CloseWith("Tab Return");
    Output(Encode("custom.mp3"));
    EXPECT_EQ(Probe(m_Folder / "custom.mp3", "bit_rate"), "64000");
}

// The window opens on what the command line does, and an untouched OK keeps it, without even the tidying that the
// encoder does by itself before each encode.
TEST_F(OptionsWindow, TheMp3WindowOpensOnWhatTheSettingsMean)
{
    const struct
    {
        const char* stored;
        std::vector<std::string> afterOK;
    } cases[] = {
        {"Mode=3|Bitrate=64", {"Mode=3", "Bitrate=64", "ForceCBR=0", "CommandLine=-V 4 --vbr-new"}},
        {"Mode=0|Bitrate=100", {"Mode=0", "Bitrate=100", "ForceCBR=0", "CommandLine=-V 4 --vbr-new"}},
        {"Mode=0|Bitrate=100|CommandLine=lame.exe --preset cbr 128",
         {"Mode=0", "Bitrate=100", "ForceCBR=0", "CommandLine=lame.exe --preset cbr 128"}},
        {"Mode=6|Bitrate=192", {"Mode=6", "Bitrate=192", "CommandLine=-V 4 --vbr-new"}},
        {"Mode=1|CommandLine=-V 2 --vbr-new", {"Mode=1", "CommandLine=-V 2 --vbr-new"}},
        {"Mode=1|CommandLine=-v 2 --vbr-new", {"Mode=1", "CommandLine=-v 2 --vbr-new"}},
    };
    List();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        Store("REPLACE INTO settings VALUES (0, 'Plugins\\Encoders\\MP3 Encoder', 'Settings', '" +
              std::string(c.stored) + "')");
        Open("mp3", "MP3 Encoder");
        CloseWith("Return");
        const std::string list = List();
        const size_t start = list.find("mp3       mp3   ") + 16;
        std::vector<std::string> settings;
        for (std::string rest = list.substr(start, list.find('\n', start) - start) + '|'; !rest.empty();)
        {
            settings.push_back(rest.substr(0, rest.find('|')));
            rest.erase(0, rest.find('|') + 1);
        }
        EXPECT_THAT(settings, testing::IsSupersetOf(c.afterOK));
        EXPECT_THAT(settings, Not(testing::Contains(testing::StartsWith("VBRQualityMode="))));
    }
}

// A bit-rate mode whose line no choice gives opens on the line itself: the encode stays as it was, and the line is
// there to edit.
TEST_F(OptionsWindow, AnMp3LineThatNoChoiceGivesIsShownAndKept)
{
    WriteInput();
    List();
    Store("REPLACE INTO settings VALUES (0, 'Plugins\\Encoders\\MP3 Encoder', 'Settings', "
          "'Mode=0|Bitrate=160|CommandLine=--preset%20cbr%20128%20--tt%20%22one%22')");
    const auto encoded = [&] {
        std::filesystem::remove(m_Folder / "out.mp3");
        Output(Encode("out.mp3"));
        return Probe(m_Folder / "out.mp3", "bit_rate") + " " +
               Output({"ffprobe", "-v", "error", "-show_entries", "format_tags=title", "-of", "default=nw=1:nk=1",
                       m_Folder / "out.mp3"});
    };
    const std::string before = encoded();
    EXPECT_EQ(before, "128000 one\n");
    Open("mp3", "MP3 Encoder");
    CloseWith("Return");
    EXPECT_EQ(encoded(), before);

    // The line's field, the last on the page, takes typing.
    Open("mp3", "MP3 Encoder");
    Screenshot(GetWindowArea()).Save("mp3-line-of-its-own");
    Press("shift+Tab End");
    TypeText(" -q 2");
    CloseWith("Tab Return");
    EXPECT_THAT(List(), AllOf(HasSubstr("Mode=2"), HasSubstr("CommandLine=--preset cbr 128 --tt \"one\" -q 2")));
}

TEST_F(OptionsWindow, TheOneChoiceWindowsStoreTheirChoice)
{
    Open("dsd", "DSD");
    Press("Tab Tab");
    Pick("Down");
    CloseWith("Tab Return");
    Open("ape", "Monkey's Audio (APE)");
    Press("Tab Tab");
    Pick("Up");
    CloseWith("Tab Return");
    EXPECT_THAT(List(), AllOf(HasSubstr("SampleRate=5644800"), HasSubstr("Compression=1000")));

    for (const char* stored : {"1", "0"})
    {
        Open("wav", "WAVE/AIFF plugin configuration");
        CloseWith("Tab Tab space Tab Return");
        EXPECT_EQ(Store("SELECT value FROM settings WHERE name = 'DoNotWriteTagsToFiles'"), stored);
    }
    // Any value but 0 means no tags: the box shows unchecked, and only a change is stored.
    Store("UPDATE settings SET value = 2 WHERE name = 'DoNotWriteTagsToFiles'");
    Open("wav", "WAVE/AIFF plugin configuration");
    CloseWith("Return");
    EXPECT_EQ(Store("SELECT value FROM settings WHERE name = 'DoNotWriteTagsToFiles'"), "2");
    Open("wav", "WAVE/AIFF plugin configuration");
    CloseWith("Tab Tab space Tab Return");
    EXPECT_EQ(Store("SELECT value FROM settings WHERE name = 'DoNotWriteTagsToFiles'"), "0");
    // With no row an untouched OK makes none.
    Store("DELETE FROM settings WHERE name = 'DoNotWriteTagsToFiles'");
    Open("wav", "WAVE/AIFF plugin configuration");
    CloseWith("Return");
    EXPECT_EQ(Store("SELECT count(*) FROM settings WHERE name = 'DoNotWriteTagsToFiles'"), "0");
}

TEST_F(OptionsWindow, APathToLameFillsInItsPresetAndThenEncodes)
{
    Open("external", "External Encoder");
    Press("Return");
    AwaitKeyboard("Warning");
    Press("Return");
    AwaitKeyboard("External Encoder");

    Press("Tab Tab");
    TypeText("/usr/bin/lame");
    CloseWith("shift+Tab shift+Tab Return");
    EXPECT_THAT(List(), AllOf(HasSubstr("Program Parameters=%IN %OUT -b 128"), HasSubstr("Support Long Filenames=1"),
                              HasSubstr("external  mp3")));
    WriteInput();
    Output(Encode("out.mp3", {"--encoder", "external"}));
    EXPECT_EQ(Probe(m_Folder / "out.mp3", "bit_rate"), "128000");
}

TEST_F(OptionsWindow, OnlyTypingTheNameOfAKnownProgramFillsItIn)
{
    List();
    Store("REPLACE INTO settings VALUES (0, 'Plugins\\Encoders\\External Encoder', 'Settings', "
          "'Program Path=/usr/bin/lame|Program Parameters=mine|Target File Extension=flac')");
    Open("external", "External Encoder");
    CloseWith("Return");
    EXPECT_THAT(List(), AllOf(HasSubstr("Program Parameters=mine"), HasSubstr("external  flac")));

    Store("REPLACE INTO settings VALUES (0, 'Plugins\\Encoders\\External Encoder', 'Settings', "
          "'Program Path=/opt/codecs/flac|Program Parameters=mine|Target File Extension=flac')");
    Open("external", "External Encoder");
    Press("Tab Tab End");
    TypeText("-1.4;2");
    CloseWith("shift+Tab shift+Tab Return");
    // The bit rate that the field shows for none stored is not stored either.
    EXPECT_THAT(List(), AllOf(HasSubstr("/opt/codecs/flac-1.4;2"), HasSubstr("Program Parameters=mine"),
                              HasSubstr("external  flac"), Not(HasSubstr("1440"))));
}

// Typed letter by letter or pasted whole, a path that names a known program in a folder fills the same in.
TEST_F(OptionsWindow, AKnownProgramAnywhereInThePathFillsItInWhetherTypedOrPasted)
{
    constexpr const char* kPath = "/opt/X3enc/bin/opusenc";
    List();
    for (const bool paste : {true, false})
    {
        SCOPED_TRACE(paste ? "pasted" : "typed");
        Store("DELETE FROM settings WHERE key = 'Plugins\\Encoders\\External Encoder' AND name = 'Settings'");
        Open("external", "External Encoder");
        Press("Tab Tab");
        std::optional<Process> owner;
        if (paste)
        {
            owner.emplace(Command{"xclip", "-selection", "clipboard", "-quiet"}, kPath);
            ASSERT_TRUE(WaitUntil([&] {
                return test::Run({"xclip", "-selection", "clipboard", "-out"}).out == kPath;
            }));
            Press("ctrl+v");
        }
        else
        {
            TypeText(kPath);
        }
        CloseWith("shift+Tab shift+Tab Return");
        EXPECT_THAT(List(),
                    AllOf(HasSubstr("/opt/X3enc/bin/opusenc"), HasSubstr("Program Parameters=%IN %OUT -b128000"),
                          Not(HasSubstr("Support Long Filenames=1")), HasSubstr("external  mp3")));
    }
}

// A field cannot show a line break, a tab or a byte that is no UTF-8, yet OK keeps every value that the user did not
// change as it was, to the byte, in every window: a number or a switch too, whatever it holds beside what it means.
TEST_F(OptionsWindow, OKKeepsEveryUntouchedValueToTheByte)
{
    const std::string odd = "a%0Ab%09c%0D%0Ad%E9%FF";
    const struct
    {
        const char* encoder;
        const char* title;
        const char* key;
        std::string stored;
    } cases[] = {
        {"external", "External Encoder", "External Encoder",
         "Program Path=%2Fbin%2Fs%0Ah%09%E9|Program Parameters=-c%0A%09x%0D%0A%E9|Target File Extension=w%09a%0Av|"
         "Bitrate=12%0A8|Support Long Filenames=yes|Use source file as-is=%201|Hide Command window=0%0D%0A|Kept=" +
             odd},
        {"mp3", "MP3 Encoder", "MP3 Encoder",
         "Mode=2%0A|ForceCBR=%090|CommandLine=--tt%20%22one%0Atwo%09%E9%22|Kept=" + odd},
        {"flac", "FLAC Encoder", "FLAC Encoder", "Verify=1%0A|AddPB=%201|AddST=no|Ogg=0%09|Kept=" + odd},
        // Values that are no choice, each of which means one to the encoder.
        {"flac", "FLAC Encoder", "FLAC Encoder", "Quality=x|Verify=6|AddPB=|AddST=2"},
        {"flac", "FLAC Encoder", "FLAC Encoder", "Quality="},
        {"mp3", "MP3 Encoder", "MP3 Encoder", "Mode=6|VBRQualityMode=x%0D%0Ay|ForceCBR=6|Bitrate=x"},
        {"mp3", "MP3 Encoder", "MP3 Encoder", "Mode=0|CommandLine=--preset%20cbr%20128%20--tc%20%22one%22"},
        {"external", "External Encoder", "External Encoder",
         "Program Path=%2Fbin%2Fcp|Program Parameters=x|Target File Extension=y|Bitrate=x|Use source file as-is=6"},
        {"dsd", "DSD", "DSD", "SampleRate=5644800%0A|Kept=" + odd},
        {"ape", "Monkey's Audio (APE)", "Monkey''s Audio (APE)", "Compression=4000%09|Kept=" + odd},
        {"wav", "WAVE/AIFF plugin configuration", "Uncompressed Wave", "Kept=" + odd},
    };
    const auto pairs = [](const std::string& settings) {
        std::vector<std::string> split;
        for (std::string rest = settings + '|'; !rest.empty(); rest.erase(0, rest.find('|') + 1))
            split.push_back(rest.substr(0, rest.find('|')));
        return split;
    };
    List();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.encoder);
        const std::string row = "key = 'Plugins\\Encoders\\" + std::string(c.key) + "' AND name = 'Settings'";
        Store("REPLACE INTO settings VALUES (0, 'Plugins\\Encoders\\" + std::string(c.key) + "', 'Settings', '" +
              c.stored + "')");
        Open(c.encoder, c.title);
        CloseWith("Return");
        EXPECT_THAT(pairs(Store("SELECT value FROM settings WHERE " + row)), testing::IsSupersetOf(pairs(c.stored)));
    }
}

// Shell text with lines of its own still works after OK, here-document and quoted line break alike.
TEST_F(OptionsWindow, ShellTextOfManyLinesWorksAsWellAfterOK)
{
    const std::string pcm = WriteInput();
    List();
    Store("REPLACE INTO settings VALUES (0, 'Plugins\\Encoders\\External Encoder', 'Settings', "
          "'Program Path=%2Fbin%2Fsh|Target File Extension=wav|Program Parameters=-c%20%27cat%20%3C%3CEND%0Aend%0A"
          "END%0Acp%20%22%241%22%20%22%242%22%27%20sh%20%25in%20%25out')");
    Store("REPLACE INTO settings VALUES (0, 'Plugins\\Encoders\\MP3 Encoder', 'Settings', "
          "'Mode=2|CommandLine=--tt%20%22one%0Atwo%09three%22')");
    for (const bool afterOK : {false, true})
    {
        SCOPED_TRACE(afterOK ? "after OK" : "before");
        if (afterOK)
        {
            Open("external", "External Encoder");
            CloseWith("Return");
            Open("mp3", "MP3 Encoder");
            CloseWith("Return");
        }
        const Outcome copied = test::Run(Encode("copy.wav", {"--encoder", "external", "--force"}));
        EXPECT_EQ(copied.status, 0) << copied.err;
        EXPECT_EQ(ReadFile(m_Folder / "copy.wav"), ReadFile(m_strInput));
        Output(Encode("tagged.mp3", {"--force"}));
        EXPECT_EQ(Output({"ffprobe", "-v", "error", "-show_entries", "format_tags=title", "-of", "default=nw=1:nk=1",
                          m_Folder / "tagged.mp3"}),
                  "one\ntwo\tthree\n");
    }
}

// A program whose name the field cannot show, chosen by the keyboard, by a double click or by a click and OK, runs.
TEST_F(OptionsWindow, AProgramChosenInTheChooserRunsWhateverItsName)
{
    const std::string pcm = WriteInput();
    const std::string folder = m_Folder / "programs/";
    List();
    for (const std::string name : {"line\nbreak", "tab\there", "cr\r\nlf", "caf\xE9"})
    {
        SCOPED_TRACE(testing::PrintToString(name));
        std::filesystem::remove_all(folder);
        WriteFile(folder + name, "#!/bin/sh\ncp \"$1\" \"$2\"\n");
        std::filesystem::permissions(folder + name, std::filesystem::perms::owner_all);
        for (const char* way : {"keyboard", "double click", "click and OK"})
        {
            SCOPED_TRACE(way);
            Store("REPLACE INTO settings VALUES (0, 'Plugins\\Encoders\\External Encoder', 'Settings', "
                  "'Program Path=" +
                  folder + "none|Program Parameters=%25in%20%25out|Target File Extension=wav')");
            Open("external", "External Encoder");
            Press("Tab Tab Tab space");
            AwaitKeyboard("Select Filename");
            const platform::Rect chooser = GetWindowArea();
            const std::string firstRow = std::to_string(chooser.x + 30) + " " + std::to_string(chooser.y + 48);
            if (way == std::string("keyboard"))
                Press("shift+Tab Down Return");
            else if (way == std::string("double click"))
                Xdotool("mousemove " + firstRow + " click --repeat 2 --delay 1 1");
            else
                Xdotool("mousemove " + firstRow + " click 1 mousemove " + std::to_string(chooser.Right() - 130) + " " +
                        std::to_string(chooser.Bottom() - 20) + " click 1");
            AwaitKeyboard("External Encoder");
            CloseWith("shift+Tab shift+Tab shift+Tab Return");
            std::filesystem::remove(m_Folder / "out.wav");
            Output(Encode("out.wav", {"--encoder", "external"}));
            EXPECT_EQ(ReadFile(m_Folder / "out.wav"), ReadFile(m_strInput));
        }
    }
}

// Settings stored before a byte that is no UTF-8 was escaped as itself hold the UTF-8 of the character that stands for
// it; the program that such a path names runs, before OK and after it, as does one stored either way.
TEST_F(OptionsWindow, AStoredProgramRunsWhicheverWayItsStrayByteWasStored)
{
    const std::string pcm = WriteInput();
    const std::string folder = m_Folder / "programs/";
    WriteFile(folder + "caf\xE9", "#!/bin/sh\ncp \"$1\" \"$2\"\n");
    std::filesystem::permissions(folder + "caf\xE9", std::filesystem::perms::owner_all);
    List();
    for (const char* stored : {"caf%ED%B3%A9", "caf%E9"})
    {
        SCOPED_TRACE(stored);
        Store("REPLACE INTO settings VALUES (0, 'Plugins\\Encoders\\External Encoder', 'Settings', 'Program Path=" +
              folder + stored + "|Program Parameters=%25in%20%25out|Target File Extension=wav')");
        for (const bool afterOK : {false, true})
        {
            SCOPED_TRACE(afterOK ? "after OK" : "before");
            if (afterOK)
            {
                Open("external", "External Encoder");
                CloseWith("Return");
            }
            std::filesystem::remove(m_Folder / "out.wav");
            Output(Encode("out.wav", {"--encoder", "external"}));
            EXPECT_EQ(ReadFile(m_Folder / "out.wav"), ReadFile(m_strInput));
        }
    }
}

// A path the user typed or pasted from another program is the program that runs, even where the stored one, which has
// a line break in its name, looks the same in the field.
TEST_F(OptionsWindow, ATypedProgramPathIsTheOneThatRuns)
{
    const std::string pcm = WriteInput();
    const std::string folder = m_Folder / "programs/";
    WriteFile(folder + "nl\nname", "#!/bin/sh\nexit 3\n");
    WriteFile(folder + "nl name", "#!/bin/sh\ncp \"$1\" \"$2\"\n");
    for (const char* name : {"nl\nname", "nl name"})
        std::filesystem::permissions(folder + name, std::filesystem::perms::owner_all);
    List();
    for (const bool paste : {false, true})
    {
        SCOPED_TRACE(paste ? "pasted" : "typed");
        Store("REPLACE INTO settings VALUES (0, 'Plugins\\Encoders\\External Encoder', 'Settings', 'Program Path=" +
              folder + "nl%0Aname|Program Parameters=%25in%20%25out|Target File Extension=wav')");
        Open("external", "External Encoder");
        Press("Tab Tab ctrl+a");
        std::optional<Process> owner;
        if (paste)
        {
            owner.emplace(Command{"xclip", "-selection", "clipboard", "-quiet"}, folder + "nl name");
            ASSERT_TRUE(WaitUntil([&] {
                return test::Run({"xclip", "-selection", "clipboard", "-out"}).out == folder + "nl name";
            }));
            Press("ctrl+v");
        }
        else
        {
            Press("BackSpace");
            TypeText(folder + "nl name");
        }
        CloseWith("shift+Tab shift+Tab Return");
        EXPECT_THAT(List(), HasSubstr("Program Path=" + folder + "nl name|"));
        std::filesystem::remove(m_Folder / "out.wav");
        Output(Encode("out.wav", {"--encoder", "external"}));
        EXPECT_EQ(ReadFile(m_Folder / "out.wav"), ReadFile(m_strInput));
    }
}

// OK stores what the user changed in this window and nothing that it merely read: two windows of one encoder keep
// each other's changes, and so does a window whose settings were stored anew by hand while it was open.
TEST_F(OptionsWindow, OKStoresOnlyWhatChangedInItsWindow)
{
    const std::string settings = "Program Path=/bin/cp|Program Parameters=%25IN%20%25OUT|Target File Extension=wav";
    const auto seed = [](const std::string& key, const std::string& value) {
        Store("REPLACE INTO settings VALUES (0, 'Plugins\\Encoders\\" + key + "', 'Settings', '" + value + "')");
    };
    const auto focused = [] { return Output({"xdotool", "getwindowfocus"}); };
    List();
    seed("External Encoder", settings);

    Open("external", "External Encoder");
    const std::string first = focused();
    std::optional<Process> second(Orvane({"options", "external"}));
    ASSERT_TRUE(WaitUntil([&] {
        const std::string now = focused();
        return now != first &&
               test::Run({"xdotool", "getwindowname", now.substr(0, now.size() - 1)}).out == "External Encoder\n";
    }));
    const std::string secondWindow = focused();
    Xdotool("windowactivate --sync " + first.substr(0, first.size() - 1));
    Press("shift+Tab ctrl+a");
    TypeText("111");
    CloseWith("Tab Return");
    EXPECT_THAT(List(), HasSubstr("Bitrate=111"));

    Xdotool("windowactivate --sync " + secondWindow.substr(0, secondWindow.size() - 1));
    Press("Tab Tab Tab Tab End");
    TypeText(" -b");
    Press("shift+Tab shift+Tab shift+Tab shift+Tab Return");
    ASSERT_TRUE(WaitUntil([&] { return second->HasEnded(); }));
    EXPECT_EQ(second->Wait().status, 0);
    EXPECT_THAT(List(), AllOf(HasSubstr("Bitrate=111"), HasSubstr("Program Parameters=%IN %OUT -b")));

    // Stored by hand meanwhile, whatever the window showed stays as the hand left it, beside what the window changed.
    const struct
    {
        const char* encoder;
        const char* title;
        const char* key;
        std::string opened;
        std::string byHand;
        const char* keys;
        std::vector<std::string> listed;
    } cases[] = {
        {"external",
         "External Encoder",
         "External Encoder",
         settings,
         settings + "|Bitrate=96",
         "Return",
         {"Bitrate=96"}},
        {"external",
         "External Encoder",
         "External Encoder",
         settings,
         settings + "|Bitrate=96|Hide Command window=1",
         "shift+Tab ctrl+a 1 Tab Return",
         {"Bitrate=1|", "Hide Command window=1"}},
        {"flac",
         "FLAC Encoder",
         "FLAC Encoder",
         "Quality=6",
         "Quality=2|Verify=1",
         "Return",
         {"Quality=2", "Verify=1"}},
        {"flac",
         "FLAC Encoder",
         "FLAC Encoder",
         "Quality=6",
         "Quality=2|Verify=1",
         "Tab Tab Tab Tab Tab Tab space Tab Return",
         {"Quality=2", "Verify=1", "Ogg=1"}},
        {"mp3",
         "MP3 Encoder",
         "MP3 Encoder",
         "Mode=1",
         "Mode=0|CommandLine=lame.exe%20--preset%20cbr%20128",
         "Return",
         {"Mode=0", "CommandLine=lame.exe --preset cbr 128"}},
        // What the window tidies as it opens is no change of the user's.
        {"mp3",
         "MP3 Encoder",
         "MP3 Encoder",
         "Mode=3",
         "Mode=2|CommandLine=-b%2064",
         "Return",
         {"|Mode=2", "CommandLine=-b 64"}},
        {"mp3",
         "MP3 Encoder",
         "MP3 Encoder",
         "Mode=1|CommandLine=x",
         "Mode=0|CommandLine=lame.exe%20--preset%20128",
         "Return",
         {"|Mode=0", "CommandLine=lame.exe --preset 128"}},
        {"dsd", "DSD", "DSD", "SampleRate=2822400", "SampleRate=5644800", "Return", {"SampleRate=5644800"}},
        {"ape",
         "Monkey's Audio (APE)",
         "Monkey''s Audio (APE)",
         "Compression=2000",
         "Compression=4000",
         "Return",
         {"Compression=4000"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.encoder) + " " + c.keys);
        seed(c.key, c.opened);
        Open(c.encoder, c.title);
        seed(c.key, c.byHand);
        CloseWith(c.keys);
        const std::string list = List();
        for (const std::string& item : c.listed)
            EXPECT_THAT(list, HasSubstr(item));
    }
    Store("REPLACE INTO settings VALUES (0, 'Plugins\\Input\\WAV', 'DoNotWriteTagsToFiles', 0)");
    Open("wav", "WAVE/AIFF plugin configuration");
    Store("UPDATE settings SET value = 1 WHERE name = 'DoNotWriteTagsToFiles'");
    CloseWith("Return");
    EXPECT_EQ(Store("SELECT value FROM settings WHERE name = 'DoNotWriteTagsToFiles'"), "1");
}

// OK adds what the user changed to the stored text and leaves the rest of it as it is, to the byte: the values that the
// encoder takes by default where none is stored are not stored either.
TEST_F(OptionsWindow, OKAddsOnlyTheChangeToTheStoredText)
{
    const struct
    {
        const char* encoder;
        const char* title;
        const char* key;
        const char* stored;
        const char* keys;
        const char* typed;
        const char* afterOK;
    } cases[] = {
        {"external", "External Encoder", "External Encoder",
         "Program Path=%2Fbin%2Fcp|Program Parameters=%25in%20%25out|Target File Extension=w%61v", "shift+Tab ctrl+a",
         "1", "Program Path=%2Fbin%2Fcp|Program Parameters=%25in%20%25out|Target File Extension=w%61v|Bitrate=1"},
        {"flac", "FLAC Encoder", "FLAC Encoder", "Quality=%35", "Tab Tab Tab Tab Tab Tab space", "",
         "Quality=%35|Ogg=1"},
        // A name stored twice holds its last value.
        {"flac", "FLAC Encoder", "FLAC Encoder", "Ogg=0|Quality=%35|Ogg=0", "Tab Tab Tab Tab Tab Tab space", "",
         "Ogg=1|Quality=%35|Ogg=1"},
        {"mp3", "MP3 Encoder", "MP3 Encoder", "Mode=2|CommandLine=-b%2064", "shift+Tab End", " -q",
         "Mode=2|CommandLine=-b%2064%20-q"},
    };
    List();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.encoder);
        const std::string row = "key = 'Plugins\\Encoders\\" + std::string(c.key) + "' AND name = 'Settings'";
        Store("REPLACE INTO settings VALUES (0, 'Plugins\\Encoders\\" + std::string(c.key) + "', 'Settings', '" +
              c.stored + "')");
        Open(c.encoder, c.title);
        Press(c.keys);
        if (*c.typed)
            TypeText(c.typed);
        CloseWith("Tab Return");
        EXPECT_EQ(Store("SELECT value FROM settings WHERE " + row), c.afterOK);
    }
}

// Settings that another program stored as bytes, or as text that is no UTF-8, are what the encoders and the windows
// read; an untouched OK leaves the row as it was, and a touched one changes only the value that the user changed.
TEST_F(OptionsWindow, OKKeepsTheStoredBytesOfEveryValueItDidNotChange)
{
    const auto hex = [](const std::string& bytes) {
        std::string digits;
        for (const unsigned char byte : bytes)
            digits += "0123456789ABCDEF"[byte >> 4], digits += "0123456789ABCDEF"[byte & 15];
        return digits;
    };
    const struct
    {
        const char* encoder;
        const char* title;
        const char* key;
        const char* name;
        const char* type;
        std::string stored;
        const char* listed;
        const char* keys;
        const char* typed;
        std::string afterOK;
    } cases[] = {
        {"flac", "FLAC Encoder", "Plugins\\Encoders\\FLAC Encoder", "Settings", "BLOB", "Quality=3|Verify=1",
         "Quality=3|Verify=1|", "Tab Tab Tab Tab space Tab Tab Tab", "", "Quality=3|Verify=1|AddPB=0"},
        {"flac", "FLAC Encoder", "Plugins\\Encoders\\FLAC Encoder", "Settings", "TEXT", "Note=caf\xE9|Quality=3",
         "Quality=3|", "Tab Tab Tab Tab space Tab Tab Tab", "", "Note=caf\xE9|Quality=3|AddPB=0"},
        {"external", "External Encoder", "Plugins\\Encoders\\External Encoder", "Settings", "TEXT",
         "Program Path=/bin/cp|Program Parameters=%25in %25out caf\xE9|Target File Extension=wav",
         "Program Parameters=%in %out caf\xC3\xA9", "shift+Tab ctrl+a", "1",
         "Program Path=/bin/cp|Program Parameters=%25in %25out caf\xE9|Target File Extension=wav|Bitrate=1"},
        {"external", "External Encoder", "Plugins\\Encoders\\External Encoder", "Settings", "BLOB",
         "Program Path=/bin/cp|Program Parameters=%25in %25out|Target File Extension=wav", "Target File Extension=wav",
         "shift+Tab ctrl+a", "1",
         "Program Path=/bin/cp|Program Parameters=%25in %25out|Target File Extension=wav|Bitrate=1"},
        {"mp3", "MP3 Encoder", "Plugins\\Encoders\\MP3 Encoder", "Settings", "BLOB", "Mode=2|CommandLine=-b%2064",
         "CommandLine=-b 64|", "shift+Tab End", " -q", "Mode=2|CommandLine=-b%2064%20-q"},
        {"dsd", "DSD", "Plugins\\Encoders\\DSD", "Settings", "BLOB", "SampleRate=5644800|Kept=\xE9",
         "SampleRate=5644800", "--delay 0 Tab Tab Down Down Return", "", "SampleRate=11289600|Kept=\xE9"},
        {"ape", "Monkey's Audio (APE)", "Plugins\\Encoders\\Monkey''s Audio (APE)", "Settings", "BLOB",
         "Compression=4000|Kept=\xE9", "Compression=4000", "--delay 0 Tab Tab Down Up Return", "",
         "Compression=3000|Kept=\xE9"},
        {"wav", "WAVE/AIFF plugin configuration", "Plugins\\Input\\WAV", "DoNotWriteTagsToFiles", "BLOB", "1", "",
         "Tab Tab space Tab", "", "0"},
    };
    List();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.encoder) + " " + c.type);
        const std::string row = "key = '" + std::string(c.key) + "' AND name = '" + c.name + "'";
        const std::string dump = "SELECT typeof(value) || ' ' || hex(value) FROM settings WHERE " + row;
        Store("REPLACE INTO settings VALUES (0, '" + std::string(c.key) + "', '" + c.name + "', CAST(X'" +
              hex(c.stored) + "' AS " + c.type + "))");
        const std::string stored = Store(dump);
        EXPECT_THAT(List(), HasSubstr(c.listed));
        Open(c.encoder, c.title);
        CloseWith("Return");
        EXPECT_EQ(Store(dump), stored);

        Open(c.encoder, c.title);
        Press(c.keys);
        if (*c.typed)
            TypeText(c.typed);
        CloseWith("Return");
        EXPECT_EQ(Store(dump), (c.afterOK == "0" ? "integer 30" : "text " + hex(c.afterOK)));
    }
}

// The store is removed or replaced while a window is open: OK stores the change where the store's path leads now, in a
// store made anew as the next command would make it, and keeps whatever that store holds.
TEST_F(OptionsWindow, OKStoresWhereTheStoreIsNow)
{
    const std::string folder = std::string(std::getenv("HOME")) + "/.config/orvane/";
    const std::string path = folder + "settings.db";
    const std::string external = "Program Path=/bin/cp|Program Parameters=%25in%20%25out|Target File Extension=wav";
    const struct
    {
        const char* encoder;
        const char* title;
        const char* key;
        const char* name;
        std::string seeded;
        const char* keys;
        const char* typed;
        const char* close;
        std::string changed;
        // Where the store with the seeded value stays.
        std::string seededAfter;
    } windows[] = {
        {"flac", "FLAC Encoder", "Plugins\\Encoders\\FLAC Encoder", "Settings", "", "Tab Tab Tab space", "",
         "Tab Tab Tab Tab Return", "Verify=1", "Verify=1"},
        {"wav", "WAVE/AIFF plugin configuration", "Plugins\\Input\\WAV", "DoNotWriteTagsToFiles", "", "Tab Tab space",
         "", "Tab Return", "1", "1"},
        {"external", "External Encoder", "Plugins\\Encoders\\External Encoder", "Settings", external,
         "shift+Tab ctrl+a", "1", "Tab Return", "Bitrate=1", external + "|Bitrate=1"},
        {"mp3", "MP3 Encoder", "Plugins\\Encoders\\MP3 Encoder", "Settings", "Mode=2|CommandLine=-b%2064",
         "shift+Tab End", " -q", "Tab Return", "CommandLine=-b%2064%20-q", "Mode=2|CommandLine=-b%2064%20-q"},
        {"dsd", "DSD", "Plugins\\Encoders\\DSD", "Settings", "", "--delay 0 Tab Tab Down Down Return", "", "Return",
         "SampleRate=5644800", "SampleRate=5644800"},
        {"ape", "Monkey's Audio (APE)", "Plugins\\Encoders\\Monkey''s Audio (APE)", "Settings", "",
         "--delay 0 Tab Tab Down Down Return", "", "Return", "Compression=3000", "Compression=3000"},
    };
    const std::vector<std::string> ways = {"removed", "removed alone", "log removed", "folder removed", "replaced"};
    const std::string rows = "SELECT group_concat(line, char(10)) || char(10) FROM "
                             "(SELECT key || ' ' || name || '=' || quote(value) AS line FROM settings ORDER BY line)";
    for (const auto& window : windows)
    {
        for (const std::string& way : ways)
        {
            SCOPED_TRACE(std::string(window.encoder) + " " + way);
            std::filesystem::remove_all(folder);
            List();
            if (!window.seeded.empty())
                Store("REPLACE INTO settings VALUES (0, '" + std::string(window.key) + "', '" + window.name + "', '" +
                      window.seeded + "')");
            Open(window.encoder, window.title);
            const std::string before = Store(rows);
            if (way == "removed" || way == "removed alone" || way == "log removed")
            {
                for (const char* suffix : {"", "-wal", "-shm"})
                {
                    if ((*suffix || way != "log removed") && (!*suffix || way != "removed alone"))
                        std::filesystem::remove(path + suffix);
                }
            }
            else if (way == "folder removed")
                std::filesystem::remove_all(folder);
            else
            {
                Python("import sqlite3, sys\n"
                       "with sqlite3.connect(sys.argv[1]) as store:\n"
                       "    store.execute('CREATE TABLE settings (all_users INTEGER NOT NULL, key TEXT NOT NULL "
                       "COLLATE NOCASE, name TEXT NOT NULL COLLATE NOCASE, value, PRIMARY KEY (all_users, key, name)) "
                       "WITHOUT ROWID')\n"
                       "    store.execute(\"INSERT INTO settings VALUES (0, 'Other', 'Kept', 'yes')\")\n"
                       "store.close()\n",
                       {folder + "other.db"});
                std::filesystem::rename(folder + "other.db", path);
            }
            Press(window.keys);
            if (*window.typed)
                TypeText(window.typed);
            CloseWith(window.close);

            const std::string value = way == "log removed" ? window.seededAfter : window.changed;
            std::string key = window.key;
            if (const size_t quote = key.find("''"); quote != std::string::npos)
                key.erase(quote, 1);
            const std::string row = key + " " + window.name + "=" +
                                    (window.name == std::string("Settings") ? "'" + value + "'" : value) + "\n";
            std::string expected = row;
            if (way == "replaced")
                expected = "Other Kept='yes'\n" + row;
            else if (way == "log removed")
            {
                expected = before;
                const std::string start = key + " " + window.name + "=";
                const size_t at = expected.find(start);
                if (at == std::string::npos)
                    expected += row;
                else
                    expected.replace(at, expected.find('\n', at) + 1 - at, row);
            }
            const auto lines = [](const std::string& text) {
                std::vector<std::string> split;
                for (size_t start = 0; start < text.size(); start = text.find('\n', start) + 1)
                    split.push_back(text.substr(start, text.find('\n', start) - start));
                std::sort(split.begin(), split.end());
                return split;
            };
            EXPECT_EQ(lines(Store(rows)), lines(expected));
            // The next command takes the store as it finds it.
            List();
        }
    }
}

// Holds a write transaction on the store, with its change made, until a file is there; then commits it.
constexpr const char* kHoldStore = R"py(
import os, sqlite3, sys, time
store = sqlite3.connect(os.path.expanduser('~/.config/orvane/settings.db'), isolation_level=None)
store.execute('BEGIN ' + sys.argv[1])
store.execute("UPDATE settings SET value = value || '|Verify=1' WHERE key = 'Plugins\\Encoders\\FLAC Encoder'")
print('held', flush=True)
while not os.path.exists(sys.argv[2]): time.sleep(0.01)
store.execute('COMMIT')
time.sleep(3600)
)py";

// Another program changes the settings in a transaction that is still open as OK is pressed: OK reads the text only
// once that change is in, and keeps it.
TEST_F(OptionsWindow, OKReadsAndWritesTheStoreInOneStep)
{
    const std::string row = "key = 'Plugins\\Encoders\\FLAC Encoder' AND name = 'Settings'";
    List();
    const std::string go = m_Folder / "go";
    Store("REPLACE INTO settings VALUES (0, 'Plugins\\Encoders\\FLAC Encoder', 'Settings', 'Quality=5')");
    Open("flac", "FLAC Encoder");
    Process holder({"/usr/bin/python3", "-c", kHoldStore, "IMMEDIATE", go});
    ASSERT_TRUE(WaitUntil([&] { return holder.Output() == "held\n"; }));
    Press("Tab Tab Tab Tab Tab Tab space Tab Return");
    // OK waits for the lock, with the window open.
    ASSERT_TRUE(
        WaitUntil([&] { return ReadFile("/proc/" + std::to_string(m_Program->Id()) + "/wchan") != "do_sys_poll"; }));
    WriteFile(go, "");
    ASSERT_TRUE(WaitUntil([this] { return m_Program->HasEnded(); }));
    const Outcome outcome = m_Program->Wait();
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(Store("SELECT value FROM settings WHERE " + row), "Quality=5|Verify=1|Ogg=1");
}

// With the store locked by another program for longer than OK waits, the window says so in the store's words and stays
// open: a second OK once the lock is gone stores the change, and leaving the window fails the command as it did.
TEST_F(OptionsWindow, OKThatCannotStoreSaysWhyAndKeepsTheWindowOpen)
{
    const std::string external = "Program Path=/bin/cp|Program Parameters=%25in%20%25out|Target File Extension=wav";
    const struct
    {
        const char* encoder;
        const char* title;
        const char* keys;
        const char* typed;
        const char* ok;
        std::string rows;
        std::string stored;
    } windows[] = {
        {"flac", "FLAC Encoder", "Tab Tab Tab space", "", "Tab Tab Tab Tab Return",
         "key = 'Plugins\\Encoders\\FLAC Encoder' AND name = 'Settings'", "Quality=5|Verify=1"},
        {"wav", "WAVE/AIFF plugin configuration", "Tab Tab space", "", "Tab Return", "name = 'DoNotWriteTagsToFiles'",
         "1"},
        {"external", "External Encoder", "shift+Tab ctrl+a", "1", "Tab Return",
         "key = 'Plugins\\Encoders\\External Encoder' AND name = 'Settings'", external + "|Bitrate=1"},
    };
    const std::string lock = "are locked by another program";
    List();
    for (const auto& window : windows)
    {
        for (const bool again : {true, false})
        {
            SCOPED_TRACE(std::string(window.encoder) + (again ? " again" : " cancelled"));
            Store("REPLACE INTO settings VALUES (0, 'Plugins\\Encoders\\FLAC Encoder', 'Settings', 'Quality=5')");
            Store("REPLACE INTO settings VALUES (0, 'Plugins\\Encoders\\External Encoder', 'Settings', '" + external +
                  "')");
            Store("DELETE FROM settings WHERE name = 'DoNotWriteTagsToFiles'");
            const std::string dump = "SELECT typeof(value) || ' ' || hex(value) FROM settings WHERE " + window.rows;
            const std::string before = Store(dump);
            Open(window.encoder, window.title);
            std::optional<Process> holder(
                std::in_place, Command{"/usr/bin/python3", "-c", kHoldStore, "EXCLUSIVE", m_Folder / "never"});
            ASSERT_TRUE(WaitUntil([&] { return holder->Output() == "held\n"; }));
            Press(window.keys);
            if (*window.typed)
                TypeText(window.typed);
            Press(window.ok);
            AwaitKeyboard("Cannot store the settings");
            const platform::Rect message = GetWindowArea();
            ASSERT_TRUE(
                WaitUntil([&] { return Screenshot(message).Count(0xFFFFFF) < message.width * message.height; }));
            Screenshot({0, 0, Display::kWidth, Display::kHeight}).Save(std::string("store-locked-") + window.encoder);
            Press("Return");
            AwaitKeyboard(window.title);
            EXPECT_FALSE(m_Program->HasEnded());
            EXPECT_EQ(Store(dump), before);
            if (again)
            {
                holder->Signal(SIGKILL);
                holder->Wait();
                holder.reset();
                const platform::Rect area = GetWindowArea();
                Xdotool("mousemove " + std::to_string(area.Right() - 130) + " " + std::to_string(area.Bottom() - 20));
                CloseBy("click 1");
                EXPECT_EQ(Store("SELECT value FROM settings WHERE " + window.rows), window.stored);
            }
            else
            {
                Press("Escape");
                ASSERT_TRUE(WaitUntil([this] { return m_Program->HasEnded(); }));
                ExpectFailure(m_Program->Wait(), lock);
                holder->Signal(SIGKILL);
                holder->Wait();
                EXPECT_EQ(Store(dump), before);
            }
        }
    }
}

// What a refused OK wrote into the encoder's settings is gone again: undone on the page, it is not stored by the next.
TEST_F(OptionsWindow, ARefusedOKLeavesNothingForTheNextOK)
{
    const std::string flac = "SELECT value FROM settings WHERE all_users = 0 AND key = 'Plugins\\Encoders\\FLAC "
                             "Encoder' AND name = 'Settings'";
    List();
    Store("REPLACE INTO settings VALUES (0, 'Plugins\\Encoders\\FLAC Encoder', 'Settings', 'Quality=5')");
    Open("flac", "FLAC Encoder");
    CloseWith("Tab Tab Tab Tab space Tab Tab Tab Return");
    const std::string padding = Store(flac);
    ASSERT_NE(padding, "Quality=5");

    Store("REPLACE INTO settings VALUES (0, 'Plugins\\Encoders\\FLAC Encoder', 'Settings', 'Quality=5')");
    Open("flac", "FLAC Encoder");
    std::optional<Process> holder(std::in_place,
                                  Command{"/usr/bin/python3", "-c", kHoldStore, "EXCLUSIVE", m_Folder / "never"});
    ASSERT_TRUE(WaitUntil([&] { return holder->Output() == "held\n"; }));
    Press("Tab Tab Tab space Tab Tab Tab Tab Return");
    AwaitKeyboard("Cannot store the settings");
    Press("Return");
    AwaitKeyboard("FLAC Encoder");
    holder->Signal(SIGKILL);
    holder->Wait();
    holder.reset();
    Press("shift+Tab shift+Tab shift+Tab shift+Tab space Tab space");
    CloseWith("Tab Tab Tab Return");
    EXPECT_EQ(Store(flac), padding);
}

// A store replaced by a file that is no store while the window is open is named, and left as it is.
TEST_F(OptionsWindow, OKOnAStoreReplacedByAnotherFileSaysSoAndLeavesTheFile)
{
    const std::string path = std::string(std::getenv("HOME")) + "/.config/orvane/settings.db";
    List();
    Open("flac", "FLAC Encoder");
    WriteFile(path + ".new", "not a store of settings\n");
    std::filesystem::rename(path + ".new", path);
    Press("Tab Tab Tab space Tab Tab Tab Tab Return");
    AwaitKeyboard("Cannot store the settings");
    Press("Return");
    AwaitKeyboard("FLAC Encoder");
    Press("Escape");
    ASSERT_TRUE(WaitUntil([this] { return m_Program->HasEnded(); }));
    ExpectFailure(m_Program->Wait(), "the settings in " + path + " cannot be read");
    EXPECT_EQ(ReadFile(path), "not a store of settings\n");
}

// A store that can only be read, or none at all, is taken afresh at each OK: once its path leads to one that can be
// written, or it may be written again, the next OK stores the change there.
TEST_F(OptionsWindow, OKAfterAStoreThatCouldOnlyBeReadStoresWhereThePathLeadsNow)
{
    const std::string path = std::string(std::getenv("HOME")) + "/.config/orvane/settings.db";
    const std::string other = m_Folder / "other.db";
    const auto readOnly = std::filesystem::perms::owner_read;
    // The superuser is held to the permissions too.
    const Command unprivileged =
        geteuid() == 0 ? Command{"setpriv", "--bounding-set=-dac_override,-fowner"} : Command{};
    const struct
    {
        const char* way;
        const char* mend;
        const char* storedIn;
    } cases[] = {
        {"read-only when opened", "made writable", "store"},
        {"replaced by a link to a read-only store", "link removed", "new store"},
        {"replaced by a link to a read-only store", "made writable", "other"},
        {"removed with a folder that cannot be made again", "made writable", "new store"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.way) + ", " + c.mend);
        std::filesystem::remove(path);
        std::filesystem::remove(other);
        List();
        Store("REPLACE INTO settings VALUES (0, 'Plugins\\Encoders\\FLAC Encoder', 'Settings', 'Quality=5')");
        const std::string way = c.way;
        const std::string config = std::filesystem::path(path).parent_path().parent_path();
        const std::string target = way == "read-only when opened" ? path : way.starts_with("removed") ? config : other;
        if (target == other)
            std::filesystem::copy_file(path, other);
        if (target != config)
            std::filesystem::permissions(target, readOnly);
        m_Program.emplace(Join(unprivileged, Orvane({"options", "flac"})));
        AwaitKeyboard("FLAC Encoder");
        if (target == other)
        {
            std::filesystem::create_symlink(other, path + ".link");
            std::filesystem::rename(path + ".link", path);
        }
        else if (target == config)
        {
            std::filesystem::remove_all(std::filesystem::path(path).parent_path());
            std::filesystem::permissions(config, readOnly | std::filesystem::perms::owner_exec);
        }
        Press("Tab Tab Tab space Tab Tab Tab Tab Return");
        AwaitKeyboard("Cannot store the settings");
        Press("Return");
        AwaitKeyboard("FLAC Encoder");
        if (c.mend == std::string("link removed"))
            std::filesystem::remove(path);
        else
            std::filesystem::permissions(target, std::filesystem::perms::owner_all);
        const platform::Rect area = GetWindowArea();
        Xdotool("mousemove " + std::to_string(area.Right() - 130) + " " + std::to_string(area.Bottom() - 20));
        CloseBy("click 1");
        const std::string stored = Store("SELECT value FROM settings WHERE name = 'Settings'");
        EXPECT_EQ(stored, c.storedIn == std::string("new store") ? "Verify=1" : "Quality=5|Verify=1");
        if (c.storedIn == std::string("other"))
        {
            EXPECT_TRUE(std::filesystem::is_symlink(path));
        }
    }
}

// A window manager or a desktop tool may destroy a window: that ends the window as its close button does.
TEST_F(OptionsWindow, AWindowDestroyedByAnotherClientEndsTheProgramWritingNothing)
{
    constexpr const char* kRows =
        "SELECT key || ' ' || name || '=' || value || char(10) FROM settings WHERE all_users = 0 ORDER BY key, name";
    List();
    Store("REPLACE INTO settings VALUES (0, 'Plugins\\Encoders\\MP3 Encoder', 'Settings', 'Mode=3')");
    const std::string before = Store(kRows);
    for (const Page& page : kPages)
    {
        SCOPED_TRACE(page.encoder);
        Open(page.encoder, page.title);
        Press("Tab Tab space");
        CloseBy("getwindowfocus windowclose");
        EXPECT_EQ(Store(kRows), before);
    }

    // The chooser alone gives the focus back to its window; its window takes the chooser along.
    Open("external", "External Encoder");
    Press("Tab Tab Tab space");
    AwaitKeyboard("Select Filename");
    Xdotool("getwindowfocus windowclose");
    AwaitKeyboard("External Encoder");
    // Browse has the focus again.
    Press("space");
    AwaitKeyboard("Select Filename");
    CloseBy("search --name ^External.Encoder$ windowclose");
    EXPECT_EQ(Store(kRows), before);
}

// At three times the size the external encoder's window is wider than the screen: its title bar and its buttons stay
// on it, and Cancel takes a click. The chooser, which the user may resize, fits the screen.
TEST_F(OptionsWindowAtScale3, WiderThanTheScreenKeepsItsTitleBarAndButtonsOnIt)
{
    Open("external", "External Encoder");
    const platform::Rect area = GetWindowArea();
    EXPECT_EQ(area.width, (585 + 16) * 3);
    EXPECT_EQ(area.Right(), Display::kWidth);
    EXPECT_GT(area.y, 0);
    EXPECT_LT(area.Bottom(), Display::kHeight);
    Press("Tab Tab Tab space");
    AwaitKeyboard("Select Filename");
    const platform::Rect chooser = GetWindowArea();
    EXPECT_TRUE(chooser.x >= 0 && chooser.y > 0 && chooser.Right() <= Display::kWidth &&
                chooser.Bottom() <= Display::kHeight);
    Press("Escape");
    AwaitKeyboard("External Encoder");
    const std::string stored = List();
    Xdotool("mousemove " + std::to_string(area.Right() - 141) + " " + std::to_string(area.Bottom() - 64));
    CloseBy("click 1");
    EXPECT_EQ(List(), stored);
}

// At four times the size the external encoder's window is nearly as tall as the screen, at five taller: the title bar
// that the window manager puts above it stays on the screen all the same. The chooser, which the user may resize, fits
// the screen with its title bar as far as its smallest size lets it.
TEST_P(TallOptionsWindow, KeepsTheTitleBarAboveItOnTheScreen)
{
    const auto getTitleBarHeight = [] {
        const std::string id = Output({"xdotool", "getwindowfocus"});
        const std::string extents = Output({"xprop", "-id", id.substr(0, id.size() - 1), "_NET_FRAME_EXTENTS"});
        // Left, right, top and bottom.
        return std::stoi(extents.substr(extents.find(',', extents.find(',') + 1) + 1));
    };
    Open("external", "External Encoder");
    const platform::Rect area = GetWindowArea();
    EXPECT_GT(area.height, Display::kHeight - 100);
    const int top = getTitleBarHeight();
    EXPECT_GT(top, 0);
    EXPECT_GE(area.y - top, 0) << area.y << " " << area.height;
    EXPECT_EQ(area.Right(), Display::kWidth);

    Press("Tab Tab Tab space");
    AwaitKeyboard("Select Filename");
    const platform::Rect chooser = GetWindowArea();
    EXPECT_GE(chooser.y - getTitleBarHeight(), 0);
    // Unless its smallest height is taller than the screen.
    constexpr int kSmallestChooserHeight = 260;
    EXPECT_TRUE(chooser.Bottom() <= Display::kHeight || chooser.height == kSmallestChooserHeight * GetParam())
        << chooser.y << " " << chooser.height;
    CloseWith("Escape Escape");
}

INSTANTIATE_TEST_SUITE_P(AtScale, TallOptionsWindow, testing::Values(4, 5));

// A window that fits on the screen with the title bar that the window manager puts above it is whole on it, title bar
// and frame and all; one that does not keeps its title bar and its right edge on the screen.
TEST_P(OptionsWindowOnAScreen, IsWholeOnTheScreenWhereItFits)
{
    const auto [screen, scale] = GetParam();
    for (const Page& page : kPages)
    {
        SCOPED_TRACE(page.encoder);
        Open(page.encoder, page.title);
        const platform::Rect area = GetWindowArea();
        const std::vector<int> frame = GetFrameExtents();
        ASSERT_EQ(frame.size(), 4u);
        const int left = area.x - frame[0], right = area.Right() + frame[1], top = area.y - frame[2],
                  bottom = area.Bottom() + frame[3];
        EXPECT_GE(top, 0) << area.y << " frame " << frame[0] << "," << frame[1] << "," << frame[2] << "," << frame[3];
        EXPECT_TRUE(bottom - top > screen.height || bottom <= screen.height) << area.y << " " << area.height;
        if (right - left <= screen.width)
        {
            EXPECT_TRUE(left >= 0 && right <= screen.width) << area.x << " " << area.width;
        }
        else
        {
            EXPECT_EQ(area.Right(), screen.width);
        }
        // Once the window has drawn itself, which it may do after it has the keyboard.
        const platform::Rect shown = area.Intersection({0, 0, screen.width, screen.height});
        EXPECT_TRUE(WaitUntil([&] { return Screenshot(shown).Count(0) < shown.width * shown.height / 2; }));
        Screenshot({0, 0, screen.width, screen.height})
            .Save(std::string(page.encoder) + "-on-" + std::to_string(screen.width) + "x" +
                  std::to_string(screen.height) + "-" + std::to_string(scale));
        CloseWith(page.encoder == std::string("external") ? "Escape Escape" : "Escape");
    }
}

INSTANTIATE_TEST_SUITE_P(AtScale, OptionsWindowOnAScreen,
                         testing::Combine(testing::Values(Screen{1280, 1024}, Screen{1024, 600}, Screen{800, 600}),
                                          testing::Values(1, 2, 3, 4)));

namespace
{

// A panel along one side of the screen, which the window manager leaves out of the work area while it lives.
class Panel
{
public:
    // The strut: left, right, top or bottom.
    Panel(int side, int thickness, int screenWidth, int screenHeight) : m_pConnection(xcb_connect(nullptr, nullptr))
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_pConnection)).data;
        const bool across = side >= 2;
        const int x = side == 1 ? screenWidth - thickness : 0, y = side == 3 ? screenHeight - thickness : 0;
        const xcb_window_t window = xcb_generate_id(m_pConnection);
        xcb_create_window(m_pConnection, XCB_COPY_FROM_PARENT, window, screen->root, x, y,
                          across ? screenWidth : thickness, across ? thickness : screenHeight, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        const xcb_atom_t dock = Atom("_NET_WM_WINDOW_TYPE_DOCK");
        xcb_change_property(m_pConnection, XCB_PROP_MODE_REPLACE, window, Atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM,
                            32, 1, &dock);
        std::array<uint32_t, 12> strut = {};
        strut[side] = thickness;
        strut[5 + side * 2] = (across ? screenWidth : screenHeight) - 1;
        xcb_change_property(m_pConnection, XCB_PROP_MODE_REPLACE, window, Atom("_NET_WM_STRUT_PARTIAL"),
                            XCB_ATOM_CARDINAL, 32, strut.size(), strut.data());
        xcb_map_window(m_pConnection, window);
        xcb_flush(m_pConnection);
    }
    ~Panel() { xcb_disconnect(m_pConnection); }
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

private:
    xcb_atom_t Atom(const std::string& name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_pConnection, xcb_intern_atom(m_pConnection, false, name.size(), name.data()), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
        std::free(reply);
        return atom;
    }

    xcb_connection_t* m_pConnection;
};

struct OptionsWindowBesideAPanel : OptionsWindow
{
    OptionsWindowBesideAPanel() : OptionsWindow(2) {}
};

} // namespace

// Where a panel takes part of the screen, a window that fits beside it is placed whole on what is left.
TEST_F(OptionsWindowBesideAPanel, IsWholeOnTheWorkArea)
{
    const struct
    {
        int side;
        int thickness;
        std::string workArea;
    } kPanels[] = {{2, 400, "0, 400, 1600, 800"}, {3, 450, "0, 0, 1600, 750"}, {0, 500, "500, 0, 1100, 1200"}};
    for (const auto& [side, thickness, workArea] : kPanels)
    {
        SCOPED_TRACE(workArea);
        const Panel panel(side, thickness, Display::kWidth, Display::kHeight);
        ASSERT_TRUE(WaitUntil([&] {
            return Output({"xprop", "-root", "_NET_WORKAREA"}).find(" = " + workArea + ",") != std::string::npos;
        }));
        Open("flac", "FLAC Encoder");
        const platform::Rect area = GetWindowArea();
        const std::vector<int> frame = GetFrameExtents();
        ASSERT_EQ(frame.size(), 4u);
        EXPECT_GE(area.x - frame[0], side == 0 ? thickness : 0) << area.x;
        EXPECT_GE(area.y - frame[2], side == 2 ? thickness : 0) << area.y;
        EXPECT_LE(area.Bottom() + frame[3], Display::kHeight - (side == 3 ? thickness : 0)) << area.y;
        CloseWith("Escape");
    }
}

namespace
{

struct OptionsWindowOnTwoScreens : OptionsWindow
{
    OptionsWindowOnTwoScreens() : OptionsWindow(2, 2560, 1024) {}
};

} // namespace

// A window opens on the main one of two screens, whole on it where it fits, though that one is not the first.
TEST_F(OptionsWindowOnTwoScreens, OpensWholeOnTheMainScreen)
{
    // The server keeps a third that spans both, which it will not remove.
    for (const Command& command : {Command{"xrandr", "--setmonitor", "left", "1280/340x1024/270+0+0", "none"},
                                   Command{"xrandr", "--setmonitor", "*main", "1280/340x800/210+1280+0", "none"}})
        Output(command);
    ASSERT_THAT(Output({"xrandr", "--listmonitors"}), testing::HasSubstr(" *main 1280/340x800/210+1280+0"));
    Open("flac", "FLAC Encoder");
    const platform::Rect area = GetWindowArea();
    const std::vector<int> frame = GetFrameExtents();
    ASSERT_EQ(frame.size(), 4u);
    EXPECT_TRUE(area.x - frame[0] >= 1280 && area.Right() + frame[1] <= 2560) << area.x;
    EXPECT_TRUE(area.y - frame[2] >= 0 && area.Bottom() + frame[3] <= 800) << area.y;
    CloseWith("Escape");
}
