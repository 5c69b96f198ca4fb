#include "core/files/KXFileSystem.h"
#include "mp4/metadata/TagItemBases.h"
#include "mp4/movie/CMOOVAtom.h"
#include "tests/mp4/Mp4Test.h"
#include "tests/support/Access.h"
#include "tests/support/KeptAccess.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace test;
using testing::HasSubstr;
using testing::IsEmpty;

namespace
{

constexpr const char* kChangedElsewhere = "Another program has changed the file since it was opened";

class Sharing : public Mp4Test
{
protected:
    // A file with a title, written a while ago, so that a change now gives it another time however coarse the clock
    // of its volume.
    void SetUp() override
    {
        Output({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=r=22050:d=1.5", "-metadata", "title=Tune", "-c:a",
                "aac", "-f", "ipod", m_strPath});
        m_strOriginal = ReadFile(m_strPath);
        MakeOld();
    }

    void MakeOld() const
    {
        const timespec times[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, m_strPath.c_str(), times, 0), 0);
    }

    // Loads the file and sets its title.
    static bool LoadAndChange(CMp4File& file, const std::string& path, const char* title)
    {
        if (!file.Open(KXString(path), /*forWriting=*/false) || !file.Read() || !file.Verify())
            return false;
        return At<CTagAtomBase>(*file.GetMovie(), "udta/meta/ilst/\xA9nam").Set(KXString(title));
    }

    // The error of a write of a new title, or "written".
    std::string Retitle() const { return Retitle(m_strPath); }
    static std::string Retitle(const std::string& path)
    {
        CMp4File file;
        if (!LoadAndChange(file, path, "Ours"))
            return "not loaded";
        return file.WriteFile() ? "written" : file.GetErrorText().ToUTF8();
    }

    std::string m_strOriginal;
};

} // namespace

// Another program changes the file while this one holds it: in place, by a replace of its own, by a rename as an
// editor does, or by rewriting it to the same length, also with its time put back. The write refuses and leaves what
// the other wrote. Another name of the file replaced changes its status as such a rewrite does, and refuses too.
TEST_F(Sharing, AWriteLeavesAFileThatAnotherProgramChangedSinceItWasRead)
{
    const struct
    {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"mutagen in place",
         [&] {
             Python("import sys\nfrom mutagen.mp4 import MP4\nfile = MP4(sys.argv[1])\nfile['\\xa9ART'] = 'Them'\n"
                    "file.save()",
                    {m_strPath});
         }},
        {"this library in another process", [&] { EXPECT_EQ(InChild([&] { return Retitle(); }), "written"); }},
        {"this library in this process", [&] { EXPECT_EQ(Retitle(), "written"); }},
        {"a rename",
         [&] {
             WriteFile(m_strPath + ".new", m_strOriginal + "more");
             ASSERT_EQ(rename((m_strPath + ".new").c_str(), m_strPath.c_str()), 0);
         }},
        {"a rewrite to the same length",
         [&] {
             std::string bytes = m_strOriginal;
             bytes.replace(bytes.find("Tune"), 4, "Tone");
             WriteFile(m_strPath, bytes);
         }},
        {"a rewrite to the same length and time",
         [&] {
             struct stat before = {};
             ASSERT_EQ(stat(m_strPath.c_str(), &before), 0);
             WaitForLaterChangeTime(m_strPath);
             std::string bytes = m_strOriginal;
             bytes.replace(bytes.find("Tune"), 4, "Tone");
             WriteFile(m_strPath, bytes);
             const timespec times[2] = {before.st_atim, before.st_mtim};
             ASSERT_EQ(utimensat(AT_FDCWD, m_strPath.c_str(), times, 0), 0);
         }},
    };
    for (const auto& [name, change] : changes)
    {
        SCOPED_TRACE(name);
        WriteFile(m_strPath, m_strOriginal);
        MakeOld();
        CMp4File file;
        ASSERT_TRUE(LoadAndChange(file, m_strPath, "Ours"));
        change();
        const std::string theirs = ReadFile(m_strPath);
        ASSERT_NE(theirs, m_strOriginal);
        EXPECT_FALSE(file.WriteFile());
        EXPECT_THAT(file.GetErrorText().ToUTF8(), HasSubstr(kChangedElsewhere));
        EXPECT_TRUE(ReadFile(m_strPath) == theirs);
        EXPECT_THAT(ListTemporaryFiles(), IsEmpty());
        EXPECT_EQ(m_Folder.List(), std::vector<std::string>{"file.mp4"});
    }

    // Another name of the file that now leads to another changes the file's status, as such a rewrite does.
    const std::string other = m_Folder / "other.mp4";
    WriteFile(m_strPath, m_strOriginal);
    ASSERT_EQ(link(m_strPath.c_str(), other.c_str()), 0);
    CMp4File file;
    ASSERT_TRUE(LoadAndChange(file, m_strPath, "Ours"));
    WaitForLaterChangeTime(m_strPath);
    WriteFile(other + ".new", "theirs");
    ASSERT_EQ(rename((other + ".new").c_str(), other.c_str()), 0);
    EXPECT_FALSE(file.WriteFile());
    EXPECT_THAT(file.GetErrorText().ToUTF8(), HasSubstr(kChangedElsewhere));
    EXPECT_TRUE(ReadFile(m_strPath) == m_strOriginal);
    EXPECT_EQ(Retitle(), "written");
}

