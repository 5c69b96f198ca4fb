/*
 * Reads and writes the settings of one key as rows of an SQLite table, found by the all-users
 * flag, the key's path and the setting's name. The getters go through Read and the setters through
 * Write, which pass their SQL to the shared store. Keys have no rows of their own: a key exists
 * only as the path in its settings' rows, so children are found by comparing the start of paths.
 */
#include "host/tools/OptionsKey.h"

#include "core/containers/KXStringArray.h"

#include <algorithm>
#include <sqlite3.h>

namespace
{

std::string ToUTF8(const wchar_t* text)
{
    return KXString(text).ToUTF8();
}

std::string ToKeyPath(const wchar_t* path)
{
    // Outer backslashes go, so "\App\View\" and "App\View" name the same key.
    return KXString(path).Trim(L"\\").ToUTF8();
}

std::string_view GetBytes(sqlite3_stmt* row)
{
    // SQLite gives null for an empty value. A number comes as its text, so 42 reads as the two
    // bytes "42". The view points into SQLite's memory and must be used before the statement moves
    // on. The size is asked for second, as fetching the data may convert it.
    const auto* data = static_cast<const char*>(sqlite3_column_blob(row, 0));
    return {data ? data : "", static_cast<size_t>(sqlite3_column_bytes(row, 0))};
}

} // namespace

OptionsKey::OptionsKey(SettingsStore& store, const wchar_t* path, bool allUsers)
    : m_Store(store), m_strPath(ToKeyPath(path)), m_nAllUsers(allUsers)
{}

// A text or a number may have been stored as bytes by another program, and reads as SQLite itself converts it, so that
// what a window shows and what it keeps is what the store holds.
void OptionsKey::Read(const wchar_t* name, bool binary, const SettingsStore::RowHandler& onValue)
{
    // With binary set, NOT ? is 0 and only blobs pass; without it, values of every type do. When
    // no row matches, the handler is not called and the caller's default stands.
    m_Store.Execute(
        "SELECT value FROM settings WHERE all_users = ? AND key = ? AND name = ? AND (typeof(value) = 'blob' OR NOT ?)",
        {m_nAllUsers, m_strPath, ToUTF8(name), int{binary}}, onValue);
}

bool OptionsKey::Write(const wchar_t* name, const SettingsStore::Parameter& value)
{
    // No columns are named, so the order of the values has to match the table's.
    return m_Store.Execute("REPLACE INTO settings VALUES (?, ?, ?, ?)", {m_nAllUsers, m_strPath, ToUTF8(name), value});
}

KXXString OptionsKey::GetText(const wchar_t* name, const wchar_t* defaultValue, int, const wchar_t*, int)
{
    KXXString value(defaultValue);
    Read(name, /*binary=*/false, [&](sqlite3_stmt* row) { value.Set(KXString(GetBytes(row))); });
    return value;
}

int OptionsKey::GetInteger(const wchar_t* name, int defaultValue, int, int)
{
    int value = defaultValue;
    // The default serves only when there is no row. A stored text is converted: "12px" reads as 12
    // and "abc" as 0.
    Read(name, /*binary=*/false, [&](sqlite3_stmt* row) { value = sqlite3_column_int(row, 0); });
    return value;
}

bool OptionsKey::GetBinary(const wchar_t* name, const IKXDllBuffer* buffer, int, int)
{
    return Fill(name, /*binary=*/true, buffer);
}

bool OptionsKey::GetTextBytes(const wchar_t* name, const IKXDllBuffer* buffer)
{
    return Fill(name, /*binary=*/false, buffer);
}

bool OptionsKey::Fill(const wchar_t* name, bool binary, const IKXDllBuffer* buffer)
{
    bool filled = false;
    Read(name, binary, [&](sqlite3_stmt* row) {
        const std::string_view bytes = GetBytes(row);
        buffer->SetSize(std::ssize(bytes));
        // The buffer may not take the size asked for, so the bytes are copied only when it now has
        // exactly that size. A missing row also gives false.
        filled = buffer->GetBufferBytes() == std::ssize(bytes);
        if (filled)
            std::copy(bytes.begin(), bytes.end(), buffer->GetBuffer());
    });
    return filled;
}

