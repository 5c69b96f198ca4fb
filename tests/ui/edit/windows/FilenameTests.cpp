/*
 * Exercises path fields against a small tree of real files: completion while typing, the
 * suggestion list, and the chooser window behind the browse button. Helpers turn names relative to
 * the temporary folder into full paths for both input and expectations. A click on the browse
 * button runs the chooser until it closes, so the steps that operate it are queued with Later
 * before that click, and the field is checked afterwards.
 */
#include "core/text/KXCharacterHelper.h"
#include "tests/support/Files.h"
#include "tests/ui/edit/FieldTest.h"
#include "ui/controls/KXButton.h"
#include "ui/controls/KXStatic.h"
#include "ui/edit/KXFilenameWnd.h"

namespace
{

using namespace test;
using testing::ElementsAre;
using enum EKXFilenameWndStyles;

constexpr char kChooser[] = "FileChooserWnd";

class FilenameWnd : public FieldTest
{
protected:
    FilenameWnd() : FieldTest({.windowManager = true})
    {
        // The tests lean on these names: Music and Movies share a first letter, take2 and take10
        // tell numeric from plain order, .WAV tests letter case in filters, and lame has no
        // extension.
        for (const char* name : {"Music/Jazz/take10.wav", "Music/Jazz/take2.WAV", "Music/Jazz/lame", "Music/Junk.txt",
                                 "Music/Rock/a.wav", "Movies/a", "Documents/a"})
            WriteFile(m_Folder / name, "");
    }

    KXString PathOf(std::string_view name) const { return KXString(m_Folder / name); }

    KXTypedWndPtr<KXFilenameWnd> AddBox(EKXFilenameWndStyles style, std::string_view name, const KXString& filter = {})
    {
        return Add(m_pPage->AddFilenameWnd(PathOf(name), style, filter));
    }

    static Texts GetChooserRows() { return GetRows(FindListIn(kChooser)); }
    static Spot ChooserRow(const wchar_t* name) { return RowSpot(FindListIn(kChooser), name); }

