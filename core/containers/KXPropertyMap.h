#pragma once

#include "core/containers/KXMap.h"
#include "core/text/KXString.h"

#include <cstdint>
#include <memory>

class CMarkup;

// Named values, all kept as text. Names compare without regard to case and keep the spelling they were first set with.
// A typed getter gives its default only for a missing property; one that is no number reads as 0.
class KXPropertyMap
{
public:
    using Map = KXNoCaseStringMap<KXString>;

    KXPropertyMap();
    KXPropertyMap(const KXPropertyMap& other);
    KXPropertyMap& operator=(const KXPropertyMap& other);
    virtual ~KXPropertyMap();

    virtual bool GetHasProperty(const wchar_t* name) const;
    virtual KXString GetProperty(const wchar_t* name, const wchar_t* defaultValue = nullptr) const;
    virtual int GetPropertyInt(const wchar_t* name, int defaultValue = 0) const;
    virtual int64_t GetPropertyInt64(const wchar_t* name, int64_t defaultValue = 0) const;
    virtual int64_t GetPropertyIntN(const wchar_t* name, int64_t defaultValue = 0) const;
    virtual double GetPropertyDouble(const wchar_t* name, double defaultValue = 0) const;
    virtual void* GetPropertyPointer(const wchar_t* name, void* defaultValue = nullptr) const;

    virtual void SetProperty(const wchar_t* name, const KXString& value, bool removeIfEmpty = false);
    virtual void SetPropertyInt(const wchar_t* name, int value);
    virtual void SetPropertyInt64(const wchar_t* name, int64_t value);
    virtual void SetPropertyIntN(const wchar_t* name, int64_t value);
    virtual void SetPropertyPointer(const wchar_t* name, const void* value);
    virtual void SetPropertyDouble(const wchar_t* name, double value);

    virtual void DeleteProperties();
    virtual void RemoveProperty(const wchar_t* name);
    virtual bool CopyProperties(const KXPropertyMap& other);
    // True when both have as many names, and each of this one's has exactly the same value in the other, where a
    // name that the other lacks has the empty text: {A=""} equals {B=""}.
    virtual bool CompareProperties(const KXPropertyMap& other) const;

    // The save form: the count, then names and values. Saving appends, and without `include` saves no properties.
    // Loading replaces the content. Items that the text lacks read as the empty text: a name without its value gets
    // the empty value, and the rest go to the empty name.
    virtual void SaveProperties(KXString& out, bool include = true) const;
    virtual void LoadProperties(const KXString& text);
    virtual void LoadProperties(const KXString& text, int& position);

    // The XML form: a root with a version, and an "Item" for each property. Another root or version loads as false.
    virtual KXString SavePropertiesXML(const wchar_t* rootName, bool emptyIfNone, double version) const;
    virtual bool LoadPropertiesXML(const KXString& text, const wchar_t* rootName, double version);
    // The items alone, at the document's present level.
    virtual void SavePropertiesExistingXML(CMarkup& document) const;
    virtual void LoadPropertiesExistingXML(CMarkup& document);

    // For each property: the prefix, "name: value" and the suffix.
    virtual KXString DumpProperties(const KXString& prefix, const KXString& suffix) const;

    // Loads a variable, which keeps its value when the property is missing, or stores it.
    void Serialize(bool load, const wchar_t* name, KXString& value);
    void Serialize(bool load, const wchar_t* name, int& value);
    void Serialize(bool load, const wchar_t* name, bool& value);

    int GetCount() const { return m_pMap ? m_pMap->GetCount() : 0; }
    bool IsEmpty() const { return !m_pMap; }

    KXPOSITION GetStartPosition() const { return m_pMap ? m_pMap->GetStartPosition() : KXPOSITION(); }
    bool GetNextAssoc(KXPOSITION& position, KXString& name, KXString& value) const;

    // for (auto [name, value] : properties)
    Map::Iterator<const KXString> begin() const { return {m_pMap.get(), GetStartPosition()}; }
    Map::Iterator<const KXString> end() const { return {m_pMap.get(), {}}; }

private:
    const KXString* FindValue(const wchar_t* name) const;

    std::unique_ptr<Map> m_pMap; // Null while there are no properties.
};
