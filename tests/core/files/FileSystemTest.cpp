/*
 * Exercises the core file layer (files, searches, listings, copies, safe replaces, deletes, names
 * and sizes) on real folders. The tests build small trees through the fixture's helpers, call the
 * code under test, then read back content, modes and often the exact listing of the folder, so a
 * stray file fails as surely as a wrong byte. Where a process must be killed or give up its
 * rights, a forked child does the work and the parent inspects what is left. Linux paths such as
 * /dev/full, /dev/shm and /proc supply failures and a second volume, and some tests need root to
 * change owners.
 */
#include "core/app/CLogHelper.h"
#include "core/app/COptionsHelper.h"
#include "core/containers/KXBuffer.h"
#include "core/files/KXFile.h"
#include "core/files/KXFileFind.h"
#include "core/files/KXFileSystem.h"
#include "core/files/KXListFiles.h"
#include "core/files/KXUnnamedFile.h"
#include "core/services/IKXReader.h"
#include "core/services/ILogManager.h"
#include "core/services/Services.h"
#include "tests/core/files/FilesTest.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/KeptAccess.h"
#include "tests/support/NoUnnamedFiles.h"
#include "tests/support/Process.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <random>
#include <set>
#include <thread>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace
{

// Names that some layer could take for syntax: a suffix after a semicolon, percent escapes and
// printf formats, wildcards, a backslash or drive colon, an option, shell quoting, a line break,
// and bytes that are no UTF-8. None holds a slash, so each is one entry in one folder.
constexpr const char* kHostileNames[] = {
    "a.mp3;2",
    "a%20b%s.mp3",
    "What?.mp3",
    "a*",
    "[x]",
    "back\\slash.mp3",
    "-rf",
    "it's \"$(id)\"",
    "🎵.flac",
    "line\r\nbreak.a;b",
    "(Install Drive):",
    "<XMLFN version=",
    "c:x",
    "caf\xe9 \xff\xfe.mp3",
};

// Names come back from List and Find as raw file system bytes, so that those which are no UTF-8
// can be compared exactly.
class FileSystem : public FilesTest
{
protected:
    // The target is stored as it is given and need not exist; a relative one is resolved from the
    // link's own folder. A failed assertion leaves only this helper, not the test that called it.
    void Link(const std::string& to, std::string_view name) const
    {
        ASSERT_EQ(symlink(to.c_str(), (m_Folder / name).c_str()), 0);
    }

    // Cuts the folder's path off by its length without comparing it, so the lister must have been
    // set to Path(). The lister's order is kept, because tests check it.
    std::vector<std::string> List(KXListFiles& lister) const
    {
        KXStringArray paths;
        lister.GetFiles(&paths);
        std::vector<std::string> names;
        for (const KXString& path : paths)
            names.push_back(path.Mid(Path().GetLength()).ToFileSystemName());
        return names;
    }

    // Returns bare names in the order of the search. An empty pattern searches the test's folder
    // itself.
    std::vector<std::string> Find(std::string_view pattern) const
    {
        std::vector<std::string> names;
        KXFileFind search(Path(pattern));
        for (KXFileInfo entry; search.Next(entry);)
            names.push_back(entry.GetFileName().ToFileSystemName());
        return names;
    }

    // A file on another volume than the test's folder.
    KXString WriteElsewhere(std::string_view bytes)
    {
        // The process id keeps test runs that share /dev/shm apart. The path is remembered for the
        // destructor, as the test folder's own cleanup does not reach there.
        m_strElsewhere = "/dev/shm/orvane-test-" + std::to_string(getpid());
        test::WriteFile(m_strElsewhere, bytes);
        return KXString(m_strElsewhere);
    }

    // The result is ignored on purpose: a replace that succeeded has already taken the file away.
    ~FileSystem() override { unlink(m_strElsewhere.c_str()); }

    std::string m_strElsewhere;
};

} // namespace

TEST_F(FileSystem, CreationModesDecideAboutExistingFiles)
{
    // Marks a failed Open in the table; no real length is negative.
    constexpr long long kRefused = -1;
    const struct
    {
        KXFile::CreationModes mode;
        // After opening a file of three bytes: 3 if the mode keeps its content, 0 if it empties
        // it.
        long long lengthOfExisting;
        // Whether Open makes the file when the name is free.
        bool creates;
    } cases[] = {{KXFile::CreateAlways, 0, true},
                 {KXFile::CreateNew, kRefused, true},
                 {KXFile::OpenAlways, 3, true},
                 {KXFile::OpenExisting, 3, false},
                 {KXFile::TruncateExisting, 0, false}};
    for (const auto& [mode, length, creates] : cases)
    {
        // The sharing that is asked for must not change what the mode decides.
        for (const unsigned share : {KXFile::ShareNone, KXFile::ShareWrite})
        {
            // The file is written afresh in each round, because the round before may have emptied
            // it or left none. The constructor only takes the arguments; Open acts on them.
            KXFile file(Write("a", "abc"), KXFile::AccessWrite, share, mode);
            EXPECT_EQ(file.Open() ? file.GetLength() : kRefused, length) << mode;
            ASSERT_TRUE(KXFileSystem::DeleteFile(Path("a")));
            // Opens the same object again with the arguments it holds, now that the name is free.
            EXPECT_EQ(file.Open(), creates) << mode;
        }
    }
}

TEST_F(FileSystem, FileReadsWritesAndSeeks)
{
    KXFile file(Path("a"), KXFile::AccessReadWrite, KXFile::ShareNone, KXFile::CreateNew);
    // Constructing creates nothing, so there is no length yet, and even a write of no bytes fails
    // until the file is open.
    EXPECT_EQ(file.GetLength(), -1);
    EXPECT_FALSE(file.Write("", 0));
    ASSERT_TRUE(file.Open() && file.Write("0123456789", 10) && file.Write("", 0));
    // Of ten bytes, two before the end is 8, and one before that is 7.
    EXPECT_EQ(file.SetPosition(-2, KXFile::SeekEnd), 8);
    EXPECT_EQ(file.SetPosition(-1, KXFile::SeekCurrent), 7);
    // An unknown origin counts from the beginning: from the current position the result would be
    // 12, from the end 15.
    EXPECT_EQ(file.SetPosition(5, 9), 5);
    char bytes[8] = {};
    unsigned count = 0;
    // Seven bytes are asked for where five are left. A short read succeeds, and only the count
    // tells how much of the buffer is valid.
    EXPECT_TRUE(file.Read(bytes, 7, count));
    EXPECT_EQ(std::string(bytes, count), "56789");
    // Closing twice is no error. Afterwards the position is gone, but the length can still be told
    // because the file now exists.
    EXPECT_TRUE(file.Close() && file.Close());
    EXPECT_EQ(file.GetPosition(), -1);
    EXPECT_EQ(file.GetLength(), 10);

    // The device opens like a file and refuses data with ENOSPC, so this shows that errno reaches
    // the caller unchanged.
    ASSERT_TRUE(file.Open(L"/dev/full", KXFile::AccessWrite, KXFile::ShareWrite, KXFile::TruncateExisting));
    EXPECT_FALSE(file.Write("x", 1));
    EXPECT_EQ(errno, ENOSPC);
}

