/*
 * Cuts internal text into elements and keeps no state between calls. Read goes forwards: it takes
 * an index that must be the first character of an element and gives the element's end, where the
 * next Read begins. FindStart supplies such an index for a place that may lie within a tag or an
 * entity, and FindUsableEnd the length up to an unfinished tag.
 */
#include "ui/edit/document/KXEditCtrlElement.h"

#include "core/text/KXStringGlobals.h"

#include <algorithm>
#include <cwchar>

namespace
{

struct Entity
{
    std::wstring_view text;
    wchar_t character;
};

constexpr Entity kEntities[] = {{L"&quot;", L'"'}, {L"&amp;", L'&'}, {L"&lt;", L'<'}, {L"&gt;", L'>'}};
// The length of "&quot;". Read looks this far ahead and FindStart one less back, so a longer
// entity in the table needs a larger number here.
constexpr int kMaxEntityLength = 6;

bool GetBeginsWith(std::wstring_view text, std::wstring_view lowerCase)
{
    const auto matches = [](wchar_t wanted, wchar_t c) { return KXStringGlobals::ToLower(c) == wanted; };
    return text.size() >= lowerCase.size() && std::equal(lowerCase.begin(), lowerCase.end(), text.begin(), matches);
}

const Entity* FindEntity(std::wstring_view text)
{
    for (const Entity& entity : kEntities)
    {
        if (GetBeginsWith(text, entity.text))
            return &entity;
    }
    return nullptr;
}

// Any tag whose name begins with these two letters, in either case. Such a tag ends at its ">", where "<br />" ends:
// the six characters of that form would reach past a shorter one, into the text behind it or past the end.
bool GetNamesLineBreak(std::wstring_view name)
{
    return GetBeginsWith(name, L"br");
}

KXEditCtrlElement MakeCharacter(int end, wchar_t display)
{
    return {KXEditCtrlElement::EKinds::Character, end, display, {}};
}

KXEditCtrlElement ReadTag(const wchar_t* text, int start)
{
    const std::wstring_view body(text + start + 1, std::wcscspn(text + start + 1, L">"));
    const int bodyEnd = start + 1 + static_cast<int>(body.size());
    // The scan also stops at the terminator; finding it here means that no ">" came.
    if (!text[bodyEnd])
        return {KXEditCtrlElement::EKinds::UnfinishedTag, bodyEnd, 0, {}};

    const int end = bodyEnd + 1;
    if (body.starts_with(L'/'))
        return {KXEditCtrlElement::EKinds::ClosingTag, end, 0, body.substr(1)};

    const std::wstring_view name = body.substr(0, body.find(L' '));
    if (GetNamesLineBreak(name))
        return MakeCharacter(end, L'\n');
    return {KXEditCtrlElement::EKinds::OpeningTag, end, 0, name};
}

} // namespace

KXEditCtrlElement KXEditCtrlElement::Read(const wchar_t* text, int index)
{
    switch (text[index])
    {
    case L'\0':
        // The end equals the index here, so a loop that follows m_nEnd must test for the
        // terminator or it would stand still.
        return MakeCharacter(index, 0);
    case L'\r':
    case L'\n':
        return MakeCharacter(index + 1, 0);
    case L'<':
        return ReadTag(text, index);
    case L'&':
        if (const Entity* entity = FindEntity({text + index, wcsnlen(text + index, kMaxEntityLength)}))
            return MakeCharacter(index + static_cast<int>(entity->text.size()), entity->character);
        [[fallthrough]];
    default:
        return MakeCharacter(index + 1, text[index]);
    }
}

int KXEditCtrlElement::FindStart(std::wstring_view text, int index)
{
    if (index <= 0 || index >= static_cast<int>(text.size()))
        return std::clamp(index, 0, static_cast<int>(text.size()));

    // An element always begins behind a ">", so nothing before the last one has to be read.
    const size_t boundary = text.rfind(L'>', index - 1) + 1;
    // In "a<b>c" index 2 has no ">" before it, npos + 1 wraps to 0, and the "<" at 1 is the
    // answer. For index 4 the search starts at 4 and finds none.
    if (const size_t tag = text.substr(0, index).find(L'<', boundary); tag != text.npos)
        return static_cast<int>(tag);

    for (int start = index - 1; start >= 0 && start > index - kMaxEntityLength; start--)
    {
        const Entity* entity = FindEntity(text.substr(start));
        if (entity && start + static_cast<int>(entity->text.size()) > index)
            return start;
    }
    return index;
}

int KXEditCtrlElement::FindUsableEnd(std::wstring_view text)
{
    // The minimum turns npos into the length: "ab<i" gives 2, "<b>x" gives 4.
    return static_cast<int>(std::min(text.find(L'<', text.rfind(L'>') + 1), text.size()));
}
