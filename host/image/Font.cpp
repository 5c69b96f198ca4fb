/*
 * Measures and paints text with Pango on cairo. Both go through a Layout, which parses the markup,
 * breaks the text into lines and gives each line the font's leading. The constructor lays out an
 * alphabet first, to derive the line height, leading and average width that later calls use.
 * Measure and Paint take the shared lock themselves, while the constructor relies on its caller to
 * hold it. Sizes are cached by Measure alone; Paint lays its text out each time.
 */
#include "host/image/Font.h"

#include "core/services/KXFontDescriptor.h"
#include "host/image/KXImage.h"
#include "host/image/Painter.h"
#include "host/image/TextMarkup.h"

#include <algorithm>
#include <climits>
#include <pango/pangocairo.h>

namespace
{

constexpr int kNoWrap = -1;
constexpr int kAllLines = INT_MAX;
// Pango counts in 1024ths of a pixel, in an int.
constexpr int kMaxWrapWidth = INT_MAX / PANGO_SCALE;
constexpr size_t kMaxCachedSizes = 4096;
constexpr size_t kMaxCachedLength = 1024;
constexpr std::wstring_view kAlphabet = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

// A width of zero or less, or one too large for Pango's units, means that lines are not wrapped.
int GetWrapWidth(int width)
{
    return width > 0 && width < kMaxWrapWidth ? width : kNoWrap;
}

PangoAttribute* MakeColorAttribute(PangoAttribute* (*make)(guint16, guint16, guint16), uint32_t color)
{
    // Spreads 8 bits over 16 so that both ends are exact: 0xFF becomes 0xFFFF and 0x80 becomes
    // 0x8080.
    constexpr int kTo16Bits = 0x101;
    return make(GetRed(color) * kTo16Bits, GetGreen(color) * kTo16Bits, GetBlue(color) * kTo16Bits);
}

PangoAttrList* MakeAttributes(const MarkedText& text, const FontSpec& spec)
{
    PangoAttrList* list = pango_attr_list_new();
    // Without this Pango may draw a hyphen where it breaks a word, a character that the text does
    // not hold.
    pango_attr_list_insert(list, pango_attr_insert_hyphens_new(false));
    if (spec.strikeout)
        pango_attr_list_insert(list, pango_attr_strikethrough_new(true));

    for (const MarkedText::Span& span : text.spans)
    {
        // The range counts bytes of the UTF-8 text, not characters. The list takes ownership of
        // the attribute, so nothing is freed here.
        const auto add = [&](PangoAttribute* attribute) {
            attribute->start_index = span.start;
            attribute->end_index = span.end;
            pango_attr_list_insert(list, attribute);
        };
        if (span.color)
            add(MakeColorAttribute(pango_attr_foreground_new, *span.color));
        if (span.background)
            add(MakeColorAttribute(pango_attr_background_new, *span.background));
        // Multiplied before it is divided, to keep fractions of a pixel: size 12 at 150 percent
        // gives 12 * 1024 * 150 / 100 = 18432, which is 18 pixels.
        if (span.sizePercent)
            add(pango_attr_size_new_absolute(spec.size * PANGO_SCALE * *span.sizePercent / 100));
    }
    return list;
}

// On whole pixels, unlike Pango's own, so that it is sharp and joins up from piece to piece.
void Underline(cairo_t* context, KXPoint baseline, int width, int fontSize)
{
    constexpr int kSizePerPixel = 12;
    // One pixel up to size 23 and two from size 24. The gap below the baseline is as wide as the
    // line is thick.
    const int thickness = std::max(fontSize / kSizePerPixel, 1);
    cairo_new_path(context);
    cairo_rectangle(context, baseline.x, baseline.y + thickness, width, thickness);
    cairo_fill(context);
}

// Where something of that length starts in a span. What does not fit shows its beginning.
int Align(int start, int room, int length, bool centered, bool atEnd)
{
    // With room for 100 and a length of 30, the start moves by 35 when centred and by 70 at the
    // end. Centring wins when both are asked for.
    const int slack = std::max(room - length, 0);
    return start + (centered ? slack / 2 : atEnd ? slack : 0);
}

} // namespace

// A text broken into lines. The font's lock is held for as long as one exists.
class Font::Layout
{
public:
    struct Line
    {
        // Belongs to the Pango layout, so it must not outlive the Layout that collected it.
        PangoLayoutLine* line;
        KXSize size;
        int baseline;
    };

