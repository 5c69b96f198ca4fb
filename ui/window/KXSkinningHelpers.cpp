#include "ui/window/KXSkinningHelpers.h"

#include "core/app/COptionsHelper.h"
#include "core/app/KXOs.h"
#include "core/services/IKXUI.h"
#include "core/services/Services.h"
#include "ui/window/CGDIBuffer.h"
#include "ui/window/KXFont.h"
#include "ui/window/KXUIGlobals.h"

#include <algorithm>

namespace
{

enum EComboStates
{
    COMBO_FILLED = -1,
    COMBO_NORMAL,
    COMBO_HOT,
    COMBO_PRESSED,
    COMBO_DISABLED
};

enum ESelectionStates
{
    SELECTION_FOCUSED,
    SELECTION_UNFOCUSED,
    SELECTION_HOT,
    SELECTION_NONE,
    SELECTION_SPECIAL
};

constexpr int kComboButtonWidth = 16;
constexpr int kComboArrowBorder = 2;
constexpr KXRect kComboMargins(5, 3, 5, 3);
constexpr KXSize kStandardButtonSize(75, 23);
constexpr KXSize kButtonPadding(20, 8);
// In 128ths of the way from the background to the focused selection.
constexpr int kUnfocusedShare = 63;

ESelectionStates GetSelectionState(bool selected, bool focused, bool hot, bool special)
{
    if (special)
        return SELECTION_SPECIAL;
    if (selected)
        return focused ? SELECTION_FOCUSED : SELECTION_UNFOCUSED;
    return hot ? SELECTION_HOT : SELECTION_NONE;
}

KXSize GetLarger(KXSize a, KXSize b)
{
    return {std::max(a.cx, b.cx), std::max(a.cy, b.cy)};
}

void DrawComboArrow(IKXSkinning& skinning, IKXImage* image, const KXRect& rect, int state)
{
    IKXSkinItem* item = KXSkinningHelpers::GetValidItem(L"Frame", L"ComboBox");
    if (!item)
        return;
    const int border = skinning.GetValue(L"Frame", L"ComboBox::ArrowBorder", kComboArrowBorder);
    KXRect button = rect.Deflated(border, border);
    button.left = button.right - KXSkinningHelpers::GetComboboxButtonWidth();
    // A combo filled in its own colours still shows its arrow: the skin has no image for that state.
    item->Draw(image, button, std::max<int>(state, COMBO_NORMAL));
}

} // namespace

IKXSkinItem* KXSkinningHelpers::GetValidItem(const wchar_t* section, const wchar_t* name, bool evenIfDisabled)
{
    IKXSkinning* skinning = GetKXSkinning();
    IKXSkinItem* item = skinning ? skinning->GetItem(section, name, evenIfDisabled) : nullptr;
    return item && item->IsValid() ? item : nullptr;
}

int KXSkinningHelpers::GetComboboxButtonWidth()
{
    return KXUIGlobals::GetScaled(KXUIGlobals::GetScaled(kComboButtonWidth), kScaleFontDerived);
}

KXRect KXSkinningHelpers::GetComboboxInternalMargins()
{
    KXRect margins = KXUIGlobals::GetScaled(kComboMargins);
    margins.right += GetComboboxButtonWidth();
    return margins;
}

void KXSkinningHelpers::GetComboColors(bool enabled, bool pressed, bool hot, uint32_t& text, uint32_t& back, int& state)
{
    constexpr VQ_COLORS kTextColors[] = {VQ_COLOR_COMBO_TEXT, VQ_COLOR_COMBO_HOT_TEXT, VQ_COLOR_COMBO_PRESSED_TEXT,
                                         VQ_COLOR_COMBO_DISABLED_TEXT};
    state = !enabled ? COMBO_DISABLED : pressed ? COMBO_PRESSED : hot ? COMBO_HOT : COMBO_NORMAL;
    text = GetKXColor(kTextColors[state]);
    back = GetKXColor(enabled ? VQ_COLOR_COMBO_BACK : VQ_COLOR_COMBO_DISABLED_BACK);
}

