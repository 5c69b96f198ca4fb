#include "ui/edit/document/KXEditCtrlData.h"

#include "ui/edit/document/KXEditCtrlElement.h"
#include "ui/edit/document/KXEditCtrlTagStack.h"

#include <algorithm>

namespace
{

using Change = KXEditCtrlTagStackChange;

// Calls `removed` with each span, in the offsets of the text as it is by then.
template <class Removed>
bool RemoveEmptyPairs(KXString& text, Removed removed)
{
    std::wstring kept;
    KXEditCtrlElement previous;
    int previousStart = 0;
    int copied = 0;
    for (int index = 0; text[index];)
    {
        const KXEditCtrlElement element = KXEditCtrlElement::Read(text, index);
        if (previous.m_nKind == KXEditCtrlElement::EKinds::OpeningTag &&
            element.m_nKind == KXEditCtrlElement::EKinds::ClosingTag &&
            KXString(previous.m_strName).IsEqualNoCase(KXString(element.m_strName)))
        {
            kept += text.GetView().substr(copied, previousStart - copied);
            copied = element.m_nEnd;
            const int start = static_cast<int>(kept.size());
            removed(start, start + element.m_nEnd - previousStart);
        }
        previous = element;
        previousStart = std::exchange(index, element.m_nEnd);
    }
    if (copied == 0)
        return false;

    text = KXString(kept) + text.Mid(copied);
    return true;
}

// Rewrites a span of internal text so that a tag is in force in all of it, or in none of it. The text outside the span
// keeps its format.
class SpanTagger
{
public:
    SpanTagger(const KXString& text, int start, const KXEditCtrlTag& tag)
        : m_strText(text),
          m_Tag(tag),
          m_bNests(tag.GetIsNamed(kTagFont)),
          m_nIndex(m_Stack.ParseToCharacter(text, start - 1)),
          m_nDepth(CountInForce()),
          m_bRemoves(m_nDepth > 0),
          m_strResult(text.Left(m_nIndex))
    {}

    bool GetRemoves() const { return m_bRemoves; }

    // Moves `start` and `end` to where the span is in the result.
    KXString Rewrite(int& start, int& end)
    {
        Enter();
        start = m_strResult.GetLength();
        while (m_nIndex < end && m_strText[m_nIndex])
            RewriteElement();
        Leave();
        end = m_strResult.GetLength();
        return m_strResult + m_strText.Mid(m_nIndex);
    }

private:
    int CountInForce() const
    {
        const auto isSame = [this](const KXEditCtrlTag* open) { return open->GetIsNamed(m_Tag.m_strName); };
        const auto& open = m_Stack.m_aryOpenTags;
        return m_bNests ? 0 : static_cast<int>(std::count_if(open.begin(), open.end(), isSame));
    }

    void RewriteElement()
    {
        const int start = m_nIndex;
        wchar_t display = 0;
        Change change;
        m_Stack.Parse(m_strText, m_nIndex, display, change);

        const bool isSame = change.m_nKind != Change::CHANGE_NONE && change.GetIsNamed(m_Tag.m_strName);
        if (isSame && change.m_pTag && !m_bNests)
        {
            m_nDepth += change.m_nKind == Change::CHANGE_OPENED ? 1 : -1;
            return;
        }

        // A stray closing tag of the same name has to be stepped around as well, or it would close ours.
        const bool stepsAround = change.m_pTag || isSame;
        if (stepsAround)
            Leave();
        m_strResult.Append(m_strText.GetString() + start, m_nIndex - start);
        if (stepsAround)
            Enter();
    }

    // These two go between as many open tags as the text had at this point and as many as the span is to have.
    void Enter() { ChangeDepth(m_nDepth, m_bRemoves ? 0 : 1); }
    void Leave() { ChangeDepth(m_bRemoves ? 0 : 1, m_nDepth); }

    void ChangeDepth(int from, int to)
    {
        for (; from < to; from++)
            m_strResult += m_Tag.SaveHeader();
        for (; from > to; from--)
            m_strResult += m_Tag.SaveFooter();
    }