    Layout(const Font& font, std::wstring_view text, int flags, int width, int maxLines)
        : m_pLayout(pango_layout_new(font.m_pContext))
    {
        const MarkedText marked = MarkedText::Parse(text, flags & TEXT_SINGLE_LINE);
        PangoAttrList* attributes = MakeAttributes(marked, font.m_Spec);
        pango_layout_set_font_description(m_pLayout, font.m_pDescription);
        pango_layout_set_text(m_pLayout, marked.text.data(), marked.text.size());
        pango_layout_set_attributes(m_pLayout, attributes);
        // The Pango layout holds its own reference by now.
        pango_attr_list_unref(attributes);

        const bool ellipsis = (flags & TEXT_END_ELLIPSIS) != 0;
        // A single line without an ellipsis gets no width, so it keeps its natural length and may
        // run past the room it was given.
        if (width != kNoWrap && (maxLines > 1 || ellipsis))
        {
            pango_layout_set_width(m_pLayout, width * PANGO_SCALE);
            pango_layout_set_wrap(m_pLayout, PANGO_WRAP_WORD_CHAR);
            pango_layout_set_ellipsize(m_pLayout, ellipsis ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_NONE);
            // A negative height is a number of lines, but Pango counts it for each paragraph and
            // heeds it only when it ellipsizes. CollectLines therefore applies the limit to the
            // whole text again.
            pango_layout_set_height(m_pLayout, -maxLines);
        }
        CollectLines(font.m_nLeading, maxLines);
    }
    ~Layout() { g_object_unref(m_pLayout); }
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;

    const std::vector<Line>& GetLines() const { return m_aryLines; }
    KXSize GetSize() const { return m_Size; }
    bool GetHasEllipsis() const { return pango_layout_is_ellipsized(m_pLayout); }

private:
    void CollectLines(int leading, int maxLines)
    {
        for (GSList* node = pango_layout_get_lines_readonly(m_pLayout); node && maxLines-- > 0; node = node->next)
        {
            auto* line = static_cast<PangoLayoutLine*>(node->data);
            PangoRectangle extents;
            pango_layout_line_get_pixel_extents(line, nullptr, &extents);
            const KXSize size(extents.width, std::max(extents.height + leading, 1));
            // The extents are relative to the baseline, so their y is negative above it. With y at
            // -12, a height of 15 and a leading of 3, the line is 18 tall and its baseline lies 1
            // + 12 = 13 below its top.
            m_aryLines.push_back({line, size, leading / 2 - extents.y});
            m_Size = {std::max(m_Size.cx, size.cx), m_Size.cy + size.cy};
        }
    }

    PangoLayout* m_pLayout;
    std::vector<Line> m_aryLines;
    KXSize m_Size;
};

Font::Font(FontSpec spec, PangoContext* context, std::mutex& lock)
    : m_Spec(std::move(spec)), m_pContext(context), m_Lock(lock), m_pDescription(pango_font_description_new())
{
    const std::string family = MarkedText::Parse(m_Spec.family, /*singleLine=*/true).text;
    pango_font_description_set_family(m_pDescription, family.empty() ? "sans-serif" : family.c_str());
    pango_font_description_set_absolute_size(m_pDescription, m_Spec.size * PANGO_SCALE);
    pango_font_description_set_weight(m_pDescription, static_cast<PangoWeight>(m_Spec.weight));
    pango_font_description_set_style(m_pDescription, m_Spec.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);

    // Lines are at least four thirds of the type's size, so that rows and controls are as tall with any family.
    const KXSize alphabet = Layout(*this, kAlphabet, 0, kNoWrap, 1).GetSize();
    // The alphabet was laid out while the leading was still 0, so its height is the bare one. Size
    // 12 asks for (48 + 1) / 3 = 16: an alphabet 15 tall then gives a line height of 16 and a
    // leading of 1. A large trim can make the leading negative.
    m_nLineHeight = std::max(std::max(alphabet.cy, (m_Spec.size * 4 + 1) / 3) - m_Spec.lineTrim, 1);
    m_nLeading = m_nLineHeight - alphabet.cy;
    // Rounds to the nearest pixel: a width of 338 over 52 letters is 6.5 and gives 7.
    m_nAverageWidth = (alphabet.cx + kAlphabet.size() / 2) / kAlphabet.size();
}

Font::~Font()
{
    pango_font_description_free(m_pDescription);
}

