/*
 * Runs the input through the tag parser as markup and aborts where two readings of it disagree.
 * Scan steps through the elements and checks each against a backward search; the entry point then
 * takes two of the boundaries it returns and compares what the range between them displays with
 * and without matching tags.
 */
#include "ui/edit/document/KXEditCtrlElement.h"
#include "ui/edit/document/KXEditCtrlTagStack.h"

#include <cstdlib>
#include <vector>

namespace
{

constexpr size_t kMaxCharacters = 2048;

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

KXString GetDisplay(const KXString& markup)
{
    return KXEditCtrlTagStack(nullptr).GetDisplayFromInternalString(markup);
}

// Gives the boundaries of the elements, which a scan from the start and a look back from anywhere must agree on.
std::vector<int> Scan(const std::vector<wchar_t>& terminated)
{
    const std::wstring_view text(terminated.data());
    KXEditCtrlTagStack stack(nullptr);
    std::vector<int> boundaries{0};
    // Parse moves index past one element, so the boundaries ascend from 0 to the terminator.
    for (int index = 0; terminated[index]; boundaries.push_back(index))
    {
        const int start = index;
        wchar_t display = 0;
        KXEditCtrlTagStackChange change;
        stack.Parse(terminated.data(), index, display, change);
        // Comes before the next loop test: progress makes the loop end, and the upper bound keeps
        // terminated[index] inside the vector.
        Require(index > start && index <= static_cast<int>(text.size()));
        // An element over 4 to 9 is probed at 4, 6 and 8.
        for (const int inside : {start, (start + index) / 2, index - 1})
            Require(KXEditCtrlElement::FindStart(text, inside) == start);

        if (change.m_nKind == KXEditCtrlTagStackChange::CHANGE_OPENED)
        {
            Require(change.m_pTag->m_nPosition == start);
            Require(change.m_strName.GetView() == KXEditCtrlElement::Read(terminated.data(), start).m_strName);
            Require(GetDisplay(change.m_pTag->SaveHeader() + change.m_pTag->SaveFooter()).IsEmpty());
        }
    }
    return boundaries;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxCharacters)
        return 0;

    // Without a spare character, so that a step behind the terminator is seen.
    const KXString text(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::vector<wchar_t> terminated(text.begin(), text.begin() + KXString::GetLength(text) + 1);
    const std::vector<int> boundaries = Scan(terminated);

    // Seven boundaries give indices 2 and 4; empty text has only one, so both ends are 0 and the
    // comparison is skipped.
    const int start = boundaries[boundaries.size() / 3];
    const int end = boundaries[boundaries.size() * 2 / 3];
    if (start < end)
    {
        const KXString range = KXEditCtrlTagStack(nullptr).GetRangeWithMatchingTags(terminated.data(), start, end);
        Require(GetDisplay(range) == GetDisplay(text.Mid(start, end - start)));
    }
    return 0;
}
