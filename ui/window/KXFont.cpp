#include "ui/window/KXFont.h"

#include "core/services/KXFontDescriptor.h"
#include "core/services/Services.h"

bool KXFont::CreateFontIndirect(const KXFontDescriptor* description)
{
    IFontManager* fonts = GetFontManager();
    Set(fonts && description ? fonts->CreateFont(*description) : nullptr, /*owned=*/true);
    return m_pFont != nullptr;
}

bool KXFont::CreateFontIndirect(IKXFont* source, int weight, int italic)
{
    // The source may be the font held here, so it is read before anything is released.
    KXFontDescriptor description;
    if (!source || !source->GetDescriptor(description))
    {
        Release();
        return false;
    }
    if (weight != kKeep)
        description.m_nWeight = weight;
    if (italic != kKeep)
        description.m_bItalic = italic != 0;
    return CreateFontIndirect(&description);
}

void KXFont::Set(IKXFont* font, bool owned)
{
    if (m_bOwned)
        m_pFont->Release();
    m_pFont = font;
    m_bOwned = owned && font;
}

IKXFont* GetDefaultFont()
{
    IFontManager* fonts = GetFontManager();
    return fonts ? fonts->GetDefaultFont() : nullptr;
}

KXSize MeasureText(const wchar_t* text, IKXFont* font, int flags, int maxWidth)
{
    IFontManager* fonts = GetFontManager();
    return fonts ? fonts->GetTextSize(text, font, flags, maxWidth) : KXSize();
}
