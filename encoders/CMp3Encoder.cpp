#include "encoders/CMp3Encoder.h"

#include "core/files/KXFile.h"
#include "core/files/KXFileSystem.h"
#include "core/services/Services.h"
#include "encoders/LameSwitches.h"
#include "encoders/Mp3Settings.h"
#include "encoders/ShellText.h"
#include "encoders/installer/DependencyInstaller.h"
#include "encoders/transcode/MediaTranscodeSettings.h"
#include "encoders/writers/WaveHeader.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace Mp3Settings;

namespace
{

constexpr int kMostBitsPerSample = 32;
constexpr int kMostChannels = 2; // LAME takes mono and stereo only.
constexpr wchar_t kLastAscii = 127;
// MP3's lowest rate. LAME's own resampler, which would bring a lower one up to it, lengthens the audio: an input
// shorter than 16 of its frames to that length, a second to two at 8 Hz, 20 seconds by 72 ms at 7 and 11 Hz; and it
// takes 7,999 Hz for 8,000 without resampling. A lower rate is brought to this one before LAME, which then takes it
// as it is.
constexpr unsigned kLowestRate = 8000;
// Silence in 8-bit samples, which are unsigned in WAVE's form as LAME is given them.
constexpr unsigned char kUnsignedSilence = 0x80;

KXString GetLamePath()
{
    return DependencyInstaller::GetInstalledFilename(DependencyInstaller::MP3_ENCODER, /*install=*/true, nullptr);
}

// Empty for a format that LAME takes.
KXString GetUnsupportedReason(const CAudioFormat& format)
{
    if ((!HasFormatTag(format, WAVE_FORMAT_PCM) && !HasFormatTag(format, WAVE_FORMAT_IEEE_FLOAT)) ||
        format.wBitsPerSample > kMostBitsPerSample)
        return L"MP3 takes integer samples of up to 32 bits and 32-bit floats";
    if (format.nChannels == 0 || format.nChannels > kMostChannels)
        return L"MP3 takes one or two channels";
    if (format.nSamplesPerSec == 0 || format.nBlockAlign == 0)
        return L"the format gives no sample rate or no size of a frame";
    return {};
}

uint64_t GetFreeSpaceFor(const KXString& filename, uint64_t whenUnknown)
{
    const int slash = filename.ReverseFind(L'/');
    unsigned long long free = 0;
    return KXFileSystem::GetDriveFreeSpace(slash < 0 ? L"./" : filename.Left(slash + 1), free) ? free : whenUnknown;
}

bool GetHasContent(const KXString& filename)
{
    struct stat status;
    return stat(KXSystemPath(filename), &status) == 0 && (status.st_size > 0 || !S_ISREG(status.st_mode));
}

// LAME does not notice when its last write fails. A file that was cut short that way has no room for another byte.
bool GetMayBeCutShort(const KXString& filename)
{
    const KXSystemPath path(filename);
    struct stat status;
    KXFile file;
    if (stat(path, &status) != 0 || !S_ISREG(status.st_mode) ||
        !file.Open(KXFilename::FromLiteral(filename), KXFile::AccessWrite, KXFile::ShareReadWrite,
                   KXFile::OpenExisting))
        return false;

    const bool grew = file.SetPosition(status.st_size) == status.st_size && file.Write("", 1) && file.Close();
    return truncate(path, status.st_size) != 0 || !grew;
}

} // namespace

void CMp3Encoder::LoadDefaultSettings()
{
    const CLameVBRQualityArray presets;
    SetSettingInt(kMode, kModeVBR);
    SetSettingInt(kBitrate, kDefaultBitrate);
    SetSettingInt(kSpeedBitrate, kDefaultBitrate);
    SetSettingInt(kForceCBR, 0);
    SetSetting(kCommandLine, presets[presets.m_nDefault]->m_strSwitches);
}

void CMp3Encoder::LoadSettings(int profile)
{
    if (!MediaTranscodeProfileTypes::GetIsMP3(profile))
    {
        LoadDefaultSettings();
        return;
    }

    MediaTranscodeSettings transcode(profile, /*destinationIsSettopBox=*/false);
    const int bitrate = transcode.GetAudioBitsPerSecond(-1) / kBitsPerKilobit;
    SetSettingInt(kMode, kModeBitrate);
    SetSettingInt(kForceCBR, 1);
    SetSettingInt(kBitrate, bitrate);
    SetSettingInt(kSpeedBitrate, bitrate);
    SetSetting(kCommandLine, transcode.GetLameCommandLine());
}

int CMp3Encoder::GetEstimatedBitrate()
{
    if (m_bAutoConfig)
        LoadSettings(m_nAutoConfigFor);
    Normalize(*this);
    return Mp3Settings::GetEstimatedBitrate(*this);
}

