#pragma once

#include "core/services/IKXSkinning.h"

class CGDIBuffer;
class KXString;

// Drawing that several controls share. A missing skin item is replaced by the product's colours.
class KXSkinningHelpers
{
public:
    // Null unless there is a skin, it has the item and the item can be drawn.
    static IKXSkinItem* GetValidItem(const wchar_t* section, const wchar_t* name, bool evenIfDisabled = true);

    static int GetComboboxButtonWidth();
    // The right margin includes the button.
    static KXRect GetComboboxInternalMargins();
    static void GetComboColors(bool enabled, bool pressed, bool hot, uint32_t& text, uint32_t& back, int& state);

    // `comboBack` false gives the frame of an edit control; `special` highlights a box at rest. False without a skin.
    static bool DrawComboBox(CGDIBuffer* buffer, KXRect rect, const KXString& text, bool comboBack, bool enabled,
                             bool pressed, bool hot, bool arrow, bool noEllipsis, bool special);

    // Each colour may be kDefaultColor. False without an image or a skin.
    static bool DrawSelectionBackground(IKXImage* image, RECT rect, bool selected, bool focused, bool hot, bool special,
                                        uint32_t back, uint32_t selectedFocused, uint32_t selectedUnfocused,
                                        uint32_t hotColor, uint32_t specialColor, const wchar_t* section,
                                        const wchar_t* item, bool fillBack);

    // `standard` asks for at least the size of a dialog's push button.
    static KXSize GetIdealButtonSize(KXString text, bool standard, const KXString& section, const KXString& item);
};

// Sets whether skinning is disabled, until the end of the scope.
class KXSkinningDisable
{
public:
    explicit KXSkinningDisable(bool disabled);
    ~KXSkinningDisable();
    KXSkinningDisable(const KXSkinningDisable&) = delete;
    KXSkinningDisable& operator=(const KXSkinningDisable&) = delete;

private:
    IKXSkinning* m_pSkinning;
    bool m_bWasDisabled;
};

class CTransparentWindowHelper
{
public:
    // The mode in which menus are not drawn with transparency.
    static constexpr int kModeOpaque = 2;

    static int s_GetPopupTransparencyMode();
};
