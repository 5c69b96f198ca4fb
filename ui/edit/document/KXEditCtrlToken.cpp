#include "ui/edit/document/KXEditCtrlToken.h"

#include "core/services/Services.h"
#include "ui/edit/document/KXEditCtrlData.h"
#include "ui/edit/document/KXEditCtrlTagStack.h"

#include <cstring>

namespace
{

using Change = KXEditCtrlTagStackChange;
using Format = KXEditCtrlTextDrawFormat;
using Piece = KXEditCtrlTextDrawPiece;

constexpr int kSmallPercent = 75;
constexpr std::wstring_view kBullet = L"   *";
constexpr std::wstring_view kLabelIndent = L"   ";

// Turns the text of one token into pieces.
class PieceMaker
{
public:
    PieceMaker(KXEditCtrlData* data, KXEditCtrlTextDrawer* drawer, KXPointerArray<Piece>& pieces,
               KXOwnedPtrArray<Format>& formats)
        : m_pData(data), m_pDrawer(drawer), m_aryPieces(pieces), m_aryFormats(formats), m_Stack(data)
    {}

    void AddPlainText(const KXString& text, int& counter)
    {
        for (const wchar_t character : text)
            AddPiece(character, nullptr, counter++);
    }

    void AddRichText(const KXString& text, int& counter)
    {
        m_pSmallFormat = AddFormat(kSmallPercent, kFontPercentNormal, /*italic=*/true);
        wchar_t display = 0;
        Change change;
        for (int index = 0; text[index];)
        {
            const int start = index;
            m_Stack.Parse(text, index, display, change);
            if (display)
            {
                AddPiece(display, m_pFormat, start);
                counter++;
            }
            else if (change.m_nKind == Change::CHANGE_OPENED && GetIsHiddenField(*change.m_pTag))
            {
                SkipField(text, index);
            }
            else if (change.m_nKind != Change::CHANGE_NONE)
            {
                FollowTag(change, start);
            }
        }
        AddPiece(Piece::kMarker, m_pSmallFormat, text.GetLength());
    }

private:
    static bool GetIsHiddenField(const KXEditCtrlTag& tag)
    {
        return tag.GetIsNamed(kTagField) && tag.GetAttribute(L"hidden").GetInt() != 0;
    }

    void SkipField(const KXString& text, int& index)
    {
        wchar_t display = 0;
        Change change;
        while (text[index] && !(change.m_nKind == Change::CHANGE_CLOSED && change.GetIsNamed(kTagField)))
            m_Stack.Parse(text, index, display, change);
    }

    void FollowTag(const Change& change, int index)
    {
        if (change.GetIsNamed(kTagField))
            FollowField(change, index);
        else if (change.GetIsNamed(kTagListItem))
            FollowListItem(change, index);
        else if (change.GetIsNamed(kTagLink))
            SetFlag(Piece::PIECE_LINK, change.m_nKind == Change::CHANGE_OPENED);
        else if (change.GetIsNamed(kTagFont) || change.GetIsNamed(kTagBold) || change.GetIsNamed(kTagItalic) ||
                 change.GetIsNamed(kTagUnderline))
            m_pFormat = AddFormatInForce();
    }

    void FollowField(const Change& change, int index)
    {
        if (change.m_nKind == Change::CHANGE_OPENED)
        {
            if (change.m_pTag->GetAttribute(L"name").IsEqualNoCase(L"Website"))
                SetFlag(Piece::PIECE_WEBSITE, true);
            return;
        }

        AddPiece(Piece::kMarker, m_pSmallFormat, index);
        if (m_pData->m_bFieldLabels && change.m_pTag)
            AddFieldLabel(*change.m_pTag);
        SetFlag(Piece::PIECE_WEBSITE, false);
    }

    void AddFieldLabel(const KXEditCtrlTag& field)
    {
        const auto add = [&](std::wstring_view text, int flags) {
            for (const wchar_t character : text)
            {
                Piece* piece = AddPiece(character, m_pSmallFormat, /*index=*/-1);
                piece->m_nTagPosition = field.m_nPosition;
                piece->m_nFlags |= flags;
            }
        };

        KXString label = field.GetAttribute(L"type");
        if (label.IsEmpty())
            label = field.GetAttribute(L"name");
        add(kLabelIndent, 0);
        add(label.Lower().GetView(), Piece::PIECE_LINK);
        add(L" ", 0);
    }