// Two or three processes of this library write one file at the same moment, each its own title into the file as it
// was before any of them wrote, with the movie in front of the audio, which the longer movie moves, and behind it:
// their writes take turns, so the first writes, and each other one refuses in the words for another program's change.
// Never do two answer success with one change lost.
TEST_F(Sharing, WritesOfOneFileAtTheSameMomentTakeTurns)
{
    std::vector<std::string> files;
    for (const char* layout : {"+faststart", "-faststart"})
    {
        Output({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=r=22050:d=60", "-metadata", "title=Tune",
                "-c:a", "aac", "-movflags", layout, "-f", "ipod", m_strPath});
        files.push_back(ReadFile(m_strPath));
    }
    // Each longer than the free room in front of the audio.
    const std::string titles[] = {std::string(200, 'n'), std::string(250, 'a'), std::string(220, 'b')};
    const auto title = [&] {
        CMp4File file;
        KXString text;
        return Load(file) && At<CTagAtomBase>(*file.GetMovie(), "udta/meta/ilst/\xA9nam").Get(text) ? text.ToUTF8()
                                                                                                    : "not loaded";
    };
    constexpr int kRounds = 5;
    for (const std::string& original : files)
    {
        for (const size_t processes : {2, 3})
        {
            for (int round = 0; round < kRounds; ++round)
            {
                SCOPED_TRACE(std::to_string(processes) + (&original == &files[0] ? " moving the audio" : ""));
                WriteFile(m_strPath, original);
                MakeOld();
                std::vector<TogetherWork> works;
                for (size_t index = 0; index < processes; ++index)
                {
                    works.emplace_back([&, index](const std::function<void()>& together) -> std::string {
                        CMp4File file;
                        if (!LoadAndChange(file, m_strPath, titles[index].c_str()))
                            return "not loaded";
                        together();
                        return file.WriteFile() ? "written" : file.GetErrorText().ToUTF8();
                    });
                }
                const std::vector<std::string> answers = InChildrenAtOnce(works);
                const std::string now = title();
                size_t written = 0;
                for (size_t index = 0; index < processes; ++index)
                {
                    if (answers[index] == "written")
                    {
                        ++written;
                        EXPECT_TRUE(now == titles[index]) << index;
                    }
                    else
                    {
                        EXPECT_THAT(answers[index], HasSubstr(kChangedElsewhere));
                    }
                }
                EXPECT_EQ(written, 1U);
                EXPECT_THAT(ListTemporaryFiles(), IsEmpty());
                EXPECT_EQ(m_Folder.List(), std::vector<std::string>{"file.mp4"});
            }
        }
    }
}

