#include "ui/edit/document/KXEditCtrlData.h"

#include "core/services/Services.h"
#include "platform/CommandKey.h"
#include "ui/controls/KXButton.h"
#include "ui/controls/menu/KXMenuManager.h"
#include "ui/edit/KXSpecialCharactersWnd.h"
#include "ui/edit/document/KXEditCtrlTagStack.h"
#include "ui/window/CClipboardHelper.h"

namespace
{
enum EMenuIds : int
{
    ID_CUT = 10000,
    ID_COPY,
    ID_PASTE,
    ID_DELETE,
    ID_UNDO,
    ID_REDO,
    ID_SELECT_ALL,
    ID_CORRECT_SPELLING = 10100,
    ID_ADD_TO_DICTIONARY,
    ID_BOLD = 10200,
    ID_ITALIC,
    ID_UNDERLINE,
    ID_SIZE_SMALL = 10300,
    ID_SIZE_MEDIUM,
    ID_SIZE_LARGE,
    ID_COLOR,
    ID_VIEW = 10400,
};

struct NamedColor
{
    const wchar_t* name;
    uint32_t color;
};

constexpr NamedColor kTextColors[] = {{L"Black", MakeColor(0, 0, 0)},
                                      {L"Red", MakeColor(255, 0, 0)},
                                      {L"Green", MakeColor(0, 255, 0)},
                                      {L"Blue", MakeColor(0, 0, 255)}};
constexpr int kColorDigits = 6;
// From the middle of the menu button's left edge.
constexpr KXPoint kMenuButtonOffset(4, 8);

int EnabledIf(bool enabled)
{
    return enabled ? 0 : MENU_ITEM_DISABLED;
}

int CheckedIf(bool checked)
{
    return checked ? MENU_ITEM_CHECKED : 0;
}

KXStringArray GetCorrections(ISpellChecker& checker, const KXString& word)
{
    wchar_t* saved = KXCom::SysAllocString(L"");
    checker.CheckWord(word, &saved, /*add=*/false, /*byUser=*/true);
    KXStringArray corrections;
    corrections.Load(saved);
    KXCom::SysFreeString(saved);
    return corrections;
}

void AddSpellingItems(const KXEditCtrlData& data, IKXMenu& menu, const KXEditCtrlPosition& position)
{
    const KXEditCtrlTextDrawPiece* piece = data.m_Drawer.GetDrawPiece(position.m_nPiece);
    if (!piece || !piece->m_pToken || !data.m_pSpellChecker ||
        !(piece->m_nFlags & KXEditCtrlTextDrawPiece::PIECE_MISSPELT))
        return;

    int type = KXString::kTokenNone, start = 0;
    const KXString word =
        data.GetTokenText(piece->m_pToken)
            .GetTokenContainingCharacterIndex(piece->m_nIndex, &type, &start, /*wordCharacters=*/true);
    if (type != KXString::kTokenWord || word.IsEmpty())
        return;

    const int flags = EnabledIf(!data.GetIsReadOnly() && !data.m_bPassword);
    const KXStringArray corrections = GetCorrections(*data.m_pSpellChecker, word);
    for (const KXString& correction : corrections)
    {
        KXString record;
        for (const int value : {position.m_nToken, start, start + word.GetLength()})
            record.SaveInt(value);
        record.SaveString(correction);
        menu.Add(ID_CORRECT_SPELLING, correction, flags, 0, record);
    }
    if (!corrections.IsEmpty())
        menu.AddSeparator();
    menu.Add(ID_ADD_TO_DICTIONARY, KXFormatString(TranslateString(L"Add '%s' To Dictionary"), word), flags, 0, word);
    menu.AddSeparator();
}

void AddFormatItems(const KXEditCtrlData& data, IKXMenu& menu)
{
    KXEditCtrlTagStack tags(&data);
    data.GetSelectionTagStack(tags);
    menu.Add(ID_BOLD, TranslateString(L"Bold"), CheckedIf(tags.Find(kTagBold) >= 0));
    menu.Add(ID_ITALIC, TranslateString(L"Italic"), CheckedIf(tags.Find(kTagItalic) >= 0));
    menu.Add(ID_UNDERLINE, TranslateString(L"Underline"), CheckedIf(tags.Find(kTagUnderline) >= 0));
    menu.AddSeparator();
    menu.Add(ID_SIZE_SMALL, TranslateString(L"Small"));
    menu.Add(ID_SIZE_MEDIUM, TranslateString(L"Medium"));
    menu.Add(ID_SIZE_LARGE, TranslateString(L"Large"));
    IKXMenu* colors = menu.AddSubMenu(TranslateString(L"Color"));
    for (const auto& [name, color] : kTextColors)
        colors->Add(ID_COLOR, TranslateString(name), 0, color);
    menu.AddSeparator();
}

void AddViewItems(const KXEditCtrlData& data, IKXMenu& menu)
{
    menu.Add(ID_VIEW, TranslateString(L"Design View"), CheckedIf(data.m_bRich), /*data=*/true);
    menu.Add(ID_VIEW, TranslateString(L"HTML View"), CheckedIf(!data.m_bRich), /*data=*/false);
    menu.AddSeparator();
}

void AddEditingItems(const KXEditCtrlData& data, IKXMenu& menu)
{
    const auto add = [&menu](int id, const wchar_t* text, bool enabled) {
        menu.Add(id, KXFormatString(TranslateString(text), platform::GetCommandKeyName()), EnabledIf(enabled));
    };
    const bool editable = !data.GetIsReadOnly();
    const bool selected = data.m_Selection.GetIsRangeSelected();
    KXString clipboard;

    add(ID_CUT, L"Cut\t%s+X", selected && editable && !data.m_bPassword);
    add(ID_COPY, L"Copy\t%s+C", selected && !data.m_bPassword);
    add(ID_PASTE, L"Paste\t%s+V",
        editable && CClipboardHelper::StringFromClipboard(clipboard, nullptr) && !clipboard.IsEmpty());
    add(ID_DELETE, L"Delete\tDel", selected && editable);
    menu.AddSeparator();
    add(ID_UNDO, L"Undo\t%s+Z", editable && data.m_History.GetCanUndo());
    add(ID_REDO, L"Redo\t%s+Y", editable && data.m_History.GetCanRedo());
    menu.AddSeparator();
    add(ID_SELECT_ALL, L"Select All", true);
}

void CorrectSpelling(KXEditCtrlData& data, KXString record)
{
    const int token = record.LoadInt();
    data.m_Selection.SetPosition(KXEditCtrlPosition(&data, token, record.LoadInt()), EDIT_CARET);
    data.m_Selection.SetPosition(KXEditCtrlPosition(&data, token, record.LoadInt()), EDIT_ANCHOR);
    data.InsertTyped(record.LoadString(), /*keepSelected=*/true, EDIT_DATA_DISPLAY);
}

void AddToDictionary(KXEditCtrlData& data, const KXString& word)
{
    if (!data.m_pSpellChecker)
        return;
    data.m_pSpellChecker->CheckWord(word, nullptr, /*add=*/true, /*byUser=*/true);
    data.GetWnd()->Layout();
}

void ApplyFontAttribute(KXEditCtrlData& data, const wchar_t* name, const KXString& value)
{
    KXEditCtrlTag tag(kTagFont);
    tag.AddAttribute(name, value);
    data.TagSelection(&tag);
}

// False for an id that is not one of these.
bool CarryOut(KXEditCtrlData& data, const KXMenuInfoEx& item)
{
    constexpr std::pair<EMenuIds, void (KXEditCtrlData::*)()> kOperations[] = {
        {ID_CUT, &KXEditCtrlData::Cut},       {ID_COPY, &KXEditCtrlData::Copy},
        {ID_PASTE, &KXEditCtrlData::Paste},   {ID_DELETE, &KXEditCtrlData::Delete},
        {ID_UNDO, &KXEditCtrlData::Undo},     {ID_REDO, &KXEditCtrlData::Redo},
        {ID_BOLD, &KXEditCtrlData::Bold},     {ID_SELECT_ALL, &KXEditCtrlData::SelectAll},
        {ID_ITALIC, &KXEditCtrlData::Italic}, {ID_UNDERLINE, &KXEditCtrlData::Underline}};
    constexpr const wchar_t* kSizes[] = {L"75%", L"100%", L"150%"};

    for (const auto& [id, operation] : kOperations)
    {
        if (id != item.m_nID)
            continue;
        (data.*operation)();
        return true;
    }

    switch (item.m_nID)
    {
    case ID_CORRECT_SPELLING:
        CorrectSpelling(data, item.m_strRightText);
        return true;
    case ID_ADD_TO_DICTIONARY:
        AddToDictionary(data, item.m_strRightText);
        return true;
    case ID_SIZE_SMALL:
    case ID_SIZE_MEDIUM:
    case ID_SIZE_LARGE:
        ApplyFontAttribute(data, L"size", kSizes[item.m_nID - ID_SIZE_SMALL]);
        return true;
    case ID_COLOR:
        ApplyFontAttribute(
            data, L"color",
            KXIntString(SwapRedAndBlue(static_cast<uint32_t>(item.GetData())), kColorDigits, /*base=*/16));
        return true;
    case ID_VIEW:
        data.m_bRich = item.GetData() != 0;
        // What was between two characters may now be inside a tag.
        data.m_Selection.m_Caret.SnapToElement();
        data.m_Selection.m_Anchor.SnapToElement();
        data.UpdateAfterTokensChanged(/*tokensReplaced=*/true, EDIT_FIRE_IF_CHANGED);
        return true;
    default:
        return false;
    }
}

// Runs something that takes the focus for a while, without that ending the editing. False when the control is gone.
template <class Modal>
bool RunKeepingEditing(KXEditCtrlData& data, Modal run)
{
    const KXWndDeleteProbe probe(data.GetWnd());
    data.m_bInMenu = true;
    run();
    if (!probe.GetDeleted())
        data.m_bInMenu = false;
    if (probe.Survived() && data.m_bEditing &&
        !data.GetWnd()->GetHasFocus(/*orDescendant=*/false, /*onlyIfActive=*/true))
        data.FinishEditing(/*update=*/true);
    return probe.Survived();
}
} // namespace

