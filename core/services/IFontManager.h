#pragma once

#include "core/services/Colors.h"
#include "core/services/Geometry.h"

class IKXImage;
class KXFontDescriptor;

// Without flags, text starts at the top left and wraps at word boundaries.
//
// Wherever text is drawn or measured, <font color="#RRGGBB" bgcolor="#RRGGBB" size="175%">...</font> is markup, with at
// least one of the attributes, in any order. Any other "<" is an ordinary character.
enum TEXT_FLAGS : int
{
    TEXT_LEFT = 0,
    TEXT_CENTER = 0x1,
    TEXT_RIGHT = 0x2,
    TEXT_VCENTER = 0x4,
    TEXT_BOTTOM = 0x8,
    TEXT_SINGLE_LINE = 0x100,
    TEXT_END_ELLIPSIS = 0x200,
    TEXT_UNDERLINE = 0x400000,

    // These two only say what the text belongs to.
    TEXT_IN_MENU = 0x400,
    TEXT_IN_CONTROL = 0x10000
};

constexpr int kUnlimitedWidth = 0x7fffffff;

// In percent of the default font.
constexpr int kFontPercentNormal = 100;
constexpr int kFontPercentBold = 175;

class IKXFont
{
public:
    // Fonts are shared and live as long as the process, so releasing one that was only borrowed does no harm.
    virtual void Release() = 0;

    virtual bool GetDescriptor(KXFontDescriptor& description) const = 0;
    virtual int GetLineHeight() const = 0;
    virtual int GetAverageCharacterWidth() const = 0;

    // As IKXImage::DrawText, and like it relative to the target's origin, but glyphs may overhang the rectangle, so
    // that text drawn piece by piece joins up.
    virtual void DrawText(IKXImage* target, const wchar_t* text, const KXRect& rect, uint32_t color, int flags = 0,
                          int alpha = kOpaque, bool underline = false) = 0;

protected:
    ~IKXFont() = default;
};

// May be used from any thread.
class IFontManager
{
public:
    virtual IKXFont* CreateFont(const KXFontDescriptor& description) = 0;

    // A font like the default one, with size and weight in percent of its own.
    virtual IKXFont* GetFont(int sizePercent, int weightPercent, bool italic) = 0;

    // Sized for the display's scale.
    virtual IKXFont* GetDefaultFont() = 0;
    virtual void GetDefaultDescriptor(KXFontDescriptor& description) = 0;

    virtual void ReleaseFont(IKXFont* font) = 0;

    // A null font is the default one. An empty text is 0 wide and one line high.
    virtual KXSize GetTextSize(const wchar_t* text, IKXFont* font = nullptr, int flags = 0,
                               int maxWidth = kUnlimitedWidth) = 0;

protected:
    ~IFontManager() = default;
};
