#pragma once

#include "ui/report/KXColumnReportCtrl.h"
#include "ui/report/KXListReportCtrlItem.h"

// A flat list of rows and columns. An operation on a row that does not exist does nothing, and answers 0, false, -1 or
// an empty rectangle.
class KXListReportCtrl : public KXColumnReportCtrl
{
public:
    enum EImageListKinds : int
    {
        IMAGE_LIST_ROWS = 1,
        // One frame for each check state.
        IMAGE_LIST_STATES = 2,
    };

    enum EItemRectCodes : unsigned
    {
        ITEM_RECT_BOUNDS = 0,
        ITEM_RECT_ICON = 1,
    };

    KXListReportCtrl();
    ~KXListReportCtrl() override;

    const char* GetObjectName() const override { return "KXListReportCtrl"; }
    bool GetObjectDerivedFrom(const char* name) const override;

    using KXColumnReportCtrl::DeleteItem;
    using KXColumnReportCtrl::EnsureVisible;
    using KXColumnReportCtrl::GetItemRect;
    using KXColumnReportCtrl::InsertItem;

    // A row with an empty text takes its texts from GetOwnerDataItemText.
    KXReportCtrlItem* InsertItem(int index, const wchar_t* text, int image = kNoImage);
    bool DeleteItem(int index) { return DeleteItem(GetItemByIndex(index)); }
    bool EnsureVisible(int index, bool, bool animate);
    // Gives `check` back.
    bool SetCheck(int index, bool check);
    int GetCheck(int index);
    int GetItemImage(int index);
    void GetItemAdditionalImages(int index, KXNumberArray<int>& images);
    int GetMaxAdditionalImages() const { return GetLargestAdditionalImageCount(); }
    // The code is one of EItemRectCodes.
    bool GetItemRect(int index, tagRECT* rect, unsigned code);
    KXRect GetItemTextRect(KXReportCtrlItem* item, int column, bool* truncated = nullptr);
    KXSize GetThumbnailSize() const { return {}; }

    // Keeps a copy; null removes it.
    void SetImageList(const IKXImage* image, int kind);
    IKXImage* GetImageList(int kind) const;
    void SetShowCheckboxes(bool show) override;

    // Hooks
    virtual bool GetCellDrawInfo(KXListReportCtrlItemCellDrawInfo*) { return true; }
    // Drawn while there is no row.
    virtual bool DrawEmptyOverlays(IKXImage*, tagRECT) { return true; }
    virtual bool GetOwnerDataItemText(int /*row*/, int /*column*/, KXString& /*text*/) { return false; }
    virtual bool GetOwnerDataItemImage(int /*row*/, int& /*image*/) { return false; }

    KXReportCtrlItem* CreateItemObject(KXReportCtrlItem*) override { return new KXListReportCtrlItem(this); }
    bool DrawBackground(CGDIBuffer* buffer, KXRect inside, KXRect invalid, bool disabled) override;
    bool LayoutChildControls(CLayoutHelper& layout) override;
    bool GetAllowColumnResize(int column) override { return GetColumnResizable(column); }
    int GetAutoSizeColumnDataIdealSize(int column, KXReportCtrlItem* item, KXFont* font) override;
    bool GetShowTruncationTooltip(KXReportCtrlItem* item, int column, bool& isList, KXRect* screenRect) override;
    bool GetAllowLassoFromPoint(KXPoint start) override;
    bool GetItemRespondsToMouseLocation(KXReportCtrlItem* item, int column, KXPoint point) override;
    int OnGetCursor(KXPoint point) override;

private:
    friend class KXListReportCtrlItem;

    // As GetCellDrawInfo leaves it. With a point, the cell is hot.
    KXListReportCtrlItemCellDrawInfo DescribeCell(KXReportCtrlItem* item, int column, const KXPoint* mouse = nullptr);

    std::map<int, std::unique_ptr<IKXImage>> m_mapImageLists;
};
