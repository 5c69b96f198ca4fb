#include "encoders/CExternalEncoder.h"

#include "core/app/KXTimer.h"
#include "core/services/Services.h"
#include "encoders/ShellText.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace
{

enum Message
{
    kMessageEnded = 1,    // The value is the exit code, or kCanceled.
    kMessageProgress = 2, // The value is the percentage.
};

constexpr int kCanceled = -1;
constexpr int kDefaultBitrate = 1440;
constexpr int kPollMilliseconds = 10;

// Nothing is known of the program's progress, so it is guessed by the clock.
constexpr int kProgressMilliseconds = 1000;
constexpr int kProgressStep = 10;

// Where the user's shell text is plain, a file name goes in as one quoted word. Inside quotes, substitutions or
// comments, or wherever the quoting is in doubt, it reaches the text as a variable, whose value the shell never reads
// as commands.
struct Placeholder
{
    KXString marker;
    KXString variable;
    KXString word; // The file name, quoted.
    bool used = false;
    bool referred = false;
};

KXString ReferTo(const KXString& variable, const CShellScanner& scanner)
{
    const KXString backslash = scanner.GetIsEscaped() ? L"\\" : L"";
    switch (scanner.GetQuoting())
    {
    case CShellScanner::EQuoting::Single:
        return L"'\"$" + variable + L"\"'";
    case CShellScanner::EQuoting::Double:
        return backslash + L"${" + variable + L'}';
    default:
        return backslash + L"\"$" + variable + L'"';
    }
}

// Once a full volume has refused a write, room may show again after the program has ended: what the refused write had
// taken for the page of the cache that it failed in, which may be as large as this, what the volume had kept back for
// pages not yet written out, or, through FUSE, all of a write that was refused whole. A whole file that leaves less
// room than this cannot be told from a cut one, and is taken for cut too.
constexpr off_t kRoomGivenBack = off_t{2} << 20;

// The error that growing the file over the range met, or 0. Volumes that cannot reserve room take zeros, written all
// through, so that no hole stands for them.
int Grow(int file, off_t from, off_t to)
{
    if (fallocate(file, 0, from, to - from) == 0)
        return 0;
    if (errno != EOPNOTSUPP && errno != ENOSYS)
        return errno;
    static constexpr char kZeros[64 * 1024] = {};
    for (off_t at = from; at < to;)
    {
        const ssize_t written = pwrite(file, kZeros, static_cast<size_t>(std::min<off_t>(sizeof kZeros, to - at)), at);
        if (written == 0 || (written < 0 && errno != EINTR))
            return written == 0 ? ENOSPC : errno;
        at += std::max<ssize_t>(written, 0);
    }
    return 0;
}

// Whether the volume still has room for the file beyond all that the program's last write may have given back, tried
// by growing the file and taking it back to its length. The count of free blocks cannot tell: a volume may keep back
// room that it shows. The program and all that it started have ended, so nothing of theirs writes to the file
// meanwhile, and this process has the program's room, also the superuser's, which may take what others may not. The
// error that growing met, or 0 where the file may grow or where that cannot be tried.
int GetRoomError(int file, const struct stat& status)
{
    struct statvfs volume;
    if (fstatvfs(file, &volume) != 0)
        return 0;
    const off_t unit = std::max<off_t>(
        {status.st_blksize, static_cast<off_t>(volume.f_frsize), static_cast<off_t>(volume.f_bsize), 1});
    off_t end = (status.st_size + unit - 1) / unit * unit + kRoomGivenBack;
    struct rlimit limit;
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        end = std::min(end, static_cast<off_t>(limit.rlim_cur));
    if (end <= status.st_size)
        return 0;

    const int error = Grow(file, status.st_size, end);
    if (ftruncate(file, status.st_size) != 0)
        return errno;
    return error == ENOSPC || error == EDQUOT || error == EFBIG ? error : 0;
}

// The file for writing, or -1. A program may leave its file without write access for its own user, who may still
// change that: the access is granted for the open only, on the file that was found, and then is as the program left it.
int OpenForGrowing(const KXSystemPath& path)
{
    constexpr int kFlags = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const int file = open(path, kFlags);
    if (file >= 0 || errno != EACCES)
        return file;
    const int held = open(path, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat status;
    if (held < 0 || fstat(held, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != geteuid())
    {
        if (held >= 0)
            close(held);
        return -1;
    }
    const std::string reached = "/proc/self/fd/" + std::to_string(held);
    const mode_t mode = status.st_mode & 07777;
    int opened = -1;
    if (chmod(reached.c_str(), mode | S_IWUSR) == 0)
    {
        opened = open(reached.c_str(), kFlags & ~O_NOFOLLOW);
        chmod(reached.c_str(), mode);
    }
    close(held);
    return opened;
}

// A program may answer 0 after a write that failed, which only what it left shows: a file that reached the limit on a
// file's size, or a volume with no room left for it. Either may also follow a whole file, so neither proves the file
// cut. The error that such a write would have met, or 0.
int GetCutFileError(const KXString& file)
{
    const KXSystemPath path(file);
    struct stat status;
    if (lstat(path, &status) != 0 || !S_ISREG(status.st_mode))
        return 0;
    struct rlimit limit;
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<rlim_t>(status.st_size) >= limit.rlim_cur)
        return EFBIG;

    const int written = OpenForGrowing(path);
    if (written >= 0)
    {
        struct stat opened;
        const int error = fstat(written, &opened) == 0 && S_ISREG(opened.st_mode) ? GetRoomError(written, opened) : 0;
        close(written);
        return error;
    }
    // Where the file may not be written, only the volume's count of free blocks can tell.
    struct statvfs volume;
    if (statvfs(path, &volume) == 0 &&
        (geteuid() == 0 ? volume.f_bfree : volume.f_bavail) * volume.f_frsize < volume.f_bsize)
        return ENOSPC;
    return 0;
}

} // namespace

bool CExternalEncoder::StartFileBased()
{
    const KXString command = BuildCommand();
    if (command.IsEmpty())
        return false;

    Stop();
    if (m_Program.Start(command) && Start())
        return true;
    m_Program.Terminate();
    return false;
}

bool CExternalEncoder::StopFileBased()
{
    Stop();
    return true;
}

int CExternalEncoder::GetEstimatedBitrate()
{
    const int bitrate = GetSettingInt(kSettingBitrate);
    return bitrate != 0 ? bitrate : kDefaultBitrate;
}

int CExternalEncoder::GetConfigurableType()
{
    return GetSetting(kSettingProgramPath).IsEmpty() ? CONFIGURABLE_REQUIRED : CONFIGURABLE_YES;
}

// Empty when a placeholder is missing.
KXString CExternalEncoder::BuildCommand() const
{
    const auto quote = [](const KXString& filename) { return GetFilenameArgument(filename).GetUnixShellEscaped(); };
    Placeholder placeholders[] = {{L"%in", L"orvane_in", quote(m_strSourceFilename)},
                                  {L"%out", L"orvane_out", quote(m_strDestinationFilename)}};

    const KXString parameters = GetSetting(kSettingParameters);
    // The path is escaped inside its quotes, so that one with "$", a backquote, a quote or a backslash in it names that
    // file: left as it is, the shell would expand or run that part of it, and start another program or none.
    KXString command = GetDoubleQuoted(GetSetting(kSettingProgramPath)) + L' ';
    CShellScanner scanner;
    for (int index = 0; index < parameters.GetLength();)
    {
        const auto placeholder = std::find_if(std::begin(placeholders), std::end(placeholders), [&](const auto& p) {
            return parameters.Mid(index, p.marker.GetLength()).IsEqualNoCase(p.marker);
        });
        if (placeholder == std::end(placeholders))
        {
            command += parameters[index];
            scanner.Advance(parameters[index++]);
            continue;
        }
        const bool bare = scanner.GetIsBare();
        placeholder->referred |= !bare;
        command += bare ? placeholder->word : ReferTo(placeholder->variable, scanner);
        scanner.Advance(parameters[index]);
        placeholder->used = true;
        index += placeholder->marker.GetLength();
    }

    for (const Placeholder& placeholder : placeholders)
    {
        if (!placeholder.used)
            return {};
        if (placeholder.referred)
            command = placeholder.variable + L'=' + placeholder.word + L"; " + command;
    }
    return command;
}

bool CExternalEncoder::Thread()
{
    PostToMainThread(kMessageEnded, WatchProgram());
    return true;
}

int CExternalEncoder::WatchProgram()
{
    KXTimer timer;
    int percent = 0;
    while (!GetCancel())
    {
        if (const auto exitCode = m_Program.CollectExitCode())
            return *exitCode;
        if (percent < 100 && timer.GetElapsedMS() >= kProgressMilliseconds)
        {
            percent += kProgressStep;
            PostToMainThread(kMessageProgress, percent);
            timer.Reset();
        }
        WaitCheckingCancel(kPollMilliseconds);
    }
    m_Program.Terminate();
    return kCanceled;
}

int CExternalEncoder::ProcessMainThreadMessage(int message, int64_t value)
{
    if (!m_pCallback)
        return true;

    const int number = static_cast<int>(value);
    if (message == kMessageProgress)
        m_pCallback->OnEncodeProgress(this, number);
    else if (const int error = message == kMessageEnded && number == 0 ? GetCutFileError(m_strDestinationFilename) : 0)
        m_pCallback->OnEncodeFailed(
            this, number,
            TranslateString(L"External encoder failed: its program answered 0, but its file may be cut: ") +
                KXString(std::strerror(error)));
    else if (message == kMessageEnded && number == 0)
        m_pCallback->OnEncodeFinished(this);
    else if (message == kMessageEnded)
        m_pCallback->OnEncodeFailed(this, number,
                                    TranslateString(number == kCanceled ? L"Canceled" : L"External encoder failed."));
    return true;
}
