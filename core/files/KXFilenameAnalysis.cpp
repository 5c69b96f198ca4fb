#include "core/files/KXFileInfo.h"
#include "core/files/KXFileSystem.h"
#include "core/files/KXFilename.h"
#include "core/services/IKXFileSystemManager.h"
#include "core/services/IKXReader.h"
#include "core/services/Services.h"

#include <algorithm>

namespace
{

constexpr const wchar_t* kSeparators = L"/\\";
constexpr std::wstring_view kSchemeEnd = L"://";
constexpr std::wstring_view kDeviceFolder = L"/dev/";

struct Components
{
    KXString drive;
    KXString directory;
    KXString name;
    KXString extension;
    KXString query;
    KXString authority;
    KXString urlPath;
};

template <class T>
void Output(T* out, const T& value)
{
    if (out)
        *out = value;
}

bool IsSeparator(wchar_t c)
{
    return c == L'/' || c == L'\\';
}

KXString Between(const KXString& text, int start, int end)
{
    return end > start ? text.Mid(start, end - start) : KXString();
}

int FindOrEnd(const KXString& text, const wchar_t* set, int start)
{
    const int index = text.FindOneOf(set, start);
    return index < 0 ? text.GetLength() : index;
}

// Cuts the text at its last `mark` and gives what followed.
KXString SplitOffTail(KXString& text, wchar_t mark)
{
    const int index = text.ReverseFind(mark);
    if (index < 0)
        return {};
    const KXString tail = text.Mid(index + 1);
    text = text.Left(index);
    return tail;
}

Components AnalyzeURL(const KXFilename& url)
{
    // The query goes before a file URL is decoded: an escaped "?" belongs to the name.
    Components parts;
    KXString text = url.GetFilename();
    parts.query = SplitOffTail(text, L'?');
    if (!url.GetIsRemote())
        parts.query.Dehexify();
    KXFilename::ConvertFilenameSyntax(text, KXFilename::SyntaxFileURL, KXFilename::SyntaxNative);
    KXFilename::ConvertFilenameFromInstallPathRelative(text);

    const size_t scheme = text.GetView().find(kSchemeEnd);
    const int start = scheme == kSchemeEnd.npos ? 0 : static_cast<int>(scheme + kSchemeEnd.size());
    const int hostEnd = FindOrEnd(text, kSeparators, start);
    const int nameStart = hostEnd < text.GetLength() ? text.ReverseFindOneOf(kSeparators) + 1 : hostEnd;
    parts.drive = text.Left(start);
    parts.directory = Between(text, start, nameStart);
    parts.authority = Between(text, start, hostEnd);
    parts.urlPath = Between(text, hostEnd, nameStart);
    parts.name = Between(text, nameStart, text.GetLength());
    parts.extension = SplitOffTail(parts.name, L'.');
    return parts;
}

void AnalyzeAuthority(KXString authority, KXString* user, KXString* password, KXString* host, int* port)
{
    if (const int at = authority.Find(L'@'); at >= 0)
    {
        KXStringArray login;
        login.InitFromList(authority.Left(at), L":");
        if (login.GetCount() > 0)
            Output(user, login[0]);
        if (login.GetCount() > 1)
            Output(password, login[1]);
        authority.RemoveLeft(at + 1);
    }
    Output(port, SplitOffTail(authority, L':').GetInt());
    Output(host, authority);
}

// The dot of a hidden name, or of "..", starts no extension.
bool StartsExtension(const KXString& text, int index)
{
    const wchar_t before = text.GetAt(index - 1);
    return text.GetAt(index) == L'.' && !IsSeparator(before) && !(before == L'.' && IsSeparator(text.GetAt(index - 2)));
}

struct Drive
{
    int length = 0; // 0 when there is none.
    int mark = -1;  // The index of the character by which it is recognised; nothing up to there is part of a name.
};

Drive FindDrive(const KXString& text)
{
    constexpr int kDeviceStart = kDeviceFolder.size();
    if (text.BeginsWith(kDeviceFolder.data(), /*noCase=*/true))
        return {FindOrEnd(text, L"/", kDeviceStart), kDeviceStart - 1};
    // A server's name ends at the first separator of either kind, not only at a backslash: here a name that begins
    // with two slashes is a local path, and ending it only at a backslash would take the whole path for its drive and
    // lose its folder.
    if (IsSeparator(text.GetAt(0)) && IsSeparator(text.GetAt(1)))
        return {FindOrEnd(text, kSeparators, 2), 1};
    if (text.GetAt(1) == L':')
        return {2, 1};
    return {};
}

Components AnalyzeLocal(const KXString& text)
{
    Components parts;
    const Drive drive = FindDrive(text);
    const int separator = std::max(text.ReverseFindOneOf(kSeparators), drive.mark);

    int nameEnd = text.GetLength() - 1;
    while (nameEnd > separator && !StartsExtension(text, nameEnd))
        --nameEnd;
    if (nameEnd == separator)
        nameEnd = text.GetLength();
    parts.extension = Between(text, nameEnd + 1, text.GetLength());

    // What follows a drive without a separator is a directory, not a name.
    const int nameStart = drive.length > 0 && separator == drive.mark ? nameEnd : separator + 1;
    parts.name = Between(text, nameStart, nameEnd);
    parts.directory = Between(text, drive.length, nameStart);
    parts.drive = text.Left(drive.length);
    if (text.GetAt(drive.mark) == L':')
        parts.drive.Upper();
    if (drive.length > 0 && parts.directory.IsEmpty())
        parts.directory = FILENAME_SLASH;
    return parts;
}

// "(0x", eight characters and "):/".
bool HasHexPrefix(const KXString& text)
{
    constexpr int kPrefixEnd = 11;
    return text.BeginsWith(L"(0x") && text.Mid(kPrefixEnd).BeginsWith(L"):/");
}

} // namespace

