/*
 * Puts the program's settings store, an SQLite file, into states it may meet in use and checks the
 * error text, the exit status and what is left on disk. The fixture points XDG_CONFIG_HOME at a
 * temporary folder, which the started commands inherit, so the store a test prepares is the one
 * they open. Python scripts, run as separate processes, make damaged stores, leave a half-done
 * transaction or hold a lock. After failures the tests compare the store's bytes or list the
 * folders, so that stray journals and partial output show.
 */
#include "tests/support/Program.h"

#include <csignal>
#include <filesystem>
#include <unistd.h>

using namespace test;
using testing::ElementsAre;

namespace
{

// Python's own SQLite, so that nothing of ours makes these files.
constexpr const char* kMakeStore = R"py(
import os, random, sqlite3, sys
kind, path = sys.argv[1:]
def make(*statements):
    with sqlite3.connect(path) as store:
        for statement in statements:
            store.execute(statement)
    store.close()
ours = ('CREATE TABLE settings (all_users INTEGER NOT NULL, key TEXT NOT NULL COLLATE NOCASE, '
        'name TEXT NOT NULL COLLATE NOCASE, value, PRIMARY KEY (all_users, key, name)) WITHOUT ROWID')
if kind == 'random bytes':
    open(path, 'wb').write(random.Random(1).randbytes(5000))
elif kind == 'header and garbage':
    open(path, 'wb').write(b'SQLite format 3\0' + random.Random(2).randbytes(8176))
elif kind == 'damaged pages':
    make('PRAGMA journal_mode = WAL', ours, *["INSERT INTO settings VALUES (0, 'Key', 'Value %d', 'x')" % i for i in range(300)])
    data = bytearray(open(path, 'rb').read())
    data[4096:] = random.Random(3).randbytes(len(data) - 4096)
    open(path, 'wb').write(data)
elif kind == 'truncated':
    make(ours, *["INSERT INTO settings VALUES (0, 'Key', 'Value %d', '%s')" % (i, 'x' * 200) for i in range(300)])
    os.truncate(path, 4096 + 1000)
elif kind == 'other columns':
    make('CREATE TABLE settings (name TEXT, value TEXT)', "INSERT INTO settings VALUES ('a', 'b')")
elif kind == 'another program':
    make('CREATE TABLE songs (title TEXT)', "INSERT INTO songs VALUES ('one')")
elif kind == 'folder':
    os.mkdir(path)
)py";

// Is killed in the middle of a change, with its journal left for the next writer to roll back, as a first run that is
// killed while it sets the store up leaves it.
constexpr const char* kKillWhileWriting = R"py(
import os, signal, sqlite3, sys
store = sqlite3.connect(sys.argv[1], isolation_level=None)
store.execute('PRAGMA journal_mode = DELETE')
store.execute('CREATE TABLE IF NOT EXISTS settings (all_users INTEGER NOT NULL, key TEXT NOT NULL COLLATE NOCASE, '
              'name TEXT NOT NULL COLLATE NOCASE, value, PRIMARY KEY (all_users, key, name)) WITHOUT ROWID')
store.execute('PRAGMA cache_size = 1')
store.execute('BEGIN')
for i in range(2000):
    store.execute("INSERT INTO settings VALUES (0, 'Killed', ?, ?)", ('Value %d' % i, 'x' * 100))
os.kill(os.getpid(), signal.SIGKILL)
)py";

// Holds a write transaction open on the store until it is killed.
constexpr const char* kHoldStore = R"(
import sqlite3, sys, time
store = sqlite3.connect(sys.argv[1], isolation_level=None)
store.execute('BEGIN IMMEDIATE')
print('held', flush=True)
time.sleep(3600)
)";

class SettingsFile : public ProgramTest
{
protected:
    // The body runs after m_Config is constructed, so the path is there; child processes receive
    // the variable through the environment.
    SettingsFile() { setenv("XDG_CONFIG_HOME", m_Config.Path().c_str(), 1); }
    ~SettingsFile() override { unsetenv("XDG_CONFIG_HOME"); }

    // Every command that reads or writes the store.
    std::vector<Command> GetCommands() const
    {
        return {Orvane({"register"}),        Orvane({"unregister"}), Orvane({"list"}),
                Orvane({"options", "flac"}), Encode("out.flac"),     Encode("out.mp3")};
    }

    // Bounded, however long the other program keeps its lock.
    static Outcome RunToTheEnd(const Command& command)
    {
        Process process(command);
        EXPECT_TRUE(WaitUntil([&] { return process.HasEnded(); })) << command[1];
        return process.Wait();
    }

