#pragma once

#include "core/services/IFontManager.h"
#include "core/services/KXFontDescriptor.h"
#include "ui/report/KXReportCtrlItem.h"

class IKXImage;
class KXListReportCtrl;

// The parts of a cell, in client coordinates. A part that the cell lacks is empty.
struct KXListReportCtrlCellRects
{
    KXRect m_rcCheck;
    KXRect m_rcImage;
    KXRect m_rcText;
    KXRect m_rcExtra;
    // Where the text starts, or would start.
    int m_nTextLeft = 0;
};

// How one cell looks, for KXListReportCtrl::GetCellDrawInfo to change; it then lays the cell out and paints it.
// The record of kNoColumn speaks for the row: its focused look, emphasis and text colour. Images are borrowed.
struct KXListReportCtrlItemCellDrawInfo
{
    enum EImagePlacements
    {
        IMAGE_LEFT = 0,
        IMAGE_CENTER = 1, // takes no room from the text
        IMAGE_RIGHT = 2,
    };

    static constexpr int kNoProgress = -1;

    KXListReportCtrlItemCellDrawInfo(KXListReportCtrl* list, int row, int column)
        : m_pList(list), m_nRow(row), m_nColumn(column)
    {}

    void Empty(int row, int column) { *this = {m_pList, row, column}; }
    void GetText(KXString& text) const;
    KXSize GetImageSize(bool withGap) const;
    KXListReportCtrlCellRects AnalyzeSizes(KXPoint offset = {}) const;
    // The area that the text takes, which reaches beyond the cell when it is truncated.
    KXRect GetExactTextRect(IKXFont* font, bool* truncated) const;

    // Leaves in `rect` the area that the text took.
    bool DrawText(CGDIBuffer& buffer, KXRect& rect, IKXFont* font, uint32_t color) const;
    bool DrawImage(CGDIBuffer& buffer, const KXListReportCtrlCellRects& rects, int rowImage, bool dimmed) const;
    // After the text or, when there is none, in its place.
    void DrawProgress(CGDIBuffer& buffer, const KXRect& drawnText, int textLeft) const;
    void DrawCombo(CGDIBuffer& buffer) const;

    // In column 0, makes the row's additional images the trailing image, for as long as the result is kept.
    [[nodiscard]] std::unique_ptr<IKXImage> AttachAdditionalImages();

    // What is asked about
    KXListReportCtrl* m_pList;
    int m_nRow;
    int m_nColumn;
    IKXImage* m_pTarget = nullptr;
    KXRect m_rcCell;
    KXPoint m_ptMouse;
    bool m_bHot = false;

    bool m_bEmphasized = false;
    bool m_bFocusedLook = true;
    // Nothing but the text.
    bool m_bPlain = false;
    bool m_bRespondsToMouse = false;
    int m_nCursor = 0;

    KXString m_strOwnText;
    bool m_bUseOwnText = false;
    bool m_bNoText = false;
    int m_nTextFlags = TEXT_SINGLE_LINE | TEXT_VCENTER;
    bool m_bSingleLine = true;
    KXFontDescriptor m_FontDescription;
    bool m_bOwnFont = false;
    uint32_t m_nTextColor = kDefaultColor;

    // Drawn in place of the check box.
    IKXImage* m_pCheckImage = nullptr;
    // A strip of m_nImageFrames frames; without it, m_nImageIndex is an entry of the list's row images.
    IKXImage* m_pImage = nullptr;
    IKXImage* m_pTrailingImage = nullptr;
    int m_nImageIndex = kNoImage;
    int m_nImageFrames = 1;
    int m_nImageOpacity = kOpaque;
    int m_nImagePlacement = IMAGE_LEFT;
    // Used when neither side is 0.
    KXSize m_sizeImage;
    bool m_bDimmedImage = false;

    // In percent; a bar after the text.
    int m_nProgress = kNoProgress;

    bool m_bComboLook = false;
    // Separated by "|".
    KXString m_strComboChoices;
    int m_nComboChoice = -1;

private:
    KXRect LayoutCheck(int& used) const;
    KXRect LayoutImage(int& leftUsed, int& rightUsed) const;
    void DrawCellImage(IKXImage* target, const KXRect& rect, bool dimmed) const;
};

// A row of the list control, painted cell by cell. One without any text of its own asks the list for it.
class KXListReportCtrlItem : public KXReportCtrlItem
{
public:
    explicit KXListReportCtrlItem(KXListReportCtrl* list);

    void GetText(KXString& text, int column) const override;
    KXRect LayoutCheckbox(KXReportCtrl* control, CLayoutHelper& layout) override;
    bool DrawItem(const KXReportCtrlDrawItemsInfo& info, CGDIBuffer* buffer) override;

private:
    KXListReportCtrl* GetList() const;
    void DrawCell(KXListReportCtrlItemCellDrawInfo& cell, CGDIBuffer& buffer, uint32_t rowColor) const;
};
