#pragma once

#include "ui/report/ReportTypes.h"

struct KXListEditDataValue
{
    KXString m_strText;
    int m_nState = ITEM_UNCHECKED;

    bool operator==(const KXListEditDataValue&) const = default;
};

// Names with check states, as one text: "(4:KXLD)(1:1)(1:1)(5:Apple)(1:1)" is the tag, the version, the flag, and then
// each name and its state.
class KXListEditData
{
public:
    static bool s_GetIsSave(const KXString& text, int* position = nullptr);

    // Any other text leaves an empty list and gives false. One that is cut short ends at its last whole pair.
    bool Load(const KXString& text);
    KXString Save() const;
    // Without regard to case; -1 for none. `requireState` passes over unchecked values.
    int GetValueIndex(const KXString& text, bool requireState) const;

    KXArray<KXListEditDataValue> m_aryValues;
    bool m_bFlag = true;
};