// Another program keeps the file locked, as one that may only read it can: the write waits no longer than another
// write of ours would take, refuses in words that name the cause before the holder lets go, and leaves the file. Once
// the holder has let go, a write goes through.
TEST_F(Sharing, AFileThatAnotherProgramKeepsLockedIsLeftAsItIs)
{
    // The other user must reach the file, which the test's own folder may not let them.
    const TempFolder shared("/dev/shm");
    ASSERT_EQ(chmod(shared.Path().c_str(), 0755), 0);
    const std::string path = shared / "file.mp4";
    WriteFile(path, m_strOriginal);
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    CMp4File file;
    ASSERT_TRUE(LoadAndChange(file, path, "Ours"));
    Process holder(HoldingSharedLock(path));
    ASSERT_TRUE(WaitUntil([&] { return holder.Output() == "held\n" || holder.HasEnded(); }));
    ASSERT_EQ(holder.Output(), "held\n");

    EXPECT_FALSE(file.WriteFile());
    EXPECT_EQ(file.GetErrorText().ToUTF8(), "Another program holds the file, so it is left as it is.");
    EXPECT_FALSE(holder.HasEnded());
    EXPECT_TRUE(ReadFile(path) == m_strOriginal);
    EXPECT_EQ(shared.List(), std::vector<std::string>{"file.mp4"});
    EXPECT_THAT(ListTemporaryFiles(), IsEmpty());

    holder.Signal(SIGKILL);
    holder.Wait();
    EXPECT_EQ(Retitle(path), "written");
    EXPECT_FALSE(ReadFile(path) == m_strOriginal);
}

// Another user swaps the file's name with that of a file of their own, and back, in a loop while writes run: each write
// writes or refuses, the new file takes the access of the file that the write read, never that of the other user's,
// and a refused one leaves both as they were.
TEST_F(Sharing, AWriteTakesTheAccessOfTheFileThatItReadWhileAnotherUserSwapsNames)
{
    ASSERT_EQ(geteuid(), 0U) << "another user needs the superuser to be made";
    // The other user must reach the folder, which the test's own may not let them.
    const TempFolder shared("/dev/shm");
    ASSERT_EQ(chmod(shared.Path().c_str(), 0777), 0);
    const std::string ours = shared / "file.mp4";
    const std::string theirs = shared / "theirs.mp4";
    const char* title = "Ours and nobody else's";
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round)
    {
        WriteFile(ours, m_strOriginal);
        GiveAccess(ours);
        WriteFile(theirs, m_strOriginal + "theirs");
        ASSERT_EQ(chown(theirs.c_str(), kOtherUser, kOtherUser), 0);
        ASSERT_EQ(chmod(theirs.c_str(), kOtherUsersMode), 0);
        std::string answer;
        {
            const NameSwapper swapper(ours, theirs);
            ASSERT_TRUE(swapper.GetIsSwapping());
            CMp4File file;
            answer = !LoadAndChange(file, ours, title) ? "not loaded"
                     : file.WriteFile()                ? "written"
                                                       : file.GetErrorText().ToUTF8();
        }
        if (answer != "written")
        {
            EXPECT_THAT(answer, HasSubstr(kChangedElsewhere));
        }
        ExpectEachFileKeptItsAccess({ours, theirs}, title, answer == "written", m_strOriginal + "theirs",
                                    m_strOriginal);
        EXPECT_EQ(shared.List(), (std::vector<std::string>{"file.mp4", "theirs.mp4"}));
        EXPECT_THAT(ListTemporaryFiles(), IsEmpty());
    }
}

