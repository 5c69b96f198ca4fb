#include "core/files/KXFilename.h"

#include "core/files/CMarkup.h"
#include "core/files/KXFileSystem.h"

namespace
{

constexpr const wchar_t* kXMLFormStart = L"<XMLFN version=";
constexpr const wchar_t* kInstallDrive = L"(Install Drive):";
constexpr const wchar_t* kLongPathPrefix = L"\\\\?\\";
constexpr int kLongestPathWithoutPrefix = 2048;
constexpr int kLongestExtensionBeforeData = 5;

bool GetIsXMLForm(const KXString& text)
{
    return text.BeginsWith(kXMLFormStart, /*noCase=*/true);
}

// The index of the ";" that starts post-extension data, or -1.
int FindPostExtensionData(const KXString& text)
{
    const int semicolon = text.ReverseFind(L';');
    if (semicolon < 0 || text.Find(L"://") >= 0 || text.EndsWith(L'/'))
        return -1;
    const int dot = text.ReverseFind(L'.');
    const int extensionLength = semicolon - dot - 1;
    return dot >= 0 && extensionLength >= 1 && extensionLength <= kLongestExtensionBeforeData ? semicolon : -1;
}

KXString EscapeForXML(KXString text)
{
    text.Htmlify(KXString::kHtmlQuote | KXString::kHtmlControls);
    return text;
}

} // namespace

KXFilename::KXFilename(const wchar_t* text) : KXFilename(KXString(text)) {}

KXFilename::KXFilename(const KXString& text) : m_strFilename(text)
{
    UpdateAfterModifyInternalFilename(/*clearProperties=*/false);
}

KXFilename& KXFilename::operator=(const KXFilename& other)
{
    CopyFilename(other);
    return *this;
}

// Whatever would still be taken for a URL or a drive is spelled in another way that names the same file.
KXFilename KXFilename::FromLiteral(const KXString& path)
{
    KXFilename name;
    KXString& text = name.m_strFilename;
    text = path;
    while (text.Find(L"://") >= 0)
        text.Replace(L"://", L":/");
    if (!GetIsFilenameRooted(text) && (text.GetAt(1) == L':' || text.BeginsWith(kInstallDrive, /*noCase=*/true)))
        text.Insert(0, L"./");
    return name;
}

void KXFilename::CopyFilename(const KXFilename& other)
{
    m_strFilename = other.m_strFilename;
    m_Properties.CopyProperties(other.m_Properties);
    m_bLowerCaseExtension = other.m_bLowerCaseExtension;
}

void KXFilename::SetFilename(const KXString& text, bool clearProperties, bool lowerCaseExtension)
{
    m_strFilename = text;
    m_bLowerCaseExtension = lowerCaseExtension;
    UpdateAfterModifyInternalFilename(clearProperties);
}

void KXFilename::Empty()
{
    m_strFilename.Empty();
    m_Properties.DeleteProperties();
}

void KXFilename::UpdateAfterModifyInternalFilename(bool clearProperties)
{
    if (clearProperties)
        m_Properties.DeleteProperties();
    if (GetIsXMLForm(m_strFilename))
        ReadXMLForm();
    else if (const int semicolon = FindPostExtensionData(m_strFilename); semicolon >= 0)
    {
        m_Properties.SetProperty(kPropertyPostExtensionData, m_strFilename.Mid(semicolon + 1));
        m_strFilename = m_strFilename.Left(semicolon);
    }
}

void KXFilename::ReadXMLForm()
{
    CMarkup document(m_strFilename);
    m_strFilename.Empty();
    if (!document.FindElem(L"XMLFN") || document.GetAttrib(L"version") != L"1.0")
        return;
    document.IntoElem();
    while (document.FindElem(L"Item"))
    {
        const KXString name = document.GetAttrib(L"Name");
        if (name.IsEqualNoCase(L"Filename"))
            m_strFilename = document.GetData();
        else
            m_Properties.SetProperty(name, document.GetData());
    }
}

