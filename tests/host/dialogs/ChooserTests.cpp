/*
 * Opens the real file chooser over an owner window and works it with xdotool, the wheel and
 * clicks, then checks what it lists, says and returns. The selection call does not return until
 * the chooser closes, so a test hands its steps to Later() first, and the steps have to end by
 * choosing or by Escape. Rows() reads the list and GetStatics() the texts, where the folder shown
 * and the objections appear. The tests build their own folders, with odd names, links and withheld
 * permissions, and run once at each scale.
 */
#include "core/services/IKXMessageBoxHelper.h"
#include "core/services/Services.h"
#include "core/text/KXCharacterHelper.h"
#include "tests/support/Access.h"
#include "tests/support/Files.h"
#include "tests/ui/edit/FieldTest.h"
#include "ui/controls/KXButton.h"
#include "ui/controls/KXStatic.h"
#include "ui/window/KXControlsWnd.h"

#include <climits>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

using namespace test;
using testing::Contains;
using testing::ElementsAre;

namespace
{

constexpr char kChooser[] = "FileChooserWnd";
// The counterpart of ToFileSystemName in ChooseFile. The two have to undo each other exactly, even
// for bytes that are not UTF-8, or a chosen path would no longer name the file it was listed for.
KXString AsName(const std::string& bytes)
{
    return KXString(KXCharacterHelper::DecodeFileSystemName(bytes));
}

// Pairs of a label and its patterns, with bars between them. The first pair is the type the
// chooser begins with, and one step of the wheel leads to the second.
constexpr const wchar_t* kProgramFilter = L"Executable Files (*.exe;*.bat)|*.exe;*.bat|All Files (*.*)|*.*|";

// The parameter is the display scale. It also goes into the names of the screenshots, so the runs
// do not overwrite each other's pictures.
class Chooser : public UiTest, public testing::WithParamInterface<int>
{
protected:
    Chooser() : UiTest({.windowManager = true, .scale = GetParam()}) { Open(m_Owner, {100, 100, 800, 600}); }

    // The steps are queued before the call because SelectFile keeps control until the chooser has
    // closed. Steps that leave it open would leave the test waiting.
    KXString ChooseProgram(const std::string& start, std::function<void()> steps)
    {
        Later(std::move(steps));
        return KXString(GetKXMessageBoxHelper()
                            ->SelectFile(m_Owner.GetHwnd(), KXString(start), L"Program", 0, kProgramFilter)
                            .Get());
    }

    // Any file, as the bytes of its path.
    std::string ChooseFile(const std::string& start, std::function<void()> steps)
    {
        Later(std::move(steps));
        return KXString(
                   GetKXMessageBoxHelper()->SelectFile(m_Owner.GetHwnd(), AsName(start), L"File", 0, L"Files|*|").Get())
            .ToFileSystemName();
    }

    // Finds the list anew at each call, so it can be polled while the chooser moves from folder to
    // folder.
    static Texts Rows() { return GetRows(FindListIn(kChooser)); }

