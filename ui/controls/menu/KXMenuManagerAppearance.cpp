#include "ui/controls/menu/KXMenuManager.h"

#include "core/services/IKXImage.h"
#include "core/services/Services.h"
#include "ui/window/KXFont.h"
#include "ui/window/KXSkinningHelpers.h"

namespace
{

constexpr int kRowInset = 2;
constexpr int kSkinItemNormal = 0;
constexpr int kSkinItemHighlighted = 1;

uint32_t ColorOr(uint32_t color, VQ_COLORS standard)
{
    return color == kDefaultColor ? GetKXColor(standard) : color;
}

std::unique_ptr<IKXImage> CopyImage(const IKXImage* image)
{
    std::unique_ptr<IKXImage> copy(image ? CreateKXImage() : nullptr);
    if (copy && !copy->CopyFrom(image))
        copy.reset();
    return copy;
}

IKXImage* GetSkinImage(const wchar_t* name)
{
    IKXSkinItem* item = KXSkinningHelpers::GetValidItem(L"Menu", name, /*evenIfDisabled=*/false);
    return item ? item->GetImage() : nullptr;
}

} // namespace

void KXMenuManager::LoadAppearanceFromSkinning()
{
    SetFont(nullptr);
    SetMenuColors(kDefaultColor, kDefaultColor, kDefaultColor, kDefaultColor, kDefaultColor, kDefaultColor,
                  kDefaultColor,
                  /*separatorLines=*/true, /*subMenuArrows=*/true, /*scrollArrows=*/true, /*textChecks=*/false);
    SetBackgroundImage(GetSkinImage(L"Back"));
    IKXImage* item = GetSkinImage(L"Item");
    SetItemImages(item, item, kSkinItemNormal, item ? kSkinItemHighlighted : kSkinItemNormal);
    m_Appearance.minimumRowHeight = 0;
    m_Appearance.rowInset = kRowInset;
}

void KXMenuManager::SetFont(IKXFont* font)
{
    m_Appearance.font = font ? font : GetDefaultFont();
}

void KXMenuManager::SetMenuColors(uint32_t text, uint32_t background, uint32_t selectionBackground,
                                  uint32_t selectedText, uint32_t disabledText, uint32_t frame, uint32_t lines,
                                  bool separatorLines, bool subMenuArrows, bool scrollArrows, bool textChecks)
{
    m_Appearance.textColor = ColorOr(text, VQ_COLOR_MENU_TEXT);
    m_Appearance.backColor = ColorOr(background, VQ_COLOR_MENU_BACK);
    m_Appearance.selectedBackColor = ColorOr(selectionBackground, VQ_COLOR_MENU_SELECTED_BACK);
    m_Appearance.selectedTextColor = ColorOr(selectedText, VQ_COLOR_MENU_SELECTED_TEXT);
    m_Appearance.disabledTextColor = ColorOr(disabledText, VQ_COLOR_MENU_DISABLED_TEXT);
    m_Appearance.frameColor = ColorOr(frame, VQ_COLOR_MENU_FRAME);
    m_Appearance.lineColor = ColorOr(lines, VQ_COLOR_MENU_LINE);
    m_Appearance.separatorLines = separatorLines;
    m_Appearance.subMenuArrows = subMenuArrows;
    m_Appearance.scrollArrows = scrollArrows;
    m_Appearance.textChecks = textChecks;
}

void KXMenuManager::SetBackgroundImage(IKXImage* image)
{
    m_Appearance.backImage = CopyImage(image);
}

void KXMenuManager::SetItemImages(IKXImage* item, IKXImage* selectedItem, int itemMode, int selectedItemMode)
{
    m_Appearance.itemImage = CopyImage(item);
    m_Appearance.selectedItemImage = CopyImage(selectedItem);
    if (m_Appearance.selectedItemImage)
        m_Appearance.selectedItemImage->SetAlpha(kOpaque);
    m_Appearance.itemMode = itemMode;
    m_Appearance.selectedItemMode = selectedItemMode;
}
