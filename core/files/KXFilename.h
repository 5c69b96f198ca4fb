#pragma once

#include "core/containers/KXPropertyMap.h"
#include "core/text/KXString.h"

inline constexpr const wchar_t* FILENAME_SLASH = L"/";

// The name of a file, a folder or a URL, with named properties that travel with it.
//
// A text is interpreted: it may be the XML form of a name, a file URL, or end in data after a ";" ("song.mp3;2").
// A path that comes from the system or the command line goes through FromLiteral instead.
class KXFilename
{
public:
    enum EFilenameSyntax
    {
        SyntaxDetect,
        SyntaxAny,
        SyntaxNative,
        SyntaxWindows,
        SyntaxUnix,
        SyntaxFileURL,
    };

    static constexpr const wchar_t* kPropertyPostExtensionData = L"PostExtensionData";
    static constexpr const wchar_t* kPropertyFileType = L"FileType";

    KXFilename() = default;
    KXFilename(const wchar_t* text);
    KXFilename(const KXString& text);
    KXFilename(const KXFilename& other) { CopyFilename(other); }
    KXFilename& operator=(const KXFilename& other);

    // Names the file at exactly this path, whatever characters it holds.
    static KXFilename FromLiteral(const KXString& path);

    void CopyFilename(const KXFilename& other);
    void SetFilename(const KXString& text, bool clearProperties = true, bool lowerCaseExtension = true);
    void SetLowerCaseExtension(bool lowerCase) { m_bLowerCaseExtension = lowerCase; }
    void Empty();
    void UpdateAfterModifyInternalFilename(bool clearProperties);

    // The name text, without properties.
    const KXString& GetFilename() const { return m_strFilename; }
    bool IsEmpty() const { return m_strFilename.IsEmpty(); }
    KXPropertyMap& GetProperties() { return m_Properties; }
    const KXPropertyMap& GetProperties() const { return m_Properties; }

    // A text from which an equal KXFilename is constructed: the name text when that suffices, else the XML form.
    // This is what CreateGenericReader, and anything else that takes a name as text, should be given.
    KXString GetFilenameWithProperties(bool longPathPrefix = false) const;
    KXString GetFilenameForUseWithOperatingSystem() const;
    KXSystemPath GetSystemPath() const { return KXSystemPath(GetFilenameForUseWithOperatingSystem()); }
    KXString GetPostExtensionData() const;
    void AppendPostExtensionData(KXString& text) const;

    // Every output may be null; those of a URL alone are left untouched for a local name. "/" and "\" both separate.
    bool AnalyzeFilename(KXString* drive, KXString* directory, KXString* name, KXString* extension,
                         KXString* query = nullptr, bool* isURL = nullptr, KXString* user = nullptr,
                         KXString* password = nullptr, KXString* host = nullptr, int* port = nullptr,
                         KXString* urlPath = nullptr) const;
    KXString GetDrive() const;
    KXString GetDirectory() const;
    KXString GetPath() const;
    void GetPath(KXString& out) const { out = GetPath(); }
    KXString GetName() const;
    KXString GetExtension(bool useFileType = true) const;
    KXString GetNameAndExtension(bool withPostExtensionData = false) const;
    void GetNameAndExtension(KXString& out, bool withPostExtensionData) const;
    KXString GetPathLastFolder(bool withSeparator) const;
    bool GetIsURL() const;

    // A URL other than a file URL.
    bool GetIsRemote() const;

    // A folder is not a file.
    bool GetFileExists(bool useHost = true, bool hostFlag = false) const;

    // -1 when there is no size to be had.
    long long GetFileSize(bool allowURL) const;

    static KXString GetFilenameDrive(const wchar_t* text) { return KXFilename(text).GetDrive(); }
    static KXString GetFilenamePath(const wchar_t* text) { return KXFilename(text).GetPath(); }
    static KXString GetFilenameExtension(const wchar_t* text) { return KXFilename(text).GetExtension(); }
    static KXString GetLongName(const KXString& text) { return text; }
    static bool GetIsLocalFile(const wchar_t* text, bool allowEmpty = false, bool allowHexPrefix = false,
                               bool allowURL = false, bool allowSpecial = false);
    static bool GetIsFilenameSpecial(const wchar_t* text);
    static bool GetIsFilenameRooted(const wchar_t* text) { return text && text[0] == L'/'; }

    static void ConvertFilenameSyntax(KXString& text, EFilenameSyntax from, EFilenameSyntax to);
    static bool RemoveLocalURLPrefix(KXString& text);
    static bool ConvertFilenameFromInstallPathRelative(KXString& text);
    static void FixDirectoryPath(KXString& text, wchar_t separator, bool keepDoubleSeparator);
    static void AddDirectory(KXString& path, const KXString& folder);
    static void IncrementFilename(KXString& text, bool restart);

private:
    void ReadXMLForm();

    KXString m_strFilename;
    KXPropertyMap m_Properties;
    bool m_bLowerCaseExtension = true;
};
