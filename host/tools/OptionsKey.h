/*
 * Ties a path and a user scope to a SettingsStore, and offers that key through the IOptionsHelper
 * interface. The object holds no values of its own, and its path and scope stay fixed for its
 * lifetime.
 */
#pragma once

#include "core/services/IOptionsHelper.h"
#include "host/tools/SettingsStore.h"

// One key of an open settings store. Texts and integers can be read as one another, and from a binary value that holds
// their text; a binary value only as such.
class OptionsKey final : public IOptionsHelper
{
public:
    OptionsKey(SettingsStore& store, const wchar_t* path, bool allUsers);

    KXXString GetText(const wchar_t* name, const wchar_t* defaultValue, int, const wchar_t*, int) override;
    int GetInteger(const wchar_t* name, int defaultValue, int, int) override;
    bool GetBinary(const wchar_t* name, const IKXDllBuffer* buffer, int, int) override;
    int SetText(const wchar_t* name, const wchar_t* value, int, const wchar_t*, int) override;
    int SetInteger(const wchar_t* name, int value, int, int) override;
    int SetBinary(const wchar_t* name, const void* data, int bytes, int, int) override;
    KXXString GetChildren(const wchar_t* separator) override;
    int Delete(const wchar_t* name) override;
    int DeleteAll() override;
    int DeleteChild(const wchar_t* child, bool) override;
    int Transact(const IKXOptionsChange& change) override;
    bool GetTextBytes(const wchar_t* name, const IKXDllBuffer* buffer) override;
    int SetTextBytes(const wchar_t* name, const void* data, int bytes) override;
    KXXString TryTransact(const IKXOptionsChange& change) override;

private:
    // The handler is given the SQLite statement itself, whose column data lasts only until the
    // next step, so it must copy what it keeps.
    void Read(const wchar_t* name, bool binary, const SettingsStore::RowHandler& onValue);
    bool Fill(const wchar_t* name, bool binary, const IKXDllBuffer* buffer);
    // A text or binary Parameter is a view, so its bytes must stay alive throughout the call.
    bool Write(const wchar_t* name, const SettingsStore::Parameter& value);
    std::string GetChildPrefix() const;

    // Borrowed, so the store must outlive the key.
    SettingsStore& m_Store;
    const std::string m_strPath;
    // SettingsStore::Parameter has no bool.
    const int m_nAllUsers;
};
