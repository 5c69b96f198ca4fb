#pragma once

#include <string_view>

// One element of internal text, the markup in which a rich edit control keeps its text: an ordinary character, one of
// the entities &quot; &amp; &lt; &gt;, a line break, or a tag. A tag ends at its first ">".
struct KXEditCtrlElement
{
    enum class EKinds
    {
        Character,
        OpeningTag,
        ClosingTag,
        // A "<" that no ">" follows, with the rest of the text. It means nothing, and would swallow what is appended.
        UnfinishedTag,
    };

    static constexpr const wchar_t* kLineBreak = L"<br />";

    // The element that begins at the index. At the terminator it is empty.
    static KXEditCtrlElement Read(const wchar_t* text, int index);
    // Where the element that holds the index begins. An index outside the text gives the nearer end.
    static int FindStart(std::wstring_view text, int index);
    // The length of the text without an unfinished tag.
    static int FindUsableEnd(std::wstring_view text);

    // Whether it stands for a display character. CR and LF as such do not.
    bool GetIsShown() const { return m_cDisplay != 0; }

    EKinds m_nKind = EKinds::Character;
    int m_nEnd = 0;
    wchar_t m_cDisplay = 0;
    // Of a tag, without the "/" of a closing one. It points into the text.
    std::wstring_view m_strName;
};
