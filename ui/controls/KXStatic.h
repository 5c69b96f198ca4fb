#pragma once

#include "ui/controls/KXButtonBase.h"

// Labels, headings, notes, divider lines and links. Unless it has a click mode it takes neither clicks nor the focus.
class KXStatic : public KXButtonBase
{
public:
    KX_WINDOW_CLASS(KXStatic, KXButtonBase)

    enum class EClickModes
    {
        None,
        FireEvent,
        OpenLink,
    };

    enum EOptions : int
    {
        OPTION_FRAMED = 0x001,
        OPTION_DIVIDER = 0x002, // a line from the text to the right edge
        OPTION_TRANSLATE = 0x008,
        OPTION_NO_LINK_STYLE = 0x010, // while not hovered
        OPTION_NO_HOVER_LINK_STYLE = 0x020,
        OPTION_HIT_WHOLE_CONTROL = 0x040,
        OPTION_DROP_ARROW = 0x080,
        OPTION_OVERFLOW_TOOLTIP = 0x100,
    };

    KXStatic();

    using KXButtonBase::Create;
    // The rectangle is not used: the layout places the control.
    virtual bool Create(const KXWndPtr& parent, const KXString& text, KXRect rect);

    // kDefaultColor keeps a colour the product's.
    void SetTextColor(uint32_t normal, uint32_t disabled, uint32_t hover);
    // The flags are TEXT_FLAGS of alignment.
    void SetTextFormat(int flags, bool set = true);
    int GetTextFormat() const { return m_nTextFormat; }
    void SetOption(EOptions option, bool set = true);
    bool GetOption(EOptions option) const { return (m_nOptions & option) != 0; }
    void SetClickMode(EClickModes mode, const KXString& link = {});
    // 1 never wraps; more fixes the ideal height; less takes what the text needs.
    void SetLineCount(int count) { m_nLineCount = count; }
    void SetMinimumWidth(int width) { m_nMinimumWidth = width; }

    void GetDisplayText(KXString& text) const;
    // As last drawn.
    bool GetTextOverflows() const;

    // Leaves in `textRect` the area that the text took.
    static void DrawStatic(CGDIBuffer* buffer, KXRect rect, const KXString& text, IKXFont* font, uint32_t color,
                           int style, int format, bool singleLine, bool framed, bool divider, bool noEllipsis,
                           KXRect& textRect, bool arrow);

    bool GetShowHandCursor() const override { return GetClickable(); }
    bool GetClickable() const override { return m_nClickMode != EClickModes::None; }
    void ProcessClick() override;
    bool IsWindowInteractive(EInteractiveModes mode, bool includeParents) const override;
    bool GetPtInItem(KXPoint point, EInteractiveModes mode) override;
    KXSize GetIdealSize(KXWndIdealSizeInfo* info) override;
    KXString OnGetTooltipText(KXPoint point) override;
    bool OnDraw(CGDIBuffer* buffer, KXRect rect, KXPoint mouse) override;

private:
    void OpenLink();

    EClickModes m_nClickMode = EClickModes::None;
    int m_nTextFormat = 0;
    int m_nOptions = 0;
    int m_nLineCount = -1;
    uint32_t m_nNormalColor = 0;
    uint32_t m_nDisabledColor = 0;
    uint32_t m_nHoverColor = 0;
    KXString m_strLink;
    KXRect m_rcText;
    int m_nMinimumWidth = 0;
};
