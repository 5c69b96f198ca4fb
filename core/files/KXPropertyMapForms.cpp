/*
 * Writes a property map out and reads it back, either as a count followed by name and value
 * strings or as XML Item elements. The XML form with a root wraps the one without, adding a
 * version that must match on loading. The loaders empty the map before they read, so earlier
 * properties are gone even when loading fails.
 */
#include "core/containers/KXPropertyMap.h"
#include "core/files/CMarkup.h"

void KXPropertyMap::SaveProperties(KXString& out, bool include) const
{
    // A lone 0 stands for an excluded map, so the loader still finds a count here and ends with an
    // empty map.
    out.SaveInt(include ? GetCount() : 0);
    if (!include)
        return;
    for (auto [name, value] : *this)
    {
        out.SaveString(name);
        out.SaveString(value);
    }
}

void KXPropertyMap::LoadProperties(const KXString& text)
{
    int position = 0;
    LoadProperties(text, position);
}

void KXPropertyMap::LoadProperties(const KXString& text, int& position)
{
    DeleteProperties();
    KXString name;
    KXString value;
    for (int count = text.LoadIntFast(position); count > 0; --count)
    {
        // An item that cannot be read is read as the empty text, and so is every one after it, which all go to one
        // property of the empty name: the loop stops there, however large the count.
        const bool named = text.LoadStringFast(position, name);
        const bool valued = named && text.LoadStringFast(position, value);
        SetProperty(name, valued ? value : KXString());
        if (!valued)
        {
            // With a count of 3 and text that ends after the first name, the map gets that name
            // and the empty name, both with empty values.
            if (named && count > 1)
                SetProperty(L"", KXString());
            return;
        }
    }
}

KXString KXPropertyMap::SavePropertiesXML(const wchar_t* rootName, bool emptyIfNone, double version) const
{
    if (emptyIfNone && IsEmpty())
        return {};
    CMarkup document;
    SavePropertiesExistingXML(document);
    KXString versionText;
    versionText.FromDecimal(version, 1, /*fixed=*/true);
    return KXFormatString(L"<%s version=\"%s\">\r\n%s</%s>", rootName, versionText, document.GetDoc(), rootName);
}

bool KXPropertyMap::LoadPropertiesXML(const KXString& text, const wchar_t* rootName, double version)
{
    DeleteProperties();
    if (text.IsEmpty())
        return true;
    CMarkup document(text);
    // The version is compared as a number and must be equal; on a mismatch the map stays empty.
    if (!document.FindElem(rootName) || document.GetAttrib(L"version").GetDouble() != version)
        return false;
    // The items are children of the root, so the search for them has to start inside it.
    document.IntoElem();
    LoadPropertiesExistingXML(document);
    return true;
}

void KXPropertyMap::SavePropertiesExistingXML(CMarkup& document) const
{
    for (auto [name, value] : *this)
    {
        document.AddElem(L"Item", value);
        document.SetAttrib(L"Name", name);
    }
}

void KXPropertyMap::LoadPropertiesExistingXML(CMarkup& document)
{
    DeleteProperties();
    while (document.FindElem(L"Item"))
        SetProperty(document.GetAttrib(L"Name"), document.GetData());
}

void KXPropertyMap::Serialize(bool load, const wchar_t* name, KXString& value)
{
    if (load)
        value = GetProperty(name, value);
    else
        SetProperty(name, value);
}

void KXPropertyMap::Serialize(bool load, const wchar_t* name, int& value)
{
    if (load)
        value = GetPropertyInt(name, value);
    else
        SetPropertyInt(name, value);
}

void KXPropertyMap::Serialize(bool load, const wchar_t* name, bool& value)
{
    int number = value;
    Serialize(load, name, number);
    // A stored 2 loads as true, just as 1 does.
    value = number != 0;
}
