#include "ui/report/KXReportCtrlItem.h"

#include "core/services/IKXUI.h"
#include "ui/report/KXReportCtrlLayout.h"
#include "ui/window/KXFont.h"
#include "ui/window/KXUIGlobals.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr int kIndent = 14;
constexpr int kIndentWithButtonOnRight = 4;

// For the buttons and the image beside the text.
constexpr int kIdealExtraWidth = 44;
constexpr int kMaxIdealWidth = 640;
constexpr double kWidthEstimateFactor = 1.1;

} // namespace

KXReportCtrlItem::~KXReportCtrlItem()
{
    KXReportCtrlItem::RemoveAllChildren();
    if (m_pText)
        m_pData->DeleteItemText(this, std::exchange(m_pText, nullptr));
    m_pData->ItemDeleting(this);
}

void KXReportCtrlItem::GetText(KXString& text, int column) const
{
    m_pData->GetItemText(this, m_pText, text, column);
}

void KXReportCtrlItem::SetText(const KXString& text, int column)
{
    m_pData->SetItemText(this, m_pText, text, column);
}

void KXReportCtrlItem::SetAdditionalImages(const KXNumberArray<int>& images)
{
    m_pData->TallyItem(this, /*enter=*/false);
    m_aryAdditionalImages = images;
    m_pData->TallyItem(this, /*enter=*/true);
}

void KXReportCtrlItem::SetFlag(int flags, bool set)
{
    m_pData->TallyItem(this, /*enter=*/false);
    m_nFlags = set ? m_nFlags | flags : m_nFlags & ~flags;
    m_pData->TallyItem(this, /*enter=*/true);
}

bool KXReportCtrlItem::GetIsBelow(const KXReportCtrlItem* ancestor) const
{
    const KXReportCtrlItem* item = m_pParent;
    while (item && item != ancestor)
        item = item->m_pParent;
    return item != nullptr;
}

KXReportCtrlItemArray* KXReportCtrlItem::GetChildren(bool create, int reserve)
{
    if (!m_pChildren && create)
    {
        m_pChildren = std::make_unique<KXReportCtrlItemArray>();
        m_pChildren->SetSize(std::max(reserve, 0));
        m_pChildren->RemoveAll(/*freeMemory=*/false);
    }
    return m_pChildren.get();
}

KXReportCtrlItem* KXReportCtrlItem::GetChild(int index) const
{
    return m_pChildren && m_pChildren->GetIsValidIndex(index) ? m_pChildren->GetAt(index) : nullptr;
}

bool KXReportCtrlItem::RemoveChild(int index)
{
    KXReportCtrlItem* child = KXReportCtrlItem::GetChild(index);
    if (!child)
        return false;

    // The child leaves first, because its destructor runs hooks that may walk the tree.
    m_pChildren->RemoveAt(index);
    if (m_pChildren->IsEmpty())
        m_pChildren.reset();
    child->Destroy();
    return true;
}

bool KXReportCtrlItem::RemoveAllChildren()
{
    if (const std::unique_ptr<KXReportCtrlItemArray> children = std::move(m_pChildren))
    {
        for (KXReportCtrlItem* child : *children)
            child->Destroy();
    }
    return true;
}

void KXReportCtrlItem::LinkChild(int index)
{
    KXReportCtrlItem* child = GetChild(index);
    child->m_pPreviousSibling = GetChild(index - 1);
    child->m_pNextSibling = GetChild(index + 1);
    if (child->m_pPreviousSibling)
        child->m_pPreviousSibling->m_pNextSibling = child;
    if (child->m_pNextSibling)
        child->m_pNextSibling->m_pPreviousSibling = child;
}

void KXReportCtrlItem::RelinkChildren()
{
    for (int index = 0; index < GetNumberChildren(); ++index)
        LinkChild(index);
    m_pData->AppendDataChangeFlag(REPORT_CHANGE_ITEM_GEOMETRY);
}

int KXReportCtrlItem::GetItemHeight()
{
    return GetFlag(ITEM_HIDDEN) ? 0 : KXUIGlobals::GetScaled(m_pData->GetItemHeight(), kScaleFontDerived);
}

int KXReportCtrlItem::GetSpacingIndentChildItems(KXReportCtrlLayout* layout)
{
    return layout->GetExpandButtonOnRight(this) ? kIndentWithButtonOnRight : kIndent;
}

bool KXReportCtrlItem::HitTest(KXPoint point)
{
    KXReportCtrlLayout* layout = m_pData->GetReportLayout();
    return layout && layout->GetItemRect(this).Contains(point);
}

int KXTreeReportCtrlItem::GetIdealWidth(bool exact, bool textOnly)
{
    const int textWidth = std::clamp(GetIdealTextWidth(exact), 0, kMaxIdealWidth);
    return std::min(textWidth + (textOnly ? 0 : kIdealExtraWidth), kMaxIdealWidth);
}

int KXTreeReportCtrlItem::GetIdealTextWidth(bool exact)
{
    KXString text;
    GetText(text, 0);
    if (exact)
        return MeasureText(text, m_pData->GetFont()).cx;
    const double width = kWidthEstimateFactor * text.GetLength() * m_pData->GetFontAverageCharacterWidth();
    return static_cast<int>(std::lround(std::min<double>(width, kUnlimitedWidth)));
}