void KXEditCtrlData::ShowMenu(KXPoint screenPoint)
{
    if (!GetEnabled())
        return;

    KXEditCtrlPosition position(this);
    position.SetFromPoint(screenPoint - GetWnd()->GetClientToScreenOffset(), /*addScroll=*/true, /*snap=*/false,
                          /*anyPiece=*/true);
    KXMenuManager manager;
    AddStandardItemsToMenu(manager.CreateMenu(GetWnd()), &position);

    const KXWndDeleteProbe probe(GetWnd());
    KXMenuInfoEx chosen = TrackMenu(manager, screenPoint);
    if (probe.Survived())
        ProcessStandardMenuItems(chosen);
}

void KXEditCtrlData::MenuClick()
{
    if (!m_bShowMenuButton || !m_pMenuButton)
        return;

    const KXRect button = m_pMenuButton->GetWindowRect();
    const KXWndDeleteProbe probe(GetWnd());
    ShowMenu(KXPoint(button.left, button.CenterPoint().y) + kMenuButtonOffset);
    if (probe.Survived() && !m_bEditing)
        StartEditing(nullptr, EDIT_SELECT_KEEP);
}

KXMenuInfoEx KXEditCtrlData::TrackMenu(KXMenuManager& manager, KXPoint screenPoint)
{
    KXMenuInfoEx chosen;
    const bool survived = RunKeepingEditing(*this, [&] { chosen = manager.Track({screenPoint, screenPoint}); });
    return survived ? chosen : KXMenuInfoEx();
}

