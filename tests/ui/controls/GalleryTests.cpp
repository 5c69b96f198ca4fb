/*
 * Draws buttons, check boxes, radio buttons, scrollbars and texts at scales 1 and 2 and judges
 * them by their pixels. The fixture cuts every place out of the shared m_layout, so the order of
 * the add calls decides where a control lands. Controls that must look unlike each other are also
 * collected in m_distinct, whose screenshots the first test compares pair by pair. The other tests
 * drive one scrollbar with the mouse and measure the arrow of one static text.
 */
#include "core/services/Services.h"
#include "tests/support/TestWindows.h"
#include "ui/controls/KXButton.h"
#include "ui/controls/KXCheckbox.h"
#include "ui/controls/KXRadioArray.h"
#include "ui/controls/KXScrollbar.h"
#include "ui/controls/KXStatic.h"
#include "ui/window/KXUIGlobals.h"

namespace
{

using namespace test;

// Lays out every control in every state. A blank control would pass all other tests.
class Gallery : public PageTest, public testing::WithParamInterface<int>
{
protected:
    Gallery() : PageTest({.scale = GetParam()})
    {
        m_pPage->SetWindowPos(KXUIGlobals::GetScaled(KXRect(0, 0, 520, 560)), 0);
        m_layout.Set(m_pPage->GetClientRect(), KXLayoutWnd::GetBorderWidth());
        m_layout.CropAll(KXLayoutWnd::GetBorderWidth());
    }

    // Four of a kind: at rest, hovered, pressed and disabled.
    void AddStates(const std::function<KXButtonBase*()>& add)
    {
        // A braced list is evaluated from left to right, so the controls are created in the order
        // in which they are placed. The states are forced rather than caused by the mouse, because
        // one pointer could not hover and press two controls for the same picture.
        KXButtonBase* controls[] = {add(), add(), add(), add()};
        controls[1]->SetForceOver(true);
        controls[2]->SetForceDown(true);
        controls[3]->EnableWindow(false);
        CLayoutHelper row = m_layout.GetTop(KXLayoutWnd::GetButtonHeight());
        for (KXButtonBase* control : controls)
        {
            m_pPage->LayoutControl(control, row.LayoutLeft(KXUIGlobals::GetScaled(110)));
            m_distinct.push_back(control);
        }
    }

    void AddRow(const KXWndPtr& control) { m_pPage->LayoutControlTop(control, m_layout); }

    KXScrollbar* AddScrollbar(bool horizontal, int maximum, IKXSkinning* skinning = GetKXSkinning())
    {
        // Bars take their strip from the right or bottom edge of m_layout, so they have to be
        // added before the rows, which fill what is left from the top.
        auto* bar = m_pPage->AddControl(new KXScrollbar(skinning), /*owned=*/true);
        bar->Create(m_pPage, m_pPage, horizontal);
        const KXRect extent = m_pPage->GetClientRect();
        // The range starts at 0, with a page of 30 and a position of 20. A maximum of 0 leaves
        // nothing to scroll, which should give the bar another look.
        const SCROLLINFO info{sizeof info, SIF_ALL, 0, maximum, 30, 20, 0};
        bar->GetRequired(&extent);
        bar->StoreScrollInfo(&info);
        m_pPage->LayoutControl(bar, horizontal ? m_layout.LayoutBottom(bar->GetSize())
                                               : m_layout.LayoutRight(bar->GetSize()));
        m_distinct.push_back(bar);
        return bar;
    }

    void AddTexts()
    {
        constexpr const wchar_t* kLong = L"Read every finished file back and compare it with the source, which takes "
                                         L"longer but finds faults of the disk while they can still be put right";
        AddRow(m_pPage->AddStaticBold(L"Compression", /*divider=*/true));
        AddRow(m_pPage->AddCheckbox(kLong, 1));
        // The texts, the radio group and the divider are not put in m_distinct, so only the check
        // for blank controls covers them.
        m_group.Add(kLong, 1, L"An explanation in small type.");
        m_group.SetSeparatorLines(true);
        m_group.Add(L"With a separator", 2);
        m_group.LayoutTop(0, m_layout);
        m_group.LayoutTop(1, m_layout);
        AddRow(m_pPage->AddDivider());
        const auto note = m_pPage->AddStaticAdvanced(L"Framed and centred", /*centered=*/true, /*framed=*/true, false);
        note->SetOption(KXStatic::OPTION_DROP_ARROW);
        AddRow(m_pPage->_L(note, L"Label:", LABEL_LEFT_NEW_GROUP));
        const auto link = m_pPage->AddStatic(L"A link");
        link->SetClickMode(KXStatic::EClickModes::FireEvent);
        AddRow(link);
    }