    const KXString m_strText;
    const KXEditCtrlTag& m_Tag;
    const bool m_bNests;
    KXEditCtrlTagStack m_Stack{nullptr};
    int m_nIndex;
    // How many tags of the name are open at the index, in the text as it was.
    int m_nDepth;
    const bool m_bRemoves;
    KXString m_strResult;
};

int GetOffsetInWholeText(const KXEditCtrlData& data, const KXEditCtrlPosition& position)
{
    int offset = std::max(position.m_nOffset, 0);
    for (int token = 0; token < position.m_nToken; token++)
        offset += data.GetTokenText(data.GetTokenAt(token)).GetLength();
    return offset;
}

void ToggleTag(KXEditCtrlData& data, const wchar_t* name)
{
    const KXEditCtrlTag tag(name);
    data.TagSelection(&tag);
}

} // namespace

void KXEditCtrlData::Bold()
{
    ToggleTag(*this, kTagBold);
}

void KXEditCtrlData::Italic()
{
    ToggleTag(*this, kTagItalic);
}

void KXEditCtrlData::Underline()
{
    ToggleTag(*this, kTagUnderline);
}

bool KXEditCtrlData::TagSelection(const KXEditCtrlTag* tag, bool)
{
    if (!tag || !m_bRich)
        return false;

    JoinTokens();
    const bool selected = m_Selection.GetIsRangeSelected();
    int start = m_Selection.GetEarlier().m_nOffset;
    int end = m_Selection.GetLater().m_nOffset;
    SpanTagger tagger(m_Selection.m_Caret.GetToken(), start, *tag);
    if (!selected && !tagger.GetRemoves())
    {
        const KXString footer = tag->SaveFooter();
        return InsertString(tag->SaveHeader() + footer, /*keepSelected=*/false, EDIT_DATA_INTERNAL,
                            -footer.GetLength());
    }

    KXString text = tagger.Rewrite(start, end);
    m_Selection.m_Caret.m_nOffset = selected ? start : end;
    m_Selection.m_Anchor.m_nOffset = end;
    Clean(text);
    m_aryTokens[0]->SetToken(text);
    UpdateAfterTokensChanged(/*tokensReplaced=*/false, EDIT_FIRE_IF_CHANGED);
    return false;
}

// Tags do not reach from one token into the next, so text that is being formatted has to be a single token.
void KXEditCtrlData::JoinTokens()
{
    m_Selection.Validate();
    if (m_aryTokens.GetCount() <= 1)
        return;

    for (KXEditCtrlPosition* end : {&m_Selection.m_Caret, &m_Selection.m_Anchor})
        *end = KXEditCtrlPosition(this, 0, GetOffsetInWholeText(*this, *end));
    KXString text;
    for (const KXEditCtrlToken* token : m_aryTokens)
        text += GetTokenText(token);
    m_aryTokens[0]->SetToken(text);
    m_aryTokens.RemoveAt(1, m_aryTokens.GetCount());
}

bool KXEditCtrlData::GetSelectionTagStack(KXEditCtrlTagStack& stack) const
{
    const int start = GetOffsetInWholeText(*this, m_Selection.GetEarlier());
    stack.ParseToCharacter(GetText(/*selectedOnly=*/false, EDIT_DATA_INTERNAL), start - 1);
    return true;
}

void KXEditCtrlData::Clean()
{
    bool cleaned = false;
    for (int index = 0; m_bRich && index < m_aryTokens.GetCount(); index++)
    {
        KXString text = GetTokenText(m_aryTokens[index]);
        const auto follow = [&](int start, int end) {
            for (KXEditCtrlPosition* position : {&m_Selection.m_Caret, &m_Selection.m_Anchor})
            {
                if (position->m_nToken == index)
                    position->UpdateAfterDeleteRange(start, end);
            }
        };
        if (RemoveEmptyPairs(text, follow))
            cleaned |= m_aryTokens[index]->SetToken(text);
    }
    if (cleaned)
        UpdateAfterTokensChanged(/*tokensReplaced=*/false, EDIT_FIRE_IF_CHANGED);
}

bool KXEditCtrlData::Clean(KXString& text)
{
    return RemoveEmptyPairs(text, [this](int start, int end) {
        m_Selection.m_Caret.UpdateAfterDeleteRange(start, end);
        m_Selection.m_Anchor.UpdateAfterDeleteRange(start, end);
    });
}
