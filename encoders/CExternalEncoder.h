#pragma once

#include "core/threads/KXThread.h"
#include "encoders/CShellProcess.h"
#include "encoders/KXEncoderBase.h"

// Runs the user's own command-line encoder on the source file, and watches it from a thread.
class CExternalEncoder : public KXEncoderBase, private KXThread
{
public:
    static constexpr const wchar_t* kSettingProgramPath = L"Program Path";
    // Shell text, in which "%in" and "%out", in any case, stand for the two files.
    static constexpr const wchar_t* kSettingParameters = L"Program Parameters";
    static constexpr const wchar_t* kSettingExtension = L"Target File Extension";
    static constexpr const wchar_t* kSettingSourceAsIs = L"Use source file as-is";
    static constexpr const wchar_t* kSettingBitrate = L"Bitrate";

    using KXEncoderBase::KXEncoderBase;
    ~CExternalEncoder() override { Stop(); }

    // False unless the parameters name both files. A run that is still going is stopped first.
    bool StartFileBased() override;
    // The program is gone, and the callback has heard "Canceled", when this returns.
    bool StopFileBased() override;
    bool Options() override;

    KXString GetDisplayName() override { return EncoderNames::kExternal; }
    KXString GetExtensionWithoutDot() override { return GetSetting(kSettingExtension); }
    int GetEstimatedBitrate() override;
    bool GetSupportWAVFileInput() override { return true; }
    bool GetSupportAnyFormatFileInput() override { return GetSettingInt(kSettingSourceAsIs) != 0; }
    bool GetSupportBufferInput() override { return false; }
    int GetConfigurableType() override;

private:
    bool Thread() override;
    int ProcessMainThreadMessage(int message, int64_t value) override;

    KXString BuildCommand() const;
    int WatchProgram();

    CShellProcess m_Program;
};
