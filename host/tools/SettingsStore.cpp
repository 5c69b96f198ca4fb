#include "host/tools/SettingsStore.h"

#include "core/app/CLogHelper.h"
#include "core/text/KXCharacterHelper.h"
#include "core/text/KXString.h"
#include "host/tools/Descriptor.h"
#include "host/tools/Folders.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

constexpr const char* kFileName = "settings.db";

// However long another program keeps the store locked, a command waits no longer than this in all.
constexpr auto kLockPatience = std::chrono::seconds(3);
constexpr auto kLockPoll = std::chrono::milliseconds(5);

// The table comes first, so that a run that ends before the set-up is done leaves an empty file. With a write-ahead
// log readers never wait for a writer, and a change costs no flush to the disk.
constexpr const char* kSetUp = R"(
    PRAGMA synchronous = NORMAL;
    CREATE TABLE IF NOT EXISTS settings (
        all_users INTEGER NOT NULL,
        key TEXT NOT NULL COLLATE NOCASE,
        name TEXT NOT NULL COLLATE NOCASE,
        value,
        PRIMARY KEY (all_users, key, name)
    ) WITHOUT ROWID;
    PRAGMA journal_mode = WAL;
)";

// The store itself and the two files of its log, which belong to it alone.
constexpr std::array<const char*, 3> kFileSuffixes = {"", "-wal", "-shm"};

// However often the store is replaced while a change is made, the change is tried no more often than this.
constexpr int kMostMoves = 3;

// The columns of the table above, with their places in its key.
constexpr const char* kColumns = "all_users 1,key 2,name 3,value 0";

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

// The first column of the first row, which is null when there is none or it is NULL.
bool Query(sqlite3* database, const char* sql, std::optional<std::string>& first)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(database, sql, -1, &statement, nullptr) != SQLITE_OK)
        return false;
    const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> owner(statement, sqlite3_finalize);

    first.reset();
    const int result = sqlite3_step(statement);
    if (result == SQLITE_ROW && sqlite3_column_type(statement, 0) != SQLITE_NULL)
        first = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    return result == SQLITE_ROW || result == SQLITE_DONE;
}

bool GetMayAccess(const std::string& path, int mode)
{
    return faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0;
}

// Without the index of its log, which SQLite would otherwise make beside a store that it only reads, and which a
// folder on a read-only volume cannot take. Only for a store that has no log, which nobody is changing.
int OpenToRead(const std::string& path, sqlite3** database, bool withoutIndex)
{
    std::string name = path;
    if (withoutIndex)
    {
        // Every byte of the name as it was, "?" and "#" included, which the URI would read as its own.
        KXString encoded(KXCharacterHelper::DecodeFileSystemName(path));
        encoded.Hexify();
        name = "file:" + encoded.ToUTF8() + "?immutable=1";
    }
    return sqlite3_open_v2(name.c_str(), database, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI,
                           nullptr);
}

// Reading a database in write-ahead mode makes its log and its index beside it, when they are not there.
std::vector<std::string> GetMissingSideFiles(const std::string& path)
{
    std::vector<std::string> missing;
    for (const char* suffix : {"-wal", "-shm"})
    {
        if (access((path + suffix).c_str(), F_OK) != 0)
            missing.push_back(path + suffix);
    }
    return missing;
}

// The log comes first, and is removed only while it is empty, so that no change is lost; its index goes with it.
void RemoveSideFiles(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths)
    {
        struct stat status = {};
        const bool log = path.ends_with("-wal");
        if (lstat(path.c_str(), &status) == 0 && (!S_ISREG(status.st_mode) || (log && status.st_size > 0)))
            return;
        unlink(path.c_str());
    }
}

} // namespace

SettingsStore::SettingsStore() : m_Patience(kLockPatience) {}

SettingsStore::~SettingsStore()
{
    sqlite3_close(m_pDatabase);
}

bool SettingsStore::Open()
{
    return OpenStore({});
}

