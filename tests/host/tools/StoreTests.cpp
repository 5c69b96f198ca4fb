/*
 * Tests the settings store behind COptionsHelper, the named locks of KXGlobalSingleLock and the
 * product's folders, with config and data folders inside a temporary folder. What has to hold
 * between processes is tested with TOOLS_GUEST, a second program that inherits these folders
 * through its environment and so shares the store. Its exit status tells whether its own steps
 * worked, and the tests then read the store for what the guests did together.
 */
#include "core/app/COptionsHelper.h"
#include "core/services/IKXProductInfo.h"
#include "core/services/Services.h"
#include "core/threads/KXGlobalSingleLock.h"
#include "tests/support/Host.h"
#include "tests/support/Process.h"

#include <csignal>
#include <gmock/gmock.h>
#include <list>
#include <sys/stat.h>
#include <thread>

namespace
{

// Succeeds for a key without children too, with an empty text.
KXString GetChildren(const wchar_t* key)
{
    KXStringArray names;
    EXPECT_TRUE(COptionsHelper(key).GetChildren(names));
    return names.GetList(L",");
}

unsigned GetMode(const std::string& path)
{
    // Zeroed, so that a path that does not exist gives mode 0 and not chance bits.
    struct stat status = {};
    stat(path.c_str(), &status);
    return status.st_mode & 0777;
}

class Store : public testing::Test
{
protected:
    Store()
    {
        // The members are built before this body runs, so the host is already up when the
        // variables change. They are not unset; the next Store test sets its own.
        setenv("XDG_CONFIG_HOME", (m_Folder / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_Folder / "data").c_str(), 1);
    }

