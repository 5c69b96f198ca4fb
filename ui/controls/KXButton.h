#pragma once

#include "ui/controls/KXButtonBase.h"

class IKXSkinItem;

// A push button: a skin item with the caption on it. A click fires EVENT_CLICK.
class KXButton : public KXButtonBase
{
public:
    KX_WINDOW_CLASS(KXButton, KXButtonBase)

    // Null without a skin and, with `customOnly`, for a button that has the default item.
    IKXSkinItem* GetSkinItem(bool customOnly) const;
    // A button that has once had another item no longer asks for the standard size.
    void SetSkinItemWindow(const KXString& section);
    void SetSkinItemName(const KXString& name);
    // False draws the item centred at its own size.
    void SetAllowStretchSkinItem(bool allow);

    KXSize GetIdealSize(KXWndIdealSizeInfo* info) override;
    bool GetPtInItem(KXPoint point, EInteractiveModes mode) override;
    bool OnDraw(CGDIBuffer* buffer, KXRect rect, KXPoint mouse) override;
    void ProcessHoldDown() override;

private:
    const wchar_t* GetSkinWindow() const;
    const wchar_t* GetSkinName() const;
    void SetSkinString(KXString& stored, const KXString& text, const wchar_t* defaultText);
    void DrawSkinItem(IKXSkinItem& item, IKXImage* target, KXRect rect) const;

    bool m_bStandardLook = true;
    // Empty for the default.
    KXString m_strSkinWindow;
    KXString m_strSkinName;
    bool m_bAllowStretch = true;
};
