/*
 * Pairs a path field with a browse button, where the style given to Create() decides whether the
 * field is a plain edit or a combo box, whether its text counts as a folder, and which chooser
 * opens. The path lives in two places, m_Filename and the field's text, and GetFilename() brings
 * the first up to date with the second whenever it is asked. Browsing runs from OnBrowse() through
 * RunChooser() to SetFilenameInternal(), which writes both. The field classes at the top only pass
 * completion requests back to the window that made them.
 */
#include "ui/edit/KXFilenameWnd.h"

#include "core/files/KXListFiles.h"
#include "core/services/IKXMessageBoxHelper.h"
#include "core/services/IKXUI.h"
#include "core/services/Services.h"
#include "ui/controls/KXButton.h"
#include "ui/window/KXUIGlobals.h"

#include <algorithm>

namespace
{
constexpr int kIdealCharacters = 64;
constexpr int kTreeHeight = 400;
} // namespace

// A field that completes the last part of its path from what its box finds.
template <class Field>
class KXFilenameField : public Field
{
public:
    // A plain back pointer without ownership; the owner passes itself when it makes the field in
    // OnInitialize().
    explicit KXFilenameField(KXFilenameWnd* owner) : m_pOwner(owner) {}

    bool GetAutoCompleteTokenChoices(KXStringArray& choices) override
    {
        // The whole text goes to the owner, which works out for itself which folder is being
        // typed.
        return m_pOwner->GetAutoCompleteTokenChoices(this->GetWindowText(), choices);
    }
    KXString GetAutoCompleteBreakingCharacters() override { return FILENAME_SLASH; }

private:
    KXFilenameWnd* m_pOwner;
};

class KXFilenameEdit final : public KXFilenameField<KXEditCtrl>
{
    using KXFilenameField::KXFilenameField;
};

class KXFilenameComboBox final : public KXFilenameField<KXComboBox>
{
    using KXFilenameField::KXFilenameField;
};

KXTypedWndPtr<KXFilenameWnd> KXCompositeWnd::AddFilenameWnd(const KXFilename& filename, EKXFilenameWndStyles style,
                                                            const KXString& filter)
{
    auto* box = new KXFilenameWnd;
    box->Create(this, filename, style, filter);
    return AddControl(box, /*owned=*/true);
}

bool KXFilenameWnd::Create(const KXWndPtr& parent, const KXFilename& filename, EKXFilenameWndStyles style,
                           const KXString& filter)
{
    // OnInitialize() reads the path and the style, so they are stored before the base class
    // creates the window.
    m_Filename = filename;
    m_nStyle = style;
    m_strFilter = filter;
    return KXControlWnd::Create(parent);
}

bool KXFilenameWnd::GetIsFolderStyle() const
{
    using enum EKXFilenameWndStyles;
    // TreeCombo is not among these, so its text is neither fixed up as a folder path nor
    // completed.
    return m_nStyle == Folder || m_nStyle == FolderCombo || m_nStyle == FolderNoBrowse;
}

bool KXFilenameWnd::GetUsesComboBox() const
{
    using enum EKXFilenameWndStyles;
    return m_nStyle == FileCombo || m_nStyle == FolderCombo || m_nStyle == TreeCombo;
}

void KXFilenameWnd::OnInitialize()
{
    KXControlWnd::OnInitialize();
    // Just one of m_wndCombo and m_wndEdit is ever made, and GetEdit() relies on that to find the
    // field.
    if (GetUsesComboBox())
    {
        m_wndCombo = new KXFilenameComboBox(this);
        m_wndCombo->Create(this, /*listOnly=*/false, true);
    }
    else
    {
        m_wndEdit = new KXFilenameEdit(this);
        m_wndEdit->Create(this);
    }
    KXEditCtrl* field = AddControl(GetEdit().Get(), /*owned=*/true);
    field->SetWindowText(m_Filename.GetFilename());
    field->m_nIdealWidth = kIdealCharacters;

    // The button is made for every style, even FolderNoBrowse, where OnLayout() gives it no place.
    m_wndBrowse = AddButton(TranslateString(L"Browse"));
    m_wndBrowse->AddCallbackControlEvent(this, EVENT_CLICK, &KXFilenameWnd::OnBrowse);
}

KXTypedWndPtr<KXEditCtrl> KXFilenameWnd::GetEdit() const
{
    return m_wndCombo ? static_cast<KXEditCtrl*>(m_wndCombo.Get()) : m_wndEdit.Get();
}

KXFilename KXFilenameWnd::GetFilename()
{
    // Before the field has a window, the stored path is the only one there is.
    if (const KXTypedWndPtr<KXEditCtrl> field = GetEdit(); field.IsWindow())
    {
        // Folder text is fixed up before it is compared, so the stored path has the folder form
        // too, while the field keeps what the user typed.
        KXString text = field->GetWindowText();
        if (GetIsFolderStyle())
            text.FixDirectoryPath();
        // Read anew, a browsed path would lose whatever follows a ";" behind its extension.
        if (text != m_Filename.GetFilename())
            SetFilenameInternal(text, /*updateField=*/false);
    }
    return m_Filename;
}