    TempFolder m_Config;
    // Initialised from m_Config and so declared after it. The orvane folder is not created here;
    // tests that need it make it.
    const std::string m_strStore = m_Config / "orvane/settings.db";
};

TEST_F(SettingsFile, ADamagedStoreIsNamedAndLeftByteForByte)
{
    WriteInput();
    // Each name has to match a branch of kMakeStore, which makes nothing for a name it does not
    // know.
    for (const char* kind : {"random bytes", "header and garbage", "damaged pages", "truncated", "other columns",
                             "another program", "folder"})
    {
        SCOPED_TRACE(kind);
        std::filesystem::remove_all(m_Config / "orvane");
        std::filesystem::create_directories(m_Config / "orvane");
        Python(kMakeStore, {kind, m_strStore});
        const bool folder = std::filesystem::is_directory(m_strStore);
        const std::string before = folder ? "" : ReadFile(m_strStore);

        // All the commands meet the same file, which is not restored in between, so a change by
        // one of them is still there for the comparison below.
        for (const Command& command : GetCommands())
        {
            SCOPED_TRACE(command[1]);
            ExpectFailure(test::Run(command), "the settings in " + m_strStore + " cannot be read");
        }
        // The store with damaged pages is in WAL mode, and opening such a file can create -wal and
        // -shm files beside it; none of them may remain.
        EXPECT_THAT(ListFolder(m_Config / "orvane"), ElementsAre("settings.db"));
        if (folder)
            EXPECT_TRUE(std::filesystem::is_empty(m_strStore));
        else
            EXPECT_TRUE(ReadFile(m_strStore) == before);
    }
    EXPECT_THAT(m_Folder.List(), ElementsAre("in.wav"));
}

// What a first run leaves when it ends before it set the file up.
TEST_F(SettingsFile, AnEmptyFileIsAStoreStillToBeSetUp)
{
    // SQLite takes a file of zero bytes as a valid, empty database, unlike the damaged kinds
    // above.
    WriteFile(m_strStore, "");
    Output(Orvane({"register"}));
    EXPECT_THAT(Output(Orvane({"list"})), testing::HasSubstr("flac"));
}

// As in a folder that is the user's own on a read-only volume: what needs no change runs, and what does says why not.
TEST_F(SettingsFile, AStoreThatCannotBeWrittenFailsEveryChangeOnly)
{
    WriteInput();
    // Has to come before the permissions change: with the plug-in already registered, the FLAC
    // encode below has nothing to record and succeeds.
    Output(Orvane({"register"}));
    const std::string before = ReadFile(m_strStore);
    std::filesystem::permissions(m_strStore, std::filesystem::perms::owner_read);
    // The folder matters as well as the file, because SQLite creates its journal beside the
    // database.
    std::filesystem::permissions(m_Config / "orvane",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);

    // The superuser is held to the permissions too.
    const Command unprivileged =
        geteuid() == 0 ? Command{"setpriv", "--bounding-set=-dac_override,-fowner"} : Command{};
    // Joining an empty command leaves the call as it is. For the superuser, setpriv takes away the
    // capabilities that pass over file permissions and ownership, so the checks hold under either
    // user.
    EXPECT_THAT(Output(Join(unprivileged, Orvane({"list"}))), testing::HasSubstr("Quality=6"));
    Output(Join(unprivileged, Encode("out.flac")));
    // The first MP3 records where lame is.
    for (const Command& command : {Orvane({"register"}), Orvane({"unregister"}), Encode("out.mp3")})
    {
        SCOPED_TRACE(command[1]);
        ExpectFailure(test::Run(Join(unprivileged, command)),
                      "the settings in " + m_strStore + " cannot be written: Permission denied");
    }
    // Deleting a file needs write permission on its folder, not on the file, so the store itself
    // can stay read-only.
    std::filesystem::permissions(m_Config / "orvane", std::filesystem::perms::owner_all);
    EXPECT_TRUE(ReadFile(m_strStore) == before);
    EXPECT_THAT(ListFolder(m_Config / "orvane"), ElementsAre("settings.db"));
    EXPECT_THAT(m_Folder.List(), ElementsAre("in.wav", "out.flac"));
}