TEST_F(FileSystem, ARefusedLockLeavesTheOtherWritersFileWhole)
{
    // This mode empties an existing file, so the lock must be settled before anything is
    // truncated; otherwise the refused Open below would already have destroyed the content.
    KXFile file(Write("a"), KXFile::AccessWrite, KXFile::ShareRead, KXFile::CreateAlways);
    // The lock is held by another process because POSIX record locks belong to a process and never
    // conflict within it.
    test::Process holder({"python3", "-c",
                          "import fcntl, signal, sys; f = open(sys.argv[1], 'a'); fcntl.lockf(f, fcntl.LOCK_EX); "
                          "print('held', flush=True); signal.pause()",
                          m_Folder / "a"});
    // The word is printed only once the lock is held; opening earlier could win the race and make
    // the refusal below fail.
    ASSERT_TRUE(test::WaitUntil([&] { return !holder.Output().empty(); }));
    EXPECT_FALSE(file.Open());
    EXPECT_EQ(Read("a"), "content");
    // Sharing with writers accepts the lock that still stands.
    EXPECT_TRUE(file.Open(Path("a"), KXFile::AccessWrite, KXFile::ShareWrite, KXFile::OpenExisting));
}

TEST_F(FileSystem, HostileNamesReachTheRightFile)
{
    // Makes the bare names below lead into the test's folder.
    ASSERT_EQ(chdir(m_Folder.Path().c_str()), 0);
    for (const std::string name : kHostileNames)
    {
        // Once as a full path and once bare, so that names such as "-rf" and "c:x" also stand at
        // the very start of a path.
        for (const KXString& path : {Path(name), KXString(KXCharacterHelper::DecodeFileSystemName(name))})
        {
            SCOPED_TRACE(path.ToUTF8());
            const KXFilename file = KXFilename::FromLiteral(path);
            ASSERT_TRUE(KXBuffer::s_ToFile(file, reinterpret_cast<const unsigned char*>("abc"), 3));
            // Exactly one entry with exactly these bytes: a name that was cut, decoded or escaped
            // on the way would show up as another one.
            ASSERT_THAT(m_Folder.List(), ElementsAre(name));
            EXPECT_THAT(Find(""), ElementsAre(name));
            // The form with properties must lead back to the same file, even for a name that
            // itself ends in ";2".
            EXPECT_EQ(KXFileSystem::FileSize(file.GetFilenameWithProperties()), 3);
            KXBuffer loaded;
            EXPECT_TRUE(loaded.FromFile(file));

            ASSERT_TRUE(CopyFile(path, Path("copy"), /*failIfExists=*/true));
            EXPECT_FALSE(CopyFile(Path("copy"), path, /*failIfExists=*/true));
            // The replacement is used up, so the delete that follows is enough to empty the folder
            // again.
            EXPECT_TRUE(KXFileSystem::SafeReplaceFile(path, Write("copy", "new"), 1, true, false));
            EXPECT_EQ(Read(name), "new");
            EXPECT_TRUE(KXFileSystem::DeleteFile(path));

            // Works on a folder of the same name. The round has to end with nothing left, since
            // the next one expects to see only its own name.
            EXPECT_TRUE(KXFileSystem::CreateDirectory(path) && MoveFile(path, L"moved") && MoveFile(L"moved", path));
            EXPECT_TRUE(RemoveDirectory(path));
            ASSERT_THAT(m_Folder.List(), IsEmpty());
        }
    }
}

// A name that is taken in any way, by a link that leads nowhere too, stays as it was.
TEST_F(FileSystem, CopyingThatMayNotReplaceLeavesEveryTakenNameAlone)
{
    const KXString source = Write("source", "new");
    // The execute bit lets the successful copy below show that the mode travels with the content.
    chmod((m_Folder / "source").c_str(), S_IRWXU);
    Write("taken", "old");
    Link("nowhere", "dangling");
    Write("folder/inside");
    for (const char* taken : {"taken", "dangling", "folder"})
        EXPECT_FALSE(CopyFile(source, Path(taken), /*failIfExists=*/true)) << taken;
    EXPECT_EQ(Read("taken"), "old");
    // Writing through the dangling link would have created its target, and copying onto the folder
    // could have put the file inside it.
    EXPECT_FALSE(Exists("nowhere") || Exists("folder/source"));

    ASSERT_TRUE(CopyFile(source, Path("copy"), /*failIfExists=*/true));
    EXPECT_EQ(Read("copy"), "new");
    EXPECT_EQ(access((m_Folder / "copy").c_str(), X_OK), 0);
    // A copy without a source must not leave an empty destination behind.
    EXPECT_FALSE(CopyFile(Path("missing"), Path("none"), /*failIfExists=*/true));
    EXPECT_FALSE(Exists("none"));
    EXPECT_TRUE(CopyFile(source, Path("taken"), /*failIfExists=*/false));
    EXPECT_EQ(Read("taken"), "new");
}