bool KXFilename::AnalyzeFilename(KXString* drive, KXString* directory, KXString* name, KXString* extension,
                                 KXString* query, bool* isURL, KXString* user, KXString* password, KXString* host,
                                 int* port, KXString* urlPath) const
{
    const bool url = GetIsURL();
    Components parts = url ? AnalyzeURL(*this) : AnalyzeLocal(GetFilenameForUseWithOperatingSystem());
    if (url)
    {
        Output(query, parts.query);
        Output(urlPath, parts.urlPath);
        AnalyzeAuthority(parts.authority, user, password, host, port);
    }
    else if (m_bLowerCaseExtension)
        parts.extension.Lower();

    Output(drive, parts.drive);
    Output(directory, parts.directory);
    Output(name, parts.name);
    Output(extension, parts.extension);
    Output(isURL, url);
    return true;
}

KXString KXFilename::GetDrive() const
{
    KXString drive;
    AnalyzeFilename(&drive, nullptr, nullptr, nullptr);
    return drive;
}

KXString KXFilename::GetDirectory() const
{
    KXString directory;
    AnalyzeFilename(nullptr, &directory, nullptr, nullptr);
    return directory;
}

KXString KXFilename::GetPath() const
{
    KXString drive;
    KXString directory;
    AnalyzeFilename(&drive, &directory, nullptr, nullptr);
    return drive + directory;
}

KXString KXFilename::GetName() const
{
    KXString name;
    AnalyzeFilename(nullptr, nullptr, &name, nullptr);
    return name;
}

KXString KXFilename::GetExtension(bool useFileType) const
{
    KXString extension = useFileType ? m_Properties.GetProperty(kPropertyFileType) : KXString();
    if (extension.IsEmpty())
        AnalyzeFilename(nullptr, nullptr, nullptr, &extension);
    return extension;
}

KXString KXFilename::GetNameAndExtension(bool withPostExtensionData) const
{
    KXString name;
    KXString extension;
    AnalyzeFilename(nullptr, nullptr, &name, &extension);
    if (!extension.IsEmpty())
        name += L'.' + extension;
    if (withPostExtensionData)
        AppendPostExtensionData(name);
    return name;
}

void KXFilename::GetNameAndExtension(KXString& out, bool withPostExtensionData) const
{
    out = GetNameAndExtension(withPostExtensionData);
}

KXString KXFilename::GetPathLastFolder(bool withSeparator) const
{
    const KXString directory = GetDirectory();
    const int separator = directory.ReverseFindOneOf(kSeparators, directory.GetLength() - 2);
    if (separator < 0)
        return {};
    return Between(directory, separator + 1, directory.GetLength() - (withSeparator ? 0 : 1));
}

bool KXFilename::GetIsURL() const
{
    return m_strFilename.GetView().find(kSchemeEnd) != kSchemeEnd.npos;
}

bool KXFilename::GetIsRemote() const
{
    KXString text = m_strFilename;
    return GetIsURL() && !GetIsFilenameRooted(text) && !RemoveLocalURLPrefix(text);
}

bool KXFilename::GetIsLocalFile(const wchar_t* name, bool allowEmpty, bool allowHexPrefix, bool allowURL,
                                bool allowSpecial)
{
    const KXString text = name;
    return (allowEmpty || !text.IsEmpty()) && (allowHexPrefix || !HasHexPrefix(text)) &&
           (allowURL || text.Find(kSchemeEnd.data()) < 0) && (allowSpecial || !GetIsFilenameSpecial(text));
}

bool KXFilename::GetIsFilenameSpecial(const wchar_t* name)
{
    const KXString text = name;
    return text.Find(L".tvlb") >= 0 || text.Find(L".kxtv") >= 0 || text.Find(L".tvgd") >= 0 ||
           KXString::GetIsSave(text) || text.BeginsWith(L"<XMLPH version=", /*noCase=*/true);
}

bool KXFilename::GetFileExists(bool useHost, bool hostFlag) const
{
    const KXString path = GetFilenameForUseWithOperatingSystem();
    if (path.IsEmpty())
        return false;
    if (IKXFileSystemManager* manager = useHost ? GetFileSystemManager() : nullptr)
        return manager->FileExists(path, hostFlag ? IKXFileSystemManager::kUncached : 0);
    return KXFileSystem::FileExistsLowLevel(path);
}

long long KXFilename::GetFileSize(bool allowURL) const
{
    if (!GetIsURL())
        return KXFileInfo(*this).GetFileSize();
    const KXReaderPtr reader(allowURL ? CreateGenericReader(m_strFilename) : nullptr);
    if (!reader)
        return -1;
    reader->SetOption(IKXReader::kOptionRequestType, L"HEAD");
    // Read-only: a file address gives a local reader, which would otherwise open the file for writing, and a question
    // of size must not tell those who watch the file that it was written.
    return reader->OpenReadOnly() ? reader->GetSize() : -1;
}
