#pragma once

#include "core/services/Colors.h"
#include "core/services/Geometry.h"

class IKXImage;

// One picture of the skin, in each of its states. The skin keeps it.
class IKXSkinItem
{
public:
    // Stretches the state over the rectangle or, when the item is a glyph, centres it there. The constant alpha of its
    // image applies. False when there is no such state.
    virtual bool Draw(IKXImage* target, const KXRect& rect, int state = 0) = 0;

    // The states, as its frames.
    virtual IKXImage* GetImage() = 0;
    virtual int GetStateCount() const = 0;
    // Of one state, in pixels.
    virtual KXSize GetSize() = 0;
    virtual bool IsValid() = 0;
    // Whether what lies under it shows through anywhere.
    virtual bool GetHasTransparency() const = 0;

protected:
    ~IKXSkinItem() = default;
};

// The look of the controls. Names are compared without regard to case. Main thread only.
class IKXSkinning
{
public:
    virtual bool Load() = 0;

    // Null when the skin has no such item, or when skinning is disabled and the item is not wanted even then.
    virtual IKXSkinItem* GetItem(const wchar_t* section, const wchar_t* name, bool evenIfDisabled = true) = 0;
    virtual bool HasItem(const wchar_t* section, const wchar_t* name) = 0;

    // Lengths come scaled for the display.
    virtual int GetValue(const wchar_t* section, const wchar_t* name, int defaultValue) = 0;
    virtual KXRect GetRect(const wchar_t* section, const wchar_t* name, const KXRect& defaultValue) = 0;
    // A section without that colour takes the one of "Frame".
    virtual uint32_t GetColor(const wchar_t* section, const wchar_t* name, uint32_t defaultValue) = 0;

    virtual void SetDisabled(bool disabled) = 0;
    virtual bool GetDisabled() const = 0;

    // Makes a picture look as it does on a disabled control.
    virtual void ApplyDisabledEffect(IKXImage* image) = 0;

protected:
    ~IKXSkinning() = default;
};

// The icons of list rows: "Unchecked", "Checked" and "GrayedCheck". Main thread only.
class IKXSmallIconHelper
{
public:
    // -1 for an unknown name.
    virtual int GetIndex(const wchar_t* name) = 0;
    // False, drawing nothing, when there is no such icon.
    virtual bool Draw(int index, IKXImage* target, const KXRect& rect, int alpha = kOpaque) = 0;
    // All icons side by side; its height is their size. Null without the image library.
    virtual IKXImage* GetImage() = 0;

protected:
    ~IKXSmallIconHelper() = default;
};
