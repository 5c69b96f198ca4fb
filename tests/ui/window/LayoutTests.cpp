#include "tests/support/TestWindows.h"
#include "ui/controls/KXStatic.h"

namespace
{

using test::AddChild;
using test::Spy;
using Mode = KXLayoutWnd::EOversizeModes;
constexpr int kAll = CLayoutHelper::kAll;

TEST(LayoutHelper, CarvesBandsFromEverySide)
{
    CLayoutHelper layout;
    layout.Set({0, 0, 100, 80}, 8);
    EXPECT_EQ(layout.LayoutLeft(30), KXRect(0, 0, 30, 80));
    EXPECT_EQ(layout.LayoutRight(10, 21, 2, /*center=*/true), KXRect(90, 29, 100, 50));
    EXPECT_EQ(layout.LayoutTop(20, 11, CLayoutHelper::kDefaultGap, /*center=*/true), KXRect(57, 0, 68, 20));
    EXPECT_EQ(layout.LayoutBottom(10, kAll, 0), KXRect(38, 70, 88, 80));
    EXPECT_EQ(layout.LayoutRemaining(), KXRect(38, 28, 88, 70));
    EXPECT_EQ(layout.GetUsedHeight(false), 28);
    EXPECT_EQ(layout.GetUsedHeight(true), 38);
    EXPECT_EQ(layout.GetWidth(0.25, /*ofRemaining=*/true), 12);
    EXPECT_EQ(layout.GetHeight(0.5, /*ofRemaining=*/false), 40);

    EXPECT_EQ(layout.LayoutTop(100, kAll, 0, false, /*consume=*/false, /*noClamp=*/false).Height(), 42);
    EXPECT_EQ(layout.LayoutTop(100, kAll, 0, false, /*consume=*/false, /*noClamp=*/true).Height(), 100);

    CLayoutHelper footer = layout.GetBottom(12);
    EXPECT_EQ(layout.LayoutRemaining(), KXRect(38, 28, 88, 50));
    footer.LayoutLeft(2);
    EXPECT_EQ(footer.LayoutRemaining(), KXRect(48, 58, 88, 70));
}

TEST(LayoutHelper, CentresAndFits)
{
    const CLayoutHelper layout({0, 0, 100, 100});
    EXPECT_EQ(layout.LayoutCenter(50, 20, 5, /*noClamp=*/false), KXRect(30, 45, 70, 55));
    EXPECT_EQ(layout.LayoutCenter(200, 80, 0, /*noClamp=*/true), KXRect(-50, 10, 150, 90));
    EXPECT_EQ(layout.LayoutCenter(200, 80, 0, /*noClamp=*/false), KXRect(0, 10, 100, 90));
    EXPECT_EQ(layout.LayoutCenter(200, 80, 0, /*noClamp=*/false, /*keepAspect=*/true), KXRect(0, 30, 100, 70));
}

TEST(LayoutHelper, WhatRemainsStaysPutAtNegativeCoordinates)
{
    const KXRect rect(-7, -9, 0, -2);
    EXPECT_EQ(CLayoutHelper(rect).LayoutRemaining(), rect);
}

class Layout : public testing::Test
{
protected:
    Layout() { m_root.Create({}); }

    Spy* AddSized(KXSize ideal)
    {
        Spy* control = AddChild(m_root);
        control->m_sizeIdeal = ideal;
        return control;
    }

    KXWndPtr GetLastControl() const { return m_root.GetControlByIndex(m_root.GetControlCount() - 1); }

