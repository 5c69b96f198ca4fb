/*
 * Declares the skin lookup, its items and the small icons. KXSkinning owns a fixed list of
 * KXSkinItem objects and hands out pointers to them; each item refers to its SkinArt and owns the
 * image rendered from it. KXSmallIconHelper keeps an item of its own outside that list.
 */
#pragma once

#include "core/services/IKXImage.h"
#include "core/services/IKXSkinning.h"

#include <memory>
#include <vector>

struct SkinArt;

// Rendered when it is first needed, so that a process without windows never loads the image library.
class KXSkinItem final : public IKXSkinItem
{
public:
    explicit KXSkinItem(const SkinArt& art) : m_Art(art) {}

    bool Draw(IKXImage* target, const KXRect& rect, int state) override;
    IKXImage* GetImage() override;
    int GetStateCount() const override;
    KXSize GetSize() override;
    bool IsValid() override;
    bool GetHasTransparency() const override;

    const SkinArt& GetArt() const { return m_Art; }

private:
    // Only a reference, so the art must outlive the item; the built-in tables do.
    const SkinArt& m_Art;
    std::unique_ptr<IKXImage> m_pImage;
    // 0 matches no real screen scale, which makes the first GetImage render.
    double m_dRenderedScale = 0;
};

class KXSkinning final : public IKXSkinning
{
public:
    KXSkinning();

    // The skin is built in, so there is nothing that could fail.
    bool Load() override { return true; }

    IKXSkinItem* GetItem(const wchar_t* section, const wchar_t* name, bool evenIfDisabled) override;
    bool HasItem(const wchar_t* section, const wchar_t* name) override;

    int GetValue(const wchar_t* section, const wchar_t* name, int defaultValue) override;
    KXRect GetRect(const wchar_t* section, const wchar_t* name, const KXRect& defaultValue) override;
    uint32_t GetColor(const wchar_t* section, const wchar_t* name, uint32_t defaultValue) override;

    // Only GetItem heeds this; values, margins and colours are still answered.
    void SetDisabled(bool disabled) override { m_bDisabled = disabled; }
    bool GetDisabled() const override { return m_bDisabled; }
    void ApplyDisabledEffect(IKXImage* image) override;

private:
    std::vector<KXSkinItem> m_aryItems;
    bool m_bDisabled = false;
};

class KXSmallIconHelper final : public IKXSmallIconHelper
{
public:
    KXSmallIconHelper();

    int GetIndex(const wchar_t* name) override;
    bool Draw(int index, IKXImage* target, const KXRect& rect, int alpha) override;
    IKXImage* GetImage() override { return m_Icons.GetImage(); }

private:
    // Holds all small icons as the states of one item.
    KXSkinItem m_Icons;
};