// The other program changes the file in place while the copy is being written: the copy does not take its place.
TEST_F(Sharing, AChangeWhileTheCopyIsWrittenKeepsTheCopyOutOfItsPlace)
{
    // Large enough to be caught in the middle of its copy.
    Output({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "anoisesrc=d=200:r=44100", "-metadata", "title=Tune",
            "-c:a", "alac", "-f", "ipod", m_strPath});
    const std::string original = ReadFile(m_strPath);
    // The title stands in the movie behind the noise, which may hold the same letters by chance: one place serves both.
    const size_t title = original.rfind("Tune");
    std::string theirs = original;
    theirs.replace(title, 4, "Tone");
    const auto change = [&] {
        const int descriptor = open(m_strPath.c_str(), O_WRONLY | O_CLOEXEC);
        EXPECT_EQ(pwrite(descriptor, "Tone", 4, static_cast<off_t>(title)), 4);
        close(descriptor);
    };
    // A machine under load may let the copy be written whole before the pause: that try tells nothing.
    std::string answer = "never paused";
    for (int attempt = 0; attempt < 5 && answer == "never paused"; ++attempt)
    {
        WriteFile(m_strPath, original);
        MakeOld();
        answer = InChildPausedAt([&] { return Retitle(); }, 1 << 20, change);
    }
    EXPECT_THAT(answer, HasSubstr(kChangedElsewhere));
    EXPECT_TRUE(ReadFile(m_strPath) == theirs);
    EXPECT_THAT(ListTemporaryFiles(), IsEmpty());
}

// As the owner of a file that may not be written, on a read-only mount, where nobody may change the file or where it
// may only be added to, a write refuses before it makes a copy, and names the cause.
TEST_F(Sharing, AFileThatItsUserMayNotWriteIsLeftAsItIs)
{
    for (const auto& [cause, prepare, mark] : WaysNotToWrite(m_strPath, m_Folder.Path()))
    {
        SCOPED_TRACE(cause);
        WriteFile(m_strPath, m_strOriginal);
        mark(true);
        const std::string answer = InChild([&] { return prepare() ? Retitle() : "not prepared"; });
        mark(false);
        EXPECT_THAT(answer, HasSubstr(cause));
        EXPECT_TRUE(ReadFile(m_strPath) == m_strOriginal);
        EXPECT_THAT(ListTemporaryFiles(), IsEmpty());
        EXPECT_EQ(m_Folder.List(), std::vector<std::string>{"file.mp4"});
    }
}

// The user may write the file, but its folder, which nobody may change or the user may not write, lets no copy take
// its place: the write says why, and leaves it.
TEST_F(Sharing, AFolderThatLetsTheUserReplaceNoFileIsNamed)
{
    const struct
    {
        std::function<bool()> prepare; // In the child.
        std::function<void(bool)> mark;
    } cases[] = {
        {[] { return true; }, [&](bool on) { ASSERT_TRUE(SetImmutable(m_Folder.Path(), on)); }},
        {[] { return DropFileOverrides(); }, [&](bool on) { chmod(m_Folder.Path().c_str(), on ? 0555 : 0755); }},
    };
    for (const auto& [prepare, mark] : cases)
    {
        WriteFile(m_strPath, m_strOriginal);
        mark(true);
        const std::string answer = InChild([&] { return prepare() ? Retitle() : "not prepared"; });
        mark(false);
        EXPECT_THAT(answer, HasSubstr("folder does not let this user replace it"));
        EXPECT_TRUE(ReadFile(m_strPath) == m_strOriginal);
        EXPECT_THAT(ListTemporaryFiles(), IsEmpty());
        EXPECT_EQ(m_Folder.List(), std::vector<std::string>{"file.mp4"});
    }
}

