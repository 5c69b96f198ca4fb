#pragma once

#include "core/files/KXFilename.h"
#include "ui/edit/KXComboBox.h"

class KXFilenameComboBox;
class KXFilenameEdit;

// The folder styles read their text as a folder, and complete the names of sub-folders.
enum class EKXFilenameWndStyles : int
{
    None = -1,
    FileName = 0, // the file need not exist
    File = 1,
    FileCombo = 2,
    Folder = 3,
    FolderCombo = 4,
    FolderNoBrowse = 5,
    TreeCombo = 6, // asks for room below itself, and its button opens nothing
};

// A field for a path, with a "Browse" button that opens one of the host's choosers.
class KXFilenameWnd : public KXControlWnd
{
public:
    KX_WINDOW_CLASS(KXFilenameWnd, KXControlWnd)

    using KXControlWnd::Create;
    // A filter reads "Programs|*.exe;*.bat|All Files|*.*|".
    bool Create(const KXWndPtr& parent, const KXFilename& filename, EKXFilenameWndStyles style, const KXString& filter);

    // The field, whose events tell of changes.
    KXTypedWndPtr<KXEditCtrl> GetEdit() const;
    const KXTypedWndPtr<KXButton>& GetBrowseButton() const { return m_wndBrowse; }
    KXFilename GetFilename();
    KXString GetWindowText() override;
    void SetWindowText(const wchar_t* text) override;
    // Appends the sub-folders of the folder that the text lies in, each ending with "/".
    bool GetAutoCompleteTokenChoices(KXString text, KXStringArray& choices) const;

    void OnInitialize() override;
    void OnLayout(CLayoutHelper& layout) override;
    void EnableWindow(bool enable) override;
    KXSize GetIdealSize(KXWndIdealSizeInfo* info) override;

    virtual void OnBrowse();
    virtual void OnFileSystemTreeSelectionChange() {}

private:
    bool GetIsFolderStyle() const;
    bool GetUsesComboBox() const;
    void SetFilenameInternal(const KXFilename& filename, bool updateField);
    KXString RunChooser();

    KXTypedWndPtr<KXButton> m_wndBrowse;
    KXTypedWndPtr<KXFilenameEdit> m_wndEdit;
    KXTypedWndPtr<KXFilenameComboBox> m_wndCombo;
    EKXFilenameWndStyles m_nStyle = EKXFilenameWndStyles::None;
    KXFilename m_Filename;
    KXString m_strFilter;
};