KXString KXFilenameWnd::GetWindowText()
{
    return GetFilename().GetFilename();
}

void KXFilenameWnd::SetWindowText(const wchar_t* text)
{
    SetFilenameInternal(text, /*updateField=*/true);
}

void KXFilenameWnd::SetFilenameInternal(const KXFilename& filename, bool updateField)
{
    // The path is stored before the field changes, so a GetFilename() called in response to the
    // new text already compares it with the new path.
    m_Filename = filename;
    if (const KXTypedWndPtr<KXEditCtrl> field = GetEdit(); updateField && field.IsWindow())
        field->SetWindowText(filename.GetFilename());
}

bool KXFilenameWnd::GetAutoCompleteTokenChoices(KXString text, KXStringArray& choices) const
{
    const int lastSlash = text.ReverseFind(L'/');
    // A slash at index 0 is not enough: "/Us" gets no choices, while "/Users/jo" has its last
    // slash at 6 and lists "/Users/". The result is true either way, and an empty list just means
    // nothing to offer.
    if (!GetIsFolderStyle() || lastSlash < 1 || !KXFilename::GetIsLocalFile(text) ||
        !KXFilename::GetIsFilenameRooted(text))
        return true;

    const KXString folder = text.Left(lastSlash + 1);
    KXListFiles lister(folder, {}, /*recursive=*/false);
    lister.SetListDirectories(true);
    lister.SetListFiles(false);
    KXStringArray paths;
    lister.GetFiles(&paths);
    // A trailing slash has to go first, or nothing would be left behind the last one.
    // "/Users/ann/" is trimmed to "/Users/ann", cut to "ann" and added as "ann/".
    for (const KXString& path : paths)
        choices.Add(KXString(path).TrimRight(FILENAME_SLASH).SpanExcludingReverse(FILENAME_SLASH) + FILENAME_SLASH);
    return true;
}

void KXFilenameWnd::OnBrowse()
{
    // The window can be destroyed while the chooser is open, so no member is touched until the
    // probe has been asked. An empty result leaves the path as it was.
    const KXWndDeleteProbe probe(this);
    const KXString chosen = RunChooser();
    if (probe.Survived() && !chosen.IsEmpty())
        SetFilenameInternal(KXFilename::FromLiteral(chosen), /*updateField=*/true);
}

KXString KXFilenameWnd::RunChooser()
{
    IKXMessageBoxHelper* choosers = GetKXMessageBoxHelper();
    if (!choosers)
        return {};

    // Path and filter are copied into locals, so the chooser's arguments do not depend on this
    // window staying alive.
    const KXFilename current = GetFilename();
    const KXString filter = m_strFilter;
    NSWindow* owner = GetHostFromWindow(GetParent()).GetHwnd();
    switch (m_nStyle)
    {
    case EKXFilenameWndStyles::FileName:
        return choosers->SelectFileName(owner, current.GetFilename(), TranslateString(L"Select Filename"), filter);
    case EKXFilenameWndStyles::File:
    case EKXFilenameWndStyles::FileCombo:
        return choosers->SelectFile(owner, current.GetPath(), TranslateString(L"Select Filename"), 0, filter);
    case EKXFilenameWndStyles::Folder:
    case EKXFilenameWndStyles::FolderCombo:
        return choosers->SelectFolder(owner, TranslateString(L"Select Path"), current.GetPath(),
                                      /*allowNewFolder=*/true);
    // FolderNoBrowse, TreeCombo and None have no chooser; OnBrowse() takes the empty string as
    // nothing chosen.
    default:
        return {};
    }
}

void KXFilenameWnd::OnLayout(CLayoutHelper& layout)
{
    KXControlWnd::OnLayout(layout);
    // The button takes its room first, because the field then fills whatever remains.
    if (m_nStyle != EKXFilenameWndStyles::FolderNoBrowse)
        LayoutControlRight(m_wndBrowse, layout);
    LayoutControlRemaining(GetEdit(), layout);
}

void KXFilenameWnd::EnableWindow(bool enable)
{
    // Both children are checked, as neither exists before OnInitialize().
    if (m_wndBrowse)
        m_wndBrowse->EnableWindow(enable);
    if (const KXWndPtr field = GetEdit())
        field->EnableWindow(enable);
    KXControlWnd::EnableWindow(enable);
}

KXSize KXFilenameWnd::GetIdealSize(KXWndIdealSizeInfo*)
{
    const KXWndPtr field = GetEdit();
    if (!field.IsWindow())
        return {-1, -1};

    KXSize size = field->GetIdealSize(nullptr);
    // A field of 300 by 20 with a button 60 wide and 24 high and a border of 4 gives 364 by 24.
    // TreeCombo grows downwards instead, by the border and the scaled tree height.
    size.cy = std::max(size.cy, GetButtonHeight());
    if (m_nStyle == EKXFilenameWndStyles::TreeCombo)
        size.cy += GetBorderWidth() + KXUIGlobals::GetScaled(kTreeHeight, kScaleIdealSize);
    else if (m_nStyle != EKXFilenameWndStyles::FolderNoBrowse)
        size.cx += GetBorderWidth() + GetIdealControlWidth(m_wndBrowse);
    return size;
}