TEST_F(FileSystem, OnlyAStarInTheNameIsAWildcard)
{
    for (const char* name : {"a[1].mp3", "a1.mp3", ".hidden", "b*/own", "bb/other"})
        Write(name);
    // Brackets are literal here; read as a set, the pattern would find "a1.mp3" instead.
    EXPECT_THAT(Find("a[1].mp3"), ElementsAre("a[1].mp3"));
    EXPECT_THAT(Find("a?.mp3"), IsEmpty());
    // Results come sorted by byte: "1" stands before "[".
    EXPECT_THAT(Find("a*.mp3"), ElementsAre("a1.mp3", "a[1].mp3"));
    // The star in the folder part is literal, so "bb/other" is not found; only the last part of
    // the path is a pattern.
    EXPECT_THAT(Find("b*/*"), ElementsAre("own"));
    // Folders are found as well as files, while the hidden file is left out.
    EXPECT_THAT(Find(""), ElementsAre("a1.mp3", "a[1].mp3", "b*", "bb"));
    // Being open tells that the folder can be searched, not that anything matched.
    EXPECT_TRUE(KXFileFind(Path("nothing*")).GetIsOpen());
    EXPECT_FALSE(KXFileFind(Path("missing/*")).GetIsOpen());
}

TEST_F(FileSystem, ListsDepthFirstAroundLoopsAndDanglingLinks)
{
    // Every file gets two bytes, which makes the total size below easy to follow.
    for (const char* name : {"a.MP3", "c.flac", "mp3", "sub/b.mp3", "x\xe9.mp3", "x\xe9/y.mp3", "z.mp3"})
        Write(name, "12");
    Link("nowhere", "dangling.mp3");
    // Leads back to the folder being listed; a lister that entered it would come round to the same
    // files again.
    Link("..", "sub/up");

    // What cannot be asked about counts as a file of size -1. A name that is no UTF-8 keeps its bytes.
    KXListFiles files(Path(), L"mp3", /*recursive=*/true);
    // The extension is compared without regard to case, and a file named just "mp3" counts as
    // having it. A folder's files stand where the folder's name sorts, which puts "sub/b.mp3"
    // before the names in x.
    EXPECT_THAT(List(files),
                ElementsAre("a.MP3", "dangling.mp3", "mp3", "sub/b.mp3", "x\xe9.mp3", "x\xe9/y.mp3", "z.mp3"));
    // Comes too late: the lister keeps its results until they are cleared. The total is six files
    // of two bytes and the dangling link's -1, which makes 11.
    Write("late.mp3");
    EXPECT_EQ(List(files).size(), 7u);
    EXPECT_EQ(files.GetTotalSize(), 6 * 2 - 1);
    EXPECT_EQ(Find("x*").size(), 2u);
    EXPECT_THAT(Find("x\xe9/*"), ElementsAre("y.mp3"));

    files.SetDirectory(Path(), /*clearResults=*/true);
    files.SetListFiles(false);
    files.SetListDirectories(true);
    // Folders end in a slash. The link to a folder is listed as one but not entered.
    EXPECT_THAT(List(files), ElementsAre("sub/", "sub/up/", "x\xe9/"));

    // The lister is given a pointer, so the flag must outlive the listing. As it is set from the
    // start, nothing is collected.
    const std::atomic<bool> cancel = true;
    files.SetDirectory(Path(), /*clearResults=*/true);
    files.SetCancelFlag(&cancel);
    EXPECT_THAT(List(files), IsEmpty());
}

TEST_F(FileSystem, MakesDirectoryTrees)
{
    // The doubled slash counts as one, while the star and the backslash are ordinary parts of
    // names.
    EXPECT_TRUE(KXFileSystem::MakeDirectoryTree(Path("a*//b\\c/d"), /*checkWritable=*/true));
    EXPECT_TRUE(Exists("a*/b\\c/d"));
    EXPECT_THAT(Find("a*/b\\c/d/"), IsEmpty());
    // A file stands where a folder would be needed.
    EXPECT_FALSE(KXFileSystem::MakeDirectoryTree(Write("file") + L"/below"));
    // The folder exists, but not even root can create a file there, so only the check for writing
    // can fail.
    EXPECT_FALSE(KXFileSystem::MakeDirectoryTree(L"/proc", /*checkWritable=*/true));
    // In a folder whose name is no UTF-8.
    Write("d\xe9j\xe0/file");
    EXPECT_TRUE(KXFileSystem::MakeDirectoryTree(Path("d\xe9j\xe0/new/deeper"), /*checkWritable=*/true));
    EXPECT_TRUE(Exists("d\xe9j\xe0/new/deeper/"));
    EXPECT_FALSE(KXFileSystem::MakeDirectoryTree(Path("d\xe9j\xe0/file/below")));

    ASSERT_EQ(chdir(m_Folder.Path().c_str()), 0);
    // A relative path is answered with true although nothing is made, as the listing below shows.
    // Only a caller that asks for a writable folder learns of it.
    EXPECT_TRUE(KXFileSystem::MakeDirectoryTree(L"relative/x"));
    EXPECT_FALSE(KXFileSystem::MakeDirectoryTree(L"relative/x", /*checkWritable=*/true));
    // The tilde stands for HOME and must not become a folder of that name in the current one.
    EXPECT_TRUE(KXFileSystem::MakeDirectoryTree(L"~/made"));
    EXPECT_TRUE(test::Exists(getenv("HOME") + std::string("/made")));
    EXPECT_THAT(m_Folder.List(), ElementsAre("a*", "d\xe9j\xe0", "file"));

    // A home whose name is no UTF-8.
    setenv("HOME", (m_Folder / "h\xf4me").c_str(), 1);
    EXPECT_TRUE(KXFileSystem::MakeDirectoryTree(L"~/made"));
    EXPECT_TRUE(Exists("h\xf4me/made/"));
}

TEST_F(FileSystem, GuardsSystemFoldersInEverySpelling)
{
    Link("/", "root");
    // Becomes a slash, a NUL and an x. A system call reads only up to the NUL and would act on the
    // root, so the guard must judge the path in the same way.
    KXString cutByNul = L"/%00x";
    cutByNul.Dehexify();
    // Dots, repeated slashes, a link to the root and other letter case all have to end at the same
    // guarded folders, even where a step such as "missing" does not exist.
    for (const KXString& path :
         {KXString(L"/"), KXString(L"//"), KXString(L"///"), KXString(L"/tmp/.."), KXString(L"/./missing/../"),
          Path("root/."), Path("root/tmp/../"), KXString(L"/u/library//"), KXString(L"/u/Orvane/../Library"),
          KXString(L"/u/Orvane/application support/x/.."), cutByNul})
        EXPECT_TRUE(KXFileSystem::GetIsProtectedDirectory(path)) << path;
    // What lies below a guarded folder is not guarded, and Library counts directly under /u but
    // not one level deeper.
    for (const wchar_t* path : {L"/u/orvane/Library", L"/u/Library/x", L"/tmp/x"})
        EXPECT_FALSE(KXFileSystem::GetIsProtectedDirectory(path)) << KXString(path);

    // This folder is guarded by its name wherever it lies, and the trailing dot must not hide that
    // name.
    Write("Application Support/kept");
    EXPECT_FALSE(KXFileSystem::DeleteDirectoryTree(Path("Application Support/.")));
    EXPECT_TRUE(Exists("Application Support/kept"));
}

