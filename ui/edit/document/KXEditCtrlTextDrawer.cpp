#include "ui/edit/document/KXEditCtrlTextDrawer.h"

#include "ui/edit/document/KXEditCtrlData.h"
#include "ui/edit/document/KXEditCtrlTagStack.h"
#include "ui/window/CGDIBuffer.h"

#include <algorithm>

namespace
{

using Piece = KXEditCtrlTextDrawPiece;

constexpr int kStoreBlockSize = 65536;
constexpr int kStoreMinimumFree = 64;

static_assert(std::is_trivially_destructible_v<Piece>, "The store drops pieces without destroying them.");

} // namespace

// How far the last line has been filled. The chunk is the run of pieces, at most a word, that is still to be placed.
struct KXEditCtrlTextDrawer::Filling
{
    int GetRoom() const { return right - left; }
    bool GetLineUsed() const { return GetRoom() < rect.Width(); }
    bool GetChunkEmpty() const { return chunkStart == chunkEnd; }

    KXRect rect;
    int lineHeight;
    int left = rect.left;
    int right = rect.right;
    int chunkStart = 0;
    int chunkEnd = 0;
    int chunkWidth = 0;
};

KXEditCtrlTextDrawer::KXEditCtrlTextDrawer(KXEditCtrlData* owner)
    : m_pOwner(owner), m_PieceStore(kStoreBlockSize, kStoreMinimumFree)
{}

bool KXEditCtrlTextDrawer::Layout(KXRect rect)
{
    m_nLayoutCount++;
    m_aryLines.RemoveAll();
    m_aryPieces.RemoveAll();
    m_PieceStore.Empty(/*freeAll=*/true);
    m_aryFormats.RemoveAll();
    m_aryFormats.Add(std::make_unique<KXEditCtrlTextDrawFormat>(m_pOwner));

    Filling filling{rect, m_pOwner->GetMainFontHeight()};
    m_aryLines.Add({rect.left, rect.top, rect.right, rect.top + filling.lineHeight});
    for (KXEditCtrlToken* token : m_pOwner->m_aryTokens)
        UpdateDrawPieces(token, filling);

    if (m_pOwner->m_bMultiLine)
    {
        LayoutDrawPiecesLineBreak(filling);
        return true;
    }

    if (m_pOwner->GetCenterText())
        CenterHorizontally(filling.GetRoom());
    if (GetLineCount() == 1)
        m_aryLines[0].Offset(0, std::max(rect.Height() - m_aryLines[0].Height(), 0) / 2);
    return true;
}

bool KXEditCtrlTextDrawer::UpdateDrawPieces(KXEditCtrlToken* token, Filling& filling)
{
    if (!token)
        return false;

    const int first = m_aryPieces.GetCount();
    int counter = 0;
    token->GetDrawPieces(this, m_aryPieces, m_aryFormats, counter);
    if (m_aryPieces.IsEmpty())
    {
        // The caret of an empty control needs a piece to stand on.
        m_aryPieces.Add(CreateDrawPiece(nullptr));
        m_aryPieces[0]->UpdateDrawSize(m_pOwner);
    }
    LayoutDrawPieces(first, token, filling);
    return true;
}

void KXEditCtrlTextDrawer::LayoutDrawPieces(int first, KXEditCtrlToken* token, Filling& filling)
{
    for (int index = first; index < m_aryPieces.GetCount(); index++)
    {
        const Piece& piece = *m_aryPieces[index];
        const auto overflows = [&] {
            return m_pOwner->m_bMultiLine && filling.chunkWidth + piece.m_nWidth > filling.GetRoom();
        };

        // A word moves to a line of its own first, and is cut only when it does not fit there either.
        if (overflows() && filling.GetLineUsed())
            LayoutDrawPiecesLineBreak(filling);
        if (overflows() && !filling.GetChunkEmpty())
        {
            LayoutDrawPiecesOutputChunk(token, filling);
            LayoutDrawPiecesLineBreak(filling);
        }

        filling.chunkEnd = index + 1;
        filling.chunkWidth += piece.m_nWidth;
        if (piece.m_cCharacter == L' ' || piece.m_cCharacter == L'\n')
            LayoutDrawPiecesOutputChunk(token, filling);
        if (piece.m_cCharacter == L'\n')
            LayoutDrawPiecesLineBreak(filling);
    }
    LayoutDrawPiecesOutputChunk(token, filling);
    if (!m_aryPieces.IsEmpty())
        m_aryPieces.GetLast()->m_nFlags |= Piece::PIECE_LAST;
}

