#include "host/tools/FileChooserWnd.h"

#include "core/files/KXFileSystem.h"
#include "core/files/KXListFiles.h"
#include "core/services/IStringHelper.h"
#include "core/services/Services.h"
#include "core/text/KXCharacterHelper.h"
#include "host/tools/Folders.h"
#include "ui/controls/KXButton.h"
#include "ui/controls/KXStatic.h"
#include "ui/edit/KXComboBox.h"
#include "ui/report/KXListReportCtrl.h"
#include "ui/window/KXUIGlobals.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fnmatch.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr KXSize kIdealSize(520, 420);
constexpr KXSize kMinimumSize(360, 260);
constexpr mode_t kNewFolderMode = 0777;
constexpr const wchar_t* kProgramPatterns[] = {L"*.exe", L"*.bat", L"*.com", L"*.cmd"};

bool IsFolder(const KXString& path)
{
    return GetIsFolder(path.ToFileSystemName());
}

KXString AsFolder(const KXString& path)
{
    return path.EndsWith(L'/') ? path : path + L'/';
}

// "~" and "~/..." start from the home folder, "~user" and "~user/..." from that user's. The name of no user is a name.
void ExpandTilde(KXString& name)
{
    if (!name.BeginsWith(L"~"))
        return;
    const int slash = name.Find(L'/');
    const KXString user = slash < 0 ? name.Mid(1) : name.Mid(1, slash - 1);
    const KXString rest = slash < 0 ? KXString() : name.Mid(slash + 1);
    if (user.IsEmpty())
    {
        KXString home = L"~/";
        KXFileSystem::ExpandHomeDirectory(home);
        if (home != L"~/")
            name = AsFolder(home) + rest;
        return;
    }
    passwd entry{}, *found = nullptr;
    char texts[4096];
    if (getpwnam_r(KXSystemPath(user), &entry, texts, sizeof(texts), &found) == 0 && found && *found->pw_dir)
        name = AsFolder(KXString(KXCharacterHelper::DecodeFileSystemName(found->pw_dir))) + rest;
}

// Without "." and "..". A typed name may start from a home folder; a listed one is taken as it stands.
KXString Resolve(const KXString& folder, KXString name, bool typed = true)
{
    if (typed)
        ExpandTilde(name);
    const std::filesystem::path path = std::filesystem::path(folder.ToFileSystemName()) / name.ToFileSystemName();
    return KXString(KXCharacterHelper::DecodeFileSystemName(path.lexically_normal().native()));
}

KXString GetParentFolder(const KXString& path)
{
    return Resolve(path, L"..", /*typed=*/false);
}

// Without that, the names in a folder may be read, but nothing that they name looked at or opened.
constexpr const wchar_t* kNoSearching = L"You have no permission to open what this folder holds.";

bool GetMayOpenInside(const KXString& folder)
{
    return faccessat(AT_FDCWD, KXSystemPath(folder), X_OK, AT_EACCESS) == 0 || errno != EACCES;
}

// Why the folder cannot be listed; null where it can.
const wchar_t* FindUnreadable(const KXString& folder)
{
    DIR* listing = opendir(KXSystemPath(folder));
    if (!listing && (errno == EACCES || errno == EPERM))
        return L"You have no permission to read this folder.";
    // Such as one that was removed after it was listed.
    if (!listing)
        return errno == ENOENT || errno == ENOTDIR ? L"There is no such folder." : L"This folder cannot be read.";
    closedir(listing);
    return GetMayOpenInside(folder) ? nullptr : kNoSearching;
}

