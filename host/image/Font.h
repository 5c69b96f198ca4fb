#pragma once

#include "core/services/IFontManager.h"

#include <cairo.h>
#include <map>
#include <mutex>
#include <pango/pango.h>
#include <string>

// A font description without a string of another module in it.
struct FontSpec
{
    std::wstring family;
    int size = 0;
    int weight = 0;
    bool italic = false;
    bool strikeout = false;
    int lineTrim = 0;
    int flags = 0;

    auto operator<=>(const FontSpec&) const = default;
};

class Font final : public IKXFont
{
public:
    // The lock guards the context, which all fonts share; the caller holds it.
    Font(FontSpec spec, PangoContext* context, std::mutex& lock);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    void Release() override {}
    bool GetDescriptor(KXFontDescriptor& description) const override;
    int GetLineHeight() const override { return m_nLineHeight; }
    int GetAverageCharacterWidth() const override { return m_nAverageWidth; }
    void DrawText(IKXImage* target, const wchar_t* text, const KXRect& rect, uint32_t color, int flags, int alpha,
                  bool underline) override;

    KXSize Measure(const wchar_t* text, int flags, int maxWidth);
    // In the context's colour. Returns the area taken.
    KXRect Paint(cairo_t* context, const wchar_t* text, const KXRect& rect, int flags);

private:
    class Layout;

    FontSpec m_Spec;
    PangoContext* m_pContext;
    std::mutex& m_Lock;
    PangoFontDescription* m_pDescription;
    int m_nLineHeight = 0;
    // What each line gets on top of the height that its glyphs ask for.
    int m_nLeading = 0;
    int m_nAverageWidth = 0;
    // By wrapping width, single-line flag and text.
    std::map<std::tuple<int, bool, std::wstring>, KXSize> m_mapSizes;
};