    // Declared before the host and so destroyed after it: the folder is still there while the host
    // shuts down.
    test::TempFolder m_Folder;
    test::Host m_Host;
};

TEST_F(Store, KeepsTypedValuesPerKeyAndScope)
{
    const wchar_t* hostile = L"'); DROP TABLE settings; -- %s é \U0001F3B5";
    COptionsHelper key(L"A\\B");
    // The octal escape \000 ends after three digits, so the bytes are 01234, a zero and 6789: 10
    // in all, with a zero in the middle that must not end them.
    ASSERT_TRUE(key.Set(hostile, hostile) && key.Set(L"Empty", L"") && key.Set(L"Number", INT_MIN) &&
                key.Set(L"Digits", L"007") && key.Set(L"Bytes", "01234\0006789", 10));

    const COptionsHelper same(L"a\\b\\");
    const KXString fallback = L"default";
    EXPECT_EQ(same.Get(hostile, fallback), hostile);
    // An empty text is a stored value, not an absent one, so the fallback is not used.
    EXPECT_EQ(same.Get(L"Empty", fallback), L"");
    EXPECT_EQ(same.Get(L"Digits", fallback), L"007");
    EXPECT_EQ(same.Get(L"NUMBER", 5), INT_MIN);
    EXPECT_EQ(same.Get(L"Absent", 5), 5);
    // Bytes that another program stored in place of a text or a number read as the text they hold.
    ASSERT_TRUE(key.Set(L"Text as bytes", "Quality=3|Verify=1", 18) && key.Set(L"Number as bytes", "-42", 3));
    EXPECT_EQ(same.Get(L"Text as bytes", fallback), L"Quality=3|Verify=1");
    EXPECT_EQ(same.Get(L"Number as bytes", 5), -42);
    EXPECT_EQ(COptionsHelper(L"A\\B", /*allUsers=*/true).Get(L"Number", 5), 5);
    EXPECT_EQ(COptionsHelper(L"A").Get(L"Number", 5), 5);

    std::string buffer(16, '.');
    // The size goes in as the room and comes out as the count. 8 is too little for 10 bytes, and a
    // refused call leaves size and buffer untouched.
    int size = 8;
    EXPECT_FALSE(same.Get(L"Bytes", buffer.data(), size));
    EXPECT_EQ(size, 8);
    EXPECT_EQ(buffer[0], '.');
    size = 16;
    EXPECT_FALSE(same.Get(L"Digits", buffer.data(), size));
    EXPECT_TRUE(same.Get(L"Bytes", buffer.data(), size));
    EXPECT_EQ(buffer.substr(0, size), std::string("01234\0006789", 10));

    EXPECT_TRUE(key.Delete(L"number"));
    EXPECT_EQ(same.Get(L"Number", 5), 5);
    EXPECT_EQ(same.Get(L"Digits", 5), 7);
    EXPECT_EQ(GetMode(m_Folder / "config/orvane"), 0700u);
}

TEST_F(Store, ListsAndDeletesExactlyTheKeysNamed)
{
    // The names share beginnings and hold a %, which SQL patterns treat as a wildcard: deleting
    // "é%" must not take "é% 2" or "éx" along. "Only" has no value of its own and is listed
    // because of the key below it.
    for (const wchar_t* path : {L"P", L"P\\é%", L"P\\é%\\Deep", L"P\\é% 2", L"P\\éx", L"p\\Only\\Deep", L"P2\\Other"})
        COptionsHelper(path).Set(L"v", 1);
    EXPECT_EQ(GetChildren(L""), L"P,P2");
    EXPECT_EQ(GetChildren(L"P"), L"Only,é%,é% 2,éx");
    EXPECT_EQ(GetChildren(L"P\\éx"), L"");

    COptionsHelper parent(L"P");
    EXPECT_FALSE(parent.DeleteChild(L""));
    EXPECT_TRUE(parent.DeleteChild(L"é%"));
    // Deletes the values of the key itself; its children stay, as the last list shows.
    EXPECT_TRUE(parent.DeleteAll());
    // Nothing is there to delete in the scope of all users. That is a success, and the user's own
    // child stays.
    EXPECT_TRUE(COptionsHelper(L"P", /*allUsers=*/true).DeleteChild(L"Only"));
    EXPECT_EQ(parent.Get(L"v", 0), 0);
    EXPECT_EQ(GetChildren(L"P"), L"Only,é% 2,éx");
}

TEST_F(Store, ServesManyProcessesAndThreadsAtOnceWhenNew)
{
    constexpr int kGuests = 16;
    std::list<test::Process> guests;
    // Started together on a new folder, so that they compete to create the store.
    for (int index = 0; index < kGuests; ++index)
        guests.emplace_back(test::Command{TOOLS_GUEST, "count", std::to_string(index)});
    {
        std::vector<std::jthread> threads;
        for (int index = 0; index < 4; ++index)
            threads.emplace_back([index] { EXPECT_TRUE(COptionsHelper(L"Threads").Set(KXIntString(index), 1)); });
    }
    for (test::Process& guest : guests)
    {
        const test::Outcome outcome = guest.Wait();
        EXPECT_EQ(outcome.status, 0) << outcome.err;
    }

    KXStringArray names;
    COptionsHelper(L"Guests").GetChildren(names);
    EXPECT_EQ(names.GetCount(), kGuests);
    // Each guest adds 1 under the lock. A lost update would leave less than 16.
    EXPECT_EQ(COptionsHelper(L"Guests").Get(L"Count", 0), kGuests);
}

// Two windows' OKs, each re-reading the text and storing its own change in it, lose neither change.
TEST_F(Store, AReadAndAWriteInOneStepLoseNoOtherProcessesChange)
{
    std::list<test::Process> guests;
    for (const char* name : {"A", "B", "C"})
        guests.emplace_back(test::Command{TOOLS_GUEST, "merge", name});
    for (test::Process& guest : guests)
    {
        const test::Outcome outcome = guest.Wait();
        EXPECT_EQ(outcome.status, 0) << outcome.err;
    }
    KXStringArray items;
    items.InitFromList(COptionsHelper(L"Merged").Get(L"Settings", KXString()), L"|");
    // A guest removes only the item of its previous round. If another guest wrote back an old text
    // with A=56 after A had stored 57, A=56 would never be removed and a fourth item would remain.
    EXPECT_EQ(items.GetCount(), 3) << items.GetList(L'|');
    for (const wchar_t* item : {L"A=100", L"B=100", L"C=100"})
        EXPECT_TRUE(items.ContainsString(item)) << items.GetList(L'|');
}

TEST_F(Store, ADamagedFileIsNoStoreAndIsLeftAlone)
{
    const std::string damaged(5000, 'x');
    test::WriteFile(m_Folder / "config/orvane/settings.db", damaged);
    EXPECT_FALSE(COptionsHelper(L"Key").GetIsValid());
    // Compared inside EXPECT_TRUE so that a failure does not print 5000 characters.
    EXPECT_TRUE(test::ReadFile(m_Folder / "config/orvane/settings.db") == damaged);
}

TEST_F(Store, ANamedLockExcludesOthersUntilItsHolderDies)
{
    // Slashes, dots and a space: a lock's name must not be taken as a path.
    const wchar_t* name = L"../a/b lock";
    test::Process holder({TOOLS_GUEST, "hold", KXString(name).ToUTF8()});
    ASSERT_TRUE(test::WaitUntil([&] { return holder.Output() == "held\n"; }));
    EXPECT_FALSE(KXGlobalSingleLock(name, 10, 1).m_bLocked);
    EXPECT_TRUE(KXGlobalSingleLock(L"another", 0, 1).m_bLocked);

    holder.Signal(SIGKILL);
    // The killed holder released nothing itself. The long wait gives the system time to end it.
    KXGlobalSingleLock lock(name, 60'000, 1);
    ASSERT_TRUE(lock.m_bLocked);

    const auto getFreeForAnotherThread = [&] {
        bool locked = false;
        // The thread that holds the lock can take it again, so only another thread can tell
        // whether it is free.
        std::jthread([&] { locked = KXGlobalSingleLock(name, 0, 1).m_bLocked; }).join();
        return locked;
    };
    {
        KXGlobalSingleLock again(name, 0, 1);
        EXPECT_TRUE(again.m_bLocked);
        // Gives back the second hold only; the first still keeps other threads out.
        again.Unlock();
    }
    EXPECT_FALSE(getFreeForAnotherThread());
    lock.Unlock();
    EXPECT_TRUE(getFreeForAnotherThread());
}

TEST_F(Store, WaitsForANamedLockThatRunOutLeaveItFree)
{
    std::atomic<int> holders = 0;
    std::vector<std::jthread> threads;
    for (int index = 0; index < 4; ++index)
    {
        threads.emplace_back([&] {
            // Even rounds do not wait and odd ones wait 1, so that many attempts run out while
            // another thread holds the lock.
            for (int round = 0; round < 100; ++round)
            {
                if (const KXGlobalSingleLock lock(L"Contended", round % 2, 1); lock.m_bLocked)
                {
                    EXPECT_EQ(++holders, 1);
                    std::this_thread::yield();
                    --holders;
                }
            }
        });
    }
    // Destroying the threads joins them, so no holder is left when the last line asks for the lock
    // without waiting.
    threads.clear();
    EXPECT_TRUE(KXGlobalSingleLock(L"Contended", 0, 1).m_bLocked);
}

TEST_F(Store, TheProductHasPrivateFoldersAndDownloadsOnlyFromAnAddressThatIsSet)
{
    IKXProductInfo* product = GetProductInfo();
    EXPECT_TRUE(product->GetFeature(195) && product->GetFeature(197) && !product->GetFeature(71));
    EXPECT_EQ(KXString(product->GetApplicationDataFolder()).ToUTF8(), m_Folder / "data/orvane/");
    EXPECT_EQ(GetMode(m_Folder / "data/orvane/Temp"), 0700u);

    EXPECT_EQ(GetProductInfoDependencyURL(L"mp3", L"3", L".zip"), L"");
    COptionsHelper(L"Properties").Set(L"Package Address", L"https://example.org/a%20b/");
    // The address is used as it stands, so %20 is not encoded again.
    EXPECT_EQ(GetProductInfoDependencyURL(L"mp3", L"3", L".zip"), L"https://example.org/a%20b/mp3_v3.zip");
}

} // namespace