TEST_F(FileSystem, DeletesATreeAndNothingBesideIt)
{
    // If the star were expanded, deleting "a*" would take "ab" with it.
    for (const char* name : {"ab/precious", "a*/.hidden/x", "a*/sub/not UTF-8 \xe9"})
        Write(name);
    for (const std::string name : kHostileNames)
        Write("a*/" + name);
    // The links lead out of the tree by full path. They have to be removed themselves, without
    // following them to the file in "ab".
    Link(m_Folder / "ab", "a*/link");
    Link(m_Folder / "ab", "a*/sub/link");
    Link(m_Folder / "ab", "top");

    // The trailing slash on "top/" would normally lead through the link, yet only the link may go.
    // A path that does not exist counts as deleted.
    for (const char* name : {"a*", "top/", "missing", "missing/too"})
        EXPECT_TRUE(KXFileSystem::DeleteDirectoryTree(Path(name))) << name;
    EXPECT_THAT(m_Folder.List(), ElementsAre("ab"));
    EXPECT_TRUE(Exists("ab/precious"));
    // Entries of /proc cannot be removed, even by root, so a delete that really fails is reported.
    EXPECT_FALSE(KXFileSystem::DeleteDirectoryTree(L"/proc/self/fdinfo"));
}

// Sub-folders pass the guard too, so that one it refuses stays with the kept files; where nothing is kept, the folder
// goes whole.
TEST_F(FileSystem, KeepsChosenFilesOfTheTopFolder)
{
    for (const char* name : {"settings.BIN", "Named.txt", "other.txt", "bin", ".hidden", "sub.bin/settings.bin",
                             "Application Support/x", "sub/Application Support/y"})
        Write(name);
    KXStringArray extensions = {L"bin"};
    // Both lists ignore case: "bin" keeps "settings.BIN", and "named.TXT" keeps "Named.txt".
    KXStringUniqueList<KXString, false> names;
    names.Add(L"named.TXT");
    EXPECT_TRUE(KXFileSystem::DeleteDirectoryTree(Path(), &extensions, &names));
    // A file named just "bin" has no extension here and goes. The kept extensions do not reach
    // into "sub.bin", nor does the guard reach the folder inside "sub". The hidden file stays
    // although neither list names it.
    EXPECT_THAT(m_Folder.List(), ElementsAre(".hidden", "Application Support", "Named.txt", "settings.BIN"));
    EXPECT_TRUE(Exists("Application Support/x"));

    // Without lists only the given path is checked, so the guarded name inside no longer holds the
    // deletion up.
    EXPECT_TRUE(KXFileSystem::DeleteDirectoryTree(Path()));
    EXPECT_FALSE(Exists(""));
}

TEST_F(FileSystem, SafeReplaceRefusesWhatWouldLoseTheFile)
{
    const KXString song = Write("Song.m4a", "old");
    // With 0 as the third argument a missing replacement is still refused; with 1 an empty one is
    // refused too.
    EXPECT_FALSE(KXFileSystem::SafeReplaceFile(song, Path("missing"), 0, true, false));
    EXPECT_FALSE(KXFileSystem::SafeReplaceFile(song, Write("empty", ""), 1, true, false));
    EXPECT_EQ(Read("Song.m4a"), "old");
    Write("folder/x");
    // The fourth argument decides what becomes of a replacement that is refused: with false, "new"
    // is still there for the calls below, while "empty", refused with true, is absent from the
    // final listing.
    EXPECT_FALSE(KXFileSystem::SafeReplaceFile(Path("folder"), Write("new"), 1, false, false));
    // On one volume a move is a rename, which takes no folder's name.
    EXPECT_FALSE(MoveFile(Path("new"), Path("folder")));
    // Neither attempt may have moved the file into the folder instead.
    EXPECT_THAT(test::ListFolder(m_Folder / "folder"), ElementsAre("x"));
    EXPECT_TRUE(KXFileSystem::SafeReplaceFile(Path("fresh"), Path("new"), 1, false, false));
    EXPECT_THAT(m_Folder.List(), ElementsAre("Song.m4a", "folder", "fresh"));
}

