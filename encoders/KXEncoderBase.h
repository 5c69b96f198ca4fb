#pragma once

#include "audio/CAudioFormat.h"
#include "core/containers/KXArray.h"
#include "core/containers/KXPropertyMap.h"
#include "encoders/IKXEncoder.h"
#include "encoders/Registration.h"

// What every encoder shares: file names, format, settings and the two string-keyed operations.
class KXEncoderBase : public IKXEncoder
{
public:
    // The estimate of every lossless compressor, in kbps.
    static constexpr int kLosslessBitrate = 900;

    explicit KXEncoderBase(IKXEncoderCallback* callback) : m_pCallback(callback) {}

    bool StartFileBased() override { return false; }
    bool StopFileBased() override { return false; }
    // Clears the last error and keeps the format.
    bool StartBufferBased(const tWAVEFORMATEX* format, int64_t totalBytes) override;
    bool EncodeBufferBased(unsigned char*, int) override { return false; }
    bool FinishBufferBased() override { return false; }
    bool Options() override { return false; }
    bool Verify() override { return true; }
    wchar_t* GetInfo(const wchar_t* key) override;
    bool SetInfo(const wchar_t* key, const wchar_t* value) override;

    virtual KXString GetDisplayName() = 0;
    virtual KXString GetExtensionWithoutDot() = 0;
    virtual int GetEstimatedBitrate() = 0;
    virtual bool GetSupportWAVFileInput() { return false; }
    virtual bool GetSupportAnyFormatFileInput() { return false; }
    virtual bool GetSupportBufferInput() { return true; }
    virtual bool GetSupportStreaming() { return false; }
    virtual bool GetUncompressedWaveOutput() { return false; }
    // Called before and after a settings string is applied.
    virtual void LoadDefaultSettings() {}
    virtual void ValidateSettings() {}
    virtual int GetConfigurableType() { return CONFIGURABLE_YES; }
    virtual void GetSupportedBitdepths(KXNumberArray<int>&) {}

    // An absent setting reads as empty, or 0.
    KXString GetSetting(const KXString& name) const { return m_Settings.GetProperty(name); }
    int GetSettingInt(const KXString& name) const { return m_Settings.GetPropertyInt(name); }
    void SetSetting(const KXString& name, const KXString& value) { m_Settings.SetProperty(name, value); }
    void SetSettingInt(const KXString& name, int value) { m_Settings.SetPropertyInt(name, value); }
    const KXPropertyMap& GetSettings() const { return m_Settings; }
    void SetSettings(const KXPropertyMap& settings) { m_Settings = settings; }

    // Has the host store the settings that OK in the options window accepted: why it could not, or empty.
    KXString StoreAcceptedSettings()
    {
        const wchar_t* problem = m_pCallback ? m_pCallback->OnOptionsAccepted(this) : nullptr;
        return problem ? KXString(problem) : KXString();
    }

protected:
    // What the header of a stream of unknown length gives as the size of its data.
    static constexpr uint32_t kStreamingDataBytes = 0x7FFFFFFF;

    // Sends the WAVE header of a stream of unknown length through EncodeBufferBased.
    bool EncodeBufferBasedWAVHeader();

    IKXEncoderCallback* m_pCallback;
    KXString m_strSourceFilename;
    KXString m_strDestinationFilename;
    bool m_bAddOutputExtension = true;
    CAudioFormat m_AudioFormat;
    KXString m_strLastError;
    bool m_bAutoConfig = false;
    int m_nAutoConfigFor = -1;
    KXPropertyMap m_Settings;

private:
    KXString GetInfoText(const KXString& key);
    KXString GetSettingsString() const;
    void SetSettingsString(const KXString& text);
};
