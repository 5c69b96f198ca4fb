#include "encoders/loader/CEncoderPlugin.h"

#include "core/files/KXFileSystem.h"
#include "encoders/loader/CEncoderPluginFileBasedEncodingEmulator.h"
#include "encoders/loader/CPluginOptionsHelper.h"

CEncoderPlugin::CEncoderPlugin(const KXString& name, const KXString& context) : m_strName(name), m_strContext(context)
{
    if (const auto registration = GetOptionsAllUsers())
    {
        m_strLibraryPath = registration->Get(EncoderRegistration::kPath, KXString());
        m_nIndex = registration->Get(EncoderRegistration::kIndex, 0);
    }
}

CEncoderPlugin::~CEncoderPlugin()
{
    Close();
}

std::unique_ptr<COptionsHelper> CEncoderPlugin::GetOptionsAllUsers() const
{
    return CPluginOptionsHelper(EncoderRegistration::kPluginType)
        .GetPluginOptionsHelper(m_strName, kEncoderInterfaceVersion, kEncoderInterfaceVersion);
}

bool CEncoderPlugin::Open(IKXEncoderCallback* callback, bool force)
{
    if (m_pEncoder && !force)
        return false;

    Close();
    m_pCallback = callback;
    {
        const KXSingleLock lock(&s_LockEncoderCreation);
        m_Library.Load(m_strLibraryPath);
        if (auto* createEncoder = m_Library.GetFunction<CreateEncoderFunction>("CreateEncoder"))
            m_pEncoder.reset(createEncoder(m_nIndex, callback));
    }
    if (!m_pEncoder)
        return false;

    SetInfo(EncoderInfo::kSettings, m_strSettings.IsEmpty() ? LoadSettings() : m_strSettings);
    return true;
}

void CEncoderPlugin::Close()
{
    m_pEmulator.reset();
    m_pEncoder.reset();

    // The last detach shuts the library down, which must not overlap another thread's first attach.
    const KXSingleLock lock(&s_LockEncoderCreation);
    m_Library.Unload();
}

KXString CEncoderPlugin::GetInfo(const wchar_t* key)
{
    KXString value;
    if (m_pEncoder || Open(nullptr, /*force=*/false))
        value.FromBSTR(m_pEncoder->GetInfo(key), /*free=*/true);
    return value;
}

void CEncoderPlugin::SetInfo(const wchar_t* key, const wchar_t* value)
{
    if (m_pEncoder)
        m_pEncoder->SetInfo(key, value);
}

bool CEncoderPlugin::SetOptions(const KXString& settings)
{
    m_strSettings = settings;
    SetInfo(EncoderInfo::kSettings, settings);
    return COptionsHelper(EncoderRegistration::GetKey(m_strName)).Set(GetSettingsValueName(), settings) != 0;
}

bool CEncoderPlugin::SetFilenamesInEncoder(const KXString& source, KXString destination, bool keepDestinationName,
                                           bool addOutputExtension)
{
    if (!m_pEncoder)
        return false;

    SetInfo(EncoderInfo::kAddOutputExtension, KXIntString(addOutputExtension));
    if (!keepDestinationName)
    {
        SetInfo(EncoderInfo::kDestinationFilename, destination);
        destination = GetInfo(EncoderInfo::kDestinationFilename);
        KXFileSystem::MakeUniqueFilename(destination);
        if (addOutputExtension)
        {
            const KXFilename unique = destination;
            destination = unique.GetDrive() + unique.GetDirectory() + unique.GetName();
        }
    }
    SetInfo(EncoderInfo::kSourceFilename, source);
    SetInfo(EncoderInfo::kDestinationFilename, destination);
    return true;
}

CAudioFormat CEncoderPlugin::GetFormatToHand(const CAudioFormat& format, uint32_t channelMask) const
{
    CAudioFormat handed = format;
    if (m_strName == EncoderNames::kAlac && channelMask != 0)
        handed.SetFormatWithLayout(format.GetBitsPerSampleWithFlags(), format.nSamplesPerSec, format.nChannels,
                                   channelMask, /*extensible=*/true, format.SubFormat, /*setChannels=*/true);
    return handed;
}

int CEncoderPlugin::InitBufferInput(const KXString& destination, bool keepDestinationName, const tWAVEFORMATEX* format,
                                    bool, int64_t totalBytes, bool addOutputExtension)
{
    if (!SetFilenamesInEncoder({}, destination, keepDestinationName, addOutputExtension))
        return kNotOpen;

    const CAudioFormat cdAudio;
    return m_pEncoder->StartBufferBased(format ? format : &cdAudio, totalBytes) ? kAccepted : kRefused;
}

int CEncoderPlugin::EncodeBuffer(unsigned char* data, int bytes)
{
    if (!data || !m_pEncoder)
        return kNotOpen;
    return m_pEncoder->EncodeBufferBased(data, bytes) ? kAccepted : kRefused;
}

bool CEncoderPlugin::FinishBufferInput()
{
    return m_pEncoder && m_pEncoder->FinishBufferBased();
}

bool CEncoderPlugin::StartFileInput(const KXString& source, const KXString& destination, bool keepDestinationName,
                                    bool addOutputExtension)
{
    if (!m_pEncoder)
        return false;
    if (GetInfo(EncoderInfo::kWAVFileInput).GetInt() != 0)
        return SetFilenamesInEncoder(source, destination, keepDestinationName, addOutputExtension) &&
               m_pEncoder->StartFileBased();

    m_pEmulator.reset();
    m_pEmulator = std::make_unique<CEncoderPluginFileBasedEncodingEmulator>(*this, m_pCallback);
    CWAVInfo* wave = m_pEmulator->OpenSource(source);
    if (!wave)
        return false;
    const CAudioFormat format = GetFormatToHand(*wave->GetAudioFormat(), wave->GetStoredFormat().dwChannelMask);
    return InitBufferInput(destination, keepDestinationName, &format, true, wave->GetDataBytes(), addOutputExtension) ==
               kAccepted &&
           m_pEmulator->Start();
}

void CEncoderPlugin::StopFileInput()
{
    if (m_pEmulator)
        m_pEmulator->Stop();
    else if (m_pEncoder)
        m_pEncoder->StopFileBased();
}

KXString CEncoderPlugin::GetSettingsValueName() const
{
    return m_strContext.IsEmpty() ? KXString(L"Settings") : L"Settings (" + m_strContext + L')';
}

KXString CEncoderPlugin::LoadSettings() const
{
    // Whoever asks for WAVE outside a context counts on a plain WAVE file.
    if (m_strName == EncoderNames::kWav && m_strContext.IsEmpty())
        return {};
    return COptionsHelper(EncoderRegistration::GetKey(m_strName)).Get(GetSettingsValueName(), KXString());
}