bool Font::GetDescriptor(KXFontDescriptor& description) const
{
    description.m_strTypeName = m_Spec.family.c_str();
    description.m_nHeight = m_Spec.size;
    description.m_nWeight = m_Spec.weight;
    description.m_bItalic = m_Spec.italic;
    description.m_bStrikeout = m_Spec.strikeout;
    description.m_nIntraLineTrim = m_Spec.lineTrim;
    description.m_nFlags = m_Spec.flags;
    return true;
}

// Null or empty text has no width but still takes the height of one line.
KXSize Font::Measure(const wchar_t* text, int flags, int maxWidth)
{
    if (!text || !*text)
        return {0, m_nLineHeight};
    const bool singleLine = (flags & TEXT_SINGLE_LINE) != 0;
    const int width = singleLine ? kNoWrap : GetWrapWidth(maxWidth);
    const std::wstring_view view = text;
    // These three settle the size. Alignment and ellipsis flags are not passed to the layout
    // below, so they need no place in the key.
    std::tuple key(width, singleLine, std::wstring(view));

    // Guards the cache as well as the Pango context.
    const std::lock_guard lock(m_Lock);
    if (const auto known = m_mapSizes.find(key); known != m_mapSizes.end())
        return known->second;
    const KXSize size = Layout(*this, view, flags & TEXT_SINGLE_LINE, width, kAllLines).GetSize();
    // A full cache is emptied as a whole; no order of use is kept.
    if (m_mapSizes.size() >= kMaxCachedSizes)
        m_mapSizes.clear();
    if (view.size() <= kMaxCachedLength)
        m_mapSizes.emplace(std::move(key), size);
    return size;
}

// For a line height of 18 and a rectangle 48 high, (48 - 12) / 18 + 1 = 3 lines are laid out, the
// third with 12 of its 18 pixels inside. At a height of 47 there are two. The caller must not hold
// the font lock, which is taken here.
KXRect Font::Paint(cairo_t* context, const wchar_t* text, const KXRect& rect, int flags)
{
    // A last line is shown when two thirds of it fit. With room for only one, it is filled rather than wrapped.
    const int maxLines =
        flags & TEXT_SINGLE_LINE ? 1 : std::max((rect.Height() - m_nLineHeight * 2 / 3) / m_nLineHeight + 1, 1);
    const auto getLeft = [&](int width) {
        return Align(rect.left, rect.Width(), width, flags & TEXT_CENTER, flags & TEXT_RIGHT);
    };

    // Declared before the layout, so that the layout is also released under the lock.
    const std::lock_guard lock(m_Lock);
    const Layout layout(*this, text ? text : L"", flags, GetWrapWidth(rect.Width()), maxLines);
    const KXSize size = layout.GetSize();
    // A single line that is too tall is still centred: it loses least that way.
    const int top = flags & TEXT_VCENTER && layout.GetLines().size() == 1
                        ? rect.Centered(size).top
                        : Align(rect.top, rect.Height(), size.cy, flags & TEXT_VCENTER, flags & TEXT_BOTTOM);
    int y = top;
    for (const Layout::Line& line : layout.GetLines())
    {
        // Pango draws a line from its baseline, not its top. Each line is aligned by its own
        // width.
        cairo_move_to(context, getLeft(line.size.cx), y + line.baseline);
        pango_cairo_show_layout_line(context, line.line);
        if (flags & TEXT_UNDERLINE)
            Underline(context, {getLeft(line.size.cx), y + line.baseline}, line.size.cx, m_Spec.size);
        y += line.size.cy;
    }

    const int room = std::max(rect.Width(), 0);
    // Text cut by an ellipsis counts as filling the whole width, even where its glyphs end sooner.
    const int width = layout.GetHasEllipsis() ? room : std::min(size.cx, room);
    return {getLeft(width), std::max(top, rect.top), getLeft(width) + width, std::min(y, rect.bottom)};
}

void Font::DrawText(IKXImage* target, const wchar_t* text, const KXRect& rect, uint32_t color, int flags, int alpha,
                    bool underline)
{
    // Glyphs can reach beyond the rectangle, so it is widened by the type's size before text
    // outside the clip is skipped.
    if (!target || !rect.Inflated(m_Spec.size, m_Spec.size).Intersects(target->GetClip()))
        return;
    Painter painter(KXImage::From(target)->GetSurface(), target->GetView());
    painter.SetColor(color, alpha);
    Paint(painter, text, rect, underline ? flags | TEXT_UNDERLINE : flags);
}