// Why a typed path leads to nothing that may be chosen, or empty where it leads to what it names. It is followed from
// the root, so that what is named is the step at fault: the folder that may not be opened, the file that stands where
// a folder should, the link that leads nowhere. A name that is missing sets `missing`; a folder is wanted where the
// path ends with "/" or `folder` is set. `shown` is the folder that the chooser shows, spoken of as "this folder".
KXString FindWhyNotThere(const KXString& path, bool folder, const KXString& shown, bool* missing = nullptr)
{
    const std::string bytes = path.ToFileSystemName();
    std::vector<std::string> names;
    for (size_t start = 0; start < bytes.size();)
    {
        const size_t end = std::min(bytes.find('/', start), bytes.size());
        if (end > start)
            names.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    folder = folder || bytes.ends_with('/');
    // By its own name, since a whole path would not fit in the line.
    const auto named = [](const wchar_t* format, const std::string& step) {
        const std::string trimmed = step.substr(0, step.find_last_not_of('/') + 1);
        const std::string name = trimmed.empty() ? step : trimmed.substr(trimmed.rfind('/') + 1);
        return KXString(
            KXFormatString(TranslateString(format), KXString(KXCharacterHelper::DecodeFileSystemName(name))));
    };
    if (std::any_of(names.begin(), names.end(), [](const std::string& name) { return name.size() > NAME_MAX; }))
        return TranslateString(L"A name in this path is too long.");
    if (bytes.size() >= PATH_MAX)
        return TranslateString(L"This path is too long.");

    std::string walked = "/";
    for (size_t index = 0; index < names.size(); ++index)
    {
        const bool last = index + 1 == names.size();
        const std::string next = walked + names[index];
        struct stat status;
        if (lstat(next.c_str(), &status) != 0)
        {
            if (errno == EACCES)
                return KXString(KXCharacterHelper::DecodeFileSystemName(walked)) == shown
                           ? TranslateString(kNoSearching)
                           : named(L"You have no permission to open what \"%s\" holds.", walked);
            if (missing)
                *missing = errno == ENOENT;
            if (errno != ENOENT)
                return named(L"\"%s\" cannot be looked at.", next);
            return TranslateString(!last || folder ? L"There is no such folder." : L"There is no such file.");
        }
        if (S_ISLNK(status.st_mode) && stat(next.c_str(), &status) != 0)
        {
            if (errno == ELOOP)
                return named(L"The link \"%s\" leads round in a loop.", next);
            if (errno == EACCES)
                return named(L"You have no permission to open where the link \"%s\" leads.", next);
            return named(L"The link \"%s\" leads nowhere.", next);
        }
        if ((!last || folder) && !S_ISDIR(status.st_mode))
            return named(L"\"%s\" is not a folder.", next);
        walked = next + '/';
    }
    return {};
}

KXStringArray ListNames(const KXString& folder, bool folders)
{
    KXListFiles lister(folder, {}, /*recursive=*/false);
    lister.SetListDirectories(folders);
    lister.SetListFiles(!folders);
    KXStringArray names;
    lister.GetFiles(&names);
    for (KXString& name : names)
        name = name.TrimRight(L"/").SpanExcludingReverse(L"/");
    names.SortAscending(IStringHelper::COMPARE_NATURAL);
    return names;
}

// Other systems tell programs by these. Here programs carry no extension: a program is a file that the user may run.
bool IsProgramPattern(const KXString& pattern)
{
    return std::any_of(std::begin(kProgramPatterns), std::end(kProgramPatterns),
                       [&pattern](const wchar_t* program) { return pattern.IsEqualNoCase(program); });
}

bool ListsOnlyPrograms(const KXString& patterns)
{
    KXStringArray list;
    list.InitFromList(patterns, L";", /*trim=*/true);
    return !list.IsEmpty() && std::all_of(list.begin(), list.end(), IsProgramPattern);
}

// "Programs (*.exe, *.bat)" would name what such a type does not list here.
KXString WithoutPatterns(const KXString& name)
{
    const int open = name.ReverseFind(L" (");
    return open > 0 && name.EndsWith(L')') ? name.Left(open) : name;
}

// The patterns are separated by ";". No pattern, and "*.*", also match a name without an extension.
bool Matches(const KXString& folder, const KXString& name, const KXString& patterns)
{
    KXStringArray list;
    list.InitFromList(patterns, L";", /*trim=*/true);
    return list.IsEmpty() || std::any_of(list.begin(), list.end(), [&](const KXString& pattern) {
               if (IsProgramPattern(pattern))
                   return access(KXSystemPath(folder + name), X_OK) == 0;
               return pattern == L"*.*" || fnmatch(KXSystemPath(pattern), KXSystemPath(name), FNM_CASEFOLD) == 0;
           });
}
} // namespace

