#pragma once

#include "core/containers/KXStringArray.h"
#include "ui/controls/dialog/KXOkCancelPopupWnd.h"

class KXListReportCtrl;

// Lets the user walk through folders and pick, or type, a path.
class FileChooserWnd final : public KXOkCancelPopupWnd
{
public:
    KX_WINDOW_CLASS(FileChooserWnd, KXOkCancelPopupWnd)

    enum class EModes
    {
        ExistingFile,
        AnyFile, // in a folder that exists
        ExistingFolder,
        AnyFolder, // is made when it is missing
    };

    // `start` is a folder, or a file in one. The filter reads "Programs|*.exe;*.bat|All Files|*.*|".
    FileChooserWnd(EModes mode, const KXString& title, const KXString& start, const KXString& filter = {});

    // The absolute path, a folder's ending with "/". Empty when cancelled, and without a display.
    KXString Choose(NSWindow* owner);

    KXString GetWindowName() const override { return m_strTitle; }
    int GetPopupSizable() const override { return SIZABLE_BOTH; }
    KXSize GetMinimumSize() override;
    void OnInitialize() override;
    void OnLayout(CLayoutHelper& layout) override;
    void LayoutBottomRowLeft(CLayoutHelper& strip, KXSize buttonSize) override;
    void OnOK() override;

private:
    bool GetChoosesFolder() const { return m_nMode == EModes::ExistingFolder || m_nMode == EModes::AnyFolder; }
    void AddFileTypes();
    void OpenFolder(const KXString& folder);
    void FillList();
    // What the Name field names: the name last put into it, from the list or at the start, until the user types.
    void ShowName(const KXString& name);
    KXString GetName() const;
    // Empty when the path may be chosen.
    KXString FindObjection(const KXString& path) const;

    void OnUp();
    void OnSelectionChanged();
    void OnItemActivated();

    EModes m_nMode;
    KXString m_strTitle;
    KXString m_strFilter;
    // Ends with "/".
    KXString m_strFolder;
    KXString m_strStartName;
    // The names in the folder, in the order they are listed. Those of folders end with "/".
    KXStringArray m_aryEntries;
    KXString m_strChosen;

    KXTypedWndPtr<KXStatic> m_wndFolder;
    KXTypedWndPtr<KXButton> m_wndUp;
    KXTypedWndPtr<KXListReportCtrl> m_wndList;
    KXTypedWndPtr<KXEditCtrl> m_wndName;
    KXTypedWndPtr<KXComboBox> m_wndFileType;
    KXTypedWndPtr<KXStatic> m_wndObjection;
};
