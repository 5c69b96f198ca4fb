#pragma once

#include "core/containers/KXMap.h"
#include "ui/edit/document/KXEditCtrlTag.h"

class KXEditCtrlData;

// What one element did to a tag stack.
struct KXEditCtrlTagStackChange
{
    enum EKinds
    {
        CHANGE_NONE = 0,
        CHANGE_OPENED = 1,
        CHANGE_CLOSED = 2,
        CHANGE_UNMATCHED = 3, // a closing tag that closed nothing
    };

    bool GetIsNamed(const wchar_t* name) const { return m_strName.IsEqualNoCase(name); }

    EKinds m_nKind = CHANGE_NONE;
    // The tag that was opened or closed. It lives as long as the stack.
    KXEditCtrlTag* m_pTag = nullptr;
    KXString m_strName;
};

// Scans internal text (see KXEditCtrlElement) and keeps the tags that are open. A closing tag closes the innermost tag
// of its name, wherever that stands. Use a fresh stack for each scan.
class KXEditCtrlTagStack
{
public:
    using IndexMap = KXMap<int, int, int, int, true>;

    // CR and LF are display characters when the data is not in rich mode. No data counts as rich.
    explicit KXEditCtrlTagStack(const KXEditCtrlData* data) : m_pData(data) {}

    // Reads one element and moves the index behind it, but never behind the terminator. A tag has display character 0.
    void Parse(const wchar_t* text, int& index, wchar_t& display, KXEditCtrlTagStackChange& change);
    // Reads every element that begins at or before the index, and gives the index behind the last.
    int ParseToCharacter(const wchar_t* text, int index);

    // The index in m_aryOpenTags of the innermost tag of that name, or -1.
    int Find(const KXString& name) const;
    // Closes the innermost tag of that name. With `keep` it lives on until the stack goes.
    bool Remove(const KXString& name, bool keep);

    // The elements that meet the range, between the tags that make them stand by themselves.
    KXString GetRangeWithMatchingTags(const wchar_t* text, int start, int end);
    // The map leads from the start of each shown element, and from the end of the text, to the display index.
    KXString GetDisplayFromInternalString(const KXString& text, IndexMap* map = nullptr);

    // Outermost first.
    KXOwnedPtrArray<KXEditCtrlTag> m_aryOpenTags;

private:
    const KXEditCtrlData* m_pData;
    KXOwnedPtrArray<KXEditCtrlTag> m_aryClosedTags;
};
