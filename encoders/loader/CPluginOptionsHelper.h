#pragma once

#include "core/app/COptionsHelper.h"

// Reads the registrations of one type of plug-in.
class CPluginOptionsHelper
{
public:
    explicit CPluginOptionsHelper(const KXString& type) : m_strType(type) {}

    // Null unless the plug-in is registered with an interface version in this range.
    std::unique_ptr<COptionsHelper> GetPluginOptionsHelper(const KXString& name, int minimumVersion,
                                                           int maximumVersion) const;
    bool GetPluginNames(KXStringArray& names, bool = false) const;

private:
    KXString GetTypeKey() const { return L"Plugins\\" + m_strType; }

    KXString m_strType;
};