bool CMp3Encoder::Verify()
{
    KXString failure;
    if (!DependencyInstaller::GetInstalledFilename(DependencyInstaller::MP3_ENCODER, /*install=*/true, nullptr,
                                                   &failure)
             .IsEmpty())
        return true;
    // The installer's reason, such as the package to install, is kept for the host: without it a run could say only
    // that the encoder cannot start, and not what to do about it.
    m_strLastError = failure;
    return false;
}

bool CMp3Encoder::StartBufferBased(const tWAVEFORMATEX* format, int64_t totalBytes)
{
    AbandonRun();
    if (!KXEncoderBase::StartBufferBased(format, totalBytes))
        return false;
    if (const KXString reason = GetUnsupportedReason(m_AudioFormat); !reason.IsEmpty())
    {
        m_strLastError = reason;
        return false;
    }
    if (!Verify())
        return false;

    Normalize(*this);
    if (m_bAutoConfig)
        LoadSettings(m_nAutoConfigFor);
    if (!StartRateConverter())
    {
        m_strLastError = L"The resampler for rates below 8,000 Hz cannot be loaded.";
        return false;
    }

    // LAME's switches for raw input can describe neither other channel counts nor floating-point samples, and in a mono
    // mode it would take stereo samples for mono ones.
    const LameSwitches switches = ReadLameSwitches(GetSetting(kCommandLine), GetDoubleQuoted(GetLamePath()) + L" -S");
    if (!switches.strRefusal.IsEmpty())
    {
        AbandonRun();
        m_strLastError = switches.strRefusal;
        return false;
    }
    m_bSendWAVHeader = m_AudioFormat.nChannels != 2 || !m_AudioFormat.GetIsInteger() || switches.bMono;

    // LAME reads no more than the header announces, unless it is told to. A total that is not given may be larger, and
    // one that is resampled is.
    const bool ignoreLength =
        m_bSendWAVHeader && (totalBytes <= 0 || totalBytes > kStreamingDataBytes || m_pRateConverter);
    m_nBytesLameWillRead =
        m_bSendWAVHeader && !ignoreLength ? sizeof(WaveHeader) + kStreamingDataBytes : kUnlimitedSpace;

    const bool plainName = std::all_of(m_strDestinationFilename.begin(), m_strDestinationFilename.end(),
                                       [](wchar_t c) { return c >= 0 && c <= kLastAscii; });
    if ((!plainName && !CreateTempFile()) || !m_EncoderPipe.Start(BuildCommand(switches.strText, ignoreLength)))
    {
        AbandonRun();
        m_strLastError = L"Error starting encoder.";
        return false;
    }

    UpdateFreeDiskSpace();
    const bool started = !m_bSendWAVHeader || EncodeBufferBasedWAVHeader();
    m_nAudioBytesSent = 0;
    m_bConvertingRate = started && m_pRateConverter;
    return started;
}

bool CMp3Encoder::EncodeBufferBased(unsigned char* data, int bytes)
{
    if (!m_bConvertingRate)
        return SendToLame(data, bytes);

    const auto convert = [this](const uint8_t* frames, size_t count) {
        return m_pRateConverter->Convert(frames, static_cast<int>(count)) && !m_bBufferRefused;
    };
    const bool taken = bytes >= 0 && m_InputFrames.Feed({data, static_cast<size_t>(bytes)}, convert);
    m_bBufferRefused |= !taken;
    return taken;
}

bool CMp3Encoder::SendToLame(const unsigned char* data, int bytes)
{
    const bool taken = Reserve(static_cast<uint64_t>(int64_t{bytes})) && m_EncoderPipe.AddData(data, bytes);
    m_bBufferRefused |= !taken;
    m_nAudioBytesSent += taken ? bytes : 0;
    return taken;
}

void CMp3Encoder::Insert(double* samples, int frames)
{
    m_aryConverted.assign(samples, samples + static_cast<size_t>(frames) * m_AudioFormat.nChannels);
    SendToLame(reinterpret_cast<const unsigned char*>(m_aryConverted.data()),
               static_cast<int>(m_aryConverted.size() * sizeof(float)));
}

// From here on LAME is told of the converted format, and the resampler keeps the input's.
bool CMp3Encoder::StartRateConverter()
{
    m_bConvertingRate = false;
    m_pRateConverter.Assign(nullptr);
    if (m_AudioFormat.nSamplesPerSec >= kLowestRate)
        return true;

    CAudioFormat converted;
    converted.SetFormatWithLayout(64, kLowestRate, m_AudioFormat.nChannels, 0, /*extensible=*/false,
                                  KSDATAFORMAT_SUBTYPE_IEEE_FLOAT, /*setChannels=*/true);
    m_pRateConverter.Assign(CreateKXAudioPlayerFormatConverter());
    if (!m_pRateConverter || !m_pRateConverter->Initialize(m_AudioFormat, converted, this, nullptr))
    {
        m_pRateConverter.Assign(nullptr);
        return false;
    }
    m_InputFrames.Reset(m_AudioFormat.nBlockAlign);
    converted.SetFormatWithLayout(32, kLowestRate, m_AudioFormat.nChannels, 0, /*extensible=*/false,
                                  KSDATAFORMAT_SUBTYPE_IEEE_FLOAT, /*setChannels=*/true);
    m_AudioFormat = converted;
    return true;
}

