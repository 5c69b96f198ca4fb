#include "core/services/IKXApps.h"
#include "host/image/FontManager.h"
#include "host/image/KXImage.h"

namespace
{

class ImageCache final : public IKXImageCache
{
public:
    void Store(const wchar_t* name, const IKXImage* image) override
    {
        if (name && !m_mapImages[name].CopyFrom(image))
            m_mapImages.erase(name);
    }

    IKXImage* Find(const wchar_t* name) override
    {
        const auto found = name ? m_mapImages.find(name) : m_mapImages.end();
        return found == m_mapImages.end() ? nullptr : &found->second;
    }

private:
    std::map<std::wstring, KXImage> m_mapImages;
};

class ImageApp final : public IKXImageApp
{
public:
    // Fonts are set up by the first text that needs them, and stay.
    void Initialize(bool) override {}
    void Uninitialize(bool) override {}

    IKXImage* CreateImage() override { return new KXImage; }
    IFontManager* GetFontManager() override { return &FontManager::Get(); }
    IKXImageCache* GetImageCache() override { return &m_Cache; }

private:
    ImageCache m_Cache;
};

} // namespace

extern "C" [[gnu::visibility("default")]] IKXImageApp* GetKXImageAppDLL()
{
    static ImageApp app;
    return &app;
}
