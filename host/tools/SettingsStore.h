#pragma once

#include <chrono>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

// The user's database of settings, one table: settings(all_users, key, name, value).
// Any number of threads and processes may use it at once. A file that is not such a database is never changed.
class SettingsStore
{
public:
    struct Binary
    {
        std::string_view bytes;
    };

    using Parameter = std::variant<int, std::string_view, Binary>;
    using RowHandler = std::function<void(sqlite3_stmt*)>;

    SettingsStore();
    ~SettingsStore();

    // Creates the database when there is none. Cheap once it has succeeded.
    bool Open();

    // Runs one statement as one transaction. A failure is logged and kept as the store's problem.
    bool Execute(const char* sql, std::initializer_list<Parameter> parameters, const RowHandler& onRow = {});

    // Runs `change`, whose statements may come from any key, in one write transaction begun at once, so that no other
    // connection changes the store between what it reads and what it writes; another program's lock is waited for as
    // for one statement. The change is stored when `change` answers true and every step went through.
    bool Transact(const std::function<bool()>& change);

    // One line on the first thing that went wrong, naming the file; empty while nothing has.
    std::string GetProblem() const;

private:
    enum class EProblem
    {
        CannotRead,
        CannotWrite,
        Locked,
    };

    bool OpenFile(const std::string& folder, const std::string& path);
    bool OpenEmpty(const std::string& reason);
    bool CheckFile(const std::string& path, bool withoutIndex, bool& needsWriter);
    bool CheckStore(sqlite3* database);
    bool CountTables(sqlite3* database, std::optional<std::string>& count);
    bool CheckTables(sqlite3* database, const std::optional<std::string>& count);
    void WatchLocks(sqlite3* database);
    void Account(bool changed);
    bool Fail(sqlite3* database, bool reading);
    bool Fail(EProblem problem, const std::string& reason = {});
    static int OnLocked(void* store, int attempts);

    // Held through a transaction, so that another thread's statement waits rather than joins it.
    mutable std::recursive_mutex m_Mutex;
    sqlite3* m_pDatabase = nullptr;
    std::string m_strProblem;
    // Why a store that can be read cannot be changed; empty when it can.
    std::string m_strReadOnly;
    // Why there is no store but one in memory, whose changes are lost; empty when there is one.
    std::string m_strUnstored;

    // What is left of the time to wait for other programs' locks, given back whole when a change goes through.
    std::chrono::steady_clock::duration m_Patience;
    std::chrono::steady_clock::time_point m_WaitStart;
    bool m_bWaited = false;
};
