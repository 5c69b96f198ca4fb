#pragma once

#include "core/services/Geometry.h"
#include "ui/report/ReportTypes.h"

#include <memory>

class CGDIBuffer;
class CLayoutHelper;
class IKXFont;
class KXFontDescriptor;
class KXReportCtrl;
class KXReportCtrlData;
class KXReportCtrlLayout;
struct KXReportCtrlDrawItemsInfo;

// An item's rectangle and its parts, in client coordinates. A part that the item lacks is empty.
struct KXReportCtrlItemRects
{
    KXRect m_rcItem;
    KXRect m_rcExpand;
    KXRect m_rcImage;
    KXRect m_rcText;
    KXRect m_rcBackground;
    KXRect m_rcCheckbox;
    KXRect m_rcAdditionalImages;
};

// One node of a report control's tree. It belongs to its parent from KXReportCtrlData::AddItem on.
class KXReportCtrlItem
{
public:
    explicit KXReportCtrlItem(KXReportCtrlData* data) : m_pData(data) {}
    virtual ~KXReportCtrlItem();
    KXReportCtrlItem(const KXReportCtrlItem&) = delete;
    KXReportCtrlItem& operator=(const KXReportCtrlItem&) = delete;

    virtual void Destroy() { delete this; }

    // Content. Changing it does not repaint the control.
    virtual void GetText(KXString& text, int column) const;
    virtual void SetText(const KXString& text, int column);
    int GetImage() const { return m_nImage; }
    void SetImage(int image) { m_nImage = image; }
    // A negative entry is drawn faintly.
    const KXNumberArray<int>& GetAdditionalImages() const { return m_aryAdditionalImages; }
    void SetAdditionalImages(const KXNumberArray<int>& images);
    long long GetItemData() const { return m_nItemData; }
    void SetItemData(long long data) { m_nItemData = data; }

    // Whether it has any of these REPORT_ITEM_FLAGS.
    bool GetFlag(int flags) const { return (m_nFlags & flags) != 0; }
    void SetFlag(int flags, bool set = true);
    int GetCheckState() const { return (m_nFlags & ITEM_CHECK_MASK) >> kCheckShift; }
    void SetCheckState(int state) { m_nFlags = (m_nFlags & ~ITEM_CHECK_MASK) | (state & kCheckStates) << kCheckShift; }
    bool GetExpandable() const { return GetNumberChildren() > 0 || GetFlag(ITEM_MAY_HAVE_CHILDREN); }

    // The parent of a top-level item is the store's internal root.
    KXReportCtrlItem* GetParent() const { return m_pParent; }
    KXReportCtrlItem* GetNextSibling() const { return m_pNextSibling; }
    KXReportCtrlItem* GetPreviousSibling() const { return m_pPreviousSibling; }
    bool GetIsBelow(const KXReportCtrlItem* ancestor) const;
    virtual KXReportCtrlItemArray* GetChildren(bool create, int reserve = 0);
    virtual KXReportCtrlItem* GetChild(int index) const;
    virtual int GetNumberChildren() const { return m_pChildren ? m_pChildren->GetCount() : 0; }
    virtual bool RemoveChild(int index);
    virtual bool RemoveAllChildren();
    // For an owner that has reordered the children array.
    void RelinkChildren();

    // As of the last layout: -1, or empty, for an item that has no place. The rectangle is in data coordinates.
    int GetRow() const { return m_nRow; }
    int GetColumn() const { return m_nColumn; }
    int GetDisplayIndex() const { return m_nDisplayIndex; }
    const KXRect& GetRect() const { return m_rcItem; }

