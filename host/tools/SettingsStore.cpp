#include "host/tools/SettingsStore.h"

#include "core/app/CLogHelper.h"
#include "host/tools/Descriptor.h"
#include "host/tools/Folders.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sqlite3.h>
#include <sys/file.h>

namespace
{

constexpr int kBusyTimeoutMS = 60'000;

// With a write-ahead log readers never wait for a writer, and a change costs no flush to the disk.
constexpr const char* kSetUp = R"(
    PRAGMA synchronous = NORMAL;
    PRAGMA journal_mode = WAL;
    CREATE TABLE IF NOT EXISTS settings (
        all_users INTEGER NOT NULL,
        key TEXT NOT NULL COLLATE NOCASE,
        name TEXT NOT NULL COLLATE NOCASE,
        value,
        PRIMARY KEY (all_users, key, name)
    ) WITHOUT ROWID;
)";

// SQLite takes a null pointer for NULL, even with a length of 0.
const char* GetData(std::string_view bytes)
{
    return bytes.empty() ? "" : bytes.data();
}

int Bind(sqlite3_stmt* statement, int index, const SettingsStore::Parameter& parameter)
{
    if (const auto* text = std::get_if<std::string_view>(&parameter))
        return sqlite3_bind_text64(statement, index, GetData(*text), text->size(), SQLITE_STATIC, SQLITE_UTF8);
    if (const auto* binary = std::get_if<SettingsStore::Binary>(&parameter))
        return sqlite3_bind_blob64(statement, index, GetData(binary->bytes), binary->bytes.size(), SQLITE_STATIC);
    return sqlite3_bind_int(statement, index, std::get<int>(parameter));
}

} // namespace

SettingsStore::~SettingsStore()
{
    sqlite3_close(m_pDatabase);
}

bool SettingsStore::Open()
{
    const std::lock_guard lock(m_Mutex);
    if (m_pDatabase)
        return true;

    const std::string folder = GetSettingsFolder();
    MakeFolders(folder);

    // SQLite fails rather than waits when two processes switch a new database to its log, so they take turns.
    const Descriptor turn(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    TEMP_FAILURE_RETRY(flock(turn.Get(), LOCK_EX));

    constexpr int kFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2((folder + "settings.db").c_str(), &m_pDatabase, kFlags, nullptr) != SQLITE_OK ||
        sqlite3_busy_timeout(m_pDatabase, kBusyTimeoutMS) != SQLITE_OK ||
        sqlite3_exec(m_pDatabase, kSetUp, nullptr, nullptr, nullptr) != SQLITE_OK)
    {
        Fail();
        sqlite3_close(std::exchange(m_pDatabase, nullptr));
    }

    // Closing would not be enough while a child that another thread has forked holds a copy of the descriptor.
    flock(turn.Get(), LOCK_UN);
    return m_pDatabase != nullptr;
}

bool SettingsStore::Execute(const char* sql, std::initializer_list<Parameter> parameters, const RowHandler& onRow)
{
    const std::lock_guard lock(m_Mutex);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_pDatabase, sql, -1, &statement, nullptr) != SQLITE_OK)
        return Fail();
    const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> owner(statement, sqlite3_finalize);

    int index = 0;
    for (const Parameter& parameter : parameters)
    {
        if (Bind(statement, ++index, parameter) != SQLITE_OK)
            return Fail();
    }

    int result = SQLITE_OK;
    while ((result = sqlite3_step(statement)) == SQLITE_ROW)
        onRow(statement);
    return result == SQLITE_DONE || Fail();
}

bool SettingsStore::Fail() const
{
    CLogHelper(LOG_CATEGORY_CORE, "SettingsStore").Log("%s: %s", GetSettingsFolder(), sqlite3_errmsg(m_pDatabase));
    return false;
}
