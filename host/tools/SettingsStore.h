#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <variant>
#include <vector>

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
    //
    // A change goes where the store's path leads as it is stored: where the file, its log or the log's index was
    // removed or replaced meanwhile, the change is made anew in the store that the path now leads to, made anew
    // where there is none, as the next command would find it. A store that could only be read, or only be kept in
    // memory, is opened afresh for each change, since it, or what kept it from being written, may be gone by now.
    bool Transact(const std::function<bool()>& change);

    // Transact for a change that the user asked for and is told of: the answer is the line on what went wrong, empty
    // when it is stored. Each such try waits afresh for another program's lock. A failure is kept as the store's
    // problem until a later try goes through.
    std::string TryTransact(const std::function<bool()>& change);

    // One line on the first thing that went wrong, naming the file; empty while nothing has.
    std::string GetProblem() const;

private:
    enum class EProblem
    {
        CannotRead,
        CannotWrite,
        Locked,
    };

    struct Identity
    {
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const Identity&) const = default;
    };

    bool OpenStore(const std::vector<std::string>& stale);
    bool OpenFile(const std::string& folder, const std::string& path);
    void RememberFiles(const std::string& path);
    bool GetIsMoved() const;
    bool Reopen();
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
    // The store that is open for changes, and the files of it and of its log, as they were opened; the path is empty
    // for a store that is only read or only in memory.
    std::string m_strPath;
    std::array<std::optional<Identity>, 3> m_Files;
    // How many things have gone wrong, which a transaction counts on to take nothing of a change whose steps failed.
    int m_nFailures = 0;
    std::string m_strProblem;
    // The line on the last thing that went wrong.
    std::string m_strLastProblem;
    // The problem as it was before a try that failed, which a try that goes through puts back.
    std::optional<std::string> m_ProblemBeforeTries;
    // Why a store that can be read cannot be changed; empty when it can.
    std::string m_strReadOnly;
    // Why there is no store but one in memory, whose changes are lost; empty when there is one.
    std::string m_strUnstored;

    // What is left of the time to wait for other programs' locks, given back whole when a change goes through.
    std::chrono::steady_clock::duration m_Patience;
    std::chrono::steady_clock::time_point m_WaitStart;
    bool m_bWaited = false;
};
