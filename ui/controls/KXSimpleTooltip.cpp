/*
 * Creates a tooltip window at the first mouse move with something to show, feeds it text, image
 * and position, and destroys it when the mouse leaves.
 */
#include "ui/controls/KXSimpleTooltip.h"

#include "ui/controls/KXTooltipWnd.h"

KXSimpleTooltip::KXSimpleTooltip() = default;

// Defined here because destroying the unique_ptr needs the full type of KXTooltipWnd, which the
// header only declares.
KXSimpleTooltip::~KXSimpleTooltip() = default;

void KXSimpleTooltip::Set(const KXString& text, IKXImage* image)
{
    m_strText = text;
    m_pImage = image;
    if (!m_pWindow)
        return;
    UpdateProvider();
    m_pWindow->UpdateTooltip(/*force=*/true);
}

void KXSimpleTooltip::UpdateProvider()
{
    ITooltipGetInfo& provider = m_pWindow->GetDefaultProvider();
    provider.m_strTooltipText = m_strText;
    // Not owned, so the image has to outlive the tooltip window.
    provider.m_pTooltipImage.Assign(m_pImage, /*owned=*/false);
    provider.m_ptTooltipShow = m_ptShow;
}

void KXSimpleTooltip::RelayMouseMove(KXWnd* control)
{
    if (!m_pWindow)
    {
        if (m_strText.IsEmpty() && !m_pImage)
            return;
        m_pWindow = std::make_unique<KXTooltipWnd>();
        m_pWindow->SetShowDelayMS(m_nDelayMs);
        m_pWindow->Create(control);
        UpdateProvider();
    }
    m_pWindow->RelayMouseMove(&m_pWindow->GetDefaultProvider());
}

void KXSimpleTooltip::RelayMouseLeave(KXWnd*)
{
    Hide();
}

void KXSimpleTooltip::Hide()
{
    m_pWindow.reset();
}
