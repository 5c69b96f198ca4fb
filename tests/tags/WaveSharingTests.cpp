#include "tests/support/Access.h"
#include "tests/support/KeptAccess.h"
#include "tests/tags/TagFixtures.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace test
{
namespace
{

using testing::HasSubstr;

const std::string kFormat = Chunk("fmt ", FormatFields(WAVE_FORMAT_PCM, 1, 48000, 16));
const std::string kLongText(5000, 'g');
constexpr const char* kChangedElsewhere = "Another program has changed the file since it was opened";

// A tag of 34 bytes in front of the audio, with room to spare for a short artist.
std::string ArtistFile(std::string_view artist)
{
    return Riff(kFormat + Chunk("id3 ", Tag(3, Frame(3, "TPE1", "\0"s + std::string(artist)), 13 - artist.size())) +
                Chunk("data", Noise(40000)));
}

// Keeps the user's settings out of a process that only saves.
class CWritableWAVInfo : public CWAVInfo
{
public:
    bool GetTagWritingEnabled() override { return true; }
};

// A save in place changes the artist in the tag where it is; one that writes the file anew gives it a name that the
// tag cannot hold there, so that the audio moves.
enum class Save
{
    InPlace,
    Anew,
};

bool Change(CWAVInfo& wave, Save save)
{
    return save == Save::InPlace ? wave.Set(L"Artist", L"Ours") : wave.Set(L"Name", KXString(kLongText));
}

class WaveSharing : public WaveTest
{
protected:
    // A file as another program left it: written a while ago, so that a change now gives it another time however
    // coarse the clock of its volume.
    void WriteOld(const std::string& path, const std::string& bytes) const
    {
        WriteFile(path, bytes);
        const timespec times[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }

    // Opens the file, changes it and saves it: the error, or "saved".
    std::string OpenAndSave(const std::string& path, Save save) const
    {
        CWritableWAVInfo wave;
        if (wave.Open(KXString(path), /*onlyPCM=*/true, /*allChunks=*/true) != 0)
            return "not opened";
        if (!Change(wave, save))
            return "not changed: " + wave.GetLastError().ToUTF8();
        const bool saved = wave.SaveMetadataChanges(/*remove=*/false);
        const std::string error = wave.GetLastError().ToUTF8();
        return wave.Close() == 0 && saved ? "saved" : error;
    }

    std::string Artist() const
    {
        CWAVInfo wave;
        return wave.Open(KXString(m_strPath), true, true) == 0 ? Field(wave, L"Artist") : "not opened";
    }
};

// The other program changes the file while this one holds it open: it saves in place or writes the file anew, rewrites
// it to the same length, or replaces it by a rename as an editor does. Each save of this one then refuses and leaves
// what the other wrote.
TEST_F(WaveSharing, ASaveLeavesAFileThatAnotherProgramChangedSinceItWasOpened)
{
    const std::string link = m_Folder / "other name.wav";
    const auto libraryInAnotherProcess = [&](Save save) {
        return [&, save] { EXPECT_EQ(InChild([&] { return OpenAndSave(m_strPath, save); }), "saved"); };
    };
    const struct
    {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"this library in place", libraryInAnotherProcess(Save::InPlace)},
        {"this library anew", libraryInAnotherProcess(Save::Anew)},
        {"this library in place through a hard link's other name",
         [&] { EXPECT_EQ(OpenAndSave(link, Save::InPlace), "saved"); }},
        {"mutagen",
         [&] {
             Python(
                 "import sys\nfrom mutagen.wave import WAVE\nfrom mutagen.id3 import TPE1\nfile = WAVE(sys.argv[1])\n"
                 "file.tags.add(TPE1(text='Mutagen'))\nfile.save()",
                 {m_strPath});
         }},
        {"a rename",
         [&] {
             WriteFile(m_strPath + ".new", ArtistFile("Edit"));
             ASSERT_EQ(rename((m_strPath + ".new").c_str(), m_strPath.c_str()), 0);
         }},
        {"a rewrite to the same length", [&] { WriteFile(m_strPath, ArtistFile("Them")); }},
        {"a rewrite to the same length and time",
         [&] {
             struct stat before = {};
             ASSERT_EQ(stat(m_strPath.c_str(), &before), 0);
             WaitForLaterChangeTime(m_strPath);
             WriteFile(m_strPath, ArtistFile("Them"));
             const timespec times[2] = {before.st_atim, before.st_mtim};
             ASSERT_EQ(utimensat(AT_FDCWD, m_strPath.c_str(), times, 0), 0);
         }},
    };
    for (const Save save : {Save::InPlace, Save::Anew})
    {
        for (const auto& [name, change] : changes)
        {
            SCOPED_TRACE(name + std::string(save == Save::InPlace ? ", ours in place" : ", ours anew"));
            std::filesystem::remove(link);
            WriteOld(m_strPath, ArtistFile("Old"));
            ASSERT_EQ(::link(m_strPath.c_str(), link.c_str()), 0);
            CWritableWAVInfo wave;
            ASSERT_EQ(Open(wave), 0);
            ASSERT_TRUE(Change(wave, save));
            change();
            const std::string theirs = ReadFile(m_strPath);
            ASSERT_NE(theirs, ArtistFile("Old"));

            EXPECT_FALSE(wave.SaveMetadataChanges(/*remove=*/false));
            EXPECT_THAT(wave.GetLastError().ToUTF8(), HasSubstr(kChangedElsewhere));
            EXPECT_EQ(wave.Close(), -1);
            EXPECT_TRUE(ReadFile(m_strPath) == theirs);
            EXPECT_EQ(m_Folder.List(), (std::vector<std::string>{"other name.wav", "song.wav"}));
        }
    }
}

// The other program changes the file in place, or replaces it, while a save that writes it anew makes its copy: the
// copy does not take its place.
TEST_F(WaveSharing, AChangeWhileTheCopyIsWrittenKeepsTheCopyOutOfItsPlace)
{
    const std::string original =
        Riff(kFormat + Chunk("id3 ", Tag(3, Frame(3, "TPE1", "\0Old"s), 10)) + Chunk("data", Noise(32 << 20)));
    std::string theirs = original;
    theirs.replace(theirs.size() - 4, 4, "them");
    const std::function<void()> changes[] = {
        [&] {
            const int descriptor = open(m_strPath.c_str(), O_WRONLY | O_CLOEXEC);
            EXPECT_EQ(pwrite(descriptor, "them", 4, static_cast<off_t>(original.size() - 4)), 4);
            close(descriptor);
        },
        [&] {
            WriteFile(m_strPath + ".new", theirs);
            EXPECT_EQ(rename((m_strPath + ".new").c_str(), m_strPath.c_str()), 0);
        },
    };
    for (const auto& change : changes)
    {
        // A machine under load may let the copy be written whole before the pause: that try tells nothing.
        std::string answer = "never paused";
        for (int attempt = 0; attempt < 5 && answer == "never paused"; ++attempt)
        {
            WriteOld(m_strPath, original);
            answer = InChildPausedAt([&] { return OpenAndSave(m_strPath, Save::Anew); }, 4 << 20, change);
        }
        EXPECT_THAT(answer, HasSubstr(kChangedElsewhere));
        EXPECT_TRUE(ReadFile(m_strPath) == theirs);
        EXPECT_EQ(m_Folder.List(), std::vector<std::string>{"song.wav"});
    }
}

// Two objects of one process, or two processes, open the same file, and each saves in its turn: the one that saves
// second refuses, whichever way either saves, and a save after it opens the file again keeps both changes.
TEST_F(WaveSharing, OfTwoOpeningsOfOneFileOnlyTheFirstToSaveSaves)
{
    for (const Save first : {Save::InPlace, Save::Anew})
    {
        for (const Save second : {Save::InPlace, Save::Anew})
        {
            SCOPED_TRACE(static_cast<int>(first) * 2 + static_cast<int>(second));
            WriteOld(m_strPath, ArtistFile("Old"));
            CWritableWAVInfo one;
            CWritableWAVInfo two;
            ASSERT_EQ(Open(one), 0);
            ASSERT_EQ(Open(two), 0);
            ASSERT_TRUE(Change(one, first) && one.SaveMetadataChanges(/*remove=*/false)) << one.GetLastError();
            const std::string saved = ReadFile(m_strPath);
            ASSERT_TRUE(Change(two, second));
            EXPECT_FALSE(two.SaveMetadataChanges(/*remove=*/false));
            EXPECT_THAT(two.GetLastError().ToUTF8(), HasSubstr(kChangedElsewhere));
            EXPECT_TRUE(ReadFile(m_strPath) == saved);

            // The first goes on saving what it wrote itself.
            ASSERT_TRUE(one.Set(L"Album", L"Mine") && one.SaveMetadataChanges(/*remove=*/false)) << one.GetLastError();
            EXPECT_EQ(one.Close(), 0);
            EXPECT_EQ(two.Close(), -1);
            EXPECT_EQ(OpenAndSave(m_strPath, second), "saved");
            CWAVInfo wave;
            ASSERT_EQ(Open(wave), 0);
            EXPECT_EQ(Field(wave, L"Album"), "Mine");
            EXPECT_EQ(Field(wave, L"Artist"), first == Save::InPlace || second == Save::InPlace ? "Ours" : "Old");
            EXPECT_EQ(Field(wave, L"Name") == kLongText, first == Save::Anew || second == Save::Anew);
        }
    }

    // The same in two processes, in each order of their saves.
    for (const bool childFirst : {true, false})
    {
        SCOPED_TRACE(childFirst);
        WriteOld(m_strPath, ArtistFile("Old"));
        int toParent[2];
        int toChild[2];
        ASSERT_TRUE(pipe(toParent) == 0 && pipe(toChild) == 0);
        const pid_t child = fork();
        if (child == 0)
        {
            CWritableWAVInfo wave;
            const bool opened = wave.Open(KXString(m_strPath), true, true) == 0 && Change(wave, Save::Anew);
            char go = 0;
            const bool told = write(toParent[1], "o", 1) == 1 && read(toChild[0], &go, 1) == 1;
            const bool saved = wave.SaveMetadataChanges(false);
            _exit(opened && told ? (saved ? 0 : 2) : 1);
        }
        char opened = 0;
        ASSERT_EQ(read(toParent[0], &opened, 1), 1);
        CWritableWAVInfo wave;
        ASSERT_EQ(Open(wave), 0);
        ASSERT_TRUE(Change(wave, Save::InPlace));
        int status = 0;
        if (!childFirst)
        {
            EXPECT_TRUE(wave.SaveMetadataChanges(false)) << wave.GetLastError();
            ASSERT_EQ(write(toChild[1], "g", 1), 1);
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_EQ(WEXITSTATUS(status), 2);
            EXPECT_EQ(Artist(), "Ours");
        }
        else
        {
            ASSERT_EQ(write(toChild[1], "g", 1), 1);
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_EQ(WEXITSTATUS(status), 0);
            EXPECT_FALSE(wave.SaveMetadataChanges(false));
            EXPECT_THAT(wave.GetLastError().ToUTF8(), HasSubstr(kChangedElsewhere));
            EXPECT_EQ(Artist(), "Old");
        }
        for (const int end : {toParent[0], toParent[1], toChild[0], toChild[1]})
            close(end);
        wave.Close();
    }
}

// A file written a moment ago, which a save in place of the same length changes within the clock's same tick: the
// other opening of it still sees the change, and refuses. A tick of exFAT's clock is two seconds.
TEST_F(WaveSharing, ASaveInPlaceWithinTheTickOfTheLastChangeIsSeen)
{
    const ExfatVolume exfat;
    for (const std::string& path : {m_strPath, exfat.Path() + "/song.wav"})
    {
        for (int round = 0; round < 2; ++round)
        {
            SCOPED_TRACE(path);
            WriteFile(path, ArtistFile("Old"));
            CWritableWAVInfo one;
            CWritableWAVInfo two;
            ASSERT_EQ(one.Open(KXString(path), true, true), 0);
            ASSERT_EQ(two.Open(KXString(path), true, true), 0);
            const size_t bytes = ReadFile(path).size();
            ASSERT_TRUE(one.Set(L"Artist", L"Ours") && one.SaveMetadataChanges(/*remove=*/false)) << one.GetLastError();
            ASSERT_EQ(ReadFile(path).size(), bytes);
            ASSERT_TRUE(two.Set(L"Artist", L"Them"));
            EXPECT_FALSE(two.SaveMetadataChanges(/*remove=*/false));
            EXPECT_THAT(two.GetLastError().ToUTF8(), HasSubstr(kChangedElsewhere));
            one.Close();
            two.Close();
            CWAVInfo wave;
            ASSERT_EQ(wave.Open(KXString(path), true, true), 0);
            EXPECT_EQ(Field(wave, L"Artist"), "Ours");
        }
    }
}

// Two or three processes of this library save one file at the same moment, each its own change of the file as it was
// before any of them saved, with the audio moved or not: their saves take turns, so the first saves, and each other one
// refuses in the words for another program's change. Never do two answer success with one change lost.
TEST_F(WaveSharing, SavesOfOneFileAtTheSameMomentTakeTurns)
{
    const struct
    {
        const wchar_t* field;
        std::string value;
    } changes[] = {
        {L"Name", std::string(5000, 'n')}, {L"Artist", std::string(7000, 'a')}, {L"Album", std::string(6000, 'b')}};
    const std::string audio = Noise(4 << 20);
    // A tag of 34 bytes, which no change fits: in front of the audio it moves it, behind it only grows.
    const std::string tag = Chunk("id3 ", Tag(3, Frame(3, "TIT2", "\0T"s) + Frame(3, "TPE1", "\0A"s)));
    const std::string files[] = {Riff(kFormat + tag + Chunk("data", audio)),
                                 Riff(kFormat + Chunk("data", audio) + tag)};
    constexpr int kRounds = 5;
    for (const std::string& file : files)
    {
        for (const size_t processes : {2, 3})
        {
            for (int round = 0; round < kRounds; ++round)
            {
                SCOPED_TRACE(std::to_string(processes) + (&file == files ? " moving the audio" : " in place"));
                WriteOld(m_strPath, file);
                std::vector<TogetherWork> works;
                for (size_t index = 0; index < processes; ++index)
                {
                    works.emplace_back([&, index](const std::function<void()>& together) -> std::string {
                        CWritableWAVInfo wave;
                        if (wave.Open(KXString(m_strPath), true, true) != 0 ||
                            !wave.Set(changes[index].field, KXString(changes[index].value)))
                            return "not changed";
                        together();
                        const bool saved = wave.SaveMetadataChanges(/*remove=*/false);
                        const std::string error = wave.GetLastError().ToUTF8();
                        wave.Close();
                        return saved ? "saved" : error;
                    });
                }
                const std::vector<std::string> answers = InChildrenAtOnce(works);
                CWAVInfo wave;
                ASSERT_EQ(Open(wave), 0);
                size_t saved = 0;
                for (size_t index = 0; index < processes; ++index)
                {
                    const bool inFile = Field(wave, changes[index].field) == changes[index].value;
                    if (answers[index] == "saved")
                        ++saved;
                    else
                        EXPECT_THAT(answers[index], HasSubstr(kChangedElsewhere));
                    EXPECT_EQ(inFile, answers[index] == "saved") << index;
                }
                EXPECT_EQ(saved, 1U);
                EXPECT_TRUE(ReadAudio(wave) == audio);
                EXPECT_EQ(m_Folder.List(), std::vector<std::string>{"song.wav"});
            }
        }
    }
}

// Another program keeps the file locked, as one that may only read it can, or a save of ours that was stopped: the save
// waits no longer than another save of ours would take, refuses in words that name the cause before the holder lets
// go, and leaves the file. Once the holder has let go, the same opening saves.
TEST_F(WaveSharing, AFileThatAnotherProgramKeepsLockedIsLeftAsItIs)
{
    // The other user must reach the file, which the test's own folder may not let them.
    const TempFolder shared("/dev/shm");
    ASSERT_EQ(chmod(shared.Path().c_str(), 0755), 0);
    const std::string path = shared / "song.wav";
    const std::string original = ArtistFile("Old");
    WriteOld(path, original);
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    CWritableWAVInfo wave;
    ASSERT_EQ(wave.Open(KXString(path), true, true), 0);
    ASSERT_TRUE(Change(wave, Save::Anew));
    Process holder(HoldingSharedLock(path));
    ASSERT_TRUE(WaitUntil([&] { return holder.Output() == "held\n" || holder.HasEnded(); }));
    ASSERT_EQ(holder.Output(), "held\n");

    EXPECT_FALSE(wave.SaveMetadataChanges(/*remove=*/false));
    EXPECT_EQ(wave.GetLastError().ToUTF8(), "Another program holds the file, so it is left as it is.");
    EXPECT_FALSE(holder.HasEnded());
    EXPECT_TRUE(ReadFile(path) == original);
    EXPECT_EQ(shared.List(), std::vector<std::string>{"song.wav"});

    holder.Signal(SIGKILL);
    holder.Wait();
    EXPECT_TRUE(wave.SaveMetadataChanges(/*remove=*/false)) << wave.GetLastError();
    EXPECT_EQ(wave.Close(), 0);
    CWAVInfo saved;
    ASSERT_EQ(saved.Open(KXString(path), true, true), 0);
    EXPECT_EQ(Field(saved, L"Name"), kLongText);
    EXPECT_EQ(Field(saved, L"Artist"), "Old");
}

// Another user swaps the file's name with that of a file of their own, and back, in a loop while saves run that write
// the file anew: each save saves or refuses, the new file takes the access of the file that the save read, never that
// of the other user's, and a refused one leaves both as they were.
TEST_F(WaveSharing, ASaveTakesTheAccessOfTheFileThatItReadWhileAnotherUserSwapsNames)
{
    ASSERT_EQ(geteuid(), 0U) << "another user needs the superuser to be made";
    // The other user must reach the folder, which the test's own may not let them.
    const TempFolder shared("/dev/shm");
    ASSERT_EQ(chmod(shared.Path().c_str(), 0777), 0);
    const std::string ours = shared / "song.wav";
    const std::string theirs = shared / "theirs.wav";
    constexpr int kRounds = 20;
    int saves = 0;
    for (int round = 0; round < kRounds; ++round)
    {
        WriteFile(ours, ArtistFile("Old"));
        GiveAccess(ours);
        WriteFile(theirs, ArtistFile("Them"));
        ASSERT_EQ(chown(theirs.c_str(), kOtherUser, kOtherUser), 0);
        ASSERT_EQ(chmod(theirs.c_str(), kOtherUsersMode), 0);
        std::string answer;
        {
            const NameSwapper swapper(ours, theirs);
            ASSERT_TRUE(swapper.GetIsSwapping());
            answer = OpenAndSave(ours, Save::Anew);
        }
        saves += answer == "saved";
        if (answer != "saved")
        {
            EXPECT_THAT(answer, HasSubstr(kChangedElsewhere));
        }
        ExpectEachFileKeptItsAccess({ours, theirs}, kLongText, answer == "saved", ArtistFile("Them"),
                                    ArtistFile("Old"));
        EXPECT_EQ(shared.List(), (std::vector<std::string>{"song.wav", "theirs.wav"}));
    }
    // Some saves get through unseen; which ones is up to the machine.
    RecordProperty("saves", saves);
}

// Another name of the file taken by another file, or a new mode, changes the file's status, which a rewrite that puts
// its time back changes too: the save refuses and leaves the file, and one that opens it again saves.
TEST_F(WaveSharing, ASaveRefusesWhereOnlyAnotherNameOfTheFileWasReplaced)
{
    const std::string link = m_Folder / "other name.wav";
    const std::function<void()> changes[] = {
        [&] {
            WaitForLaterChangeTime(m_strPath);
            WriteFile(link + ".new", ArtistFile("Edit"));
            ASSERT_EQ(rename((link + ".new").c_str(), link.c_str()), 0);
        },
        [&] {
            WaitForLaterChangeTime(m_strPath);
            ASSERT_EQ(chmod(m_strPath.c_str(), 0640), 0);
        },
    };
    for (const Save save : {Save::InPlace, Save::Anew})
    {
        for (const auto& change : changes)
        {
            SCOPED_TRACE(static_cast<int>(save));
            std::filesystem::remove(link);
            WriteOld(m_strPath, ArtistFile("Old"));
            ASSERT_EQ(::link(m_strPath.c_str(), link.c_str()), 0);
            CWritableWAVInfo wave;
            ASSERT_EQ(Open(wave), 0);
            change();
            ASSERT_TRUE(Change(wave, save));
            EXPECT_FALSE(wave.SaveMetadataChanges(/*remove=*/false));
            EXPECT_THAT(wave.GetLastError().ToUTF8(), HasSubstr(kChangedElsewhere));
            wave.Close();
            EXPECT_EQ(Artist(), "Old");
            EXPECT_EQ(OpenAndSave(m_strPath, save), "saved");
            EXPECT_EQ(Artist(), save == Save::InPlace ? "Ours" : "Old");
        }
    }
}

// Another puts a FIFO in the file's place, or a link to one, after it was opened: the save refuses without opening it,
// which would end a writer's wait on it, as opening a device can act on the device.
TEST_F(WaveSharing, ASaveOpensNoFifoThatTookTheFilesPlace)
{
    const std::string fifo = m_Folder / "fifo";
    for (const bool throughLink : {false, true})
    {
        SCOPED_TRACE(throughLink);
        WriteOld(m_strPath, ArtistFile("Old"));
        CWritableWAVInfo wave;
        ASSERT_EQ(Open(wave), 0);
        ASSERT_TRUE(Change(wave, Save::Anew));
        std::filesystem::remove(m_strPath);
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        if (throughLink)
            std::filesystem::create_symlink(fifo, m_strPath);
        else
            std::filesystem::rename(fifo, m_strPath);
        const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(inotify_add_watch(watch, (throughLink ? fifo : m_strPath).c_str(), IN_OPEN), 0);
        EXPECT_FALSE(wave.SaveMetadataChanges(/*remove=*/false));
        EXPECT_THAT(wave.GetLastError().ToUTF8(), HasSubstr(kChangedElsewhere));
        inotify_event event;
        EXPECT_EQ(read(watch, &event, sizeof event), -1);
        close(watch);
        wave.Close();
        std::filesystem::remove(m_strPath);
        std::filesystem::remove(fifo);
    }
}

// As the owner of a file that may not be written, a read-only mount, a file that nobody may change or one that may
// only be added to: every save refuses before it writes anything, and names the cause. One that has nothing to save
// succeeds.
TEST_F(WaveSharing, AFileThatItsUserMayNotWriteIsLeftAsItIs)
{
    const std::string original = ArtistFile("Old");
    for (const auto& [cause, prepare, mark] : WaysNotToWrite(m_strPath, m_Folder.Path()))
    {
        for (const Save save : {Save::InPlace, Save::Anew})
        {
            SCOPED_TRACE(cause + std::to_string(static_cast<int>(save)));
            WriteFile(m_strPath, original);
            mark(true);
            const std::string answer = InChild([&]() -> std::string {
                if (!prepare())
                    return "not prepared";
                CWritableWAVInfo wave;
                if (wave.Open(KXString(m_strPath), true, true) != 0 || wave.Close() != 0)
                    return "not opened and closed";
                return OpenAndSave(m_strPath, save);
            });
            mark(false);
            EXPECT_THAT(answer, HasSubstr(cause));
            EXPECT_THAT(answer, HasSubstr("so it is left as it is."));
            EXPECT_TRUE(ReadFile(m_strPath) == original);
            EXPECT_EQ(m_Folder.List(), std::vector<std::string>{"song.wav"});
        }
    }
}

// The folder lets the user write the file, but not replace it: a save in place succeeds, one that writes the file anew
// says why it cannot, and leaves it.
TEST_F(WaveSharing, AFolderThatLetsNoOtherUserReplaceTheFileIsNamed)
{
    ASSERT_EQ(geteuid(), 0U) << "another user's file needs the superuser to be made";
    // The other user must reach the folder, which the test's own may not let them.
    const TempFolder shared("/dev/shm");
    ASSERT_EQ(chmod(shared.Path().c_str(), 01777), 0);
    const std::string path = shared / "song.wav";
    for (const Save save : {Save::Anew, Save::InPlace})
    {
        SCOPED_TRACE(static_cast<int>(save));
        const std::string original = ArtistFile("Old");
        WriteFile(path, original);
        ASSERT_EQ(chmod(path.c_str(), 0666), 0);
        constexpr uid_t kOther = 65534;
        const std::string answer =
            InChild([&] { return setgid(kOther) == 0 && setuid(kOther) == 0 ? OpenAndSave(path, save) : "no user"; });
        if (save == Save::InPlace)
        {
            EXPECT_EQ(answer, "saved");
            continue;
        }
        EXPECT_THAT(answer, HasSubstr("folder does not let this user replace"));
        EXPECT_TRUE(ReadFile(path) == original);
        EXPECT_EQ(shared.List(), std::vector<std::string>{"song.wav"});
    }
}

// A replace that fails for another cause says which: no rename may put a file in the place of one that is a mount
// point.
TEST_F(WaveSharing, AReplaceThatFailsForAnotherCauseNamesIt)
{
    ASSERT_EQ(geteuid(), 0U) << "a mount needs the superuser";
    const std::string original = ArtistFile("Old");
    WriteFile(m_strPath, original);
    const std::string answer = InChild([&] {
        const bool mounted = unshare(CLONE_NEWNS) == 0 &&
                             mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                             mount(m_strPath.c_str(), m_strPath.c_str(), nullptr, MS_BIND, nullptr) == 0;
        return mounted ? OpenAndSave(m_strPath, Save::Anew) : "not mounted";
    });
    EXPECT_THAT(answer, HasSubstr(std::strerror(EBUSY)));
    EXPECT_THAT(answer, HasSubstr("so it is left as it was."));
    EXPECT_TRUE(ReadFile(m_strPath) == original);
    EXPECT_EQ(m_Folder.List(), std::vector<std::string>{"song.wav"});
}

// A volume that puts a file of a lower layer in an upper one when it is first opened for writing gives it a new time
// of change then, and no other program has changed it.
TEST_F(WaveSharing, AFileThatItsVolumeCopiesUpWhenItIsOpenedIsSaved)
{
    const std::string lower = m_Folder / "lower";
    const std::string upper = m_Folder / "upper";
    const std::string work = m_Folder / "work";
    const std::string merged = m_Folder / "merged";
    for (const Save save : {Save::InPlace, Save::Anew})
    {
        SCOPED_TRACE(static_cast<int>(save));
        for (const std::string& folder : {lower, upper, work, merged})
        {
            std::filesystem::remove_all(folder);
            std::filesystem::create_directories(folder);
        }
        WriteOld(lower + "/song.wav", ArtistFile("Old"));
        const std::string answer = InChild([&] {
            const std::string layers = "lowerdir=" + lower + ",upperdir=" + upper + ",workdir=" + work;
            const bool mounted = unshare(CLONE_NEWNS) == 0 &&
                                 mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                                 mount("overlay", merged.c_str(), "overlay", 0, layers.c_str()) == 0;
            return mounted ? OpenAndSave(merged + "/song.wav", save) : "not mounted";
        });
        EXPECT_EQ(answer, "saved");
        EXPECT_TRUE(ReadFile(lower + "/song.wav") == ArtistFile("Old"));
        EXPECT_FALSE(ReadFile(upper + "/song.wav") == ArtistFile("Old"));
    }
}

// With the signal at its default, a write past the limit would end the process in the middle of its save.
TEST_F(WaveSharing, ASaveBeyondTheFileSizeLimitIsRefusedBeforeTheFileGrows)
{
    // The one writes the file anew; the other adds a tag behind the audio in place.
    const std::string audio = Chunk("data", Noise(4000));
    const std::string tag = Chunk("id3 ", Tag(3, Frame(3, "TALB", "\0Album"s), 20));
    for (const std::string& original : {Riff(kFormat + tag + audio), Riff(kFormat + audio)})
    {
        WriteFile(m_strPath, original);
        const std::string answer = InChild([&] {
            signal(SIGXFSZ, SIG_DFL);
            rlimit limit = {};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = original.size() + 100;
            return setrlimit(RLIMIT_FSIZE, &limit) == 0 ? OpenAndSave(m_strPath, Save::Anew) : "no limit";
        });
        EXPECT_EQ(answer, "The changed file would pass the largest file size that this process may write.");
        EXPECT_TRUE(ReadFile(m_strPath) == original);
        EXPECT_EQ(m_Folder.List(), std::vector<std::string>{"song.wav"});
    }
}

} // namespace
} // namespace test