    // What the layout asks
    virtual int GetIdealWidth(bool /*exact*/, bool /*textOnly*/) { return 0; }
    // Shares a row with its like, the image above the text.
    virtual bool GetRowStyle() const { return false; }
    virtual bool GetFullRowStyle() const { return false; }
    virtual int GetItemHeight();
    virtual int GetSpacingBeforeChildItems() { return 0; }
    virtual int GetSpacingAfterChildItems() { return 0; }
    virtual int GetSpacingBelowItem() { return 0; }
    virtual int GetSpacingBetweenRowItems() { return 0; }
    virtual int GetSpacingIndentChildItems(KXReportCtrlLayout* layout);
    virtual int GetImageToTextSpacing() { return 4; }
    virtual int GetPlusToTextSpacing() { return 1; }
    // Its rectangle encloses its children, like a group box.
    virtual bool GetContainsChildItems() { return false; }
    virtual bool HitTest(KXPoint point);
    virtual int OnGetCursor(KXPoint) { return 0; }

    virtual bool AnalyzeItemRect(KXReportCtrl* control, KXReportCtrlItemRects& rects);
    virtual KXRect LayoutCheckbox(KXReportCtrl* control, CLayoutHelper& layout);
    virtual KXRect LayoutAdditionalImages(CLayoutHelper& layout);
    virtual void AnalyzeItemRectTextAndImage(KXReportCtrl* control, CLayoutHelper& layout, KXRect& image, KXRect& text,
                                             KXRect& expand);

    // Drawing only reads the item and the control.
    virtual bool GetAllowDrawThreaded() { return true; }
    virtual bool DrawItem(const KXReportCtrlDrawItemsInfo& info, CGDIBuffer* buffer);
    virtual void DrawItemBackground(KXReportCtrl* control, CGDIBuffer* buffer, bool selected, KXRect rect, bool hover,
                                    bool disabled);
    virtual void DrawItemText(KXReportCtrl* control, CGDIBuffer* buffer, KXRect textRect, KXRect itemRect,
                              IKXFont* font, uint32_t color);
    virtual void DrawCheckbox(KXReportCtrl* control, CGDIBuffer* buffer, KXRect rect);
    virtual uint32_t GetTextColor(KXReportCtrl* control, bool selected, bool hover, bool disabled);
    virtual void UpdateTextFont(KXReportCtrl* control, KXFontDescriptor& description);
    virtual void UpdateRedrawRectForContainedChildItemRedraw(KXRect& rect, const KXRect& child) { rect.Unite(child); }

protected:
    bool GetHasTextStorage() const { return m_pText != nullptr; }

    KXReportCtrlData* const m_pData;

private:
    friend class KXReportCtrlData;
    friend class KXReportCtrlLayout;

    static constexpr int kCheckShift = 3;
    static constexpr int kCheckStates = ITEM_CHECK_MASK >> kCheckShift;

    void LinkChild(int index);
    KXRect LayoutExpandButton(KXReportCtrl* control, CLayoutHelper& layout);

    KXReportCtrlItem* m_pParent = nullptr;
    KXReportCtrlItem* m_pNextSibling = nullptr;
    KXReportCtrlItem* m_pPreviousSibling = nullptr;
    // Null rather than empty.
    std::unique_ptr<KXReportCtrlItemArray> m_pChildren;
    // Only the store knows what it holds.
    void* m_pText = nullptr;
    KXNumberArray<int> m_aryAdditionalImages;
    int m_nImage = kNoImage;
    long long m_nItemData = 0;
    int m_nFlags = 0;
    int m_nRow = -1;
    int m_nColumn = -1;
    int m_nDisplayIndex = -1;
    KXRect m_rcItem;
};

// The item that a store makes by default: one that knows how wide it would like to be.
class KXTreeReportCtrlItem : public KXReportCtrlItem
{
public:
    using KXReportCtrlItem::KXReportCtrlItem;

    int GetIdealWidth(bool exact, bool textOnly) override;
    // Measured, or estimated from the length.
    virtual int GetIdealTextWidth(bool exact);
};

class KXReportCtrlInternalRootItem final : public KXReportCtrlItem
{
public:
    using KXReportCtrlItem::KXReportCtrlItem;
};
