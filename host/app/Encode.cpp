#include "core/app/KXTimer.h"
#include "core/containers/KXStringArray.h"
#include "core/files/KXFileSystem.h"
#include "core/text/KXCharacterHelper.h"
#include "host/app/CapturedOutput.h"
#include "host/app/Commands.h"
#include "host/app/Failure.h"
#include "host/app/Interruption.h"
#include "host/app/Lame.h"
#include "host/app/Paths.h"
#include "host/app/PendingOutput.h"
#include "host/app/Plugins.h"
#include "host/app/ProgressBar.h"
#include "host/app/Shown.h"
#include "host/app/WaveInput.h"
#include "platform/RunLoop.h"

#include <cstdio>
#include <filesystem>
#include <optional>

namespace
{

constexpr int kInterruptionCheckMilliseconds = 50;

// The extension keeps its meaning, so a setting that it makes may not be given another. The encoders take any value
// other than 0 for on, except that only 1 leaves out the WAVE header.
void CheckAgainstExtension(const std::string& setting, size_t equals, const OutputKind& kind)
{
    KXStringArray pairs;
    pairs.InitFromList(kind.settings, L"|");
    const KXString name(setting.substr(0, equals));
    const auto isOn = [&](const KXString& value) {
        return name.IsEqualNoCase(L"NOHDR") ? value.GetInt() == 1 : value.GetInt() != 0;
    };
    const bool on = isOn(KXString(setting.substr(equals + 1)));
    for (const KXString& pair : pairs)
    {
        const int sign = pair.Find(L'=');
        if (pair.Left(sign).IsEqualNoCase(name) && isOn(pair.Mid(sign + 1)) != on)
            throw Failure("--set " + setting + " contradicts the extension " + kind.extension + ", which means " +
                              pair.ToUTF8() + "; give OUTPUT another extension",
                          kExitUsage);
    }
}

// The settings of this run, as a settings string to put behind the stored one.
KXString GetOverrides(const EncodeRequest& request, const OutputKind* kind)
{
    KXString overrides = kind ? kind->settings : L"";
    for (const std::string& setting : request.settings)
    {
        const size_t equals = setting.find('=');
        if (equals == 0 || equals == std::string::npos || setting.find('|') < equals)
            throw Failure("--set takes KEY=VALUE, not \"" + setting + "\"", kExitUsage);
        if (kind)
            CheckAgainstExtension(setting, equals, *kind);

        // As the system gave it, so that a name keeps the bytes that are no UTF-8.
        KXString value(KXCharacterHelper::DecodeFileSystemName(setting.substr(equals + 1)));
        value.Hexify();
        overrides.AppendFormat(L"%s%s=%s", overrides.IsEmpty() ? "" : "|", setting.substr(0, equals), value);
    }
    return overrides;
}

// Any call may leave something in errno on its way, so only these are believed.
bool GetIsResourceError(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EFBIG || error == EIO || error == EROFS || error == EACCES ||
           error == ENOMEM || error == EMFILE;
}

// Runs one input through one encoder.
class EncodeJob final : private IKXEncoderCallback
{
public:
    EncodeJob(const EncodeRequest& request, const EncoderName& encoder, WaveInput& input)
        : m_Request(request),
          m_Encoder(encoder),
          m_Input(input),
          m_Progress(!request.quiet && !request.verbose),
          m_Installed({&encoder, 1}),
          m_Plugin(m_Installed.Open(encoder, this))
    {}

    void Run(const KXString& overrides, const KXString& destination)
    {
        const KXString stored = m_Plugin.GetInfo(EncoderInfo::kSettings);
        m_Plugin.SetInfo(EncoderInfo::kSettings, stored.IsEmpty() ? overrides : stored + L'|' + overrides);

        // Apple Lossless runs a program too: the one that moves its finished file from another volume.
        const bool runsPrograms =
            GetIs(EncoderNames::kMp3) || GetIs(EncoderNames::kExternal) || GetIs(EncoderNames::kAlac);
        if (runsPrograms && !m_Request.verbose)
            m_ProgramOutput.emplace();

        if (m_Plugin.GetInfo(EncoderInfo::kBufferInput).GetInt() != 0)
            RunBufferBased(destination);
        else
            RunFileBased(destination);
    }

private:
    void RunBufferBased(const KXString& destination)
    {
        const CAudioFormat format = m_Plugin.GetFormatToHand(m_Input.GetFormat(), m_Input.GetChannelMask());

        errno = 0;
        if (m_Plugin.InitBufferInput(destination, /*keepDestinationName=*/true, &format, true, m_Input.GetBytes(),
                                     /*addOutputExtension=*/false) != CEncoderPlugin::kAccepted)
            FailStep("cannot start on " + m_Input.DescribeFormat());

        for (auto frames = m_Input.Read(); !frames.empty(); frames = m_Input.Read())
        {
            ThrowIfInterrupted();
            errno = 0;
            if (m_Plugin.EncodeBuffer(frames.data(), static_cast<int>(frames.size())) != CEncoderPlugin::kAccepted)
                FailStep("failed while writing " + m_Request.output);
            m_Progress.Show(m_Input.GetPercentRead());
        }

        errno = 0;
        if (!m_Plugin.FinishBufferInput())
            FailStep("failed to finish " + m_Request.output);
    }

