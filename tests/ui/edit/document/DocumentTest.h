/*
 * Lets a test state text, caret and anchor in one string: Set splits such a string and applies the
 * three to the field, and Get builds the same notation from what the field holds. Both use the
 * internal data mode, so tags and entities appear as stored. The helpers reach the control through
 * m_pField, so a test may point that at another field and go on using them.
 */
#pragma once

#include "core/containers/KXStringArray.h"
#include "tests/support/TestWindows.h"
#include "ui/edit/KXEditCtrl.h"
#include "ui/window/ControlEvents.h"

namespace test
{

class Field : public KXEditCtrl
{
public:
    bool GetAutoCompleteTokenChoices(KXStringArray& choices) override
    {
        choices = m_aryChoices;
        return true;
    }

    KXStringArray m_aryChoices;
};

// An edit control on an open page. In the texts of Set and Get, "|" is the caret and "^" an anchor apart from it.
class DocumentTest : public PageTest
{
protected:
    static constexpr KXRect kFieldRect{10, 10, 210, 130};

    void Set(KXString text)
    {
        // Each mark is searched for with the other one removed, so both results are offsets into
        // the bare text: "a^bc|d" gives caret 3 and anchor 1. With no "|" the caret goes to 0, and
        // with no "^" the anchor joins the caret.
        const int caret = std::max(Without(text, L'^').Find(L'|'), 0);
        const int anchor = Without(text, L'|').Find(L'^');
        m_pField->SetText(Without(Without(text, L'|'), L'^'), EDIT_FIRE_NEVER, EDIT_DATA_INTERNAL);
        m_pField->StartEditing(nullptr, EDIT_SELECT_KEEP);
        Select(At(caret), At(anchor < 0 ? caret : anchor));
    }

    KXString Get() const
    {
        const int caret = m_pField->m_Selection.m_Caret.m_nOffset;
        const int anchor = m_pField->m_Selection.m_Anchor.m_nOffset;
        KXString text = GetStored();
        text.Insert(caret, L'|');
        // The caret mark is already in the text, so an anchor behind it moves up by one: caret 1
        // and anchor 3 in "abcd" give "a|bc^d".
        if (anchor != caret)
            text.Insert(anchor > caret ? anchor + 1 : anchor, L'^');
        return text;
    }

    KXString GetStored() const { return m_pField->GetText(/*selectedOnly=*/false, EDIT_DATA_INTERNAL); }

    void SetTokens(std::initializer_list<const wchar_t*> texts)
    {
        m_pField->m_aryTokens.RemoveAll();
        for (const wchar_t* text : texts)
            m_pField->AddToken(text, /*allowEmpty=*/true, EDIT_FIRE_NEVER, EDIT_DATA_INTERNAL);
        m_pField->StartEditing();
    }

    KXEditCtrlPosition At(int offset, int token = 0) const { return KXEditCtrlPosition(m_pField, token, offset); }

    void Select(const KXEditCtrlPosition& caret, const KXEditCtrlPosition& anchor)
    {
        m_pField->m_Selection.SetPosition(anchor, EDIT_ANCHOR);
        m_pField->m_Selection.SetPosition(caret, EDIT_CARET);
    }

    bool Press(int key, uint32_t modifiers = 0)
    {
        return m_pField->ProcessKeyDown(key, (modifiers & kCommand) != 0, (modifiers & kShift) != 0);
    }

    Field* m_pField = AddChild<Field>(*m_pPage, kFieldRect);

private:
    static KXString Without(KXString text, wchar_t mark)
    {
        text.Remove(mark);
        return text;
    }
};

} // namespace test