    KXControlsWnd m_Owner;
};

// Programs carry no extension here.
TEST_P(Chooser, AFilterForProgramsListsTheFilesTheUserMayRun)
{
    TempFolder folder;
    const std::string tools = folder / "tools/";
    // The name sub/x also makes the folder sub, which has to be listed whatever the filter says.
    for (const char* name : {"encode", "notes.txt", "setup.exe", "sub/x"})
        WriteFile(tools + name, "");
    // Only encode gets the right to run. setup.exe has an extension from the filter but not the
    // right, so it must stay hidden until the type is changed to all files.
    std::filesystem::permissions(tools + "encode", std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    // A link is judged by what it leads to, so this one counts as a program, yet choosing it must
    // return the path of the link and not that of its target.
    std::filesystem::create_symlink(tools + "encode", tools + "linked");

    const KXString chosen = ChooseProgram(tools, [] {
        EXPECT_THAT(Rows(), ElementsAre("sub/", "encode", "linked"));
        // One step down selects the second type and the later step up goes back to the first, so
        // the list has to be refiltered both ways without leaving the folder.
        TurnWheel(FindControl<KXComboBox>(FindNewest(kChooser), "KXComboBox"), -1);
        EXPECT_THAT(Rows(), ElementsAre("sub/", "encode", "linked", "notes.txt", "setup.exe"));
        TurnWheel(FindControl<KXComboBox>(FindNewest(kChooser), "KXComboBox"), 1);
        Xdotool("mousemove " + RowSpot(FindListIn(kChooser), L"linked").ToString() + " click 1 key Return");
    });
    EXPECT_EQ(chosen, KXString(tools + "linked"));

    // A folder of folders, where the chooser begins with its first type, and then one of programs.
    ChooseProgram("/usr/", [] {
        EXPECT_EQ(FindControl<KXComboBox>(FindNewest(kChooser), "KXComboBox")->GetWindowText(), L"Executable Files");
        Xdotool("mousemove " + RowSpot(FindListIn(kChooser), L"bin/").ToString() + " click --repeat 2 --delay 1 1");
        // The list changes some time after the double click. More than 100 rows can only be those
        // of bin, so the checks below do not look at the old list.
        EXPECT_TRUE(PumpUntil([] { return Rows().size() > 100; }));
        EXPECT_THAT(Rows(), testing::AllOf(Contains("env"), Contains("xdotool")));
        TakeScreenshot(FindNewest(kChooser)).Save("chooser-programs-" + std::to_string(GetParam()));
        Xdotool("key Escape");
    });
}

// A name is whatever bytes the system allows: it is listed, and chosen, as it is.
TEST_P(Chooser, EveryListedNameCanBeChosenByItsBytes)
{
    TempFolder top;
    // Not UTF-8, in Latin-1.
    const std::string folder = top / "d\xE9j\xE0/";
    // Besides control characters and good UTF-8, these hold bytes that UTF-8 does not allow: a
    // Latin-1 letter, FF and FE, an encoded surrogate, a sequence cut short, and a code point past
    // U+10FFFF. No two may decode to the same text, or the wrong file could be chosen.
    const std::vector<std::string> names = {"line\nbreak",          "tab\there",         "caf\xE9",
                                            "ok \xC3\xA9t\xC3\xA9", "\xFF\xFE \xC0\xAF", "\xED\xB3\xA9 \xE2\x82",
                                            "\xF4\x90\x80\x80"};
    for (const std::string& name : names)
        WriteFile(folder + name, name);
    WriteFile(folder + "below/inside", "");

    for (const std::string& name : names)
    {
        SCOPED_TRACE(testing::PrintToString(name));
        const std::string chosen = ChooseFile(folder, [&] {
            // The whole list is compared for each name, so a name that is dropped, doubled or
            // altered shows up even when another one is being chosen.
            Texts expected = {"below/"};
            for (const std::string& listed : names)
                expected.push_back(AsName(listed).ToUTF8());
            EXPECT_THAT(Rows(), testing::UnorderedElementsAreArray(expected));
            Xdotool("mousemove " + RowSpot(FindListIn(kChooser), AsName(name)).ToString() + " click 1");
            // One picture is enough, as the list is the same in each round.
            if (name == names[0])
                TakeScreenshot(FindNewest(kChooser)).Save("chooser-names-" + std::to_string(GetParam()));
            Xdotool("key Return");
            // A chooser that objects stays open.
            if (!FindWindows(kChooser).empty())
                Xdotool("key Escape");
        });
        EXPECT_EQ(chosen, folder + name);
        // Started on the name, as a path box starts it on its own.
        const std::string kept = ChooseFile(folder + name, [] {
            Xdotool("key Return");
            if (!FindWindows(kChooser).empty())
                Xdotool("key Escape");
        });
        EXPECT_EQ(kept, folder + name);
    }

    // A folder is opened from the list, and a file in it chosen by the name typed.
    const std::string chosen = ChooseFile(folder + "caf\xE9", [] {
        Xdotool("mousemove " + RowSpot(FindListIn(kChooser), L"below/").ToString() + " click --repeat 2 --delay 1 1");
        EXPECT_TRUE(PumpUntil([] { return Rows() == Texts{"inside"}; }));
        // The old text is selected first, so that the typed name replaces whatever the field still
        // holds.
        Xdotool("key ctrl+a type inside");
        Xdotool("key Return");
        if (!FindWindows(kChooser).empty())
            Xdotool("key Escape");
    });
    EXPECT_EQ(chosen, folder + "below/inside");
}

// A listed name is taken as it stands: a folder or a file named ~ is that one, not the home folder. A typed ~ is home.
TEST_P(Chooser, AListedTildeIsNoHomeFolder)
{
    TempFolder top;
    // Two folders, because one cannot hold both a file and a folder named ~.
    const std::string folders = top / "folders/", files = top / "files/";
    WriteFile(folders + "~/inside", "");
    WriteFile(files + "~", "");
    const auto clickOK = [] { Click(FindControl<KXButton>(FindNewest(kChooser), "KXButton")); };
    const std::string chosen = ChooseFile(folders, [&] {
        Xdotool("mousemove " + RowSpot(FindListIn(kChooser), L"~/").ToString() + " click 1");
        // Pressing the button on a listed folder opens it and leaves the chooser up, while on a
        // file it ends the chooser. The same button is therefore clicked twice on the way to
        // inside.
        clickOK();
        EXPECT_TRUE(PumpUntil([] { return Rows() == Texts{"inside"}; }));
        Xdotool("mousemove " + RowSpot(FindListIn(kChooser), L"inside").ToString() + " click 1");
        clickOK();
    });
    EXPECT_EQ(chosen, folders + "~/inside");
    EXPECT_EQ(ChooseFile(files,
                         [&] {
                             Xdotool("mousemove " + RowSpot(FindListIn(kChooser), L"~").ToString() + " click 1");
                             clickOK();
                         }),
              files + "~");

    // A marker that appears in no other folder of this test, so seeing it in the list proves that
    // the typed ~/ led to the home folder.
    WriteFile(std::string(std::getenv("HOME")) + "/home-marker/x", "");
    ChooseFile(folders, [] {
        Xdotool("type ~/");
        Xdotool("key Return");
        EXPECT_TRUE(PumpUntil([] { return testing::Value(Rows(), Contains("home-marker/")); }));
        Xdotool("key Escape");
    });
}

// What the chooser's texts say: the folder shown, the labels, and the objection.
Texts GetStatics()
{
    Texts texts;
    // The rank counts through the controls of this class, and the loop ends when FindControl finds
    // no more.
    for (int rank = 0; KXStatic* text = FindControl<KXStatic>(FindNewest(kChooser), "KXStatic", rank); ++rank)
        texts.push_back(KXString(text->GetWindowText()).ToUTF8());
    return texts;
}

// A typed ~ alone, or ~ and the name of a user, alone or before more of a path, starts from a home folder. Where no
// user has that name, it is a name like any other.
TEST_P(Chooser, ATypedTildeStartsFromAHomeFolder)
{
    TempFolder folder;
    const std::string top = folder / "top/";
    WriteFile(top + "file", "");
    const std::string home = std::getenv("HOME");
    // A ~ alone goes by HOME, but ~ with a name goes by the user database, and the two may differ,
    // so both are looked up. getpwuid returns storage that later calls may reuse, so the strings
    // are copied out of it at once.
    const passwd* user = getpwuid(geteuid());
    ASSERT_TRUE(user);
    const std::string name = user->pw_name, own = std::string(user->pw_dir) + "/";
    WriteFile(home + "/home-marker/x", "");
    const struct
    {
        std::string typed;
        std::string folder;
    } kCases[] = {{"~", home + "/"}, {"~/", home + "/"}, {"~" + name, own}, {"~" + name + "/", own}};
    // Inside the loop, folder is the expected text of the row and hides the TempFolder of the same
    // name.
    for (const auto& [typed, folder] : kCases)
    {
        SCOPED_TRACE(typed);
        ChooseFile(top, [&] {
            Xdotool("type " + typed);
            Xdotool("key Return");
            // The folder text is compared whole and with its final slash, so "~" and "~/" have to
            // end at the same place.
            EXPECT_TRUE(PumpUntil([&] { return testing::Value(GetStatics(), Contains(folder)); }))
                << testing::PrintToString(GetStatics());
            Xdotool("key Escape");
        });
    }
    EXPECT_EQ(ChooseFile(top,
                         [] {
                             Xdotool("type ~/home-marker/x");
                             Xdotool("key Return");
                         }),
              home + "/home-marker/x");

    // The file has to exist, since a name that leads to nothing would be met with an objection and
    // not chosen.
    WriteFile(top + "~nobody-here-at-all", "");
    EXPECT_EQ(ChooseFile(top,
                         [] {
                             Xdotool("type ~nobody-here-at-all");
                             Xdotool("key Return");
                         }),
              top + "~nobody-here-at-all");
}

// A folder that may not be read says so, rather than look empty, whether the chooser starts in it or opens it.
TEST_P(Chooser, AFolderThatMayNotBeReadSaysWhy)
{
    TempFolder folder;
    const std::string top = folder / "top/", locked = top + "locked/";
    WriteFile(locked + "inside", "");
    // Taken away only after the file inside is written, as nothing could be created there
    // afterwards.
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    constexpr char kWhy[] = "You have no permission to read this folder.";
    {
        const test::PermissionsHeld held;
        ChooseFile(locked, [&] {
            EXPECT_THAT(GetStatics(), testing::AllOf(Contains(locked), Contains(kWhy)));
            EXPECT_TRUE(Rows().empty());
            Xdotool("key Escape");
        });
        ChooseFile(top, [&] {
            // Checked before the folder is opened, so the text awaited below can only come from
            // opening it.
            EXPECT_THAT(GetStatics(), testing::Not(Contains(kWhy)));
            Xdotool("mousemove " + RowSpot(FindListIn(kChooser), L"locked/").ToString() +
                    " click --repeat 2 --delay 1 1");
            EXPECT_TRUE(PumpUntil([&] { return testing::Value(GetStatics(), Contains(kWhy)); }));
            EXPECT_THAT(GetStatics(), Contains(locked));
            // Up leads back to where it may read, and says nothing more.
            KXButton* up = nullptr;
            for (int rank = 0; !up || up->GetWindowText() != L"Up"; ++rank)
                up = FindControl<KXButton>(FindNewest(kChooser), "KXButton", rank);
            Click(up);
            // The objection has to go away with the folder it belonged to. Otherwise it would seem
            // to speak of the readable one now shown.
            EXPECT_TRUE(PumpUntil([&] { return testing::Value(GetStatics(), testing::Not(Contains(kWhy))); }));
            EXPECT_THAT(GetStatics(), Contains(top));
            Xdotool("key Escape");
        });
    }
    // Given back at the end so that the folder can be emptied and removed again.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
}

// A folder whose names may be read but whose files may not be opened says so, rather than list its folders as files
// and then object that a file it lists is not there.
TEST_P(Chooser, AFolderWhoseFilesMayNotBeOpenedSaysWhy)
{
    TempFolder folder;
    const std::string top = folder / "top/", names = top + "names/";
    WriteFile(names + "inside", "");
    WriteFile(names + "below/x", "");
    // Read without execute: the system gives out the names in the folder, but looking at or
    // opening what they stand for fails. The chooser therefore cannot tell that below is a folder
    // and inside a file.
    std::filesystem::permissions(names, std::filesystem::perms::owner_read);
    constexpr char kWhy[] = "You have no permission to open what this folder holds.";
    {
        const test::PermissionsHeld held;
        ChooseFile(names, [&] {
            EXPECT_THAT(GetStatics(), testing::AllOf(Contains(names), Contains(kWhy)));
            EXPECT_TRUE(Rows().empty());
            Xdotool("type inside");
            Xdotool("key Return");
            // A typed name must not get past the objection either: the chooser stays open with the
            // same reason, since it cannot know whether the file is there.
            EXPECT_FALSE(FindWindows(kChooser).empty());
            EXPECT_THAT(GetStatics(), testing::AllOf(Contains(kWhy), testing::Not(Contains("There is no such file."))));
            Xdotool("key Escape");
        });
    }
    std::filesystem::permissions(names, std::filesystem::perms::owner_all);
}

// A folder that is gone by the time it is opened from the list says so, rather than that it may not be read.
TEST_P(Chooser, AFolderThatWentAwaySaysSo)
{
    TempFolder folder;
    const std::string top = folder / "top/", gone = top + "gone/";
    WriteFile(gone + "inside", "");
    ChooseFile(top, [&] {
        // Removed while the chooser is already open, so its row is still in the list and can be
        // double-clicked.
        std::filesystem::remove_all(gone);
        Xdotool("mousemove " + RowSpot(FindListIn(kChooser), L"gone/").ToString() + " click --repeat 2 --delay 1 1");
        // The chooser does move to the missing folder and shows its path, with the reason beside
        // it.
        EXPECT_TRUE(PumpUntil([&] { return testing::Value(GetStatics(), Contains(gone)); }));
        EXPECT_THAT(GetStatics(), Contains("There is no such folder."));
        Xdotool("key Escape");
    });
}

// A typed path that leads to nothing names the step at fault, and the list stays where it was.
TEST_P(Chooser, ATypedPathThatLeadsNowhereNamesWhy)
{
    TempFolder folder;
    const std::string top = folder / "top/";
    // The tree is built before any right is taken away. A link to itself makes the loop, and one
    // to a name that does not exist dangles.
    WriteFile(top + "a/locked/sub/x", "");
    WriteFile(top + "names/inside", "");
    WriteFile(top + "file", "");
    std::filesystem::create_symlink(top + "missing", top + "dangling");
    std::filesystem::create_symlink(top + "loop", top + "loop");
    std::filesystem::permissions(top + "a/locked", std::filesystem::perms::none);
    std::filesystem::permissions(top + "names", std::filesystem::perms::owner_read);
    // One character over the limit for a single name: with a NAME_MAX of 255 that is 256.
    const std::string tooLong(NAME_MAX + 1, 'n');
    const std::string kLocked = "You have no permission to open what \"locked\" holds.";
    // Which of the chooser's calls a case goes through: SelectFile, SelectFileName, or
    // SelectFolder without or with leave to name a new folder.
    enum Modes
    {
        kFile,
        kNewFile,
        kFolder,
        kNewFolder
    };
    // The reason names the first step that fails, not the last one typed: a/locked/sub/x blames
    // locked, though sub and x cannot be reached either. Names without a leading slash or ~ are
    // taken from the folder shown, which is top.
    const struct
    {
        Modes mode;
        std::string typed;
        std::string why;
    } kCases[] = {
        {kFile, top + "a/locked/sub/", kLocked},
        {kFile, top + "a/locked/sub/x", kLocked},
        {kNewFile, top + "a/locked/sub/new", kLocked},
        {kFolder, top + "a/locked/sub/", kLocked},
        {kNewFolder, top + "a/locked/new/", kLocked},
        {kFile, "names/inside", "You have no permission to open what \"names\" holds."},
        {kFile, "~/nonexist/", "There is no such folder."},
        {kFile, "nothere/x", "There is no such folder."},
        {kNewFile, "nothere/x", "There is no such folder."},
        {kFolder, "nothere/", "There is no such folder."},
        {kFile, "nothere", "There is no such file."},
        {kFile, "file/x", "\"file\" is not a folder."},
        {kFile, "file/", "\"file\" is not a folder."},
        {kNewFolder, "file/new/", "\"file\" is not a folder."},
        {kFile, "dangling", "The link \"dangling\" leads nowhere."},
        {kFile, "dangling/x", "The link \"dangling\" leads nowhere."},
        {kFile, "loop/x", "The link \"loop\" leads round in a loop."},
        {kFolder, "loop", "The link \"loop\" leads round in a loop."},
        {kFile, tooLong, "A name in this path is too long."},
        {kNewFile, tooLong + "/x", "A name in this path is too long."},
    };
    const test::PermissionsHeld held;
    int shot = 0;
    for (const auto& [mode, typed, why] : kCases)
    {
        SCOPED_TRACE(typed);
        // The steps refer to the loop's variables. That holds because the selection call further
        // down runs them before this round ends.
        Later([&] {
            Xdotool("type " + typed);
            Xdotool("key Return");
            EXPECT_TRUE(PumpUntil([&] { return testing::Value(GetStatics(), Contains(why)); }))
                << testing::PrintToString(GetStatics());
            // The folder shown has not changed, so a typing mistake does not cost the user their
            // place.
            EXPECT_THAT(GetStatics(), Contains(top));
            EXPECT_FALSE(FindWindows(kChooser).empty());
            TakeScreenshot(FindNewest(kChooser))
                .Save("chooser-why-" + std::to_string(GetParam()) + "-" + std::to_string(shot++));
            Xdotool("key Escape");
        });
        IKXMessageBoxHelper* boxes = GetKXMessageBoxHelper();
        const auto owner = m_Owner.GetHwnd();
        const KXString start = AsName(top);
        // Both folder modes fall to the last branch, where the final argument tells them apart.
        // SelectFolder takes its title before the starting folder, the other two after it.
        const KXString chosen(mode == kFile ? boxes->SelectFile(owner, start, L"File", 0, L"Files|*|").Get()
                              : mode == kNewFile
                                  ? boxes->SelectFileName(owner, start, L"File", L"Files|*|").Get()
                                  : boxes->SelectFolder(owner, L"Folder", start, mode == kNewFolder).Get());
        // Escape has to give an empty result, and nothing of the rejected path may leak out.
        EXPECT_TRUE(chosen.IsEmpty());
    }
    std::filesystem::permissions(top + "a/locked", std::filesystem::perms::owner_all);
    std::filesystem::permissions(top + "names", std::filesystem::perms::owner_all);
}

// A reason longer than its line, such as one that names a long link, can still be read whole where it is pointed at.
TEST_P(Chooser, AReasonLongerThanItsLineCanBeReadWhole)
{
    TempFolder folder;
    // Two hundred letters are a legal file name, so the objection is about the link and not about
    // a name too long, yet the sentence outgrows its line.
    const std::string top = folder / "top/", name(200, 'q');
    std::filesystem::create_directories(top);
    std::filesystem::create_symlink(top + "missing", top + name);
    const KXString why = AsName("The link \"" + name + "\" leads nowhere.");
    ChooseFile(top, [&] {
        Xdotool("type " + name);
        Xdotool("key Return");
        KXStatic* shown = nullptr;
        EXPECT_TRUE(PumpUntil([&] {
            // The control is found by the full sentence, so the text it holds is not cut, even
            // though not all of it can be seen.
            for (int rank = 0; KXStatic* text = FindControl<KXStatic>(FindNewest(kChooser), "KXStatic", rank); ++rank)
                if (text->GetWindowText() == why)
                    shown = text;
            return shown != nullptr;
        }));
        if (shown)
        {
            EXPECT_TRUE(shown->GetTextOverflows());
            // The point lies 5 from the left edge and halfway down, well inside the line. The
            // tooltip has to repeat the whole reason, not just the hidden part.
            EXPECT_EQ(KXString(shown->OnGetTooltipText({5, shown->GetClientRect().Height() / 2})), why);
        }
        Xdotool("key Escape");
    });
}

// The tests are named AtScale/Chooser.<name>/0 for scale 1 and /1 for scale 2, while the
// screenshots carry the scale itself.
INSTANTIATE_TEST_SUITE_P(AtScale, Chooser, testing::Values(1, 2));

} // namespace