// Another user who may change the temporary folder could put a file of theirs in the place of the copy once it has a
// name, and the write would answer success with their file in the place of this one: it refuses, and leaves the file.
TEST_F(Sharing, ATemporaryFolderThatAnotherUserMayChangeTakesNoCopy)
{
    const std::string folder = KXFileSystem::GetDirectoryTempKX().ToUTF8();
    ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
    EXPECT_EQ(Retitle(), "Failed to create temporary file, since another user may change the temporary folder");
    EXPECT_TRUE(ReadFile(m_strPath) == m_strOriginal);
    EXPECT_THAT(ListTemporaryFiles(), IsEmpty());
    ASSERT_EQ(chown(folder.c_str(), geteuid(), getegid()), 0);
    EXPECT_EQ(Retitle(), "written");
}

// A write that is killed, on a volume without files that have no name, leaves its copy in the temporary folder. The
// next write removes it, unless a live process still holds it, whatever the id in its name.
TEST_F(Sharing, AWriteRemovesTheCopiesThatKilledWritesLeft)
{
    const std::string folder = KXFileSystem::GetDirectoryTempKX().ToUTF8();
    const std::string prefix = folder + "TempMp4FileForTagging ";
    const pid_t ended = GetEndedProcessId();
    const std::string left = prefix + std::to_string(ended) + " - 1.mp4";
    const std::string held = prefix + std::to_string(ended) + " - 2.mp4";
    WriteFile(left, "copy");
    WriteFile(held, "copy");
    // Held by a process whose id is not the one in the name.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0)
    {
        const int descriptor = open(held.c_str(), O_RDONLY | O_CLOEXEC);
        const bool locked = descriptor >= 0 && flock(descriptor, LOCK_EX) == 0;
        if (write(ready[1], locked ? "l" : "n", 1) != 1)
            _exit(1);
        pause();
        _exit(0);
    }
    char locked = 0;
    ASSERT_EQ(read(ready[0], &locked, 1), 1);
    EXPECT_EQ(locked, 'l');

    EXPECT_EQ(Retitle(), "written");
    EXPECT_EQ(ListTemporaryFiles(), std::vector<std::string>{held});
    kill(holder, SIGKILL);
    ASSERT_EQ(waitpid(holder, nullptr, 0), holder);
    close(ready[0]);
    close(ready[1]);
    WriteFile(m_strPath, m_strOriginal);
    EXPECT_EQ(Retitle(), "written");
    EXPECT_THAT(ListTemporaryFiles(), IsEmpty());
}

