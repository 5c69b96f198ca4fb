#include "core/services/IKXUI.h"
#include "core/services/Services.h"
#include "ui/report/KXListReportCtrl.h"
#include "ui/window/CGDIBuffer.h"
#include "ui/window/KXSkinningHelpers.h"
#include "ui/window/KXUIGlobals.h"

#include <algorithm>

namespace
{

constexpr int kTextLeftMargin = 5;
constexpr int kTextRightMargin = 3;
constexpr int kCheckMargin = 2;
constexpr int kCheckGap = 1;
constexpr int kSquareImageInset = 2;
constexpr int kSquareImageGap = 3;
constexpr int kImageMargin = 2;
constexpr int kImageGap = 4;
constexpr int kFaintAlpha = 25;

constexpr int kProgressMargin = 5;
// These three are not scaled.
constexpr int kProgressInset = 2;
constexpr int kTallestProgress = 24;
constexpr int kTooNarrowForProgress = 10;
constexpr int kFullProgress = 100;

int Scaled(int length)
{
    return KXUIGlobals::GetScaled(length);
}

KXRect Fit(KXRect bounds, KXSize size, KXRect::EAspectPositions position)
{
    KXRect content(size);
    KXRect::AdjustToMaintainAspectRatio(bounds, content, position, /*allowEnlarge=*/false);
    return bounds;
}

IKXImage* GetRowImages(const KXListReportCtrl* list)
{
    IKXImage* images = list->GetImageList(KXListReportCtrl::IMAGE_LIST_ROWS);
    return images && images->GetWidth() > 0 ? images : nullptr;
}

KXString GetMarkupColor(VQ_COLORS color)
{
    return KXIntString(SwapRedAndBlue(GetKXColor(color)), 0, /*base=*/16);
}

void HighlightTerms(KXString& text, const KXStringArray& terms)
{
    std::vector<const wchar_t*> patterns(terms.begin(), terms.end());
    const KXFormatString opening(L"<font color=\"#%s\" bgcolor=\"#%s\">", GetMarkupColor(VQ_COLOR_EDIT_SELECTED_TEXT),
                                 GetMarkupColor(VQ_COLOR_EDIT_SELECTED_BACK));
    text.Replace(patterns.data(), nullptr, terms.GetCount(), /*caseSensitive=*/false, INT_MAX, /*keepMatchedText=*/true,
                 opening, L"</font>");
}

} // namespace

void KXListReportCtrlItemCellDrawInfo::GetText(KXString& text) const
{
    text = m_bUseOwnText ? m_strOwnText : m_pList->GetItemText(m_nRow, m_nColumn);
}

KXSize KXListReportCtrlItemCellDrawInfo::GetImageSize(bool withGap) const
{
    KXSize size;
    if (m_sizeImage.cx != 0 && m_sizeImage.cy != 0)
        size = m_sizeImage;
    else if (m_pImage)
        size = {m_pImage->GetWidth() / std::max(m_nImageFrames, 1), m_pImage->GetHeight()};
    else if (m_nImageIndex >= 0)
        size = {Scaled(kSmallIconSize), Scaled(kSmallIconSize)};
    if (withGap && size.cx > 0)
        size.cx += Scaled(kImageGap);
    return size;
}

std::unique_ptr<IKXImage> KXListReportCtrlItemCellDrawInfo::AttachAdditionalImages()
{
    KXNumberArray<int> entries;
    if (m_nColumn == 0)
        m_pList->GetItemAdditionalImages(m_nRow, entries);
    IKXSmallIconHelper* icons = entries.IsEmpty() ? nullptr : GetKXSmallIconHelper();
    if (!icons || !icons->GetImage())
        return nullptr;

    // Every strip is as long as the longest, so that the texts line up. The icons fill its height: the cell's layout
    // fits the strip to the row.
    const int side = icons->GetImage()->GetHeight();
    const int pitch = side + Scaled(kAdditionalImageGap);
    std::unique_ptr<IKXImage> strip(CreateKXImage());
    if (!strip || !strip->CreateSurface((m_pList->GetMaxAdditionalImages() - 1) * pitch + side, side))
        return nullptr;
    for (int position = 0; position < entries.GetCount(); ++position)
    {
        icons->Draw(std::abs(entries[position]), strip.get(), {KXPoint(position * pitch, 0), KXSize(side, side)},
                    entries[position] < 0 ? kFaintAlpha : kOpaque);
    }
    m_pTrailingImage = strip.get();
    return strip;
}