// One frame, which decoders then give back alone.
bool CMp3Encoder::SendSilenceWhenEmpty()
{
    if (m_nAudioBytesSent > 0 || m_bBufferRefused)
        return true;
    const std::vector<unsigned char> silence(m_AudioFormat.nBlockAlign,
                                             m_AudioFormat.wBitsPerSample == 8 ? kUnsignedSilence : 0);
    return SendToLame(silence.data(), static_cast<int>(silence.size()));
}

bool CMp3Encoder::FinishBufferBased()
{
    if (m_bConvertingRate && !m_pRateConverter->EndOfInput(/*deliver=*/true))
        m_bBufferRefused = true;
    m_bConvertingRate = false;
    SendSilenceWhenEmpty();
    // LAME's end and the file it left are looked at: a run that LAME, the disk or the move cut short must not pass for
    // a finished one, which would replace the user's old file with it.
    m_strLastError = CompleteRun();
    AbandonRun();
    return m_strLastError.IsEmpty();
}

bool CMp3Encoder::CreateTempFile()
{
    // Another encoder of this thread, or of a thread with the same id in another process, may take the name first.
    do
    {
        const KXString name = KXFileSystem::GetTemporaryFilename(L"Lame", L"tmp");
        if (KXFile().Open(KXFilename::FromLiteral(name), KXFile::AccessWrite, KXFile::ShareReadWrite,
                          KXFile::CreateNew))
        {
            m_strTempFilename = name;
            return true;
        }
    } while (errno == EEXIST);
    return false;
}

const KXString& CMp3Encoder::GetOutputFilename() const
{
    return m_strTempFilename.IsEmpty() ? m_strDestinationFilename : m_strTempFilename;
}

KXString CMp3Encoder::BuildCommand(KXString command, bool ignoreLength) const
{
    if (!m_bSendWAVHeader)
        command.AppendFormat(L" -r -s %d --bitwidth %d", +m_AudioFormat.nSamplesPerSec, +m_AudioFormat.wBitsPerSample);
    if (ignoreLength)
        command += L" --ignorelength";
    return command + L" - " + GetDoubleQuoted(GetFilenameArgument(GetOutputFilename()));
}

void CMp3Encoder::UpdateFreeDiskSpace()
{
    m_nFreeDiskSpace = std::min(GetFreeSpaceFor(m_strDestinationFilename, kUnlimitedSpace),
                                GetFreeSpaceFor(GetOutputFilename(), kUnlimitedSpace));
}

// False, with the reason in errno, when these bytes might not end up in the file.
bool CMp3Encoder::Reserve(uint64_t bytes)
{
    if (m_nFreeDiskSpace <= bytes)
        UpdateFreeDiskSpace();
    if (m_nFreeDiskSpace <= bytes || m_nBytesLameWillRead < bytes)
    {
        errno = m_nFreeDiskSpace <= bytes ? ENOSPC : EFBIG;
        return false;
    }
    m_nFreeDiskSpace -= bytes;
    m_nBytesLameWillRead -= bytes;
    return true;
}

// Gives the reason when the destination does not hold the whole MP3 afterwards.
KXString CMp3Encoder::CompleteRun()
{
    if (!m_EncoderPipe.GetIsOpen())
        return L"The encoder was not started.";
    if (!m_EncoderPipe.Finish())
        return L"LAME failed.";
    if (m_bBufferRefused)
        return L"Not all of the audio reached LAME.";
    if (!GetHasContent(GetOutputFilename()))
        return L"LAME wrote no file.";
    if (GetMayBeCutShort(GetOutputFilename()))
        return L"LAME ran out of room.";
    if (m_strTempFilename.IsEmpty())
        return {};

    if (!KXFileSystem::SafeReplaceFile(m_strDestinationFilename, m_strTempFilename, /*minimumSize=*/1,
                                       /*deleteNewOnFailure=*/false, /*keepTimeInfo=*/false))
        return L"Failed to move the MP3 file into place.";
    m_strTempFilename.Empty();
    return {};
}

void CMp3Encoder::AbandonRun()
{
    m_EncoderPipe.Finish();
    if (!m_strTempFilename.IsEmpty())
        KXFileSystem::DeleteFile(m_strTempFilename);
    m_strTempFilename.Empty();
    m_bBufferRefused = false;
    m_bConvertingRate = false;
    m_pRateConverter.Assign(nullptr);
}
