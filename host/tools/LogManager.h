#pragma once

#include "core/app/KXTimer.h"
#include "core/services/ILogManager.h"

// Writes to standard error, each line with the milliseconds since the library was loaded.
class LogManager final : public ILogManager
{
public:
    void SetCategories(int categories) override { m_nCategories = categories; }
    int GetCategories() override { return m_nCategories; }
    void Log(int category, const wchar_t* context, const wchar_t* format, Arguments arguments, int count) override;
    void Log(int category, const wchar_t* context, const char* format, Arguments arguments, int count) override;

private:
    std::atomic<int> m_nCategories = 0;
    KXTimer m_Timer;
};
