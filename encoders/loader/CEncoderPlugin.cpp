/*
 * Loads an encoder from a plug-in library and feeds it with buffers or with a file. Open creates
 * the encoder and hands it its settings; after that either InitBufferInput, EncodeBuffer and
 * FinishBufferInput are called in this order, or StartFileInput is. An encoder that does not take
 * WAVE files itself gets its file through an emulator and the buffer route. Settings are one text
 * of name=value pairs joined by "|", and MergeSettings works a change into whatever is stored by
 * then.
 */
#include "encoders/loader/CEncoderPlugin.h"

#include "core/files/KXFileSystem.h"
#include "encoders/loader/CEncoderPluginFileBasedEncodingEmulator.h"
#include "encoders/loader/CPluginOptionsHelper.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{

// One name=value pair of a settings string, as the bytes that it is stored in.
struct StoredSetting
{
    // Kept as read, so that a pair nobody changed is written back byte for byte.
    std::string bytes;
    KXString name;
};

std::vector<StoredSetting> SplitStoredSettings(std::string_view stored)
{
    std::vector<StoredSetting> split;
    // An empty text yields no items. Otherwise start may equal the size, so a trailing "|" yields
    // an empty last item: "a=1|" splits into "a=1" and "", which join to the same text again.
    for (size_t start = 0; !stored.empty() && start <= stored.size();)
    {
        const size_t end = std::min(stored.find('|', start), stored.size());
        const std::string_view item = stored.substr(start, end - start);
        split.push_back({std::string(item), KXString(item.substr(0, item.find('=')))});
        start = end + 1;
    }
    return split;
}

using SettingItems = std::vector<std::pair<KXString, KXString>>;

// Each value in its escaped form, in the order of the text.
SettingItems SplitSettings(const KXString& settings)
{
    SettingItems split;
    for (const StoredSetting& item : SplitStoredSettings(settings.ToUTF8()))
    {
        const KXString whole(item.bytes);
        const int equals = whole.Find(L'=');
        split.emplace_back(equals < 0 ? whole : whole.Left(equals), equals < 0 ? KXString() : whole.Mid(equals + 1));
    }
    return split;
}

auto FindSetting(const SettingItems& items, const KXString& name)
{
    return std::ranges::find_if(items, [&](const auto& item) { return item.first.IsEqualNoCase(name); });
}

// Another window of the same encoder, or another program, may have stored its own changes meanwhile, and they stay.
std::string MergeSettings(std::string_view stored, const KXString& before, const KXString& after)
{
    // Only the differences between before and after are applied. With "a=1|b=5" stored, before
    // "a=1|b=2" and after "a=3|b=2", a has changed and b has not, so the result is "a=3|b=5".
    std::vector<StoredSetting> merged = SplitStoredSettings(stored);
    const SettingItems started = SplitSettings(before);
    const SettingItems ended = SplitSettings(after);
    for (const auto& [name, value] : ended)
    {
        const auto old = FindSetting(started, name);
        if (old != started.end() && old->second == value)
            continue;
        // A name stored twice holds its last value: each gets the new one.
        const std::string changed = (name + L'=' + value).ToUTF8();
        bool found = false;
        for (StoredSetting& item : merged)
        {
            if (item.name.IsEqualNoCase(name))
            {
                item.bytes = changed;
                found = true;
            }
        }
        // This also covers a name that was there before but has since vanished from the store: its
        // changed value brings it back.
        if (!found)
            merged.push_back({changed, name});
    }
    for (const auto& setting : started)
    {
        const auto& name = setting.first;
        // A name that after no longer has was removed, so its stored pairs go, even if their value
        // has changed meanwhile.
        if (FindSetting(ended, name) == ended.end())
            std::erase_if(merged, [&](const StoredSetting& item) { return item.name.IsEqualNoCase(name); });
    }
    std::string joined;
    for (const StoredSetting& item : merged)
        joined.append(&item == merged.data() ? "" : "|").append(item.bytes);
    return joined;
}

} // namespace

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
    // False here means already open, not failed, which is why GetInfo tests m_pEncoder first. With
    // force the encoder is closed and created anew.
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

    // Settings given to SetOptions win over the stored ones, also when they were given while no
    // encoder was open.
    SetInfo(EncoderInfo::kSettings, m_strSettings.IsEmpty() ? LoadSettings() : m_strSettings);
    return true;
}

