#include "ui/edit/document/KXEditCtrlTextDrawPiece.h"

#include "ui/edit/document/KXEditCtrlData.h"
#include "ui/window/CGDIBuffer.h"
#include "ui/window/KXKeyboard.h"

namespace
{

constexpr uint32_t kMisspeltPixel = 0xFFFF0000;

KXString GetShownText(wchar_t character, const KXEditCtrlData& data)
{
    if (data.m_bPassword)
        return L"*";
    if (character == L'\t')
        return L"    ";
    // A font has no picture for a line feed and would draw a box in its place.
    if (character == L'\n')
        return L" ";
    const wchar_t text[] = {character, L'\0'};
    return text;
}

IKXFont* GetFont(const KXEditCtrlTextDrawFormat* format, KXEditCtrlData& data)
{
    return format && format->m_font.Get() ? format->m_font.Get() : data.GetMainFontOrDefault();
}

void DrawDottedUnderline(IKXImage& image, const KXRect& rect)
{
    for (int x = rect.left + (rect.left & 1); x < rect.right; x += 2)
        image.SetPixel(x, rect.bottom - 1, kMisspeltPixel);
}

} // namespace

void KXEditCtrlTextDrawPiece::UpdateDrawSize(KXEditCtrlData* data)
{
    IKXFont* font = GetFont(m_pFormat, *data);
    const bool inMainFont = font == data->GetMainFontOrDefault();
    const KXSize* cached = inMainFont ? data->m_mapCharacterSizes.Find(m_cCharacter) : nullptr;
    const KXSize size = cached ? *cached : MeasureText(GetShownText(m_cCharacter, *data), font);
    if (inMainFont && !cached)
        data->m_mapCharacterSizes.SetAt(m_cCharacter, size);
    m_nWidth = size.cx;
    m_nHeight = size.cy;
}

void KXEditCtrlTextDrawPiece::Draw(KXEditCtrlData* data, CGDIBuffer* buffer, KXRect rect, bool hot) const
{
    IKXImage* image = buffer->GetImage();
    IKXFont* font = GetFont(m_pFormat, *data);
    if (m_cCharacter == kMarker || !image || !font)
        return;

    uint32_t color = m_pFormat && m_pFormat->m_nColor != kDefaultColor ? m_pFormat->m_nColor : data->m_nTextColor;
    if (data->m_bEditing && m_nIndex >= m_pToken->m_nSelectionStart && m_nIndex < m_pToken->m_nSelectionEnd)
    {
        image->Fill(rect, data->m_nSelectionBackColor);
        color = data->m_nSelectedTextColor;
    }
    else if (hot)
    {
        color = data->m_nHoveredLinkColor;
    }

    font->DrawText(image, GetShownText(m_cCharacter, *data), rect, color, TEXT_SINGLE_LINE, kOpaque,
                   m_pFormat && m_pFormat->m_bUnderline);
    if (m_nFlags & PIECE_MISSPELT)
        DrawDottedUnderline(*image, rect);
}

bool KXEditCtrlTextDrawPiece::GetIsLink() const
{
    return (m_nFlags & PIECE_LINK) || ((m_nFlags & PIECE_WEBSITE) && KXKeyboard::GetKeyPressed(kKeyCommand));
}