// Only what a write names its copy, a regular file of the user's own with one name that nobody holds, counts as a
// copy that a killed write left. Everything that only looks like one stays as it was, whatever its maker's id.
TEST_F(Sharing, AWriteKeepsWhatOnlyLooksLikeALeftCopy)
{
    const pid_t ended = GetEndedProcessId();
    const std::string folder = KXFileSystem::GetDirectoryTempKX().ToUTF8();
    const std::string copy = folder + "TempMp4FileForTagging " + std::to_string(ended);
    std::filesystem::create_directories(folder);
    const std::string left[] = {copy + " - 140737351526208.mp4", copy + " - 7 (2).mp4"};
    for (const std::string& path : left)
        WriteFile(path, "copy");
    const std::string other = m_Folder / "other";
    WriteFile(other, "mine");
    const struct
    {
        std::string name;
        std::function<void(const std::string&)> make;
    } kept[] = {
        {copy + " my holiday mix.mp4", [](const std::string& path) { WriteFile(path, "mix"); }},
        {copy + " - 7 (02).mp4", [](const std::string& path) { WriteFile(path, "mix"); }},
        {copy + " - 07.mp4", [](const std::string& path) { WriteFile(path, "mix"); }},
        {copy + " - 7 (2) .mp4", [](const std::string& path) { WriteFile(path, "mix"); }},
        {copy + " - 7.mp4.mp4", [](const std::string& path) { WriteFile(path, "mix"); }},
        {copy + " - 1.mp4",
         [](const std::string& path) {
             WriteFile(path, "theirs");
             ASSERT_EQ(chown(path.c_str(), 4321, 4321), 0);
         }},
        {copy + " - 2.mp4", [&](const std::string& path) { std::filesystem::create_hard_link(other, path); }},
        {copy + " - 3.mp4", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
        {copy + " - 4.mp4", [&](const std::string& path) { std::filesystem::create_symlink(other, path); }},
        {copy + " - 5.mp4", [](const std::string& path) { std::filesystem::create_directory(path); }},
    };
    for (const auto& [name, make] : kept)
        make(name);

    EXPECT_EQ(Retitle(), "written");
    std::vector<std::string> expected;
    for (const auto& entry : kept)
        expected.push_back(entry.name);
    std::vector<std::string> listed = ListTemporaryFiles();
    std::ranges::sort(expected);
    std::ranges::sort(listed);
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(std::filesystem::hard_link_count(other), 2u);
    EXPECT_EQ(ReadFile(other), "mine");
    EXPECT_EQ(ReadFile(copy + " - 1.mp4"), "theirs");
    EXPECT_TRUE(std::filesystem::is_fifo(copy + " - 3.mp4"));
    EXPECT_TRUE(std::filesystem::is_directory(copy + " - 5.mp4"));
    for (const auto& entry : kept)
        std::filesystem::remove(entry.name);
}

// A full volume stops the copy, the temporary folder's or, on another volume, the file's own, which the copy is copied
// to before it takes the file's place: the write names the cause, as a save of the tag library does.
TEST_F(Sharing, AWriteWithoutRoomForItsCopyNamesTheCause)
{
    ASSERT_EQ(geteuid(), 0U) << "a mount needs the superuser";
    const std::string temporary = KXFileSystem::GetDirectoryTempKX().ToUTF8();
    const std::string own = std::filesystem::path(m_strPath).parent_path() / "volume";
    std::filesystem::create_directory(own);
    for (const bool ofTheFile : {false, true})
    {
        SCOPED_TRACE(ofTheFile);
        const std::string answer = InChild([&]() -> std::string {
            const std::string options = ofTheFile ? "size=64k" : "size=8k,mode=0700";
            if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                mount("tmpfs", (ofTheFile ? own : temporary).c_str(), "tmpfs", 0, options.c_str()) != 0)
                return "not mounted";
            if (!ofTheFile)
                return Retitle();
            const std::string file = own + "/song.m4a";
            WriteFile(file, m_strOriginal);
            const int fill = open((own + "/fill").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            const std::string block(4096, 'f');
            while (write(fill, block.data(), block.size()) > 0)
            {}
            close(fill);
            const std::string retitled = Retitle(file);
            return ReadFile(file) == m_strOriginal && ListFolder(own) == std::vector<std::string>{"fill", "song.m4a"}
                       ? retitled
                       : retitled + ", and the file or its folder changed";
        });
        EXPECT_EQ(answer, "There is no room on the disk for the changed file.");
        EXPECT_TRUE(ReadFile(m_strPath) == m_strOriginal);
        EXPECT_THAT(ListTemporaryFiles(), IsEmpty());
    }
}

// With the signal at its default, a write past the limit would end the process in the middle of the copy.
TEST_F(Sharing, AWriteBeyondTheFileSizeLimitIsRefusedBeforeTheCopyGrows)
{
    // Larger than the files that the settings keep beside them, which the limit holds too.
    Output({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=r=22050:d=30", "-metadata", "title=Tune", "-c:a",
            "aac", "-f", "ipod", m_strPath});
    m_strOriginal = ReadFile(m_strPath);
    const std::string answer = InChild([&] {
        signal(SIGXFSZ, SIG_DFL);
        rlimit limit = {};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = m_strOriginal.size() - 1;
        return setrlimit(RLIMIT_FSIZE, &limit) == 0 ? Retitle() : "no limit";
    });
    EXPECT_EQ(answer, "The changed file would pass the largest file size that this process may write.");
    EXPECT_TRUE(ReadFile(m_strPath) == m_strOriginal);
    EXPECT_THAT(ListTemporaryFiles(), IsEmpty());
}