// Where no store is and none can be made, a change says why, and a list shows the defaults.
TEST_F(SettingsFile, WhereNoStoreCanBeMadeAChangeSaysWhyAndAListRuns)
{
    const Command unprivileged =
        geteuid() == 0 ? Command{"setpriv", "--bounding-set=-dac_override,-fowner"} : Command{};
    const auto readOnly = std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec;
    std::filesystem::permissions(m_Config.Path(), readOnly);
    // Here the orvane folder itself is missing; in the second half it exists but takes no new
    // file, and the message then lacks the part about the folder.
    ExpectFailure(test::Run(Join(unprivileged, Orvane({"register"}))),
                  "the settings in " + m_strStore + " cannot be written: its folder cannot be made: Permission denied");
    EXPECT_THAT(Output(Join(unprivileged, Orvane({"list"}))), testing::HasSubstr("Quality=6"));
    std::filesystem::permissions(m_Config.Path(), std::filesystem::perms::owner_all);
    EXPECT_TRUE(m_Config.List().empty());

    // A folder without a store.
    std::filesystem::create_directory(m_Config / "orvane");
    std::filesystem::permissions(m_Config / "orvane", readOnly);
    EXPECT_THAT(Output(Join(unprivileged, Orvane({"list"}))), testing::HasSubstr("Quality=6"));
    WriteInput();
    // Unlike in the test before, nothing is registered yet, so even a FLAC encode has to write.
    ExpectFailure(test::Run(Join(unprivileged, Encode("out.flac"))),
                  "the settings in " + m_strStore + " cannot be written: Permission denied");
    std::filesystem::permissions(m_Config / "orvane", std::filesystem::perms::owner_all);
    EXPECT_TRUE(ListFolder(m_Config / "orvane").empty());
    EXPECT_THAT(m_Folder.List(), ElementsAre("in.wav"));
}

TEST_F(SettingsFile, AChangeThatAKilledWriterLeftIsUndoneByTheNextRun)
{
    std::filesystem::create_directories(m_Config / "orvane");
    // A process ended by a signal is reported as 128 plus the signal's number, here 128 + 9 = 137.
    // The script's cache of one page makes SQLite write uncommitted rows to the file before the
    // kill, so there is something to undo.
    EXPECT_EQ(test::Run({"/usr/bin/python3", "-c", kKillWhileWriting, m_strStore}).status, 128 + SIGKILL);
    ASSERT_TRUE(Exists(m_strStore + "-journal"));
    EXPECT_THAT(Output(Orvane({"list"})), testing::HasSubstr("Quality=6"));
    // The table was created before BEGIN and so survives; the 2000 rows belong to the open
    // transaction and must all be gone.
    EXPECT_EQ(
        Python("import sqlite3, sys\n"
               "print(sqlite3.connect(sys.argv[1]).execute(\"SELECT count(*) FROM settings WHERE key = 'Killed'\")"
               ".fetchone()[0])",
               {m_strStore}),
        "0\n");
}

TEST_F(SettingsFile, AnotherProgramsLockIsWaitedForBrieflyAndNamed)
{
    WriteInput();
    Output(Orvane({"register"}));
    const auto expectLocked = [&](const Command& command) {
        SCOPED_TRACE(command[1]);
        ExpectFailure(RunToTheEnd(command), "the settings in " + m_strStore + " are locked by another program");
    };
    {
        // The block limits the holder's life, so that the lock is gone before the next command
        // that has to write successfully.
        Process holder({"/usr/bin/python3", "-c", kHoldStore, m_strStore});
        // The script prints this after BEGIN IMMEDIATE succeeds, so no command starts before the
        // lock is held.
        ASSERT_TRUE(WaitUntil([&] { return holder.Output() == "held\n"; }));
        expectLocked(Orvane({"register"}));
        expectLocked(Orvane({"unregister"}));

        // Reading needs no lock.
        EXPECT_EQ(RunToTheEnd(Orvane({"list"})).status, 0);
    }

    // A first encode registers the plug-in, and one of MP3 records where lame is.
    Output(Orvane({"unregister"}));
    {
        Process holder({"/usr/bin/python3", "-c", kHoldStore, m_strStore});
        ASSERT_TRUE(WaitUntil([&] { return holder.Output() == "held\n"; }));
        expectLocked(Encode("out.flac"));
    }
    // Registered again while no lock is held, so that the location of lame is what the MP3 encode
    // still has to write.
    Output(Orvane({"register"}));
    {
        Process holder({"/usr/bin/python3", "-c", kHoldStore, m_strStore});
        ASSERT_TRUE(WaitUntil([&] { return holder.Output() == "held\n"; }));
        expectLocked(Encode("out.mp3"));
    }
    EXPECT_THAT(m_Folder.List(), ElementsAre("in.wav"));

    Output(Encode("out.flac"));
    Output(Orvane({"unregister"}));
}

} // namespace
