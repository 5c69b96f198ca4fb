#include "ui/window/KXCompositeWnd.h"

#include "core/services/IFontManager.h"
#include "ui/window/KXUIGlobals.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kGapBelowLabel = 3;
// A label beside a band of more button heights than this takes the band's whole height.
constexpr double kSingleLineLimit = 1.5;

bool IsInGroup(const KXControlAttachedLabelInfo& label)
{
    return label.m_nPlacement == LABEL_LEFT || label.m_nPlacement == LABEL_LEFT_NEW_GROUP;
}
} // namespace

bool KXCompositeWnd::AttachLabel(const KXWndPtr& control, const KXWndPtr& label, int flags)
{
    m_aryAttachedLabels.push_back({control, {label, flags & LABEL_PLACEMENT_MASK}});
    return true;
}

std::vector<KXControlAttachedLabelInfo> KXCompositeWnd::GetAttachedLabels(const KXWndPtr& control) const
{
    std::vector<KXControlAttachedLabelInfo> labels;
    for (const CAttachedLabel& label : m_aryAttachedLabels)
    {
        if (label.m_wndControl == control && label.m_info.m_wndLabel)
            labels.push_back(label.m_info);
    }
    return labels;
}

std::vector<KXControlAttachedLabelInfo> KXCompositeWnd::GetMeasuredLabels(const KXWndPtr& control)
{
    const std::vector<KXControlAttachedLabelInfo> labels = GetAttachedLabels(control);
    const auto isUnmeasured = [](const auto& label) { return IsInGroup(label) && label.m_nUniformWidth < 0; };
    if (std::none_of(labels.begin(), labels.end(), isUnmeasured))
        return labels;
    UpdateLabelsForUniform();
    return GetAttachedLabels(control);
}

void KXCompositeWnd::RemoveAttachedLabels(const KXWndPtr& control)
{
    const std::vector<KXControlAttachedLabelInfo> labels = GetAttachedLabels(control);
    std::erase_if(m_aryAttachedLabels, [&](const CAttachedLabel& label) { return label.m_wndControl == control; });
    for (const KXControlAttachedLabelInfo& label : labels)
        RemoveControlByPointer(label.m_wndLabel, /*destroy=*/true);
}

void KXCompositeWnd::EnableControl(const KXWndPtr& control, bool enable)
{
    if (!control)
        return;
    for (const KXControlAttachedLabelInfo& label : GetAttachedLabels(control))
        EnableControl(label.m_wndLabel, enable);
    control->EnableWindow(enable);
}

void KXCompositeWnd::UpdateLabelsForUniform()
{
    // Measuring a label that has unmeasured labels of its own would come back here.
    for (CAttachedLabel& label : m_aryAttachedLabels)
        label.m_info.m_nUniformWidth = std::max(label.m_info.m_nUniformWidth, 0);

    std::vector<KXControlAttachedLabelInfo*> group;
    int width = 0;
    for (const CControl& record : m_aryControls)
    {
        for (auto& [control, label] : m_aryAttachedLabels)
        {
            if (control != record.m_wndControl || !IsInGroup(label))
                continue;
            if (label.m_nPlacement == LABEL_LEFT_NEW_GROUP)
            {
                group.clear();
                width = 0;
            }
            group.push_back(&label);
            width = std::max(width, GetIdealControlWidth(label.m_wndLabel));
            for (KXControlAttachedLabelInfo* member : group)
                member->m_nUniformWidth = width;
        }
    }
}

void KXCompositeWnd::LayoutAttachedControls(const KXWndPtr& control, CLayoutHelper& layout)
{
    for (const KXControlAttachedLabelInfo& label : GetMeasuredLabels(control))
    {
        if (label.m_nPlacement == LABEL_ABOVE)
        {
            LayoutControlTop(label.m_wndLabel, layout, KXUIGlobals::GetScaled(kGapBelowLabel));
        }
        else if (label.m_nPlacement == LABEL_RIGHT)
        {
            LayoutControlRight(label.m_wndLabel, layout);
        }
        else if (IsInGroup(label) || label.m_nPlacement == LABEL_LEFT_OWN_WIDTH)
        {
            const bool isTall = layout.GetHeight() > std::lround(GetButtonHeight() * kSingleLineLimit);
            LayoutControlLeft(label.m_wndLabel, layout, kStandardGap,
                              isTall ? EOversizeModes::Stretch : EOversizeModes::Center);
            if (IsInGroup(label))
                layout.CropLeft(std::max(label.m_nUniformWidth - label.m_wndLabel->GetParentRect().Width(), 0));
        }
    }
}

int KXCompositeWnd::GetLabelRoom(const KXControlAttachedLabelInfo& label)
{
    if (IsInGroup(label))
        return label.m_nUniformWidth + GetBorderWidth();
    if (label.m_nPlacement == LABEL_LEFT_OWN_WIDTH || label.m_nPlacement == LABEL_RIGHT)
        return GetIdealControlWidth(label.m_wndLabel) + GetBorderWidth();
    return 0;
}

int KXCompositeWnd::GetIdealControlHeight(const KXWndPtr& control, int width)
{
    int above = 0;
    for (const KXControlAttachedLabelInfo& label : GetMeasuredLabels(control))
    {
        if (label.m_nPlacement == LABEL_ABOVE)
            above += GetIdealControlHeight(label.m_wndLabel, width) + KXUIGlobals::GetScaled(kGapBelowLabel);
        width -= GetLabelRoom(label);
    }
    return KXLayoutWnd::GetIdealControlHeight(control, width) + above;
}

int KXCompositeWnd::GetIdealControlWidth(const KXWndPtr& control)
{
    long long width = KXLayoutWnd::GetIdealControlWidth(control);
    for (const KXControlAttachedLabelInfo& label : GetMeasuredLabels(control))
        width += GetLabelRoom(label);
    return static_cast<int>(std::min<long long>(width, kUnlimitedWidth));
}