void KXEditCtrlTextDrawer::LayoutDrawPiecesOutputChunk(KXEditCtrlToken* token, Filling& filling)
{
    KXRect& line = m_aryLines.GetLast();
    for (; !filling.GetChunkEmpty(); filling.chunkStart++)
    {
        Piece& piece = *m_aryPieces[filling.chunkStart];
        piece.m_pToken = token;
        piece.m_nLine = GetLineCount() - 1;
        if (m_pOwner->m_bRightToLeft)
        {
            filling.right -= piece.m_nWidth;
            piece.m_nX = filling.right;
        }
        else
        {
            piece.m_nX = filling.left;
            filling.left += piece.m_nWidth;
        }
        line.bottom = std::max(line.bottom, line.top + piece.m_nHeight);
    }
    filling.chunkWidth = 0;
}

void KXEditCtrlTextDrawer::LayoutDrawPiecesLineBreak(Filling& filling)
{
    filling.left = filling.rect.left;
    filling.right = filling.rect.right;
    const int top = m_aryLines.GetLast().bottom;
    m_aryLines.Add({filling.left, top, filling.right, top + filling.lineHeight});
}

// By half the room left on the line, towards the middle from whichever edge the line fills from: right-to-left text
// fills from the right, so measuring its room from the left edge would push it out of the line.
void KXEditCtrlTextDrawer::CenterHorizontally(int slack)
{
    const int shift = std::max(slack, 0) / 2;
    for (Piece* piece : m_aryPieces)
        piece->m_nX += m_pOwner->m_bRightToLeft ? -shift : shift;
}

Piece* KXEditCtrlTextDrawer::CreateDrawPiece(KXEditCtrlTextDrawFormat* format)
{
    Piece* piece = new (m_PieceStore.AddBinary(nullptr, sizeof(Piece))) Piece;
    piece->m_pFormat = format || m_aryFormats.IsEmpty() ? format : m_aryFormats[0];
    return piece;
}

KXRect KXEditCtrlTextDrawer::GetLineRectangle(int line, bool scrolled) const
{
    if (!m_aryLines.GetIsValidIndex(line))
        return {};
    const KXRect& rect = m_aryLines[line];
    return scrolled && !rect.IsEmpty() ? rect.Moved(0, -m_pOwner->m_nScrollY) : rect;
}

const Piece* KXEditCtrlTextDrawer::GetDrawPiece(int piece) const
{
    return m_aryPieces.GetIsValidIndex(piece) ? m_aryPieces[piece] : nullptr;
}

const Piece* KXEditCtrlTextDrawer::FindDrawPiece(int tokenIndex, int index) const
{
    const KXEditCtrlToken* token = m_pOwner->GetTokenAt(tokenIndex);
    if (!token)
        return nullptr;

    // In plain text that is one token, the offset is the piece.
    const Piece* direct = GetDrawPiece(index);
    if (!m_pOwner->m_bRich && direct && direct->m_pToken == token && direct->m_nIndex == index)
        return direct;

    // A position past the pieces of a token that exists stands at the last piece before it, never at none: the
    // caret and the selection need a place for every position of the text.
    const Piece* previous = nullptr;
    for (const Piece* piece : m_aryPieces)
    {
        if (piece->m_pToken == token && piece->m_nIndex >= index)
            return piece->m_nIndex == index ? piece : previous;
        const bool entersToken = !previous || previous->m_pToken != piece->m_pToken;
        if (entersToken && m_pOwner->m_aryTokens.Find(piece->m_pToken) > tokenIndex)
            break;
        previous = piece;
    }
    return previous;
}

bool KXEditCtrlTextDrawer::GetDrawPieceEndOfLine(int piece) const
{
    if (!m_aryPieces.GetIsValidIndex(piece))
        return true;
    const auto next = std::find_if(m_aryPieces.begin() + piece + 1, m_aryPieces.end(),
                                   [](const Piece* other) { return other->m_nWidth > 0; });
    return next == m_aryPieces.end() || (*next)->m_nLine != m_aryPieces[piece]->m_nLine;
}