bool KXSkinningHelpers::DrawComboBox(CGDIBuffer* buffer, KXRect rect, const KXString& text, bool comboBack,
                                     bool enabled, bool pressed, bool hot, bool arrow, bool noEllipsis, bool special)
{
    IKXSkinning* skinning = GetKXSkinning();
    if (!skinning || !buffer->IsValid())
        return skinning != nullptr;
    IKXImage* image = buffer->GetImage();

    uint32_t textColor = 0;
    uint32_t backColor = 0;
    int state = COMBO_NORMAL;
    GetComboColors(enabled, pressed, hot, textColor, backColor, state);
    if (state == COMBO_NORMAL && special)
    {
        state = COMBO_FILLED;
        backColor = GetKXColor(VQ_COLOR_COMBO_SPECIAL_BACK);
        textColor = GetKXColor(VQ_COLOR_COMBO_SPECIAL_TEXT);
    }

    IKXSkinItem* background = comboBack ? GetValidItem(L"Frame::ComboBox", L"Background") : nullptr;
    if (!background)
        background = GetValidItem(L"Frame::Edit", L"Background");
    if (background && state != COMBO_FILLED)
        background->Draw(image, rect, state);
    else
        image->Fill(rect, backColor);

    if (arrow)
        DrawComboArrow(*skinning, image, rect, state);
    if (!text.IsEmpty())
    {
        KXRect textRect = rect.Deflated(GetComboboxInternalMargins());
        image->DrawText(text, textRect, textColor, nullptr, TEXT_VCENTER | (noEllipsis ? 0 : TEXT_END_ELLIPSIS));
        image->FillAlpha(kOpaque, rect);
    }
    return true;
}

bool KXSkinningHelpers::DrawSelectionBackground(IKXImage* image, RECT rect, bool selected, bool focused, bool hot,
                                                bool special, uint32_t back, uint32_t selectedFocused,
                                                uint32_t selectedUnfocused, uint32_t hotColor, uint32_t specialColor,
                                                const wchar_t* section, const wchar_t* item, bool fillBack)
{
    if (!image || !GetKXSkinning())
        return false;
    const auto resolve = [section](uint32_t color, VQ_COLORS usual) {
        return color == kDefaultColor ? GetKXColor(usual, section) : color;
    };
    const ESelectionStates state = GetSelectionState(selected, focused, hot, special);

    back = resolve(back, VQ_COLOR_LIST_BACK);
    if (IKXSkinItem* skinItem = GetValidItem(section, item))
    {
        if (fillBack)
            image->Fill(rect, back);
        skinItem->Draw(image, rect, state);
        return true;
    }

    selectedFocused = resolve(selectedFocused, VQ_COLOR_LIST_SELECTED_BACK);
    if (selectedUnfocused == kDefaultColor)
        selectedUnfocused = MixColors(back, selectedFocused, kUnfocusedShare);
    const uint32_t fills[] = {selectedFocused, selectedUnfocused, resolve(hotColor, VQ_COLOR_LIST_HOT_BACK), back,
                              resolve(specialColor, VQ_COLOR_LIST_DISABLED_BACK)};
    // One fill: the background only where no selection colour covers it.
    if (state != SELECTION_NONE || fillBack)
        image->Fill(rect, fills[state]);
    return true;
}

KXSize KXSkinningHelpers::GetIdealButtonSize(KXString text, bool standard, const KXString& section,
                                             const KXString& item)
{
    KXSize size = standard ? KXUIGlobals::GetScaled(kStandardButtonSize) : KXSize();
    if (IKXSkinItem* skinItem = GetValidItem(section, item))
        size = GetLarger(size, skinItem->GetSize());
    if (!standard && text.IsEmpty())
        return size;

    TranslateString(text);
    const KXSize caption = MeasureText(text);
    const KXSize padding = KXUIGlobals::GetScaled(kButtonPadding);
    return GetLarger(size, {caption.cx + padding.cx, caption.cy + padding.cy});
}

KXSkinningDisable::KXSkinningDisable(bool disabled)
    : m_pSkinning(GetKXSkinning()), m_bWasDisabled(m_pSkinning && m_pSkinning->GetDisabled())
{
    if (m_pSkinning)
        m_pSkinning->SetDisabled(disabled);
}

KXSkinningDisable::~KXSkinningDisable()
{
    if (m_pSkinning)
        m_pSkinning->SetDisabled(m_bWasDisabled);
}

int CTransparentWindowHelper::s_GetPopupTransparencyMode()
{
    constexpr int kFirstModeZeroSystem = 1008;
    const int version = KXOs::s_Get()->m_nVersion;
    const int defaultMode = version >= kFirstModeZeroSystem && version < KXOs::kMacFirst ? 0 : 1;
    return COptionsHelper(L"Properties").Get(L"General - Popup Transparency Mode", defaultMode);
}
