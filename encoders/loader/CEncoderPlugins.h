#pragma once

#include "core/containers/KXMap.h"
#include "core/containers/KXStringArray.h"
#include "encoders/loader/CEncoderPlugin.h"

// The host's ways of converting. The list only carries the value.
enum CONVERT_MODES : int
{
    CONVERT_MODE_ENCODE = 1,
};

// The registered encoders, with the conversion options of one context: a host feature, such as "Disk Writer", whose
// name is also the key of its options. Display names are compared exactly.
class CEncoderPlugins
{
public:
    // With `filterNames` only those encoders are listed. `streamingOnly` loads each one to ask it.
    CEncoderPlugins(KXString defaultEncoderName, CONVERT_MODES convertMode, const KXString& context,
                    const KXStringArray* filterNames = nullptr, bool streamingOnly = false);

    KXString GetGlobalDefaultEncoder() const;
    void SetFilteredEncoderMap(const KXStringArray& names);
    void RemoveUnsupportedEncoders(bool streamingOnly);
    void UpdateFromOptions();

    // An unknown name leaves the selection as it is.
    void SelectEncoder(const KXString& name);

    // The list keeps the plug-ins. Null when there is no such one.
    CEncoderPlugin* GetEncoder(const KXString& name) const { return GetEncoderAt(FindEncoder(name)); }
    CEncoderPlugin* GetSelectedEncoder() const { return GetEncoderAt(m_nSelectedIndex); }
    const KXOwnedPtrArray<CEncoderPlugin>& GetEncoders() const { return m_aryPlugins; }

    void SetConvertMode(CONVERT_MODES mode) { m_ConvertMode = mode; }
    CONVERT_MODES GetConvertMode() const { return m_ConvertMode; }
    bool GetDeleteWaveFiles() const { return m_bDeleteWaveFiles; }
    bool GetEnableNormalization() const { return m_bEnableNormalization; }
    int GetNormalizationLevel() const { return m_nNormalizationLevel; }
    bool GetEncodeOnTheFly() const { return m_bEncodeOnTheFly; }

private:
    int FindEncoder(const KXString& name) const;
    CEncoderPlugin* GetEncoderAt(int index) const;

    KXString m_strContext;
    bool m_bDeleteWaveFiles;
    bool m_bEnableNormalization;
    bool m_bEncodeOnTheFly;
    CONVERT_MODES m_ConvertMode;
    CONVERT_MODES m_DefaultConvertMode;
    KXString m_strGivenEncoderName;
    int m_nNormalizationLevel;
    KXOwnedPtrArray<CEncoderPlugin> m_aryPlugins;
    KXStringUniqueList<KXString, true> m_mapFilter;
    int m_nSelectedIndex = -1;
};