KXString KXFilename::GetFilenameWithProperties(bool longPathPrefix) const
{
    const bool plain =
        m_Properties.IsEmpty() && !GetIsXMLForm(m_strFilename) && FindPostExtensionData(m_strFilename) < 0;
    KXString name = plain ? m_strFilename : EscapeForXML(m_strFilename);
    if (longPathPrefix && name.GetLength() > kLongestPathWithoutPrefix && !name.BeginsWith(kLongPathPrefix))
        name.Insert(0, kLongPathPrefix);
    if (plain)
        return name;

    KXString text = L"<XMLFN version=\"1.0\"><Item Name=\"Filename\">" + name + L"</Item>";
    for (auto [property, value] : m_Properties)
        text.AppendFormat(L"<Item Name=\"%s\">%s</Item>", EscapeForXML(property), EscapeForXML(value));
    return text + L"</XMLFN>";
}

KXString KXFilename::GetFilenameForUseWithOperatingSystem() const
{
    KXString path = m_strFilename;
    ConvertFilenameSyntax(path, SyntaxFileURL, SyntaxNative);
    ConvertFilenameFromInstallPathRelative(path);
    return path;
}

KXString KXFilename::GetPostExtensionData() const
{
    return m_Properties.GetProperty(kPropertyPostExtensionData);
}

void KXFilename::AppendPostExtensionData(KXString& text) const
{
    if (const KXString data = GetPostExtensionData(); !data.IsEmpty())
        text += L';' + data;
}

void KXFilename::ConvertFilenameSyntax(KXString& text, EFilenameSyntax from, EFilenameSyntax to)
{
    if (from == SyntaxDetect)
        from = text.Find(L'/') >= 0 ? SyntaxUnix : SyntaxWindows;
    from = from == SyntaxNative ? SyntaxUnix : from;
    to = to == SyntaxNative ? SyntaxUnix : to;
    if (from == to || from > SyntaxFileURL || (to != SyntaxUnix && to != SyntaxWindows))
        return;

    if (from == SyntaxFileURL)
    {
        if (!RemoveLocalURLPrefix(text))
            return;
        if (to == SyntaxWindows)
            text.TrimLeft(L'/').Replace(L'/', L'\\');
        text.Dehexify(L'%', /*guardEscapedEscapes=*/true);
    }
    else if (to == SyntaxUnix)
        text.Replace(L'\\', L'/');
    else
        text.Replace(L'/', L'\\');
}

bool KXFilename::RemoveLocalURLPrefix(KXString& text)
{
    if (!text.BeginsWith(L"file://", /*noCase=*/true))
        return false;
    const bool namesHost = text.BeginsWith(L"file://localhost/", /*noCase=*/true);
    text.RemoveLeft(KXString::GetLength(namesHost ? L"file://localhost" : L"file://"));
    return true;
}

bool KXFilename::ConvertFilenameFromInstallPathRelative(KXString& text)
{
    if (!text.BeginsWith(kInstallDrive, /*noCase=*/true))
        return false;

    // The leading one is replaced here, because ReplaceNoCase ignores case only in a module that has the host.
    const KXString drive = GetFilenameDrive(KXFileSystem::GetDirectoryInstall());
    text.RemoveLeft(KXString::GetLength(kInstallDrive));
    text.ReplaceNoCase(kInstallDrive, drive);
    text.Insert(0, drive);
    return true;
}

void KXFilename::FixDirectoryPath(KXString& text, wchar_t separator, bool keepDoubleSeparator)
{
    const int length = text.GetLength();
    int trailing = 0;
    while (trailing < length && text.GetAt(length - 1 - trailing) == separator)
        ++trailing;
    if (trailing == 0 && length > 0)
        text += separator;
    else if (trailing > 1 && !(length == 2 && keepDoubleSeparator))
        text.RemoveRight(trailing - 1);
}

void KXFilename::AddDirectory(KXString& path, const KXString& folder)
{
    const KXString name = folder.Left(folder.GetLength() - (folder.EndsWith(L'/') ? 1 : 0));
    FixDirectoryPath(path, L'/', /*keepDoubleSeparator=*/true);
    if (!name.IsEmpty())
        path += name + FILENAME_SLASH;
}

void KXFilename::IncrementFilename(KXString& text, bool restart)
{
    const KXFilename file(text);
    KXString name = file.GetName();
    name.IncrementString(restart);
    text = file.GetPath() + name;
    if (const KXString extension = file.GetExtension(); !extension.IsEmpty())
        text += L'.' + extension;
}