    void FollowListItem(const Change& change, int index)
    {
        if (change.m_nKind == Change::CHANGE_CLOSED)
        {
            AddPiece(L'\n', m_pFormat, index);
        }
        else if (change.m_nKind == Change::CHANGE_OPENED)
        {
            for (const wchar_t character : kBullet)
                AddPiece(character, m_pFormat, index);
        }
    }

    Format* AddFormatInForce()
    {
        int size = kFontPercentNormal;
        uint32_t color = kDefaultColor;
        for (const KXEditCtrlTag* tag : m_Stack.m_aryOpenTags)
        {
            if (!tag->GetIsNamed(kTagFont))
                continue;
            if (const KXString value = tag->GetAttribute(L"size"); !value.IsEmpty())
                size = value.GetInt();
            if (const KXString value = tag->GetAttribute(L"color"); !value.IsEmpty())
                color = SwapRedAndBlue(value.GetHex());
        }

        const int weight = m_Stack.Find(kTagBold) >= 0 ? kFontPercentBold : kFontPercentNormal;
        Format* format = AddFormat(size, weight, m_Stack.Find(kTagItalic) >= 0);
        format->m_nColor = color;
        format->m_bUnderline = m_Stack.Find(kTagUnderline) >= 0;
        return format;
    }

    Format* AddFormat(int sizePercent, int weightPercent, bool italic)
    {
        Format* format = m_aryFormats.Add(std::make_unique<Format>(m_pData));
        if (IFontManager* fonts = GetFontManager())
            format->m_font.Set(fonts->GetFont(sizePercent, weightPercent, italic), /*owned=*/true);
        return format;
    }

    Piece* AddPiece(wchar_t character, Format* format, int index)
    {
        Piece* piece = m_pDrawer->CreateDrawPiece(format);
        piece->m_cCharacter = character;
        piece->m_nIndex = index;
        piece->m_nFlags = m_nFlags;
        piece->UpdateDrawSize(m_pData);
        m_aryPieces.Add(piece);
        return piece;
    }

    void SetFlag(int flag, bool set) { m_nFlags = set ? m_nFlags | flag : m_nFlags & ~flag; }

    KXEditCtrlData* m_pData;
    KXEditCtrlTextDrawer* m_pDrawer;
    KXPointerArray<Piece>& m_aryPieces;
    KXOwnedPtrArray<Format>& m_aryFormats;
    KXEditCtrlTagStack m_Stack;
    Format* m_pSmallFormat = nullptr;
    Format* m_pFormat = nullptr;
    int m_nFlags = 0;
};

} // namespace

bool KXEditCtrlToken::GetObjectDerivedFrom(const char* name) const
{
    return name && std::strcmp(name, KXEditCtrlToken::GetObjectName()) == 0;
}

bool KXEditCtrlTextToken::GetObjectDerivedFrom(const char* name) const
{
    return (name && std::strcmp(name, KXEditCtrlTextToken::GetObjectName()) == 0) ||
           KXEditCtrlToken::GetObjectDerivedFrom(name);
}

bool KXEditCtrlTextToken::SetToken(const KXString& text)
{
    m_strText = text;
    return true;
}

bool KXEditCtrlTextToken::GetDrawPieces(KXEditCtrlTextDrawer* drawer, KXPointerArray<Piece>& pieces,
                                        KXOwnedPtrArray<Format>& formats, int& counter)
{
    PieceMaker maker(m_pOwner, drawer, pieces, formats);
    if (m_pOwner->m_bRich)
        maker.AddRichText(m_strText, counter);
    else
        maker.AddPlainText(m_strText, counter);
    return true;
}

KXEditCtrlToken* KXEditCtrlTextToken::CreateCopy() const
{
    return new KXEditCtrlTextToken(m_pOwner, m_strText);
}