    test::Host m_host;
    KXControlWnd m_root;
    CLayoutHelper m_layout{{0, 0, 200, 30}};
};

TEST_F(Layout, PlacesControlsAtTheirIdealSize)
{
    Spy* left = AddSized({40, 21});
    Spy* right = AddSized({30, 21});
    Spy* collapsed = AddSized({10, 0});
    Spy* top = AddSized({20, 10});
    Spy* bottom = AddSized({-1, -1});
    left->HideWindow();

    m_root.LayoutControlLeft(left, m_layout, KXLayoutWnd::kStandardGap, Mode::Center);
    m_root.LayoutControlRight(right, m_layout, 0, Mode::Stretch);
    m_root.LayoutControlTop(collapsed, m_layout);
    m_root.LayoutControlTop({}, m_layout);
    m_root.LayoutControlTop(top, m_layout, 2, Mode::Start);
    EXPECT_EQ(m_layout.LayoutRemaining(), KXRect(48, 12, 170, 30));
    m_root.LayoutControlBottom(bottom, m_layout);

    EXPECT_EQ(left->GetParentRect(), KXRect(0, 4, 40, 25));
    EXPECT_TRUE(left->IsWindowVisible(false, false));
    EXPECT_EQ(right->GetParentRect(), KXRect(170, 0, 200, 30));
    EXPECT_EQ(collapsed->GetParentRect(), KXRect());
    EXPECT_EQ(top->GetParentRect(), KXRect(48, 0, 68, 10));
    EXPECT_EQ(bottom->GetParentRect(), KXRect(48, 30 - KXLayoutWnd::GetButtonHeight(), 170, 30));
}

TEST_F(Layout, RunsOnlyWhenThereIsSomethingToDo)
{
    Spy* child = AddChild(m_root);
    m_root.Layout();
    EXPECT_EQ(m_root.GetLayoutCount(), 0);

    m_root.SetWindowPos({0, 0, 10, 10}, 0);
    m_root.SetWindowPos({0, 0, 10, 10}, 0);
    EXPECT_EQ(m_root.GetLayoutCount(), 1);
    EXPECT_EQ(m_root.GetPositionCount(), 2);

    child->SetNeedsLayout();
    m_root.SetWindowPos({0, 0, 10, 10}, 0);
    m_root.SetWindowPos({}, 0);
    EXPECT_EQ(m_root.GetLayoutCount(), 3);

    KXControlWnd uncreated;
    uncreated.SetWindowPos({0, 0, 10, 10}, 0);
    EXPECT_EQ(uncreated.GetLayoutCount(), 0);
    uncreated.Layout(/*force=*/true);
    EXPECT_EQ(uncreated.GetLayoutCount(), 1);
}

TEST_F(Layout, HidesWhatAPassDidNotPlace)
{
    struct Panel : KXControlWnd
    {
        void OnLayout(CLayoutHelper& layout) override { LayoutControlRemaining(GetControlByIndex(0), layout); }
    };
    auto* panel = AddChild<Panel>(m_root);
    Spy* placed = AddChild(*panel, {0, 0, 50, 50});
    Spy* unplaced = AddChild(*panel);

    panel->SetWindowPos({0, 0, 50, 50}, 0);
    EXPECT_TRUE(unplaced->IsWindowVisible(false, false));
    panel->HideControlsNotUsedInLayout();
    panel->Layout();
    EXPECT_TRUE(placed->IsWindowVisible(false, false));
    EXPECT_FALSE(unplaced->IsWindowVisible(false, false));
}

TEST_F(Layout, MeasuresPagesWithTheirBorders)
{
    EXPECT_EQ(m_root.GetWindowSizeForPageSize({300, 200}, /*addBorders=*/true, /*scale=*/false), KXSize(316, 216));
    EXPECT_EQ(m_root.GetIdealSizeLayoutHelperFixedWidth(300, /*bare=*/false).LayoutTop(10), KXRect(8, 8, 308, 18));
    EXPECT_EQ(m_root.GetIdealSizeLayoutHelperFixedWidth(100, /*bare=*/true).LayoutTop(10), KXRect(0, 0, 100, 10));
    EXPECT_EQ(m_root.GetIdealSize(nullptr).cx, 316);
}

TEST_F(Layout, LabelsOfAGroupShareTheWidestWidth)
{
    const struct
    {
        int labelWidth;
        int placement;
        KXRect label;
        KXRect control;
    } rows[] = {
        {20, LABEL_LEFT_NEW_GROUP, {0, 5, 20, 15}, {58, 0, 200, 20}},
        {50, LABEL_LEFT, {0, 5, 50, 15}, {58, 0, 200, 20}},
        {70, LABEL_LEFT_OWN_WIDTH, {0, 5, 70, 15}, {78, 0, 200, 20}},
        {30, LABEL_LEFT, {0, 5, 30, 15}, {58, 0, 200, 20}},
        {10, LABEL_LEFT_NEW_GROUP, {0, 5, 10, 15}, {18, 0, 200, 20}},
        {60, LABEL_RIGHT, {140, 0, 200, 20}, {0, 0, 132, 20}},
        {90, LABEL_ABOVE, {0, 0, 200, 10}, {0, 13, 200, 33}},
    };
    std::vector<std::pair<Spy*, Spy*>> pairs;
    for (const auto& row : rows)
    {
        pairs.emplace_back(AddSized({100, 20}), AddSized({row.labelWidth, 10}));
        m_root.AttachLabel(pairs.back().first, pairs.back().second, row.placement);
    }

    for (size_t index = 0; index < pairs.size(); ++index)
    {
        const auto [control, label] = pairs[index];
        CLayoutHelper layout({0, 0, 200, 100});
        m_root.LayoutControlTop(control, layout);
        EXPECT_EQ(label->GetParentRect(), rows[index].label) << index;
        EXPECT_EQ(control->GetParentRect(), rows[index].control) << index;
        EXPECT_EQ(m_root.GetIdealControlWidth(control), 100 + 200 - rows[index].control.Width()) << index;
    }

    m_root.LayoutControl(pairs[0].first, {0, 0, 200, 90});
    EXPECT_EQ(pairs[0].second->GetParentRect(), KXRect(0, 0, 20, 90));
}

TEST_F(Layout, LabelsAreDisabledAndRemovedWithTheirControl)
{
    const KXWndPtr early = AddSized({10, 10});
    const KXWndPtr control = m_root._L(KXTypedWndPtr(AddSized({10, 10})), L"Name", LABEL_LEFT | LABEL_BOLD);
    const KXWndPtr label = GetLastControl();
    m_root.AttachLabel(label, early, LABEL_RIGHT);
    const KXWndPtr bystander = AddSized({10, 10});
    EXPECT_EQ(label->GetWindowText(), L"Name");
    EXPECT_GT(m_root.GetIdealControlWidth(control), m_root.GetIdealControlWidth(m_root.AddStatic(L"Name")) + 36);

    m_root.EnableControl(control, false);
    EXPECT_FALSE(control->IsWindowEnabled(false) || label->IsWindowEnabled(false) || early->IsWindowEnabled(false));

    EXPECT_TRUE(m_root.RemoveControlByPointer(control, /*destroy=*/true));
    EXPECT_FALSE(control || label || early);
    EXPECT_EQ(m_root.GetControlIndexByPointer(bystander), 0);
}

} // namespace