    CLayoutHelper m_layout;
    // Built from m_pPage, which the base class has already set up by the time this member is
    // initialised.
    KXRadioArray m_group{m_pPage.Get()};
    std::vector<KXWndPtr> m_distinct;
};

TEST_P(Gallery, EveryStateHasALookOfItsOwn)
{
    AddScrollbar(/*horizontal=*/false, 100);
    AddScrollbar(/*horizontal=*/true, 100);
    AddScrollbar(/*horizontal=*/true, 0);
    AddScrollbar(/*horizontal=*/true, 100, /*skinning=*/nullptr);
    AddStates([this] { return m_pPage->AddButton(L"Save && go").Get(); });
    // Three check values in four states make 12 looks. With 4 buttons, 8 radio buttons and 4
    // scrollbars, m_distinct holds 28 controls.
    for (const int check : {0, 1, 2})
        AddStates([&] { return m_pPage->AddCheckbox(L"Verify", check).Get(); });
    for (const int check : {0, 1})
        AddStates([&] { return m_pPage->AddRadio(nullptr, L"Normal", check).Get(); });
    AddTexts();
    m_pPage->Redraw();
    Settle();
    // Stopping the animation and drawing once more keeps a half-finished fade out of the pictures,
    // which would make two looks differ by chance.
    m_pPage->StopAnimation();
    m_pPage->Redraw();
    TakeScreenshot(m_pPage).Save("controls-" + std::to_string(GetParam()) + "x");

    std::vector<Screenshot> seen;
    for (const KXWndPtr& control : m_distinct)
    {
        const Screenshot look = TakeScreenshot(control);
        // Each picture is compared with those taken before it, so every pair is checked once. The
        // size of seen in the message tells which control failed.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), look), 0) << control->GetObjectName() << " " << seen.size();
        seen.push_back(look);
    }
    for (int index = 0; index < m_pPage->GetControlCount(); ++index)
    {
        const Screenshot look = TakeScreenshot(m_pPage->GetControlByIndex(index));
        // If every pixel equals the one in the corner, the count reaches width times height and
        // the check fails. One differing pixel is enough to pass.
        EXPECT_LT(look.Count(look.At(0, 0)), look.Width() * look.Height()) << "control " << index << " is blank";
    }
}

TEST_P(Gallery, AScrollbarShowsWhatIsHoveredAndPressed)
{
    KXScrollbar* bar = AddScrollbar(/*horizontal=*/true, 100);
    // Half the thickness of the bar serves as the y of each spot, and as the distance of the arrow
    // spots from either end.
    const int length = bar->GetClientRect().Width(), middle = bar->GetSize() / 2;
    // With position 20 and page 30 in a range of 0 to 100, the thumb covers roughly 20 to 50
    // percent of the track, so a third of the length falls on it.
    const std::pair<std::string, int> parts[] = {{"left", middle}, {"thumb", length / 3}, {"right", length - middle}};
    // Without a line step the arrows do not move the thumb. A new look then comes from the pressed
    // part alone, and the bar can return to its first look at the end.
    bar->SetLineStep(0);
    std::vector<Screenshot> seen = {TakeScreenshot(bar)};
    const auto expectNewLook = [&](const std::string& name) {
        const Screenshot look = TakeScreenshot(bar);
        look.Save("scrollbar-" + std::to_string(GetParam()) + "x-" + name);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), look), 0) << name;
        seen.push_back(look);
    };
    for (const auto& [name, x] : parts)
    {
        const Spot spot(bar, {x, middle});
        MoveMouse(spot);
        expectNewLook(name + "-hovered");
        MouseDown(spot);
        expectNewLook(name + "-pressed");
        MouseUp(spot);
    }
    MoveMouseAway();
    EXPECT_TRUE(TakeScreenshot(bar) == seen.front());
}

TEST_P(Gallery, TheDropArrowGrowsWithTheScale)
{
    const auto note = m_pPage->AddStaticAdvanced(L"Choice", /*centered=*/false, /*framed=*/true, false);
    note->SetOption(KXStatic::OPTION_DROP_ARROW);
    const KXSize ideal = note->GetIdealSize(nullptr);
    const int arrowWidth = KXUIGlobals::GetScaled(13);
    // At scale 1 the control needs 13 pixels for the arrow and 6 more besides its text, at scale 2
    // twice as much.
    EXPECT_EQ(ideal.cx, MeasureText(L"Choice").cx + arrowWidth + KXUIGlobals::GetScaled(6));
    // Twice the ideal height leaves free rows above and below the arrow, so its height can be
    // counted.
    m_pPage->LayoutControl(note, {KXPoint(10, 10), KXSize(ideal.cx, 2 * ideal.cy)});
    m_pPage->Redraw();
    Settle();

    // The rows of the band beside the text where the arrow leaves a mark, inside the frame.
    const Screenshot look = TakeScreenshot(note);
    const int inset = 2, right = look.Width() - inset;
    // Sampled in the top right corner inside the frame, where the arrow must not reach.
    const uint32_t background = look.At(right - 1, inset);
    int rows = 0, widest = 0;
    for (int y = inset; y < look.Height() - inset; ++y)
    {
        int marked = 0;
        for (int x = right - arrowWidth; x < right; ++x)
            marked += look.At(x, y) != background;
        rows += marked > 0;
        widest = std::max(widest, marked);
    }
    // Three rows at scale 1 and six at scale 2. The bounds on the widest row ensure that the mark
    // is an arrow of some breadth that does not fill its band.
    EXPECT_EQ(rows, KXUIGlobals::GetScaled(3));
    EXPECT_GE(widest, KXUIGlobals::GetScaled(5));
    EXPECT_LT(widest, arrowWidth);
}

INSTANTIATE_TEST_SUITE_P(Scale, Gallery, testing::Values(1, 2));

} // namespace