FileChooserWnd::FileChooserWnd(EModes mode, const KXString& title, const KXString& start, const KXString& filter)
    : m_nMode(mode), m_strTitle(title), m_strFilter(filter)
{
    m_strFolder = Resolve(Resolve(L"/", L"~/"), start);
    if (!GetChoosesFolder() && !IsFolder(m_strFolder))
        m_strStartName = m_strFolder.SpanExcludingReverse(L"/");
    while (!IsFolder(m_strFolder) && m_strFolder != L"/")
        m_strFolder = GetParentFolder(m_strFolder);
}

KXString FileChooserWnd::Choose(NSWindow* owner)
{
    return DoModal(owner, KXUIGlobals::GetScaled(kIdealSize)) == kResultOK ? m_strChosen : KXString();
}

KXSize FileChooserWnd::GetMinimumSize()
{
    return KXUIGlobals::GetScaled(kMinimumSize);
}

void FileChooserWnd::OnInitialize()
{
    KXOkCancelPopupWnd::OnInitialize();

    m_wndFolder = AddStaticBold({}, /*divider=*/false);
    m_wndFolder->SetLineCount(1);
    m_wndFolder->SetTextFormat(TEXT_VCENTER);
    m_wndFolder->SetOption(KXStatic::OPTION_OVERFLOW_TOOLTIP);
    m_wndUp = AddButton(TranslateString(L"Up"));
    m_wndUp->AddCallbackControlEvent(this, EVENT_CLICK, &FileChooserWnd::OnUp);

    m_wndList = new KXListReportCtrl;
    m_wndList->Create(this, {});
    AddControl(m_wndList.Get(), /*owned=*/true);
    m_wndList->SetShowHeader(false);
    m_wndList->SetGridLines(false);
    m_wndList->SetBorder(true);
    m_wndList->SetSingleSelection(true);
    m_wndList->InsertColumn(0, L"");
    m_wndList->AddCallbackControlEvent(this, EVENT_SELECTION_CHANGED, &FileChooserWnd::OnSelectionChanged);
    m_wndList->AddCallbackControlEvent(this, EVENT_ITEM_ACTIVATED, &FileChooserWnd::OnItemActivated);

    m_wndName = _L(AddEdit({}), TranslateString(L"Name:"), LABEL_LEFT_NEW_GROUP);
    m_wndName->AddCallbackControlEvent(this, EVENT_EDIT_CANCEL, &FileChooserWnd::OnCancel);
    m_wndObjection = AddStatic({});
    m_wndObjection->SetLineCount(1);
    m_wndObjection->SetTextFormat(TEXT_VCENTER);
    // A reason that names a long name would lose its end, and with it what is wrong, to the edge of the window.
    m_wndObjection->SetOption(KXStatic::OPTION_OVERFLOW_TOOLTIP);

    OpenFolder(m_strFolder);
    if (!m_strFilter.IsEmpty())
        AddFileTypes();
    ShowName(m_strStartName);
    m_wndName->SetFocus();
}

// Begins with the first type that there is a file of, or else with the first.
void FileChooserWnd::AddFileTypes()
{
    m_wndFileType = _L(AddCombobox(/*listOnly=*/true), TranslateString(L"Type:"), LABEL_LEFT);
    m_wndFileType->AddCallbackControlEvent(this, EVENT_TEXT_CHANGED, &FileChooserWnd::FillList);

    KXStringArray parts;
    parts.InitFromList(m_strFilter, L"|");
    int initial = -1;
    for (int index = 0; index + 1 < parts.GetCount(); index += 2)
    {
        // In a combo box a ";" would separate values.
        parts[index].Replace(L";", L", ");
        if (ListsOnlyPrograms(parts[index + 1]))
            parts[index] = WithoutPatterns(parts[index]);
        m_wndFileType->AddChoice(parts[index], parts[index + 1]);
        const auto isOfType = [&](const KXString& name) {
            return !name.EndsWith(L'/') && Matches(m_strFolder, name, parts[index + 1]);
        };
        if (initial < 0 && std::any_of(m_aryEntries.begin(), m_aryEntries.end(), isOfType))
            initial = index / 2;
    }
    m_wndFileType->SetTextByIndex(std::max(initial, 0));
    // The list shows that type from the start, whatever the box announces of its first text.
    FillList();
}

void FileChooserWnd::OnLayout(CLayoutHelper& layout)
{
    KXOkCancelPopupWnd::OnLayout(layout);
    CLayoutHelper top = layout.GetTop(GetButtonHeight());
    LayoutControlRight(m_wndUp, top);
    LayoutControlRemaining(m_wndFolder, top);
    LayoutControlBottom(m_wndFileType, layout);
    LayoutControlBottom(m_wndName, layout);
    LayoutControlRemaining(m_wndList, layout);
}

