/*
 * Answers skin queries from built-in tables and draws skin items that are rendered on demand.
 * KXSkinning finds items, lengths, counts, margins and colours by section and name, while
 * KXSkinItem turns its SkinArt into an image with one frame per state. KXSmallIconHelper draws
 * from one such item, whose frames are the icons. Lengths pass through the current screen scale at
 * each query, and images are rendered again when that scale has changed.
 */
#include "host/tools/skin/KXSkinning.h"

#include "core/services/Services.h"
#include "host/tools/skin/Palette.h"
#include "host/tools/skin/SkinArt.h"
#include "host/tools/skin/SkinCanvas.h"
#include "platform/Screen.h"

#include <cwchar>

namespace
{

template <class T>
struct Setting
{
    const wchar_t* section;
    const wchar_t* name;
    T value;
};

constexpr wchar_t kGeneralSection[] = L"Frame";
constexpr double kDisabledOpacity = 0.5;

constexpr Setting<uint32_t> kColors[] = {
    {kGeneralSection, L"TextColor", palette::kText},
    {kGeneralSection, L"DisabledTextColor", palette::kDisabledText},
    {L"Frame::CheckBox", L"OverTextColor", palette::kAccent},
    {L"Frame::RadioButton", L"OverTextColor", palette::kAccent},
    {L"Frame::Edit", L"BackColor", palette::kWhite},
    {L"Frame::Edit", L"DisabledBackColor", palette::kDisabledBack},
};
// Plain numbers, which must stay out of kLengths: GetValue would scale them with the screen.
constexpr Setting<int> kCounts[] = {{L"List::HeaderBar", L"SortArrows", 4}};
constexpr Setting<int> kLengths[] = {
    {kGeneralSection, L"ComboBox::ArrowBorder", 2},
    {L"PlayerBar::Search", L"PaddingY", 10},
};
constexpr Setting<KXRect> kMargins[] = {{L"Frame::Edit", L"Indent", {5, 3, 5, 3}}};

bool IsSameName(const wchar_t* known, const wchar_t* asked)
{
    // A null name or section matches nothing; case is ignored.
    return asked && wcscasecmp(known, asked) == 0;
}

template <class Entry>
bool IsNamed(const Entry& entry, const wchar_t* section, const wchar_t* name)
{
    return IsSameName(entry.name, name) && IsSameName(entry.section, section);
}

template <class T, size_t Count>
const T* Find(const Setting<T> (&settings)[Count], const wchar_t* section, const wchar_t* name)
{
    for (const Setting<T>& setting : settings)
    {
        if (IsNamed(setting, section, name))
            return &setting.value;
    }
    return nullptr;
}

int ToPixels(int length)
{
    return SkinCanvas::ToPixels(length, platform::Screen::GetScale());
}

} // namespace

IKXImage* KXSkinItem::GetImage()
{
    if (!m_pImage)
        m_pImage.reset(CreateKXImage());
    // The rendered scale is recorded only on success, so a failed rendering is tried again at the
    // next call. The image object stays the same when the scale changes; only its content is
    // replaced.
    const double scale = platform::Screen::GetScale();
    if (m_pImage && scale != m_dRenderedScale && m_Art.Render(*m_pImage, scale))
        m_dRenderedScale = scale;
    return m_pImage.get();
}

bool KXSkinItem::Draw(IKXImage* target, const KXRect& rect, int state)
{
    // IsValid goes through GetImage, so m_pImage exists and has been brought up to the current
    // scale before it is used below.
    if (!IsValid())
        return false;
    // Glyphs keep their own size in the middle of the rectangle; other art is stretched over it.
    return m_pImage->DrawFrame(target, m_Art.margin == SkinArt::kGlyph ? rect.Centered(GetSize()) : rect, state);
}

int KXSkinItem::GetStateCount() const
{
    return m_Art.states;
}

KXSize KXSkinItem::GetSize()
{
    return {ToPixels(m_Art.size.cx), ToPixels(m_Art.size.cy)};
}

bool KXSkinItem::IsValid()
{
    const IKXImage* image = GetImage();
    return image && image->IsValid();
}

bool KXSkinItem::GetHasTransparency() const
{
    return !m_Art.opaque;
}

// Makes one item for each entry of the art table. The vector is not changed afterwards, so
// pointers returned by GetItem hold as long as this object.
KXSkinning::KXSkinning() : m_aryItems(GetSkinArt().begin(), GetSkinArt().end()) {}

IKXSkinItem* KXSkinning::GetItem(const wchar_t* section, const wchar_t* name, bool evenIfDisabled)
{
    if (m_bDisabled && !evenIfDisabled)
        return nullptr;
    for (KXSkinItem& item : m_aryItems)
    {
        if (IsNamed(item.GetArt(), section, name))
            return &item;
    }
    return nullptr;
}

bool KXSkinning::HasItem(const wchar_t* section, const wchar_t* name)
{
    // Whether an item exists does not depend on the skin being disabled.
    return GetItem(section, name, /*evenIfDisabled=*/true) != nullptr;
}

int KXSkinning::GetValue(const wchar_t* section, const wchar_t* name, int defaultValue)
{
    if (const int* length = Find(kLengths, section, name))
        return ToPixels(*length);
    const int* count = Find(kCounts, section, name);
    // Counts and the caller's default are returned unscaled.
    return count ? *count : defaultValue;
}

KXRect KXSkinning::GetRect(const wchar_t* section, const wchar_t* name, const KXRect& defaultValue)
{
    const KXRect* rect = Find(kMargins, section, name);
    if (!rect)
        return defaultValue;
    return {ToPixels(rect->left), ToPixels(rect->top), ToPixels(rect->right), ToPixels(rect->bottom)};
}

uint32_t KXSkinning::GetColor(const wchar_t* section, const wchar_t* name, uint32_t defaultValue)
{
    // The section itself goes first, then the general one. TextColor in Frame::Edit has no entry
    // of its own and so gets the one from Frame.
    for (const wchar_t* place : {section, kGeneralSection})
    {
        if (const uint32_t* color = Find(kColors, place, name))
            return *color;
    }
    return defaultValue;
}

void KXSkinning::ApplyDisabledEffect(IKXImage* image)
{
    if (!image)
        return;
    image->Desaturate();
    // Equal values at both ends make the ramp an even fade over the whole height.
    image->ApplyVerticalAlphaRamp(kDisabledOpacity, kDisabledOpacity);
}

KXSmallIconHelper::KXSmallIconHelper() : m_Icons(GetSmallIconArt()) {}

int KXSmallIconHelper::GetIndex(const wchar_t* name)
{
    for (int index = 0; index < m_Icons.GetStateCount(); ++index)
    {
        // The position in kSmallIconNames is also the frame number, and the art has as many states
        // as there are names.
        if (IsSameName(kSmallIconNames[index], name))
            return index;
    }
    return -1;
}

bool KXSmallIconHelper::Draw(int index, IKXImage* target, const KXRect& rect, int alpha)
{
    IKXImage* icons = GetImage();
    if (!icons)
        return false;
    icons->SetAlpha(alpha);
    const bool drawn = icons->DrawFrame(target, rect, index);
    // All icons share this image, so the alpha must be put back or later drawing would inherit it.
    icons->SetAlpha(kOpaque);
    return drawn;
}
