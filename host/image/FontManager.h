#pragma once

#include "host/image/Font.h"

// Makes each distinct font once and keeps it.
class FontManager final : public IFontManager
{
public:
    static FontManager& Get();

    IKXFont* CreateFont(const KXFontDescriptor& description) override;
    IKXFont* GetFont(int sizePercent, int weightPercent, bool italic) override;
    IKXFont* GetDefaultFont() override;
    void GetDefaultDescriptor(KXFontDescriptor& description) override;
    void ReleaseFont(IKXFont*) override {}
    KXSize GetTextSize(const wchar_t* text, IKXFont* font, int flags, int maxWidth) override;

    // The default font for null.
    Font& Resolve(IKXFont* font) { return static_cast<Font&>(font ? *font : *GetDefaultFont()); }

private:
    FontManager();

    Font* Intern(FontSpec spec);

    // Pango's objects are not made for two threads at once.
    std::mutex m_Lock;
    PangoContext* m_pContext;
    std::map<FontSpec, Font> m_mapFonts;
};
