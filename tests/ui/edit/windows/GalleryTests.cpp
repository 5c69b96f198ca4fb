/*
 * Puts differently configured fields on one page, at scale 1 and 2, and compares screenshots to
 * check that no two look alike. AddRow collects the fields in the order they are added, and
 * layout, focus and comparison go by that order. Afterwards pictures of the drop-down list, the
 * suggestions and the edit menu are saved; the list and the menu hold up the test while open, so
 * Later queues the picture and the Escape beforehand.
 */
#include "tests/ui/edit/FieldTest.h"
#include "ui/edit/KXFilenameWnd.h"

namespace
{

using namespace test;

// Lays out every kind of field. A blank one would pass all other tests.
class FieldGallery : public PageTest, public testing::WithParamInterface<int>
{
protected:
    FieldGallery() : PageTest({.scale = GetParam()})
    {
        m_pPage->SetWindowPos(KXUIGlobals::GetScaled(KXRect(0, 0, 560, 560)), 0);
        m_layout.Set(KXUIGlobals::GetScaled(KXRect(8, 8, 340, 560)), KXLayoutWnd::GetBorderWidth());
    }

    template <class T>
    KXTypedWndPtr<T> AddRow(const wchar_t* label, const KXTypedWndPtr<T>& field)
    {
        m_fields.push_back(m_pPage->_L(field, label, LABEL_LEFT));
        return field;
    }

    KXTypedWndPtr<KXComboBox> AddCombo(const wchar_t* label, bool listOnly, const wchar_t* text)
    {
        const KXStringArray genres{L"Blues", L"Folk Rock", L"Hard Rock", L"Jazz", L"Rock", L"Rockabilly", L"Romantic"};
        const auto combo = AddRow(label, m_pPage->AddCombobox(listOnly));
        combo->SetText(text, &genres, nullptr);
        return combo;
    }

    void AddEdits()
    {
        AddRow(L"Plain:", m_pPage->AddEdit(L"Motörhead – gjpqy"));
        m_pPage->EnableControl(AddRow(L"Disabled:", m_pPage->AddEdit(L"Disabled")), false);
        AddRow(L"Password:", m_pPage->AddEdit(L"secret"))->m_bPassword = true;
        AddRow(L"Hint:", m_pPage->AddEdit({}))->m_strInstructions = L"Type a name";
        AddRow(L"From right:", m_pPage->AddEdit(L"abc def"))->m_bRightToLeft = true;

        const auto search = AddRow(L"Search:", m_pPage->AddEdit(L"piano"));
        search->m_nFrameStyle = KXEditCtrl::EFrameStyles::Search;
        search->m_bShowMenuButton = search->m_bShowClearButton = true;

        m_wndRich = AddRow(L"Rich:", m_pPage->AddEdit({}));
        m_wndRich->m_bRich = m_wndRich->m_bMultiLine = m_wndRich->m_bFormattingMenu = true;
    }

    void Save(const std::string& name)
    {
        Settle();
        // Animation stops before the redraw, so that the picture does not depend on the moment it
        // is taken. The scale ends the name, as in fields-2.
        m_pPage->StopAnimation();
        m_pPage->Redraw();
        TakeScreenshot(m_pPage).Save(name + "-" + std::to_string(GetParam()));
    }

    CLayoutHelper m_layout;
    std::vector<KXWndPtr> m_fields;
    KXTypedWndPtr<KXEditCtrl> m_wndRich;
};

TEST_P(FieldGallery, EveryFieldLooksDifferent)
{
    const auto editable = AddCombo(L"Editable:", /*listOnly=*/false, L"Jazz");
    // Holds the same text as the disabled combo below, so their pictures can differ only through
    // the enabled state.
    const auto listOnly = AddCombo(L"List only:", /*listOnly=*/true, L"Hard Rock");
    m_pPage->EnableControl(AddCombo(L"Disabled:", /*listOnly=*/true, L"Hard Rock"), false);
    AddRow(L"Path:", m_pPage->AddFilenameWnd(L"/usr/bin/lame", EKXFilenameWndStyles::File, {}));
    AddEdits();
    for (const KXWndPtr& field : m_fields)
        m_pPage->LayoutControlTop(field, m_layout);
    m_wndRich->SetText(
        L"<b>Bold</b>, <i>italic</i>, <u>underlined</u>, <font size=\"150%\" color=\"008000\">large</font> and "
        L"<a href=\"x\">a link</a> in a text that wraps<br />three<br />four<br />five<br />six",
        EDIT_FIRE_NEVER, EDIT_DATA_INTERNAL);
    // Index 4 is the Plain edit, after three combos and the path field. A row added before it
    // would shift the index.
    m_fields[4]->SetFocus();
    m_pPage->Redraw();
    Save("fields");

    std::vector<Screenshot> looks;
    for (const KXWndPtr& field : m_fields)
    {
        const Screenshot look = TakeScreenshot(field);
        // Each look is compared with all earlier ones, so a second blank field would already fail.
        // The printed size is the index of the later field.
        EXPECT_EQ(std::count(looks.begin(), looks.end(), look), 0) << looks.size();
        looks.push_back(look);
    }

    Later([&] {
        Save("drop-down");
        PressKey(kKeyEscape);
    });
    listOnly->ShowDropDown(true);

    editable->SetFocus();
    Type(L"ro");
    EXPECT_TRUE(PumpUntil([] { return GetRows(FindListIn("KXSuggestionWnd")).size() == 4; }));
    PressKey(kKeyDown);
    Save("suggestions");

    Later([&] {
        Save("edit-menu");
        PressKey(kKeyEscape);
    });
    m_wndRich->SetFocus();
    // Opens at x 345, just right of the fields, whose layout ends at 340.
    m_wndRich->ShowMenu(KXUIGlobals::GetScaled(KXRect(345, 8, 0, 0)).TopLeft());
}

INSTANTIATE_TEST_SUITE_P(Scales, FieldGallery, testing::Values(1, 2));

} // namespace
