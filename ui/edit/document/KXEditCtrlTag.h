#pragma once

#include "core/containers/KXArray.h"
#include "core/text/KXString.h"

// The tags that mean something to the edit control. Names match without regard to case.
constexpr const wchar_t* kTagBold = L"b";
constexpr const wchar_t* kTagItalic = L"i";
constexpr const wchar_t* kTagUnderline = L"u";
constexpr const wchar_t* kTagFont = L"font";   // size="75%", color="RRGGBB"
constexpr const wchar_t* kTagLink = L"a";      // href, title
constexpr const wchar_t* kTagListItem = L"li"; // drawn with a bullet
constexpr const wchar_t* kTagField = L"f";     // name, type, hidden

// One opening tag of internal text. Names and values stay exactly as they were written.
class KXEditCtrlTag
{
public:
    struct Attribute
    {
        KXString m_strName;
        KXString m_strValue;
    };

    explicit KXEditCtrlTag(const KXString& name = {}) : m_strName(name) {}

    // Reads the tag at the index and leaves the index behind its ">", or at the end of the text when there is none.
    // False, changing nothing, when no "<" stands there.
    bool Load(const wchar_t* text, int& index);

    void AddAttribute(const KXString& name, const KXString& value);
    // The last one of that name; empty when there is none.
    KXString GetAttribute(const KXString& name) const;

    // Both are empty for a tag without a name.
    KXString SaveHeader() const;
    KXString SaveFooter() const;

    bool GetIsNamed(const wchar_t* name) const { return m_strName.IsEqualNoCase(name); }

    KXString m_strName;
    KXOwnedPtrArray<Attribute> m_aryAttributes;
    // Where Load found its "<"; -1 for a tag built in code.
    int m_nPosition = -1;
};
