#pragma once

#include "core/services/IFontManager.h"

// A font of the font manager, owned or borrowed. None means the default font.
class KXFont
{
public:
    KXFont() = default;
    ~KXFont() { Release(); }
    KXFont(const KXFont&) = delete;
    KXFont& operator=(const KXFont&) = delete;

    // Both leave no font when they fail. A weight or italic of kKeep stays as the source has it.
    static constexpr int kKeep = -1;
    bool CreateFontIndirect(const KXFontDescriptor* description);
    bool CreateFontIndirect(IKXFont* source, int weight, int italic);

    void Set(IKXFont* font, bool owned);
    void Release() { Set(nullptr, /*owned=*/false); }

    IKXFont* Get() const { return m_pFont; }
    bool GetOwned() const { return m_bOwned; }
    operator IKXFont*() const { return m_pFont; }
    IKXFont* operator->() const { return m_pFont; }

private:
    IKXFont* m_pFont = nullptr;
    bool m_bOwned = false;
};

// The font manager's answers, or null and (0, 0) when there is none.
IKXFont* GetDefaultFont();
KXSize MeasureText(const wchar_t* text, IKXFont* font = nullptr, int flags = 0, int maxWidth = kUnlimitedWidth);
