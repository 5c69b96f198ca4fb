#pragma once

class KXPropertyMap;

// The base of values that keep their fields in a property map, by name.
class KXSerializeHelper
{
public:
    explicit KXSerializeHelper(double version) : m_dVersion(version) {}
    KXSerializeHelper(const KXSerializeHelper&) = default;
    KXSerializeHelper& operator=(const KXSerializeHelper&) = default;
    virtual ~KXSerializeHelper() = default;

    virtual void Serialize(bool load, KXPropertyMap& properties) = 0;

    double GetVersion() const { return m_dVersion; }

private:
    double m_dVersion;
};