KXRect KXListReportCtrlItemCellDrawInfo::LayoutCheck(int& used) const
{
    const bool square = m_pList->GetDrawInfo().m_bSquareRowImages && (GetRowImages(m_pList) || m_pCheckImage);
    const IKXImage* states = m_pList->GetImageList(KXListReportCtrl::IMAGE_LIST_STATES);
    if (m_nColumn != 0 || (!square && !states))
        return {};

    const int side = square ? m_rcCell.Height() - kSquareImageInset : states->GetHeight();
    used = side + (square ? Scaled(kSquareImageGap) : Scaled(kCheckMargin) + Scaled(kCheckGap));
    const KXPoint at(m_rcCell.left + (square ? 0 : Scaled(kCheckMargin)), m_rcCell.Centered({side, side}).top);
    return {at, KXSize(side, side)};
}

KXRect KXListReportCtrlItemCellDrawInfo::LayoutImage(int& leftUsed, int& rightUsed) const
{
    if (m_nImageIndex < 0 || (!m_pImage && !GetRowImages(m_pList)))
        return {};

    const KXSize size = GetImageSize(/*withGap=*/false);
    const int margin = Scaled(kImageMargin);
    KXRect rect = m_rcCell;
    if (m_nImagePlacement == IMAGE_LEFT)
    {
        // After the check box, which also lies at the left.
        rect.left += leftUsed + margin;
        rect = Fit(rect, size, KXRect::FIT_LEFT);
        leftUsed += rect.Width() + 2 * margin;
    }
    else if (m_nImagePlacement == IMAGE_RIGHT)
    {
        rect.right -= margin;
        rect = Fit(rect, size, KXRect::FIT_RIGHT);
        rightUsed = rect.Width() + 2 * margin;
    }
    else
    {
        rect = Fit(rect.Deflated(margin, 0), size, KXRect::FIT_CENTER);
    }
    return rect.Centered(KXUIGlobals::GetScaled(rect.Size(), kScaleFontDerived));
}

KXListReportCtrlCellRects KXListReportCtrlItemCellDrawInfo::AnalyzeSizes(KXPoint offset) const
{
    KXListReportCtrlCellRects rects;
    int leftUsed = 0;
    int rightUsed = 0;
    if (!m_bPlain)
    {
        rects.m_rcCheck = LayoutCheck(leftUsed).Moved(offset);
        rects.m_rcImage = LayoutImage(leftUsed, rightUsed);
    }
    // The strip is placed here, and drawn where it is placed, after the cell's image: placed with the row, it would lie
    // under that image, or in another column when column 0 has been moved.
    if (!m_bPlain && m_pTrailingImage)
    {
        leftUsed += Scaled(kImageGap);
        rects.m_rcExtra = Fit(m_rcCell.Moved(leftUsed, 0), m_pTrailingImage->GetSize(), KXRect::FIT_LEFT);
        leftUsed += rects.m_rcExtra.Width() + Scaled(kImageMargin);
    }

    const KXRect text =
        m_rcCell.Deflated({Scaled(kTextLeftMargin) + leftUsed, 0, Scaled(kTextRightMargin) + rightUsed, 0});
    rects.m_nTextLeft = text.left;
    if (!m_bNoText && !text.IsEmpty())
        rects.m_rcText = text;
    return rects;
}

KXRect KXListReportCtrlItemCellDrawInfo::GetExactTextRect(IKXFont* font, bool* truncated) const
{
    const KXRect room = AnalyzeSizes().m_rcText;
    CGDIBuffer scratch;
    if (room.IsEmpty() || !scratch.CreateBuffer(room))
        return room;

    KXRect drawn(room.Size());
    DrawText(scratch, drawn, font, 0);
    if (truncated)
        *truncated = drawn.Width() >= room.Width();
    const int top = std::max((room.Height() - drawn.Height() + Scaled(1)) / 2, 0);
    // From where the text starts, so that a text set right or centred is found where it is drawn.
    return {room.TopLeft() + KXPoint(std::max(drawn.left, 0), top), drawn.Size()};
}

bool KXListReportCtrlItemCellDrawInfo::DrawText(CGDIBuffer& buffer, KXRect& rect, IKXFont* font, uint32_t color) const
{
    if (rect.IsEmpty())
        return false;
    KXString text;
    GetText(text);
    if (text.IsEmpty())
    {
        rect.SetEmpty();
        return true;
    }

    KXFont ownFont;
    if (m_bOwnFont && ownFont.CreateFontIndirect(&m_FontDescription))
        font = ownFont;
    int flags = m_nTextFlags | (m_bSingleLine ? TEXT_SINGLE_LINE : 0) | TEXT_IN_CONTROL;
    if (m_pList->GetInPlaceFindShown() && !m_pList->GetInPlaceFindTerms().IsEmpty())
    {
        HighlightTerms(text, m_pList->GetInPlaceFindTerms());
        flags &= ~TEXT_END_ELLIPSIS;
    }
    buffer.GetImage()->DrawText(text, rect, color, font, flags);
    return true;
}

