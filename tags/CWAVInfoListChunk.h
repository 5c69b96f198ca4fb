#pragma once

#include "core/text/KXString.h"

#include <map>

class KXBuffer;

// The texts of a LIST INFO chunk by field name, compared with case. Nothing writes such a chunk.
class CWAVInfoListChunk
{
public:
    // Replaces the entries by those of a LIST chunk's body. False, and no entries, when it is not an INFO list.
    bool Parse(const KXBuffer& body);
    static bool GetIsInfoList(const KXBuffer& body);

    // True when the field has a text.
    bool Get(const KXString& name, KXString& value) const;
    bool GetIsEmpty() const { return m_mapEntries.empty(); }

    // Every entry on a new line, in the order of their names.
    KXString GetTagFormatString() const;

private:
    void AddEntry(const char* id, const KXString& text);

    std::map<KXString, KXString> m_mapEntries;
};