// `stale` are files of a store that is gone, which are not to be taken as the log of the one that is opened.
bool SettingsStore::OpenStore(const std::vector<std::string>& stale)
{
    const std::lock_guard lock(m_Mutex);
    if (m_pDatabase)
        return true;

    const std::string folder = GetSettingsFolder();
    if (!MakeFolders(folder))
        return OpenEmpty(std::string("its folder cannot be made: ") + std::strerror(errno));

    // SQLite fails rather than waits when two processes switch a new database to its log, so they take turns.
    const Descriptor turn(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    TEMP_FAILURE_RETRY(flock(turn.Get(), LOCK_EX));
    for (const std::string& path : stale)
        unlink(path.c_str());
    const bool opened = OpenFile(folder, folder + kFileName);

    // Closing would not be enough while a child that another thread has forked holds a copy of the descriptor.
    flock(turn.Get(), LOCK_UN);
    return opened;
}

bool SettingsStore::OpenFile(const std::string& folder, const std::string& path)
{
    struct stat status = {};
    const bool exists = stat(path.c_str(), &status) == 0;
    if (exists && !S_ISREG(status.st_mode))
        return Fail(EProblem::CannotRead, S_ISDIR(status.st_mode) ? "it is a folder" : "it is not a file");
    if (exists && !GetMayAccess(path, R_OK))
        return Fail(EProblem::CannotRead, std::strerror(errno));

    // The database is changed in place, and its log is kept beside it. One that can only be read still answers, and
    // only a change fails.
    if ((exists && !GetMayAccess(path, W_OK)) || !GetMayAccess(folder, W_OK))
    {
        if (!exists || status.st_size == 0)
            return OpenEmpty(std::strerror(errno));
        m_strReadOnly = std::strerror(errno);
    }
    // Without a log, nobody is changing the store, and a reader leaves nothing beside it.
    const std::vector<std::string> missing = GetMissingSideFiles(path);
    const bool withoutIndex =
        !m_strReadOnly.empty() && std::find(missing.begin(), missing.end(), path + "-wal") != missing.end();

    bool checkAsWriter = false;
    // An empty file is one that a run left before it set it up. A file that is refused keeps nothing of the look.
    if (exists && status.st_size > 0)
    {
        if (!CheckFile(path, withoutIndex, checkAsWriter))
        {
            RemoveSideFiles(missing);
            return false;
        }
    }

    if (!m_strReadOnly.empty())
    {
        if (OpenToRead(path, &m_pDatabase, withoutIndex) == SQLITE_OK)
        {
            WatchLocks(m_pDatabase);
            return true;
        }
    }
    else if (sqlite3_open_v2(path.c_str(), &m_pDatabase,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK)
    {
        WatchLocks(m_pDatabase);
        if (checkAsWriter && !CheckStore(m_pDatabase))
        {
            sqlite3_close(std::exchange(m_pDatabase, nullptr));
            return false;
        }
        m_bWaited = false;
        const bool setUp = sqlite3_exec(m_pDatabase, kSetUp, nullptr, nullptr, nullptr) == SQLITE_OK;
        Account(/*changed=*/setUp);
        if (setUp)
        {
            RememberFiles(path);
            return true;
        }
    }
    Fail(m_pDatabase, /*reading=*/false);
    sqlite3_close(std::exchange(m_pDatabase, nullptr));
    return false;
}

void SettingsStore::RememberFiles(const std::string& path)
{
    m_strPath = path;
    for (size_t file = 0; file < kFileSuffixes.size(); ++file)
    {
        struct stat status = {};
        m_Files[file].reset();
        if (stat((path + kFileSuffixes[file]).c_str(), &status) == 0)
            m_Files[file] = Identity{status.st_dev, status.st_ino};
    }
}

// Whether the path of the store, or of a file of its log, leads elsewhere than to the file that this connection holds.
// SQLite compares the file that it opened with the one that its path leads to now.
bool SettingsStore::GetIsMoved() const
{
    if (m_strPath.empty())
        return false;
    int moved = 0;
    if (sqlite3_file_control(m_pDatabase, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved)
        return true;
    for (size_t file = 0; file < kFileSuffixes.size(); ++file)
    {
        struct stat status = {};
        if (m_Files[file] && (stat((m_strPath + kFileSuffixes[file]).c_str(), &status) != 0 ||
                              Identity{status.st_dev, status.st_ino} != *m_Files[file]))
            return true;
    }
    return false;
}

// The connection goes without writing its log into the store, nor removing a log by its name, since the name may lead
// to another store's by now. The files of its log that are still where they were belong to a store that is gone, and go
// with it; where only the log is gone, the store stays.
bool SettingsStore::Reopen()
{
    std::vector<std::string> stale;
    struct stat status = {};
    const bool storeGone =
        stat(m_strPath.c_str(), &status) != 0 || !m_Files[0] || Identity{status.st_dev, status.st_ino} != *m_Files[0];
    for (size_t file = 1; storeGone && file < kFileSuffixes.size(); ++file)
    {
        const std::string path = m_strPath + kFileSuffixes[file];
        if (m_Files[file] && stat(path.c_str(), &status) == 0 &&
            Identity{status.st_dev, status.st_ino} == *m_Files[file])
            stale.push_back(path);
    }
    sqlite3_db_config(m_pDatabase, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(std::exchange(m_pDatabase, nullptr));
    m_strPath.clear();
    m_Files = {};
    m_strReadOnly.clear();
    m_strUnstored.clear();
    return OpenStore(stale);
}

// Where there is no store and none can be made, what is read is what nothing has stored, as from an empty store that
// only this process sees. A change lands there too, so that what the process reads stays whole, but it is kept as the
// store's problem, and every command that has to store it fails.
bool SettingsStore::OpenEmpty(const std::string& reason)
{
    if (sqlite3_open_v2(":memory:", &m_pDatabase, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK ||
        sqlite3_exec(m_pDatabase, kSetUp, nullptr, nullptr, nullptr) != SQLITE_OK)
    {
        sqlite3_close(std::exchange(m_pDatabase, nullptr));
        return Fail(EProblem::CannotWrite, reason);
    }
    m_strUnstored = reason;
    return true;
}

// Only reads, so that a file that is not a store of ours stays as it was.
bool SettingsStore::CheckFile(const std::string& path, bool withoutIndex, bool& needsWriter)
{
    sqlite3* database = nullptr;
    const int opened = OpenToRead(path, &database, withoutIndex);
    const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> owner(database, sqlite3_close);
    if (opened != SQLITE_OK)
        return Fail(database, /*reading=*/true);
    WatchLocks(database);

    // A process that was killed while it wrote leaves its journal, or the index of its log, for the next writer to
    // mend, which a reader cannot. The writer then makes the same check.
    std::optional<std::string> tables;
    if (CountTables(database, tables))
        return CheckTables(database, tables);
    const int error = sqlite3_extended_errcode(database);
    needsWriter = m_strReadOnly.empty() && (error == SQLITE_READONLY_ROLLBACK || error == SQLITE_READONLY_RECOVERY ||
                                            error == SQLITE_READONLY_CANTINIT);
    return needsWriter || Fail(database, /*reading=*/true);
}

bool SettingsStore::CheckStore(sqlite3* database)
{
    std::optional<std::string> tables;
    return CountTables(database, tables) ? CheckTables(database, tables) : Fail(database, /*reading=*/true);
}

bool SettingsStore::CountTables(sqlite3* database, std::optional<std::string>& count)
{
    m_bWaited = false;
    const bool read = Query(database, "SELECT count(*) FROM sqlite_master", count);
    Account(/*changed=*/false);
    return read;
}

bool SettingsStore::CheckTables(sqlite3* database, const std::optional<std::string>& count)
{
    // A database without anything in it has nothing to lose.
    if (count == "0")
        return true;

    std::optional<std::string> answer;
    if (!Query(database,
               "SELECT group_concat(name || ' ' || pk) FROM "
               "(SELECT name, pk FROM pragma_table_info('settings') ORDER BY cid)",
               answer))
        return Fail(database, /*reading=*/true);
    if (!answer)
        return Fail(EProblem::CannotRead, "it holds no table of settings");
    if (answer != kColumns)
        return Fail(EProblem::CannotRead, "its table of settings has other columns");

    if (!Query(database, "PRAGMA quick_check", answer))
        return Fail(database, /*reading=*/true);
    return answer == "ok" || Fail(EProblem::CannotRead, "it is damaged");
}

bool SettingsStore::Execute(const char* sql, std::initializer_list<Parameter> parameters, const RowHandler& onRow)
{
    const std::lock_guard lock(m_Mutex);
    // A store that went while it was changed is made anew by the next command that uses it.
    if (!m_pDatabase && !Open())
        return false;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_pDatabase, sql, -1, &statement, nullptr) != SQLITE_OK)
        return Fail(m_pDatabase, /*reading=*/true);
    std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> owner(statement, sqlite3_finalize);
    // A change outside a transaction checks, as one within, that it goes where the store is.
    if (!m_strPath.empty() && sqlite3_get_autocommit(m_pDatabase) != 0 && statement &&
        sqlite3_stmt_readonly(statement) == 0)
    {
        owner.reset();
        return Transact([&] { return Execute(sql, parameters, onRow); });
    }

    int index = 0;
    for (const Parameter& parameter : parameters)
    {
        if (Bind(statement, ++index, parameter) != SQLITE_OK)
            return Fail(m_pDatabase, /*reading=*/true);
    }

    int result = SQLITE_OK;
    m_bWaited = false;
    while ((result = sqlite3_step(statement)) == SQLITE_ROW)
        onRow(statement);

    const bool reading = sqlite3_stmt_readonly(statement) != 0;
    Account(/*changed=*/result == SQLITE_DONE && !reading);
    if (result == SQLITE_DONE && !reading && !m_strUnstored.empty())
        Fail(EProblem::CannotWrite, m_strUnstored);
    return result == SQLITE_DONE || Fail(m_pDatabase, reading);
}

bool SettingsStore::Transact(const std::function<bool()>& change)
{
    const std::lock_guard lock(m_Mutex);
    if (!m_pDatabase && !Open())
        return false;
    // Within a transaction already, the change is a part of that one.
    if (sqlite3_get_autocommit(m_pDatabase) == 0)
        return change();

    // What kept a store that could only be read from being written, or the store itself, may be gone by now.
    if ((!m_strReadOnly.empty() || !m_strUnstored.empty()) && !Reopen())
        return false;

    const auto rollBack = [](sqlite3* database) {
        if (sqlite3_get_autocommit(database) == 0)
            sqlite3_exec(database, "ROLLBACK", nullptr, nullptr, nullptr);
    };
    for (int attempt = 1;; ++attempt)
    {
        // Taking the write lock first, a reader of what another connection is about to change waits for it.
        m_bWaited = false;
        const bool begun = sqlite3_exec(m_pDatabase, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        Account(/*changed=*/false);
        if (!begun)
            return Fail(m_pDatabase, /*reading=*/false);

        // Whatever leaves early, a failed step or an exception, takes nothing of the change along.
        std::unique_ptr<sqlite3, void (*)(sqlite3*)> rollback(m_pDatabase, rollBack);
        const int failures = m_nFailures;
        if (!change() || m_nFailures != failures)
            return false;
        // The lock is held, so nobody of ours changes the files now; a hand that removes them may.
        if (GetIsMoved())
        {
            rollback.reset();
            if (attempt == kMostMoves)
                return Fail(EProblem::CannotWrite, "it is removed or replaced again and again");
            if (!Reopen())
                return false;
            continue;
        }
        m_bWaited = false;
        const bool committed = sqlite3_exec(m_pDatabase, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        Account(/*changed=*/committed);
        return committed || Fail(m_pDatabase, /*reading=*/false);
    }
}

std::string SettingsStore::TryTransact(const std::function<bool()>& change)
{
    const std::lock_guard lock(m_Mutex);
    const std::string problem = m_strProblem;
    const int failures = m_nFailures;
    m_Patience = kLockPatience;
    if (Transact(change))
    {
        if (m_ProblemBeforeTries)
            m_strProblem = *std::exchange(m_ProblemBeforeTries, std::nullopt);
        return {};
    }
    if (!m_ProblemBeforeTries)
        m_ProblemBeforeTries = problem;
    if (m_nFailures == failures)
        Fail(EProblem::CannotWrite);
    return m_strLastProblem;
}

std::string SettingsStore::GetProblem() const
{
    const std::lock_guard lock(m_Mutex);
    return m_strProblem;
}

void SettingsStore::WatchLocks(sqlite3* database)
{
    sqlite3_busy_handler(database, OnLocked, this);
}

int SettingsStore::OnLocked(void* store, int)
{
    auto& self = *static_cast<SettingsStore*>(store);
    const Clock::time_point now = Clock::now();
    if (!self.m_bWaited)
    {
        self.m_bWaited = true;
        self.m_WaitStart = now;
    }
    const Clock::duration left = self.m_Patience - (now - self.m_WaitStart);
    if (left <= Clock::duration::zero())
        return 0;
    std::this_thread::sleep_for(std::min<Clock::duration>(left, kLockPoll));
    return 1;
}

void SettingsStore::Account(bool changed)
{
    if (m_bWaited)
        m_Patience = std::max(Clock::duration::zero(), m_Patience - (Clock::now() - m_WaitStart));
    m_bWaited = false;

    // The lock is free again.
    if (changed)
        m_Patience = kLockPatience;
}

bool SettingsStore::Fail(sqlite3* database, bool reading)
{
    const int error = sqlite3_errcode(database) & 0xff;
    if (error == SQLITE_BUSY || error == SQLITE_LOCKED)
        return Fail(EProblem::Locked);
    if (error == SQLITE_READONLY && !m_strReadOnly.empty())
        return Fail(EProblem::CannotWrite, m_strReadOnly);
    const bool unreadable = reading || error == SQLITE_NOTADB || error == SQLITE_CORRUPT;
    return Fail(unreadable ? EProblem::CannotRead : EProblem::CannotWrite,
                database ? sqlite3_errmsg(database) : sqlite3_errstr(SQLITE_NOMEM));
}

bool SettingsStore::Fail(EProblem problem, const std::string& reason)
{
    std::string line = "the settings in " + GetSettingsFolder() + kFileName;
    switch (problem)
    {
    case EProblem::CannotRead:
        line += " cannot be read";
        break;
    case EProblem::CannotWrite:
        line += " cannot be written";
        break;
    case EProblem::Locked:
        line += " are locked by another program";
        break;
    }
    if (!reason.empty())
        line += ": " + reason;

    CLogHelper(LOG_CATEGORY_CORE, "SettingsStore").Log("%s", line);
    ++m_nFailures;
    m_strLastProblem = line;
    if (m_strProblem.empty())
        m_strProblem = line;
    return false;
}