bool KXListReportCtrlItemCellDrawInfo::DrawImage(CGDIBuffer& buffer, const KXListReportCtrlCellRects& rects,
                                                 int rowImage, bool dimmed) const
{
    IKXImage* target = buffer.GetImage();
    if (!rects.m_rcCheck.IsEmpty())
    {
        if (m_pCheckImage)
            m_pCheckImage->Draw(target, rects.m_rcCheck);
        else if (const IKXImage* rowImages = GetRowImages(m_pList))
            rowImages->DrawFrame(target, rects.m_rcCheck, rowImage);
        else if (const IKXImage* states = m_pList->GetImageList(KXListReportCtrl::IMAGE_LIST_STATES))
            states->DrawFrame(target, rects.m_rcCheck, m_pList->GetCheck(m_nRow));
    }
    if (!rects.m_rcImage.IsEmpty())
        DrawCellImage(target, rects.m_rcImage, dimmed || m_bDimmedImage);
    if (!rects.m_rcExtra.IsEmpty() && m_pTrailingImage)
        m_pTrailingImage->Draw(target, rects.m_rcExtra);
    return true;
}

void KXListReportCtrlItemCellDrawInfo::DrawCellImage(IKXImage* target, const KXRect& rect, bool dimmed) const
{
    CGDIBuffer scratch;
    if (!scratch.CreateBuffer(rect))
        return;
    IKXImage* picture = scratch.GetImage();
    if (m_pImage)
    {
        const KXSize frame(m_pImage->GetWidth() / std::max(m_nImageFrames, 1), m_pImage->GetHeight());
        m_pImage->Draw(picture, picture->GetRect(), {KXPoint(m_nImageIndex * frame.cx, 0), frame});
    }
    else if (const IKXImage* rowImages = GetRowImages(m_pList))
    {
        rowImages->DrawFrame(picture, picture->GetRect(), m_nImageIndex);
    }

    picture->SetAlpha(m_nImageOpacity);
    if (IKXSkinning* skinning = dimmed ? GetKXSkinning() : nullptr)
        skinning->ApplyDisabledEffect(picture);
    picture->Draw(target, rect);
}

void KXListReportCtrlItemCellDrawInfo::DrawProgress(CGDIBuffer& buffer, const KXRect& drawnText, int textLeft) const
{
    if (m_nProgress == kNoProgress)
        return;
    // Without a text the bar starts where the text would: the drawn rectangle is then empty, and its edge lies at the
    // control's left, outside the cell.
    KXRect band(drawnText.IsEmpty() ? textLeft : drawnText.right + Scaled(kProgressMargin),
                m_rcCell.top + kProgressInset, m_rcCell.right - Scaled(kProgressMargin),
                m_rcCell.bottom - kProgressInset);
    if (band.Width() <= kTooNarrowForProgress)
        return;

    band = band.Centered({band.Width(), std::min(band.Height(), kTallestProgress)});
    if (IKXSkinItem* back = KXSkinningHelpers::GetValidItem(L"ProgressBar", L"Back"))
        back->Draw(buffer.GetImage(), band);
    band.right = band.left + band.Width() * std::clamp(m_nProgress, 0, kFullProgress) / kFullProgress;
    if (IKXSkinItem* front = band.IsEmpty() ? nullptr : KXSkinningHelpers::GetValidItem(L"ProgressBar", L"Front"))
        front->Draw(buffer.GetImage(), band);
}

void KXListReportCtrlItemCellDrawInfo::DrawCombo(CGDIBuffer& buffer) const
{
    if (!m_bComboLook)
        return;
    KXStringArray choices;
    choices.InitFromList(m_strComboChoices, L"|");
    KXSkinningHelpers::DrawComboBox(&buffer, m_rcCell,
                                    choices.GetIsValidIndex(m_nComboChoice) ? choices[m_nComboChoice] : KXString(),
                                    /*comboBack=*/true, /*enabled=*/true, /*pressed=*/false, m_bHot, /*arrow=*/true,
                                    /*noEllipsis=*/true, /*special=*/false);
}
