/*
 * Hands out shared fonts, one for each distinct specification, all built on one Pango context and
 * one mutex. Sizes and weights are rounded and clamped before the lookup, so requests that come to
 * the same values get the same font. The map owns the fonts, which is why callers' pointers stay
 * good and releasing a font does nothing.
 */
#include "host/image/FontManager.h"

#include "core/services/KXFontDescriptor.h"
#include "platform/Screen.h"

#include <algorithm>
#include <cmath>
#include <pango/pangocairo.h>

namespace
{

// In design pixels.
constexpr int kDefaultSize = 12;
constexpr double kMaxSize = 1000;

// The sign is ignored and halves round away from zero: -15 gives 15, 13.5 gives 14, and anything
// below 1 gives 1.
int ToSize(double size)
{
    return static_cast<int>(std::lround(std::clamp(std::abs(size), 1.0, kMaxSize)));
}

int ToWeight(double weight)
{
    return static_cast<int>(std::clamp<double>(weight, PANGO_WEIGHT_THIN, PANGO_WEIGHT_ULTRAHEAVY));
}

double GetDefaultSize()
{
    return kDefaultSize * platform::Screen::GetScale();
}

} // namespace

FontManager& FontManager::Get()
{
    // Never destroyed: other modules hold fonts until their own static objects are gone.
    static FontManager* const manager = new FontManager;
    return *manager;
}

FontManager::FontManager()
{
    PangoFontMap* fonts = pango_cairo_font_map_new();
    m_pContext = pango_font_map_create_context(fonts);
    // The context keeps its own reference to the font map.
    g_object_unref(fonts);

    // Grey smoothing stays right on transparent pixels, and whole-pixel advances make measured widths add up.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    pango_cairo_context_set_font_options(m_pContext, options);
    // The context has copied the options.
    cairo_font_options_destroy(options);
}

Font* FontManager::Intern(FontSpec spec)
{
    // Building a font lays out text on the shared context, so the lock must be held here and not
    // only for the map.
    const std::lock_guard lock(m_Lock);
    // Constructs a font only when the specification is new.
    return &m_mapFonts.try_emplace(spec, spec, m_pContext, m_Lock).first->second;
}

IKXFont* FontManager::CreateFont(const KXFontDescriptor& description)
{
    // A height of zero asks for the default size.
    const int size = ToSize(description.m_nHeight != 0 ? description.m_nHeight : GetDefaultSize());
    return Intern({.family = static_cast<const wchar_t*>(description.m_strTypeName),
                   .size = size,
                   .weight = ToWeight(description.m_nWeight),
                   .italic = description.m_bItalic,
                   .strikeout = description.m_bStrikeout,
                   .lineTrim = std::clamp(description.m_nIntraLineTrim, -size, size),
                   .flags = description.m_nFlags});
}

IKXFont* FontManager::GetFont(int sizePercent, int weightPercent, bool italic)
{
    // The empty family becomes sans-serif in the font. At a scale of 1.25, 90 percent of 15 is
    // 13.5, so the size is 14.
    return Intern({.family = {},
                   .size = ToSize(GetDefaultSize() * sizePercent / 100),
                   .weight = ToWeight(weightPercent / 100.0 * kFontWeightNormal),
                   .italic = italic});
}

IKXFont* FontManager::GetDefaultFont()
{
    return GetFont(kFontPercentNormal, kFontPercentNormal, /*italic=*/false);
}

void FontManager::GetDefaultDescriptor(KXFontDescriptor& description)
{
    GetDefaultFont()->GetDescriptor(description);
}

KXSize FontManager::GetTextSize(const wchar_t* text, IKXFont* font, int flags, int maxWidth)
{
    // Measure takes the lock, so it must not be held here.
    return Resolve(font).Measure(text, flags, maxWidth);
}