    void RunFileBased(const KXString& destination)
    {
        if (m_Plugin.GetInfo(EncoderInfo::kConfigurable).GetInt() == CONFIGURABLE_REQUIRED)
            throw Failure(DescribeEncoder() + " is not set up; run \"orvane options " + m_Encoder.name +
                          "\", or give \"Program Path\" and \"Program Parameters\" with --set");

        errno = 0;
        if (!m_Plugin.StartFileInput(ToLibraryPath(m_Request.input), destination, /*keepDestinationName=*/true,
                                     /*addOutputExtension=*/false))
            FailStep("cannot start; its parameters must name both %in and %out");

        while (!m_bEnded)
        {
            ThrowIfInterrupted();
            platform::RunLoop::RunOnce(kInterruptionCheckMilliseconds);
        }
        if (!m_strFailure.empty())
            Fail(m_strFailure);
    }

    [[noreturn]] void FailStep(const std::string& step)
    {
        const int error = errno;
        std::string message = DescribeEncoder() + " " + step;
        KXString reason = m_Plugin.GetInfo(EncoderInfo::kLastError);
        reason.FixLineBreaks(/*tidy=*/true, L" ");
        if (!reason.IsEmpty())
            message += ": " + reason.ToUTF8();
        if (GetIsResourceError(error))
            message.append(": ").append(std::strerror(error));
        Fail(message);
    }

    [[noreturn]] void Fail(const std::string& message) const
    {
        // The signal that stops us may have ended the encoder's own program first.
        ThrowIfInterrupted();
        const std::string lastWords = m_ProgramOutput ? m_ProgramOutput->GetLastWords() : "";
        throw Failure(lastWords.empty() ? message : message + " (its program said: " + lastWords + ")");
    }

    bool GetIs(std::wstring_view displayName) const { return displayName == m_Encoder.displayName; }
    std::string DescribeEncoder() const { return std::string("the ") + m_Encoder.name + " encoder"; }

    void OnEncodeFinished(IKXEncoder*) override { m_bEnded = true; }
    void OnEncodeProgress(IKXEncoder*, int percent) override { m_Progress.Show(percent); }
    void OnEncodeFailed(IKXEncoder*, int status, const wchar_t* message) override
    {
        m_strFailure = KXFormatString(L"%s (status %d)", message, status).ToUTF8();
        m_bEnded = true;
    }

    const EncodeRequest& m_Request;
    const EncoderName& m_Encoder;
    WaveInput& m_Input;
    ProgressBar m_Progress;
    std::optional<CapturedOutput> m_ProgramOutput;
    bool m_bEnded = false;
    std::string m_strFailure;

    // Last, because closing an encoder that still runs calls the callback.
    InstalledEncoders m_Installed;
    CEncoderPlugin& m_Plugin;
};

void PrintSummary(const std::string& output, int64_t bytes, const WaveInput& input, double seconds)
{
    std::printf("%s: %s", GetShown(output).c_str(), KXFileSystem::FileSizeToReadableFileSize(bytes).ToUTF8().c_str());
    if (input.GetBytes() > 0)
        std::printf(", %.1f%% of the PCM, %.0fx real time", 100.0 * bytes / input.GetBytes(),
                    input.GetSeconds() / seconds);
    std::putchar('\n');
}

} // namespace

void Encode(const EncodeRequest& request)
{
    const OutputKind* kind =
        request.encoder.empty() ? &FindOutputKind(request.output) : FindOutputKindOf(request.output, request.encoder);
    const EncoderName& encoder = FindEncoderName(kind ? kind->encoder : request.encoder);
    const KXString overrides = GetOverrides(request, kind);

    WaveInput input(request.input);
    if (kind && kind->requiredBits != 0 && kind->requiredBits != input.GetFormat().wBitsPerSample)
        throw Failure(std::string("an ") + kind->extension + " file holds " + std::to_string(kind->requiredBits) +
                      "-bit samples, but " + request.input + " is " + input.DescribeFormat());

    // This may be a long download, which a signal must still be able to end.
    if (std::wstring_view(encoder.displayName) == EncoderNames::kMp3)
        ProvideLame(InstalledEncoders({&encoder, 1}).Open(encoder));

    // The encoder writes into OUTPUT's folder, under a name of its own.
    ToLibraryPath(std::filesystem::absolute(request.output).parent_path());

    CatchInterruptions();
    const KXTimer timer;
    PendingOutput output(request.output, request.force);
    int64_t bytes = 0;
    try
    {
        EncodeJob(request, encoder, input).Run(overrides, ToLibraryPath(output.GetPath()));
        ThrowIfInterrupted();
        bytes = output.Commit(/*mayBeEmpty=*/input.GetBytes() == 0);
    }
    catch (const Failure& failure)
    {
        // A folder that lets no entry be removed keeps what the run made in it, which the one line says.
        const std::string message = output.Describe(failure.what());
        const std::string left = output.Remove();
        throw Failure(left.empty() ? message : message + "; " + left, failure.GetExitCode());
    }
    if (const std::string left = output.Remove(); !left.empty())
        std::fprintf(stderr, "orvane: warning: %s\n", GetShown(left).c_str());

    // Only now, so that a failure stays the one line.
    if (input.GetIsTruncated())
        std::fprintf(stderr, "orvane: warning: %s is shorter than its header says; encoded what is there\n",
                     GetShown(request.input).c_str());

    if (!request.quiet)
        PrintSummary(request.output, bytes, input, timer.GetElapsedMS() / 1000);
}