    TempFolder m_Folder;
};

TEST_F(FilenameWnd, APersonCompletesFolders)
{
    const auto box = AddBox(Folder, "");
    box->GetEdit()->SetFocus();
    // Music and Movies both begin with m, so nothing is completed yet. The u leaves one match,
    // whose rest is put in as selected text for Tab to accept. For j, Junk.txt is no rival to Jazz
    // because it is a file.
    Xdotool("key End m");
    EXPECT_EQ(box->GetEdit()->GetWindowText(), PathOf("m"));
    Xdotool("key u");
    EXPECT_EQ(GetSelectedText(box->GetEdit().Get()), L"sic/");
    Xdotool("key Tab j Right");
    EXPECT_EQ(box->GetEdit()->GetWindowText(), PathOf("Music/Jazz/"));

    // Five BackSpaces remove Jazz/, then r brings up a completion that the next BackSpace takes
    // away, so Right has nothing to accept. The inner edit keeps the bare r, while the box itself
    // adds the slash of a folder.
    Xdotool("key BackSpace BackSpace BackSpace BackSpace BackSpace r BackSpace Right");
    EXPECT_EQ(box->GetEdit()->GetWindowText(), PathOf("Music/r"));
    EXPECT_EQ(box->GetWindowText(), PathOf("Music/r/"));
}

TEST_F(FilenameWnd, OnlyFolderStylesCompleteAndOnlyBelowAFolder)
{
    const auto count = [&](EKXFilenameWndStyles style, const KXString& text) {
        KXStringArray choices;
        m_pPage->AddFilenameWnd({}, style, {})->GetAutoCompleteTokenChoices(text, choices);
        return choices.GetCount();
    };
    // The two choices are Jazz and Rock: the x after the last slash does not narrow the list here.
    EXPECT_EQ(count(FolderNoBrowse, PathOf("Music/x")), 2);
    EXPECT_EQ(count(File, PathOf("Music/x")), 0);
    for (const wchar_t* text : {L"Music", L"/u", L"./", L"http://host/"})
        EXPECT_EQ(count(Folder, text), 0) << KXString(text);
}

TEST_F(FilenameWnd, AFolderComboSuggestsFromTheFolderThatIsTyped)
{
    const auto box = AddBox(FolderCombo, "o");
    const auto suggests = [](const Texts& rows) {
        return PumpUntil([&] { return GetRows(FindListIn("KXSuggestionWnd")) == rows; });
    };
    box->GetEdit()->SetFocus();
    PressKey(kKeyEnd);
    // The text now ends in oc, which Documents has in the middle, so a match need not be at the
    // start. Inserting Music/ in front of these two letters moves the search to that folder, where
    // Rock matches.
    Type(L"c");
    EXPECT_TRUE(suggests({"Documents/"}));
    PressKey(kKeyLeft);
    PressKey(kKeyLeft);
    box->GetEdit()->InsertString(L"Music/");
    EXPECT_TRUE(suggests({"Rock/"}));
    PressKey(kKeyReturn, kShift);
    EXPECT_EQ(box->GetWindowText(), PathOf("Music/Rock/"));
}

TEST_F(FilenameWnd, APersonBrowsesForAFile)
{
    const auto box = AddBox(File, "Music/gone/old", L"Programs (*.exe;*.bat)|*.exe;*.bat|Audio|*.wav;*.txt|All|*.*|");
    m_pPage->Listen(box->GetEdit().Get(), {EVENT_TEXT_CHANGED});
    Later([] {
        EXPECT_THAT(GetChooserRows(), ElementsAre("Jazz/", "Rock/", "Junk.txt"));
        Xdotool("mousemove " + ChooserRow(L"Jazz/").ToString() + " click --repeat 2 --delay 1 1");
        EXPECT_TRUE(PumpUntil([] { return GetChooserRows() == Texts{"take2.WAV", "take10.wav"}; }));

        TurnWheel(FindControl<KXComboBox>(FindNewest(kChooser), "KXComboBox"), -1);
        Click(ChooserRow(L"lame"));
        TakeScreenshot(FindNewest(kChooser)).Save("chooser");
        Xdotool("key Return");
    });
    Xdotool("mousemove " + Spot(box->GetBrowseButton()).ToString() + " click 1");
    EXPECT_TRUE(PumpUntil([&] { return box->GetWindowText() == PathOf("Music/Jazz/lame"); }));
    EXPECT_THAT(m_pPage->TakeEvents(), ElementsAre(EVENT_TEXT_CHANGED));
}

TEST_F(FilenameWnd, EachChooserTakesOnlyItsKindOfPath)
{
    struct Case
    {
        EKXFilenameWndStyles style;
        std::vector<const wchar_t*> typed;
        const char* result;
    };
    // Each text but the last must leave the chooser open. For File, missing does not exist, Rock
    // is entered as a folder, and a.wav is then taken from there. FileName accepts a new file but
    // not a missing folder, and Folder creates New. An empty text types nothing, so FolderCombo
    // confirms the folder it started in.
    const Case cases[] = {{File, {L"missing", L"Rock", L"a.wav"}, "Music/Rock/a.wav"},
                          {FileCombo, {L"../Movies/a"}, "Movies/a"},
                          {FileName, {L"missing/new.wav", L"new.wav"}, "Music/new.wav"},
                          {Folder, {L"Junk.txt", L"New"}, "Music/New/"},
                          {FolderCombo, {L""}, "Music/"}};
    for (const Case& test : cases)
    {
        const auto box = AddBox(test.style, test.style == FileName ? "Music/old.wav" : "Music/");
        Later([&] {
            for (const wchar_t* text : test.typed)
            {
                ASSERT_TRUE(FindNewest(kChooser)) << KXString(text);
                PressKey(kKeyA, kCommand);
                Type(text);
                PressKey(kKeyReturn);
            }
        });
        Click(box->GetBrowseButton());
        EXPECT_EQ(box->GetEdit()->GetWindowText(), PathOf(test.result));
    }
    EXPECT_TRUE(Exists(m_Folder / "Music/New"));
}

// A field cannot show a line break or a tab, and the name is whatever bytes the system allows: what is chosen stays.
TEST_F(FilenameWnd, TheChooserWalksUpAndKeepsOddNamesWhole)
{
    for (const std::string name : {"~a\\b \xC3\xA9.x;1", "line\nbreak", "tab\there.wav", "caf\xE9"})
    {
        SCOPED_TRACE(testing::PrintToString(name));
        const std::string path = m_Folder / "Music/" + name;
        WriteFile(path, "");
        const KXString listed(KXCharacterHelper::DecodeFileSystemName(name));
        const auto box = AddBox(File, "Music/Rock/a.wav");
        Later([&] {
            // The third button goes up a folder, from Rock to Music, where the odd file lies.
            constexpr int kAfterOkAndCancel = 2;
            Click(FindControl<KXButton>(FindNewest(kChooser), "KXButton", kAfterOkAndCancel));
            Click(ChooserRow(listed));
            PressKey(kKeyReturn);
        });
        Click(box->GetBrowseButton());
        // Compares bytes and not shown text: caf\xE9 is not valid UTF-8, so the name has to
        // survive decoding and encoding without loss.
        EXPECT_EQ(box->GetWindowText().ToFileSystemName(), path);
        EXPECT_EQ(box->GetFilename().GetFilenameForUseWithOperatingSystem().ToFileSystemName(), path);
    }
}

// The chooser of a new file's name starts on the whole name and takes it along to another folder.
TEST_F(FilenameWnd, ANameThatTheFieldCannotShowStaysWholeThroughTheChooser)
{
    const std::string name = "line\nbreak\t.wav";
    WriteFile(m_Folder / "Music/" + name, "");
    const auto box = AddBox(FileName, "Music/" + name);
    EXPECT_EQ(box->GetWindowText(), PathOf("Music/" + name));
    // The first round just presses OK. The second starts from its result and goes up first, so the
    // name ends up directly in m_Folder, where no such file exists.
    for (const char* folder : {"Music/", ""})
    {
        Later([folder] {
            enum Buttons
            {
                kOK,
                kCancel,
                kUp
            };
            if (!*folder)
                Click(FindControl<KXButton>(FindNewest(kChooser), "KXButton", kUp));
            Click(FindControl<KXButton>(FindNewest(kChooser), "KXButton", kOK));
        });
        Click(box->GetBrowseButton());
        EXPECT_EQ(box->GetWindowText(), PathOf(folder + name)) << folder;
    }
}

TEST_F(FilenameWnd, CancellingTheChooserChangesNothing)
{
    const auto box = AddBox(File, "Music/old");
    Later([] {
        // Junk.txt exists in Music and could be chosen, so it is Escape that keeps the old path.
        Type(L"Junk.txt");
        PressKey(kKeyEscape);
    });
    Click(box->GetBrowseButton());
    EXPECT_EQ(box->GetWindowText(), PathOf("Music/old"));
}

} // namespace