int OptionsKey::SetText(const wchar_t* name, const wchar_t* value, int, const wchar_t*, int)
{
    return Write(name, ToUTF8(value));
}

int OptionsKey::SetInteger(const wchar_t* name, int value, int, int)
{
    return Write(name, value);
}

int OptionsKey::SetTextBytes(const wchar_t* name, const void* data, int bytes)
{
    // No data is fine for 0 bytes. A negative count would turn into a huge size in the cast below.
    if (bytes < 0 || (bytes > 0 && !data))
        return 0;
    return Write(name, std::string_view(static_cast<const char*>(data), static_cast<size_t>(bytes)));
}

int OptionsKey::SetBinary(const wchar_t* name, const void* data, int bytes, int, int)
{
    if (bytes < 0 || (bytes > 0 && !data))
        return 0;
    // The Binary wrapper sets these bytes apart from text, as GetBinary finds only values stored
    // as blobs.
    return Write(name, SettingsStore::Binary{{static_cast<const char*>(data), static_cast<size_t>(bytes)}});
}

std::string OptionsKey::GetChildPrefix() const
{
    // The top key has an empty path and so an empty prefix, which every key starts with.
    return m_strPath.empty() ? "" : m_strPath + '\\';
}

KXXString OptionsKey::GetChildren(const wchar_t* separator)
{
    const std::string prefix = GetChildPrefix();
    KXStringArray children;
    // Comparing with substr instead of LIKE keeps "%" and "_" in a path from acting as wildcards.
    m_Store.Execute("SELECT DISTINCT key FROM settings "
                    "WHERE all_users = ?1 AND substr(key, 1, length(?2)) = ?2 COLLATE NOCASE ORDER BY key",
                    {m_nAllUsers, prefix}, [&](sqlite3_stmt* row) {
                        // NOCASE treats only ASCII letters alike, so the matching start has as
                        // many bytes as the prefix. For the prefix "App\", the key
                        // "App\View\Colors" leaves "View\Colors" and gives the child "View".
                        const std::string_view below = GetBytes(row).substr(prefix.size());
                        const KXString child(below.substr(0, below.find('\\')));
                        // Settings of the top key itself leave an empty name here. A child comes
                        // up again for each key below it, perhaps in another case, and is listed
                        // once.
                        if (!child.IsEmpty() && !children.ContainsString(child, /*caseSensitive=*/false))
                            children.Add(child);
                    });
    return KXXString(children.GetList(separator));
}

int OptionsKey::Delete(const wchar_t* name)
{
    return m_Store.Execute("DELETE FROM settings WHERE all_users = ? AND key = ? AND name = ?",
                           {m_nAllUsers, m_strPath, ToUTF8(name)});
}

int OptionsKey::DeleteAll()
{
    // Takes only this key's own settings; those of keys below it stay.
    return m_Store.Execute("DELETE FROM settings WHERE all_users = ? AND key = ?", {m_nAllUsers, m_strPath});
}

int OptionsKey::DeleteChild(const wchar_t* child, bool)
{
    const std::string name = ToKeyPath(child);
    // A name that is empty after trimming is refused. The backslash added to both sides lets
    // "App\View\" match the keys "App\View" and "App\View\Colors", but not "App\Viewer".
    return !name.empty() &&
           m_Store.Execute(
               R"(DELETE FROM settings WHERE all_users = ?1 AND substr(key || '\', 1, length(?2)) = ?2 COLLATE NOCASE)",
               {m_nAllUsers, GetChildPrefix() + name + '\\'});
}

int OptionsKey::Transact(const IKXOptionsChange& change)
{
    return m_Store.Transact([&] { return change.Apply(); });
}

KXXString OptionsKey::TryTransact(const IKXOptionsChange& change)
{
    // Returns the store's answer as text, where Transact gives a number.
    return KXXString(KXString(m_Store.TryTransact([&] { return change.Apply(); })));
}