// A copy that a kill leaves under its name, as one may in the instant before it takes a file's place, is the user's
// alone, whatever the file it copies allows; before it has a name the folder shows nothing. A name that is taken gives
// way to the next one.
TEST_F(FileSystem, AnUnnamedFileIsPrivateAndTakesOnlyAFreeName)
{
    // With no mask, the private mode checked at the end can come only from the code that creates
    // the file.
    const mode_t umask = ::umask(0);
    const KXString taken = Write("taken", "old");
    // Names are taken from the back, so the taken one is offered first and "copy" second.
    std::vector<KXString> names = {Path("copy"), taken};
    KXUnnamedFile file(Path(), [&] {
        const KXString name = names.back();
        names.pop_back();
        return name;
    });
    ::umask(umask);
    ASSERT_TRUE(file.GetIsOpen());
    ASSERT_EQ(write(file.GetDescriptor(), "new", 3), 3);
    // The content is written while the file has no name, so the folder shows no sign of it.
    EXPECT_THAT(m_Folder.List(), ElementsAre("taken"));
    EXPECT_EQ(file.GiveName(), Path("copy"));
    // A second call returns the name already given and asks for no other; the list is empty by
    // now, and reading its last entry would be undefined.
    EXPECT_EQ(file.GiveName(), Path("copy"));
    EXPECT_EQ(Read("copy"), "new");
    EXPECT_EQ(Read("taken"), "old");
    struct stat status;
    ASSERT_EQ(stat((m_Folder / "copy").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & ALLPERMS, S_IRUSR | S_IWUSR);
}

// Where the volume has no files without a name, the copy has a short name from the start and is the user's alone. A
// later one in that folder removes the copies that ended processes left, and nothing else: not one that a process
// still writes, nor a file that only looks like a copy. One that was never put in place goes with its maker.
TEST_F(FileSystem, ANamedCopyIsPrivateAndALaterOneRemovesOnlyWhatEndedProcessesLeft)
{
    // Lives to the end of the test, so that each copy made below takes the way with a name.
    const test::NoUnnamedFiles none;
    const mode_t umask = ::umask(0);
    // Held by pointer so that the test can end it at a chosen moment, after a later copy has come
    // and gone.
    auto live = std::make_unique<KXUnnamedFile>(Path());
    ::umask(umask);
    ASSERT_TRUE(live->GetIsOpen());
    const std::vector<std::string> named = m_Folder.List();
    ASSERT_EQ(named.size(), 1u);
    EXPECT_THAT(named[0], testing::MatchesRegex(R"(\.orvane-replace-[0-9]+-[0-9]+)"));
    // The name was visible before it was asked for, and asking does not change it.
    EXPECT_EQ(live->GiveName(), Path(named[0]));
    struct stat status;
    ASSERT_EQ(stat((m_Folder / named[0]).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & ALLPERMS, S_IRUSR | S_IWUSR);

    // Killed, with the mode of the file it was about to replace: it ends without its destructor.
    const pid_t child = fork();
    // Leaving with _exit runs no destructor, so the copy stays behind as after a kill. The changed
    // mode shows that cleaning up does not depend on the private one.
    if (child == 0)
    {
        KXUnnamedFile copy(Path());
        _exit(copy.GetIsOpen() && chmod(KXSystemPath(copy.GiveName()), 0644) == 0 ? 0 : 1);
    }
    int exit = 0;
    // The child has to be gone completely before its copy can count as that of an ended process.
    ASSERT_EQ(waitpid(child, &exit, 0), child);
    ASSERT_EQ(exit, 0);
    ASSERT_EQ(m_Folder.List().size(), 2u);
    // The first five miss the pattern: a suffix, a letter, a single number, a leading zero, a zero
    // as second number. The last four fit it and have to be spared for their owner, their link
    // count or their type.
    const std::vector<std::string> alike = {".orvane-replace-1-2.wav", ".orvane-replace-x-1", ".orvane-replace-12",
                                            ".orvane-replace-01-2",    ".orvane-replace-1-0", ".orvane-replace-3-4",
                                            ".orvane-replace-5-6",     ".orvane-replace-7-8", ".orvane-replace-9-9"};
    for (const char* name : {".orvane-replace-1-2.wav", ".orvane-replace-x-1", ".orvane-replace-12",
                             ".orvane-replace-01-2", ".orvane-replace-1-0"})
        Write(name);
    // Another user's, a hard link's other name, a link and a folder.
    Write(".orvane-replace-3-4");
    ASSERT_EQ(chown((m_Folder / ".orvane-replace-3-4").c_str(), 4321, 4321), 0);
    Write("mine");
    std::filesystem::create_hard_link(m_Folder / "mine", m_Folder / ".orvane-replace-5-6");
    std::filesystem::create_symlink("mine", m_Folder / ".orvane-replace-7-8");
    std::filesystem::create_directory(m_Folder / ".orvane-replace-9-9");

    std::vector<std::string> expected = alike;
    expected.push_back(named[0]);
    expected.push_back("mine");
    {
        const KXUnnamedFile later(Path());
        ASSERT_TRUE(later.GetIsOpen());
        std::vector<std::string> listed = m_Folder.List();
        // Expected are the nine lookalikes, the live copy and "mine", and one more for the new
        // copy itself. If the killed child's copy were still there, the count would be 13 and not
        // 12.
        EXPECT_EQ(listed.size(), expected.size() + 1);
    }
    // The later copy has ended with its block and must be gone, while the live one is still
    // listed.
    std::ranges::sort(expected);
    std::vector<std::string> listed = m_Folder.List();
    std::ranges::sort(listed);
    EXPECT_EQ(listed, expected);
    live.reset();
    std::erase(expected, named[0]);
    listed = m_Folder.List();
    std::ranges::sort(listed);
    EXPECT_EQ(listed, expected);
}

// A new file on another volume is copied beside the old one before it takes its name, so a replace killed at any
// moment leaves the old content or the whole new one under the name, and beside it at most the copies of killed
// replaces, which the next replace removes; a volume that fills meanwhile is named as the cause.
TEST_F(FileSystem, SafeReplaceAcrossVolumesIsWholeAtEveryMoment)
{
    const test::TempFolder elsewhere("/dev/shm");
    struct stat here = {}, there = {};
    ASSERT_EQ(stat(m_Folder.Path().c_str(), &here), 0);
    ASSERT_EQ(stat(elsewhere.Path().c_str(), &there), 0);
    // On one volume a rename would do, and the copying that this test is about would not take
    // place.
    ASSERT_NE(here.st_dev, there.st_dev) << "no second volume to replace across";

    const std::string song = m_Folder / "Song.m4a";
    const std::string replacement = elsewhere / "new";
    // 32 MiB, enough for the copy to take a while, so that kills can fall into the middle of it.
    const std::string whole(std::string::size_type{32} << 20, 'n');
    test::WriteFile(replacement, whole);
    test::WriteFile(song, "old");
    // One undisturbed replace is timed to scale the moments of the kills to the speed of the
    // machine.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(KXFileSystem::SafeReplaceFile(KXString(song), KXString(replacement), 1, true, false));
    const auto duration = std::chrono::steady_clock::now() - started;
    // Compared as a truth value, since a failed EXPECT_EQ would print the whole content.
    EXPECT_TRUE(Read("Song.m4a") == whole);
    EXPECT_THAT(elsewhere.List(), IsEmpty());

    // The fixed seed gives the same fractions of the duration in each run.
    std::mt19937 random(1);
    // Copies left by earlier rounds may still be there or may have been removed by a later
    // replace; both are allowed.
    std::set<std::string> killedCopies;
    for (int kill = 0; kill < 12; ++kill)
    {
        test::WriteFile(song, "old");
        test::WriteFile(replacement, whole);
        std::atomic<bool> stop = false;
        std::set<uintmax_t> sizes;
        // Asks for the size under the name again and again while the child works, to catch a state
        // that is gone by the time the child has ended.
        std::thread watch([&] {
            while (!stop)
            {
                std::error_code missing;
                if (const auto size = std::filesystem::file_size(song, missing); !missing)
                    sizes.insert(size);
            }
        });
        const pid_t child = fork();
        if (child == 0)
            _exit(KXFileSystem::SafeReplaceFile(KXString(song), KXString(replacement), 1, true, false) ? 0 : 1);
        // From 0 to 1.2 times the measured duration, so kills can fall before, during and after
        // the replace.
        std::this_thread::sleep_for(duration * std::uniform_real_distribution(0.0, 1.2)(random));
        ::kill(child, SIGKILL);
        // Nothing can change the folder after this, so the checks below see a settled state.
        waitpid(child, nullptr, 0);
        stop = true;
        watch.join();
        // Only 3 bytes or the full 32 MiB may have been seen; a size in between would be a
        // half-written file under the real name.
        EXPECT_THAT(sizes, testing::Each(testing::AnyOf(3u, whole.size())));
        EXPECT_TRUE(Read("Song.m4a") == "old" || Read("Song.m4a") == whole);
        for (const std::string& name : m_Folder.List())
        {
            // The copy's name carries the id of the process that made it, which tells this round's
            // leftover from a stray file.
            if (name.starts_with(".orvane-replace-" + std::to_string(child) + "-"))
                killedCopies.insert(name);
            else if (name != "Song.m4a" && !killedCopies.contains(name))
                ADD_FAILURE() << name;
        }
    }
    // A replace that is left to finish clears away what the killed ones left.
    test::WriteFile(replacement, whole);
    ASSERT_TRUE(KXFileSystem::SafeReplaceFile(KXString(song), KXString(replacement), 1, true, false));
    EXPECT_TRUE(Read("Song.m4a") == whole);
    EXPECT_THAT(m_Folder.List(), ElementsAre("Song.m4a"));

    test::WriteFile(song, "old");
    test::WriteFile(replacement, whole);
    {
        // Plays the full volume: writing fails at 16 MiB, halfway through the copy.
        const test::FileSizeLimit full(whole.size() / 2);
        errno = 0;
        EXPECT_FALSE(KXFileSystem::SafeReplaceFile(KXString(song), KXString(replacement), 1, false, false));
        // The cause must survive the removal of the half-written copy, which could overwrite
        // errno.
        EXPECT_EQ(errno, EFBIG);
    }
    EXPECT_EQ(Read("Song.m4a"), "old");
    EXPECT_THAT(m_Folder.List(), ElementsAre("Song.m4a"));
    EXPECT_THAT(elsewhere.List(), ElementsAre("new"));
    // Where no file had the name, the new one keeps its own mode, as a move would.
    ASSERT_EQ(chmod(replacement.c_str(), 0640), 0);
    EXPECT_TRUE(KXFileSystem::SafeReplaceFile(Path("Other.m4a"), KXString(replacement), 1, true, false));
    EXPECT_THAT(m_Folder.List(), ElementsAre("Other.m4a", "Song.m4a"));
    struct stat other = {};
    EXPECT_EQ(stat((m_Folder / "Other.m4a").c_str(), &other), 0);
    EXPECT_EQ(other.st_mode, S_IFREG | 0640);
    EXPECT_THAT(elsewhere.List(), IsEmpty());
}

// The name may be a link, or a chain of them: the file it leads to takes the new content and keeps its owner, group
// and mode. The tests run as root, which may give a file to anyone.
TEST_F(FileSystem, SafeReplaceChangesTheFileALinkLeadsTo)
{
    constexpr uid_t kOtherUser = 4321;
    constexpr gid_t kOtherGroup = 8765;
    // Looks at the entry itself, so that a link is reported as a link and not as the file it leads
    // to.
    const auto getStatus = [&](std::string_view name) {
        struct stat status = {};
        lstat((m_Folder / name).c_str(), &status);
        return status;
    };
    const auto getMode = [&](std::string_view name) { return getStatus(name).st_mode; };
    Write("music/Song.m4a", "old");
    chmod((m_Folder / "music/Song.m4a").c_str(), 0640);
    ASSERT_EQ(chown((m_Folder / "music/Song.m4a").c_str(), kOtherUser, kOtherGroup), 0);
    Link("music/Song.m4a", "Link.m4a");
    Link("Link.m4a", "Chain.m4a");
    Link("absent.m4a", "music/Dangling.m4a");

    // The first round's new file lies on the same volume and the second's on another, so both ways
    // of replacing must follow the links.
    for (int round = 0; round < 2; ++round)
    {
        const KXString replacement = round == 0 ? Write("new", "new") : WriteElsewhere("newer");
        ASSERT_TRUE(KXFileSystem::SafeReplaceFile(Path("Chain.m4a"), replacement, 1, true, false));
        EXPECT_EQ(Read("music/Song.m4a"), round == 0 ? "new" : "newer");
        EXPECT_EQ(getMode("music/Song.m4a"), S_IFREG | 0640);
        EXPECT_EQ(getStatus("music/Song.m4a").st_uid, kOtherUser);
        EXPECT_EQ(getStatus("music/Song.m4a").st_gid, kOtherGroup);
        EXPECT_TRUE(S_ISLNK(getMode("Chain.m4a")) && S_ISLNK(getMode("Link.m4a")));
    }
    ASSERT_TRUE(KXFileSystem::SafeReplaceFile(Path("music/Dangling.m4a"), Write("fresh", "fresh"), 1, true, false));
    // The file is made where the dangling link leads, counted from the link's own folder, and the
    // link stays.
    EXPECT_EQ(Read("music/absent.m4a"), "fresh");
    EXPECT_TRUE(S_ISLNK(getMode("music/Dangling.m4a")));
    EXPECT_THAT(m_Folder.List(), ElementsAre("Chain.m4a", "Link.m4a", "music"));
}

// A user may give a file only to a group that they are in, and never away. Where the group cannot be kept, the user's
// own group, which may hold others, gets no more than anyone else had.
// The new file keeps the old one's access from one volume or another, with files without a name or without, and
// nothing is left beside it.
TEST_F(FileSystem, SafeReplaceKeepsTheAccessOfTheOldFile)
{
    const test::TempFolder elsewhere("/dev/shm");
    const std::string song = m_Folder / "Song.m4a";
    // Each of the two sources is tried with both kinds of copy, which makes four ways to the same
    // result.
    for (const std::string& replacement : {m_Folder / "new", elsewhere / "new"})
    {
        for (const bool unnamed : {true, false})
        {
            SCOPED_TRACE(testing::Message() << replacement << (unnamed ? " unnamed" : " named"));
            test::WriteFile(song, "old");
            // Fatal failures inside the helper leave only the helper, so the test has to be
            // stopped here.
            ASSERT_NO_FATAL_FAILURE(test::GiveAccess(song));
            test::WriteFile(replacement, "new");
            // Lasts for one round, so the next one can use files without a name again.
            const std::optional<test::NoUnnamedFiles> none =
                unnamed ? std::nullopt : std::make_optional<test::NoUnnamedFiles>();
            EXPECT_TRUE(KXFileSystem::SafeReplaceFile(KXString(song), KXString(replacement), 1, true, false));
            EXPECT_EQ(Read("Song.m4a"), "new");
            test::ExpectAccessGiven(song);
            EXPECT_THAT(m_Folder.List(), ElementsAre("Song.m4a"));
            EXPECT_THAT(elsewhere.List(), IsEmpty());
        }
    }
}

TEST_F(FileSystem, SafeReplaceByAUserKeepsWhatTheUserMayGive)
{
    constexpr uid_t kUser = 4321;
    constexpr uid_t kOwner = 5555;
    constexpr gid_t kUsersGroup = 4321;
    constexpr gid_t kSharedGroup = 8765;
    constexpr gid_t kOtherGroup = 9999;
    const struct
    {
        gid_t group;
        mode_t mode;
        gid_t keptGroup;
        mode_t keptMode;
        const char* keptAttribute; // One that the user may read.
    } cases[] = {
        {kSharedGroup, 02660, kSharedGroup, 02660, "kept"},
        {kOtherGroup, 0664, kUsersGroup, 0644, "kept"},
        {kOtherGroup, 0660, kUsersGroup, 0600, ""},
        {kOtherGroup, 0604, kUsersGroup, 0604, "kept"},
    };
    // The user must reach the folder, which the test's own may not let them.
    const char* const temporary = getenv("TMPDIR");
    const std::string oldTemporary = temporary ? temporary : "";
    // Only needed while the folder is constructed; the former value, or its absence, is restored
    // right after.
    setenv("TMPDIR", "/dev/shm", 1);
    const test::TempFolder folder;
    temporary ? setenv("TMPDIR", oldTemporary.c_str(), 1) : unsetenv("TMPDIR");
    // Write access for everyone, without the sticky bit, lets the user replace an entry that
    // belongs to someone else.
    ASSERT_EQ(chmod(folder.Path().c_str(), 0777), 0);

    const std::string song = folder / "Song.m4a";
    const std::string replacement = folder / "new";
    for (const auto& c : cases)
    {
        test::WriteFile(song, "old");
        ASSERT_EQ(chown(song.c_str(), kOwner, c.group), 0);
        ASSERT_EQ(chmod(song.c_str(), c.mode), 0);
        // The user may set the one and not the other, which fails nothing.
        ASSERT_EQ(setxattr(song.c_str(), "user.comment", "kept", 4, 0), 0);
        ASSERT_EQ(setxattr(song.c_str(), "trusted.note", "root's", 6, 0), 0);
        test::WriteFile(replacement, "new");
        ASSERT_EQ(chown(replacement.c_str(), kUser, kUsersGroup), 0);

        // Rights that are given up cannot be taken back, so only a child may do it.
        const pid_t child = fork();
        if (child == 0)
        {
            // The user id goes last, because without root the groups could no longer be set.
            const bool dropped = setgroups(1, &kSharedGroup) == 0 && setgid(kUsersGroup) == 0 && setuid(kUser) == 0;
            _exit(dropped && KXFileSystem::SafeReplaceFile(KXString(song), KXString(replacement), 1, true, false) ? 0
                                                                                                                  : 1);
        }
        int status = -1;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_EQ(status, 0);
        struct stat replaced = {};
        ASSERT_EQ(stat(song.c_str(), &replaced), 0);
        EXPECT_EQ(test::ReadFile(song), "new");
        // The user cannot give the file to its former owner, so it ends up as their own.
        EXPECT_EQ(replaced.st_uid, kUser);
        EXPECT_EQ(replaced.st_gid, c.keptGroup);
        EXPECT_EQ(replaced.st_mode & ALLPERMS, c.keptMode) << std::oct << c.mode;
        char value[16] = {};
        // A missing attribute gives -1, which is raised to 0 and so compares as an empty string.
        EXPECT_EQ(
            std::string(value, std::max<ssize_t>(getxattr(song.c_str(), "user.comment", value, sizeof(value)), 0)),
            c.keptAttribute);
        // Attributes of this class are for privileged processes only, so the user's replace cannot
        // carry it over.
        EXPECT_LT(getxattr(song.c_str(), "trusted.note", value, sizeof(value)), 0);
    }
    EXPECT_THAT(folder.List(), ElementsAre("Song.m4a"));
}

TEST_F(FileSystem, AnyEntryTakesAName)
{
    Write("Song.M4A");
    Write("Song (1).m4a/x");
    Link("nowhere", "Song (2).m4a");
    // A free name stays as it is, with its suffix and its capitals. A taken one loses the suffix,
    // gets its extension in lower case and counts up past the folder (1) and the dangling link (2)
    // to 3.
    for (const auto& [wanted, given] :
         {std::pair{"free.MP3;1", "free.MP3;1"}, {"Song.M4A", "Song (3).m4a"}, {"Song.M4A;2", "Song (3).m4a"}})
    {
        KXString name = Path(wanted);
        KXFileSystem::MakeUniqueFilename(name);
        EXPECT_EQ(name, Path(given));
    }

    const KXString first = KXFileSystem::GetTemporaryFilename(L"Lame", L"tmp");
    EXPECT_TRUE(first.BeginsWith(KXFileSystem::GetDirectoryTempKX() + L"Lame - ")) << first;
    test::WriteFile(first.ToUTF8(), "");
    // The last four characters are ".tmp"; the number goes in front of them once the first name is
    // taken.
    EXPECT_EQ(KXFileSystem::GetTemporaryFilename(L"Lame", L"tmp"), first.Left(first.GetLength() - 4) + L" (1).tmp");
}

TEST_F(FileSystem, TemporaryFolderFollowsAUsableSetting)
{
    constexpr const wchar_t* kSetting = L"File Location - Temp Location";
    const KXString standard = KXFileSystem::GetDirectoryAppdataKX() + L"Temp/";
    COptionsHelper settings(L"Properties");
    const struct
    {
        KXString setting, folder;
        bool kept;
    } cases[] = {{Path("é"), Path("é/Orvane/"), true}, {L"C:\\Temp", standard, true}, {Write("file"), standard, false}};
    for (const auto& [setting, folder, kept] : cases)
    {
        settings.Set(kSetting, setting);
        EXPECT_EQ(KXFileSystem::GetDirectoryTempKX(/*useSetting=*/false), standard);
        EXPECT_EQ(KXFileSystem::GetDirectoryTempKX(), folder);
        // Asking for the folder also makes it.
        EXPECT_TRUE(test::Exists(folder.ToUTF8()));
        EXPECT_EQ(settings.Get(kSetting, KXString()), kept ? setting : KXString());
    }
    // The standard temporary folder is open to its owner alone.
    EXPECT_EQ(KXFileInfo(standard).GetStatus().st_mode & ACCESSPERMS, unsigned{S_IRWXU});
}

TEST_F(FileSystem, FailuresAreLoggedWithThePathAsItIs)
{
    // Turns on the category whose messages are checked below.
    GetLogManager()->SetCategories(LOG_CATEGORY_CORE);
    // No user may delete what a process has in /proc.
    Link("/proc/self", "%s%d");
    const KXString file = Path("%s%d/status");
    const KXString blocked = Write("%s") + L"/below/";

    testing::internal::CaptureStderr();
    // Both deletes fail, but only the second is logged: a file that is already gone is not worth a
    // message, as the last check shows.
    EXPECT_FALSE(KXFileSystem::DeleteFile(Path("missing")) || KXFileSystem::DeleteFile(file));
    EXPECT_FALSE(KXFileSystem::MakeDirectoryTree(blocked) ||
                 KXFileSystem::DeleteDirectoryTree(Path("%d/Application Support")));
    const std::string log = testing::internal::GetCapturedStderr();

    // The error number must not be 0, so it has to be taken before another call can reset it.
    EXPECT_THAT(log, testing::ContainsRegex("KXFileSystem::DeleteFile: Error [1-9][0-9]* deleting existing file: "));
    EXPECT_THAT(log, HasSubstr(file.ToUTF8() + "\n"));
    EXPECT_THAT(log, HasSubstr("KXFileSystem::MakeDirectoryTree: Failed! Path=" + blocked.ToUTF8()));
    EXPECT_THAT(log, HasSubstr("REJECTING DELETE BECAUSE PATH=" + m_Folder / "%d/Application Support"));
    EXPECT_THAT(log, testing::Not(HasSubstr("missing")));
}

TEST_F(FileSystem, TellsSizes)
{
    // One decimal, dropped when it is zero: 1996 / 1024 is 1.949 and gives 1.9, while 2016 / 1024
    // is 1.969 and gives 2. The unit is chosen before rounding, hence 1024 KB for 1048575.
    // LLONG_MIN has no positive counterpart in its type, and PB is the largest unit, so -2^63 /
    // 2^50 gives -8192.
    const std::pair<long long, const wchar_t*> sizes[] = {
        {0, L"0 bytes"},    {1023, L"1023 bytes"}, {1024, L"1 KB"},      {1536, L"1.5 KB"},
        {1996, L"1.9 KB"},  {2016, L"2 KB"},       {102400, L"100 KB"},  {1048575, L"1024 KB"},
        {1048576, L"1 MB"}, {-2048, L"-2 KB"},     {1LL << 40, L"1 TB"}, {LLONG_MIN, L"-8192 PB"},
    };
    for (const auto& [bytes, text] : sizes)
        EXPECT_EQ(KXFileSystem::FileSizeToReadableFileSize(bytes), text);

    unsigned long long available = 0, total = 0, free = 0;
    // Starts as true, so that the false expected below must come from the call.
    bool readOnly = true;
    EXPECT_TRUE(KXFileSystem::GetDriveStatistics(Path(), available, total, free, readOnly));
    // Available can be less than free, because a volume may keep blocks back for root.
    EXPECT_TRUE(0 < available && available <= free && free <= total && !readOnly);
    EXPECT_FALSE(KXFileSystem::GetDriveFreeSpace(Path("missing"), free));
    // Still held the value of the successful call before, so a failure has to reset it.
    EXPECT_EQ(free, 0u);
}

TEST_F(FileSystem, BuffersGoToFilesAndComeFromStreams)
{
    KXBuffer buffer;
    // An empty buffer reports failure, yet the file and its folder are made.
    EXPECT_FALSE(buffer.ToFile(Path("new/empty")));
    EXPECT_EQ(Read("new/empty"), "");
    buffer.FromBuffer("0123456789", 10);
    // The path begins with two slashes, and only the first eight of the ten bytes are written.
    EXPECT_TRUE(buffer.ToFile(L'/' + Path("a"), 8));
    EXPECT_FALSE(buffer.ToFile(L"/dev/full"));

    const KXReaderPtr reader(CreateGenericReader(Path("a")));
    // A reader that has not been opened is refused.
    EXPECT_FALSE(buffer.FromReader(reader.get()));
    ASSERT_TRUE(reader->Open());
    // Each read starts at offset 2 of "01234567": three bytes give "234", and -1 reads to the end.
    // A count beyond the end is cut to what is there; cut to 32 bits instead, 2^32 + 1 would be 1
    // and give only "2".
    for (const auto& [count, bytes] :
         {std::pair<int64_t, const char*>{3, "234"}, {-1, "234567"}, {(1LL << 32) + 1, "234567"}})
    {
        reader->Seek(2, IKXReader::SeekBegin);
        EXPECT_TRUE(buffer.FromReader(reader.get(), count));
        EXPECT_EQ(std::string(buffer.begin(), buffer.end()), bytes);
    }
}
