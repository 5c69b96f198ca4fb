#include "encoders/loader/CEncoderPlugins.h"

#include "encoders/loader/CPluginOptionsHelper.h"

#include <optional>

namespace
{

constexpr const wchar_t* kRetiredEncoder = L"MP3 Encoder VBR";
constexpr int kDefaultNormalizationLevel = 95;

} // namespace

CEncoderPlugins::CEncoderPlugins(KXString defaultEncoderName, CONVERT_MODES convertMode, const KXString& context,
                                 const KXStringArray* filterNames, bool streamingOnly)
    : m_strContext(context), m_DefaultConvertMode(convertMode), m_strGivenEncoderName(defaultEncoderName)
{
    if (filterNames)
        SetFilteredEncoderMap(*filterNames);

    const CPluginOptionsHelper registrations(EncoderRegistration::kPluginType);
    KXStringArray names;
    registrations.GetPluginNames(names);
    for (const KXString& name : names)
    {
        if (name != kRetiredEncoder &&
            registrations.GetPluginOptionsHelper(name, kEncoderInterfaceVersion, kEncoderInterfaceVersion))
            m_aryPlugins.Add(std::make_unique<CEncoderPlugin>(name, context));
    }

    RemoveUnsupportedEncoders(streamingOnly);
    UpdateFromOptions();
}

KXString CEncoderPlugins::GetGlobalDefaultEncoder() const
{
    return m_strGivenEncoderName.IsEmpty() ? KXString(EncoderNames::kMp3) : m_strGivenEncoderName;
}

void CEncoderPlugins::SetFilteredEncoderMap(const KXStringArray& names)
{
    for (const KXString& name : names)
        m_mapFilter.Add(name);
}

void CEncoderPlugins::RemoveUnsupportedEncoders(bool streamingOnly)
{
    const CEncoderPlugin* selected = GetSelectedEncoder();
    const KXString selectedName = selected ? selected->GetName() : KXString();

    m_aryPlugins.RemoveIf([&](CEncoderPlugin* plugin) {
        if (m_mapFilter.GetCount() > 0 && !m_mapFilter.Contains(plugin->GetName()))
            return true;
        return streamingOnly && plugin->GetInfo(EncoderInfo::kStreaming).GetInt() == 0;
    });
    m_nSelectedIndex = FindEncoder(selectedName);
}

void CEncoderPlugins::UpdateFromOptions()
{
    std::optional<COptionsHelper> options;
    if (!m_strContext.IsEmpty())
        options.emplace(m_strContext);
    const auto read = [&](const wchar_t* name, auto fallback) {
        return options ? options->Get(name, fallback) : fallback;
    };

    m_bDeleteWaveFiles = read(L"Delete Wave Files", 1) != 0;
    m_bEnableNormalization = read(L"Encoder Enable Normalization", 0) != 0;
    SelectEncoder(read(L"Encoder Name", GetGlobalDefaultEncoder()));
    m_nNormalizationLevel = read(L"Encoder Normalization Level", kDefaultNormalizationLevel);
    m_ConvertMode = static_cast<CONVERT_MODES>(read(L"Convert Mode", static_cast<int>(m_DefaultConvertMode)));
    m_bEncodeOnTheFly = read(L"Encode On The Fly", 1) != 0;
}

void CEncoderPlugins::SelectEncoder(const KXString& name)
{
    if (const int index = FindEncoder(name); index >= 0)
        m_nSelectedIndex = index;
}

int CEncoderPlugins::FindEncoder(const KXString& name) const
{
    for (int index = 0; index < m_aryPlugins.GetCount(); ++index)
    {
        if (m_aryPlugins[index]->GetName() == name)
            return index;
    }
    return -1;
}

CEncoderPlugin* CEncoderPlugins::GetEncoderAt(int index) const
{
    return m_aryPlugins.GetIsValidIndex(index) ? m_aryPlugins[index] : nullptr;
}