void FileChooserWnd::LayoutBottomRowLeft(CLayoutHelper& strip, KXSize)
{
    LayoutControlRemaining(m_wndObjection, strip);
}

void FileChooserWnd::OpenFolder(const KXString& folder)
{
    m_strFolder = AsFolder(folder);
    m_aryEntries = ListNames(m_strFolder, /*folders=*/true);
    for (KXString& name : m_aryEntries)
        name += L'/';
    if (!GetChoosesFolder())
        m_aryEntries.Append(ListNames(m_strFolder, /*folders=*/false));

    m_wndFolder->SetWindowText(m_strFolder);
    m_wndUp->EnableWindow(m_strFolder != L"/");
    // An empty list alone would say that there is nothing in it.
    const wchar_t* unreadable = FindUnreadable(m_strFolder);
    m_wndObjection->SetWindowText(unreadable ? TranslateString(unreadable) : KXString());
    FillList();
    // The name of a file that is yet to be made goes along.
    if (m_nMode != EModes::AnyFile || GetName().EndsWith(L'/'))
        ShowName({});
}

void FileChooserWnd::FillList()
{
    const KXString patterns = m_wndFileType ? m_wndFileType->GetItemData() : KXString();
    m_wndList->DeleteAllItems();
    for (const KXString& name : m_aryEntries)
    {
        if (name.EndsWith(L'/') || Matches(m_strFolder, name, patterns))
            m_wndList->InsertItem(m_wndList->GetRowCount(), name);
    }
    m_wndList->SetScroll(0, 0, /*animate=*/false);
}

void FileChooserWnd::OnUp()
{
    OpenFolder(GetParentFolder(m_strFolder));
}

void FileChooserWnd::OnSelectionChanged()
{
    if (const KXReportCtrlItem* row = m_wndList->GetFirstSelectedItem())
        ShowName(m_wndList->GetItemText(row, 0));
}

void FileChooserWnd::OnItemActivated()
{
    const KXString name = m_wndList->GetItemText(m_wndList->GetFirstSelectedItem(), 0);
    if (name.EndsWith(L'/'))
        OpenFolder(m_strFolder + name);
    else
        OnOK();
}

void FileChooserWnd::ShowName(const KXString& name)
{
    m_wndName->SetWindowText(name);
    if (name.IsEmpty())
        m_wndName->Clear();
}

KXString FileChooserWnd::GetName() const
{
    return m_wndName->GetWindowText();
}

void FileChooserWnd::OnOK()
{
    const KXString path = Resolve(m_strFolder, GetName(), /*typed=*/!m_wndName->GetShowsGivenText());
    if (!GetChoosesFolder() && IsFolder(path))
    {
        ShowName({});
        return OpenFolder(path);
    }

    if (m_nMode == EModes::AnyFolder)
        MakeFolders(AsFolder(path).ToFileSystemName(), kNewFolderMode);
    if (const KXString objection = FindObjection(path); !objection.IsEmpty())
        return m_wndObjection->SetWindowText(objection);

    m_strChosen = GetChoosesFolder() ? AsFolder(path) : path;
    KXOkCancelPopupWnd::OnOK();
}

KXString FileChooserWnd::FindObjection(const KXString& path) const
{
    switch (m_nMode)
    {
    case EModes::ExistingFile:
    {
        if (KXFileSystem::FileExistsLowLevel(path))
            return {};
        // Such as a folder that went away since it was looked at.
        const KXString why = FindWhyNotThere(path, false, m_strFolder);
        return why.IsEmpty() ? TranslateString(L"There is no such file.") : why;
    }
    case EModes::AnyFile:
        return FindWhyNotThere(path.Left(path.ReverseFind(L'/') + 1), true, m_strFolder);
    case EModes::ExistingFolder:
        return FindWhyNotThere(path, true, m_strFolder);
    case EModes::AnyFolder:
        break;
    }
    bool missing = false;
    const KXString why = FindWhyNotThere(path, true, m_strFolder, &missing);
    return why.IsEmpty() || !missing ? why : TranslateString(L"The folder cannot be made.");
}
