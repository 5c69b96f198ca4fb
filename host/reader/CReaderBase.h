#pragma once

#include "core/containers/KXPropertyMap.h"
#include "core/services/IKXReader.h"

#include <atomic>
#include <mutex>

// What every stream has: its options, its information and the means to be closed from another thread.
class CReaderBase : public IKXReader
{
public:
    KXXString GetInfo(const wchar_t* name) override;
    void SetParameters(const wchar_t* parameters) override;
    void SetOption(const wchar_t* name, const wchar_t* value) override;
    bool GetIsClosed() override { return m_bClosed; }

protected:
    KXString GetOption(const wchar_t* name) const { return m_Options.GetProperty(name); }
    bool GetIsOptionOn(const wchar_t* name) const { return m_Options.GetPropertyInt(name, 0) != 0; }
    void SetInfo(const wchar_t* name, const char* utf8);

    // Records the reason and gives false, leaving errno as it was.
    bool Fail(const char* reason);

    // Held by every operation on the open stream. Close raises the flag and wakes a blocked one before it waits here.
    std::mutex m_Mutex;
    std::atomic<bool> m_bClosed = false;

private:
    KXPropertyMap m_Options;
    KXPropertyMap m_Info;
};