void CEncoderPlugin::Close()
{
    // The order matters: the emulator works with this object and its encoder, and the encoder's
    // code lies in the library that is unloaded last.
    m_pEmulator.reset();
    m_pEncoder.reset();

    // The last detach shuts the library down, which must not overlap another thread's first attach.
    const KXSingleLock lock(&s_LockEncoderCreation);
    m_Library.Unload();
}

KXString CEncoderPlugin::GetInfo(const wchar_t* key)
{
    KXString value;
    // Opens on demand, but without a callback; a later Open without force returns false and leaves
    // it that way.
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
    // Kept for the next Open. The stored value is replaced as a whole, unlike in
    // StoreSettingsChange, which merges.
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
        // The encoder may alter the name it is given, so the name is read back before it is made
        // unique. With addOutputExtension the encoder is to add the extension itself, so it is
        // taken off again: if song.mp3 had to become song-2.mp3, the encoder is handed song-2.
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
    // Only this encoder gets a format rebuilt with the speaker layout, and only if the mask is not
    // 0, which would assign no speakers.
    if (m_strName == EncoderNames::kAlac && channelMask != 0)
        handed.SetFormatWithLayout(format.GetBitsPerSampleWithFlags(), format.nSamplesPerSec, format.nChannels,
                                   channelMask, /*extensible=*/true, format.SubFormat, /*setChannels=*/true);
    return handed;
}

int CEncoderPlugin::InitBufferInput(const KXString& destination, bool keepDestinationName, const tWAVEFORMATEX* format,
                                    bool, int64_t totalBytes, bool addOutputExtension)
{
    // This fails only when no encoder is open, hence kNotOpen. The source name is empty because
    // the audio arrives through EncodeBuffer.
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

    // Reset first, because make_unique would otherwise build the new emulator while the old one
    // still exists.
    m_pEmulator.reset();
    m_pEmulator = std::make_unique<CEncoderPluginFileBasedEncodingEmulator>(*this, m_pCallback);
    CWAVInfo* wave = m_pEmulator->OpenSource(source);
    if (!wave)
        return false;
    const CAudioFormat format = GetFormatToHand(*wave->GetAudioFormat(), wave->GetStoredFormat().dwChannelMask);
    // The emulator starts only once the encoder has accepted the format and the length.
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
    // Each context has its own value under the encoder's key: "Settings" without a context,
    // "Settings (Rip)" for one called Rip.
    return m_strContext.IsEmpty() ? KXString(L"Settings") : L"Settings (" + m_strContext + L')';
}

KXString CEncoderPlugin::StoreSettingsChange(const KXString& before, const KXString& after) const
{
    COptionsHelper key(EncoderRegistration::GetKey(m_strName));
    return key.TryTransact([&] {
        std::string stored;
        // Read inside the transaction: a value fetched earlier could be out of date, and writing
        // it back would undo another program's change.
        key.GetTextBytes(GetSettingsValueName(), stored);
        return key.SetTextBytes(GetSettingsValueName(), MergeSettings(stored, before, after)) != 0;
    });
}

KXString CEncoderPlugin::LoadSettings() const
{
    // Whoever asks for WAVE outside a context counts on a plain WAVE file.
    if (m_strName == EncoderNames::kWav && m_strContext.IsEmpty())
        return {};
    return COptionsHelper(EncoderRegistration::GetKey(m_strName)).Get(GetSettingsValueName(), KXString());
}