bool KXEditCtrlData::AddStandardItemsToMenu(IKXMenu* menu, KXEditCtrlPosition* position)
{
    if (!menu)
        return false;

    if (position)
        AddSpellingItems(*this, *menu, *position);
    if (m_bFormattingMenu && m_bRich && !GetIsReadOnly())
        AddFormatItems(*this, *menu);
    if (m_bFormattingMenu)
        AddViewItems(*this, *menu);
    AddEditingItems(*this, *menu);
    return true;
}

bool KXEditCtrlData::ProcessStandardMenuItems(KXMenuInfoEx& info)
{
    const KXWndDeleteProbe probe(GetWnd());
    if (!CarryOut(*this, info))
        return false;
    if (probe.Survived() && !m_bEditing)
        StartEditing(nullptr, EDIT_SELECT_KEEP);
    return true;
}

void KXEditCtrlData::MacTextBox()
{
    KXSpecialCharactersWnd prompt;
    if (!RunKeepingEditing(*this, [&] { prompt.DoModal(GetWnd()); }))
        return;

    KXString text = prompt.GetEnteredText();
    if (!m_bMultiLine)
        text = text.Trim(L"\r\n").SpanExcluding(L"\r\n");
    InsertTyped(text, /*keepSelected=*/false, EDIT_DATA_DISPLAY);
}
