#pragma once

#include "core/services/IOptionsHelper.h"
#include "core/text/KXString.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class KXBuffer;
class KXStringArray;

// One key of the host's settings store. Without a store, reads give their default and changes give 0.
// The arguments that have defaults are passed through to the store.
class COptionsHelper
{
public:
    // Backslashes separate the levels of the path.
    explicit COptionsHelper(const wchar_t* keyPath, bool allUsers = false);

    bool GetIsValid() const { return m_pOptions != nullptr; }

    KXString Get(const wchar_t* name, const KXString& defaultValue, int flags = 0, const KXString& context = {},
                 int reserved = 0) const;
    int Get(const wchar_t* name, int defaultValue, int flags = 0, int reserved = 0) const;

    // `size` is the buffer's on entry and the value's on success. A value that does not fit is not copied at all.
    bool Get(const wchar_t* name, void* buffer, int& size, int flags = 0, int reserved = 0) const;

    // Not 0 on success.
    int Set(const wchar_t* name, const wchar_t* value, int flags = 0, const wchar_t* context = L"", int reserved = 0);
    int Set(const wchar_t* name, int value, int flags = 0, int reserved = 0);
    int Set(const wchar_t* name, const void* data, int bytes, int flags = 0, int reserved = 0);

    // Appends the names of the keys directly below this one.
    bool GetChildren(KXStringArray& names, bool clear = true) const;

    int Delete(const wchar_t* name);
    int DeleteAll();
    int DeleteChild(const KXString& child, bool flag = false);

    // Runs `change`, with whatever it reads and writes in any key, as one step against the store: another program's
    // change comes before or after it, never between. `change` answers false when nothing of it may be stored.
    int Transact(const std::function<bool()>& change);
    // For a change that the user is told of: one line on what went wrong, empty when it is stored. Without a store it
    // is empty too and nothing runs, since a missing store is no error and its writes do nothing.
    KXString TryTransact(const std::function<bool()>& change);

    // A text as the bytes that are stored, which need not be UTF-8. False when there is none.
    bool GetTextBytes(const wchar_t* name, std::string& bytes) const;
    int SetTextBytes(const wchar_t* name, std::string_view bytes);

private:
    std::unique_ptr<IOptionsHelper> m_pOptions;
};

// Lets another module fill one of this module's buffers.
class KXDllBuffer final : public IKXDllBuffer
{
public:
    explicit KXDllBuffer(KXBuffer* buffer) : m_pBuffer(buffer) {}

    void SetSize(int64_t size) const override;
    unsigned char* GetBuffer() const override;
    int64_t GetBufferBytes() const override;

private:
    KXBuffer* m_pBuffer;
};
