#include "core/services/IKXMessageBoxHelper.h"
#include "core/services/Services.h"
#include "tests/support/Files.h"
#include "tests/ui/edit/FieldTest.h"
#include "ui/window/KXControlsWnd.h"

#include <filesystem>

using namespace test;
using testing::Contains;
using testing::ElementsAre;

namespace
{

constexpr char kChooser[] = "FileChooserWnd";
constexpr const wchar_t* kProgramFilter = L"Executable Files (*.exe;*.bat)|*.exe;*.bat|All Files (*.*)|*.*|";

class Chooser : public UiTest, public testing::WithParamInterface<int>
{
protected:
    Chooser() : UiTest({.windowManager = true, .scale = GetParam()}) { Open(m_Owner, {100, 100, 800, 600}); }

    KXString ChooseProgram(const std::string& start, std::function<void()> steps)
    {
        Later(std::move(steps));
        return KXString(GetKXMessageBoxHelper()
                            ->SelectFile(m_Owner.GetHwnd(), KXString(start), L"Program", 0, kProgramFilter)
                            .Get());
    }

    static Texts Rows() { return GetRows(FindListIn(kChooser)); }

    KXControlsWnd m_Owner;
};

// Programs carry no extension here.
TEST_P(Chooser, AFilterForProgramsListsTheFilesTheUserMayRun)
{
    TempFolder folder;
    const std::string tools = folder / "tools/";
    for (const char* name : {"encode", "notes.txt", "setup.exe", "sub/x"})
        WriteFile(tools + name, "");
    std::filesystem::permissions(tools + "encode", std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    std::filesystem::create_symlink(tools + "encode", tools + "linked");

    const KXString chosen = ChooseProgram(tools, [] {
        EXPECT_THAT(Rows(), ElementsAre("sub/", "encode", "linked"));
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
        EXPECT_TRUE(PumpUntil([] { return Rows().size() > 100; }));
        EXPECT_THAT(Rows(), testing::AllOf(Contains("env"), Contains("xdotool")));
        TakeScreenshot(FindNewest(kChooser)).Save("chooser-programs-" + std::to_string(GetParam()));
        Xdotool("key Escape");
    });
}

INSTANTIATE_TEST_SUITE_P(AtScale, Chooser, testing::Values(1, 2));

} // namespace