void KXEditCtrlTextDrawer::GetDrawPiecesThatVerticallyContainRectangle(int& first, int& last, KXRect rect) const
{
    const auto countWhile = [this](auto test) {
        const auto lineTest = [&](const Piece* piece) { return test(m_aryLines[piece->m_nLine]); };
        return static_cast<int>(std::partition_point(m_aryPieces.begin(), m_aryPieces.end(), lineTest) -
                                m_aryPieces.begin());
    };

    first = countWhile([&](const KXRect& line) { return line.bottom <= rect.top; });
    last = countWhile([&](const KXRect& line) { return line.top < rect.bottom; }) - 1;
    if (last < first || rect.Height() <= 0)
    {
        first = 0;
        last = m_aryPieces.GetCount() - 1;
    }
}

bool KXEditCtrlTextDrawer::Draw(CGDIBuffer* buffer, KXPoint mouse)
{
    const KXPoint scroll(m_pOwner->m_nScrollX, m_pOwner->m_nScrollY);
    const KXRect area = buffer->GetInvalidatedBoundingRect().Moved(scroll);
    int first = 0;
    int last = 0;
    GetDrawPiecesThatVerticallyContainRectangle(first, last, area);
    int firstHot = 0;
    int lastHot = 0;
    FindHoveredLink(mouse, firstHot, lastHot);

    KXEditCtrlToken* token = nullptr;
    for (int index = first; index <= last; index++)
    {
        Piece& piece = *m_aryPieces[index];
        if (piece.m_nX > area.right || piece.GetRight() < area.left)
            continue;

        if (piece.m_pToken != token)
        {
            // An owner who hears of the end of editing may paint between the replacing of tokens and their layout.
            if (!m_pOwner->m_aryTokens.Contains(piece.m_pToken))
                continue;
            token = piece.m_pToken;
            m_pOwner->GetSelectedTokenPortion(token, token->m_nSelectionStart, token->m_nSelectionEnd);
            token->m_mapSpellCache.RemoveAll();
        }
        if (m_pOwner->m_pSpellChecker && !(piece.m_nFlags & Piece::PIECE_SPELL_CHECKED))
            CheckSpelling(piece);

        const KXRect& line = m_aryLines[piece.m_nLine];
        const KXRect rect(piece.m_nX, line.top, piece.GetRight(), line.bottom);
        piece.Draw(m_pOwner, buffer, rect.Moved(-scroll), /*hot=*/index >= firstHot && index <= lastHot);
    }
    return true;
}

void KXEditCtrlTextDrawer::FindHoveredLink(KXPoint mouse, int& first, int& last) const
{
    const auto isLink = [this](int piece) { return GetDrawPiece(piece) && GetDrawPiece(piece)->GetIsLink(); };

    KXEditCtrlPosition hovered(m_pOwner);
    hovered.SetFromPoint(mouse, /*addScroll=*/true, /*snap=*/false, /*anyPiece=*/true);
    first = last = -1;
    if (!isLink(hovered.m_nPiece))
        return;

    first = last = hovered.m_nPiece;
    while (isLink(first - 1))
        first--;
    while (isLink(last + 1))
        last++;
}

void KXEditCtrlTextDrawer::CheckSpelling(Piece& piece) const
{
    piece.m_nFlags |= Piece::PIECE_SPELL_CHECKED;

    int type = KXString::kTokenNone;
    int start = 0;
    KXString word = piece.m_pToken->GetToken().GetTokenContainingCharacterIndex(piece.m_nIndex, &type, &start,
                                                                                /*wordCharacters=*/true);
    if (type != KXString::kTokenWord || word.IsEmpty())
        return;

    auto& cache = piece.m_pToken->m_mapSpellCache;
    if (!cache.Contains(start))
    {
        if (m_pOwner->m_bRich)
            word = KXEditCtrlTagStack(m_pOwner).GetDisplayFromInternalString(word);
        cache.SetAt(start, m_pOwner->m_pSpellChecker->CheckWord(word, nullptr, /*add=*/0, /*byUser=*/0) == 0);
    }
    if (cache.Get(start))
        piece.m_nFlags |= Piece::PIECE_MISSPELT;
}
