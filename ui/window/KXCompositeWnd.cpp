/*
 * Keeps the list of controls a window hosts and does for them what they cannot do alone: finding
 * the one under a point, drawing them, and lending them mouse capture and timers. The list order
 * is the z-order, so drawing runs forwards and hit testing backwards. A lent timer runs on the
 * host under an id from a reserved range, and OnTimer translates that id back to the control and
 * its own id. Removing a control must therefore also clear its timers and the capture, which the
 * removal methods do before they destroy it.
 */
#include "ui/window/KXCompositeWnd.h"

#include "core/services/IKXSkinning.h"
#include "core/services/Services.h"
#include "ui/window/CGDIBuffer.h"
#include "ui/window/KXControlWnd.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace
{
KXControlWnd* AsControl(const KXWndPtr& window)
{
    // The class check is what permits the static_cast; a window of another class gives null.
    return window && window->GetObjectDerivedFrom("KXControlWnd") ? static_cast<KXControlWnd*>(window.Get()) : nullptr;
}

// Lies in no rectangle, and stays clear of overflow when it is moved into a child's coordinates.
constexpr KXPoint kNowhere(std::numeric_limits<int>::min() / 2, std::numeric_limits<int>::min() / 2);

// The pointer counts for a control's look only while the control knows it is there: another program holds the pointer
// while it drags, and what the picture of the drag uncovers is painted meanwhile, with no leave to paint it again.
KXPoint MouseFor(const KXWnd& control, KXPoint mouse)
{
    const auto* core = dynamic_cast<const KXCoreWnd*>(&control);
    return core && !core->GetMouseInside() ? kNowhere : control.GetClientFromParent(mouse);
}

void DestroyAndDelete(const KXWndPtr& window)
{
    KXOwnedWndPtr<KXWnd>(window.Get()).Reset();
}
} // namespace

KXCompositeWnd* KXCompositeWnd::AsComposite(const KXWndPtr& window)
{
    const bool isComposite = window && window->GetObjectDerivedFrom("KXCompositeWnd");
    return isComposite ? static_cast<KXCompositeWnd*>(window.Get()) : nullptr;
}

void KXCompositeWnd::OnInitialize()
{
    KXCoreWnd::OnInitialize();
    // Load runs only when the skinning is made here. One that exists already is taken as it is.
    if (GetKXSkinning(/*create=*/false))
        return;
    if (IKXSkinning* skinning = GetKXSkinning(/*create=*/true))
        skinning->Load();
}

void KXCompositeWnd::OnTerminate()
{
    RemoveAllControls();
    // Removing the controls has stopped their timers already. What is left belongs to windows that
    // were not in the control list.
    for (const CControlTimer& timer : std::exchange(m_aryControlTimers, {}))
        KillTimer(timer.m_nHostId);
    KXCoreWnd::OnTerminate();
}

bool KXCompositeWnd::AddControlGeneric(const KXWndPtr& control, bool owned)
{
    if (!control)
        return false;
    // The new control goes on top and last in the tab order. Numbers can repeat: with 0, 1 and 2
    // in use, removing the first leaves two controls, so the next one added gets 2 as well.
    // GetTabOrder settles such ties by list position.
    m_aryControls.push_back({.m_wndControl = control, .m_nTabOrder = GetControlCount(), .m_bOwned = owned});
    return true;
}

KXWndPtr KXCompositeWnd::GetControlByIndex(int index) const
{
    return index >= 0 && index < GetControlCount() ? m_aryControls[index].m_wndControl : KXWndPtr();
}

int KXCompositeWnd::GetControlIndexByPointer(const KXWndPtr& control) const
{
    for (int index = 0; index < GetControlCount(); ++index)
    {
        if (m_aryControls[index].m_wndControl == control)
            return index;
    }
    return -1;
}

bool KXCompositeWnd::RemoveControlByIndex(int index, bool destroy)
{
    if (index < 0 || index >= GetControlCount())
        return false;

    // The record goes first, because removing the labels shifts the indexes.
    const CControl record = m_aryControls[index];
    m_aryControls.erase(m_aryControls.begin() + index);
    RemoveAttachedLabels(record.m_wndControl);
    // Timers and capture are found by comparing with the control, so both are dropped while it
    // still exists.
    KillControlTimers(record.m_wndControl.Get());
    if (m_wndCapture && m_wndCapture == record.m_wndControl)
        SetControlCapture(nullptr);
    // A control that is not owned, or is removed with destroy false, lives on;
    // MoveControlToNewParent depends on the latter.
    if (record.m_bOwned && destroy)
        DestroyAndDelete(record.m_wndControl);
    return true;
}

bool KXCompositeWnd::RemoveControlByPointer(const KXWndPtr& control, bool destroy)
{
    return control && RemoveControlByIndex(GetControlIndexByPointer(control), destroy);
}

bool KXCompositeWnd::RemoveControl(KXWndPtr& control, bool destroy)
{
    const bool removed = RemoveControlByPointer(control, destroy);
    // This happens even when the control was not in the list and the answer is false.
    control.Delete();
    return removed;
}

void KXCompositeWnd::RemoveAllControls()
{
    if (m_wndCapture)
        SetControlCapture(nullptr);
    m_aryAttachedLabels.clear();
    // The list is emptied before the first control is destroyed, so code that runs during the
    // destruction finds no half-removed controls in it.
    for (const CControl& record : std::exchange(m_aryControls, {}))
    {
        KillControlTimers(record.m_wndControl.Get());
        if (record.m_bOwned)
            DestroyAndDelete(record.m_wndControl);
    }
}

bool KXCompositeWnd::MoveControlToNewParent(KXWndPtr control, KXWnd* newParent)
{
    if (newParent == this)
        return true;
    if (!control || !newParent)
        return false;
    if (control->GetParent() == KXWndPtr(newParent))
        return true;
    const int index = GetControlIndexByPointer(control);
    if (index < 0)
        return false;

    // Ownership has to be read now, because the removal erases the record. The new parent then
    // takes the control over on the same terms.
    const bool owned = m_aryControls[index].m_bOwned;
    // This also stops the control's timers and ends its capture, so neither travels to the new
    // parent.
    RemoveControlByIndex(index, /*destroy=*/false);
    control->SetParent(newParent);
    UpdateHostRecursive(control);
    newParent->AddControlGeneric(control, owned);
    return true;
}

void KXCompositeWnd::UpdateHostRecursive(const KXWndPtr& window)
{
    // The window comes before its controls, so each level is updated after the one that hosts it.
    if (window)
        window->UpdateHost();
    if (const KXCompositeWnd* composite = AsComposite(window))
    {
        for (int index = 0; index < composite->GetControlCount(); ++index)
            UpdateHostRecursive(composite->GetControlByIndex(index));
    }
}

bool KXCompositeWnd::IsWindowChild(const KXWndPtr& other) const
{
    // The walk starts at the other window itself, so a window counts as its own child.
    const KXWndPtr self = Self();
    for (KXWndPtr window = other; window; window = window->GetParent())
    {
        if (window == self)
            return true;
    }
    return false;
}

KXControlWnd* KXCompositeWnd::GetControl(KXPoint point, EInteractiveModes mode, bool useCapture, bool recursive)
{
    // The capture holder is the answer wherever the point lies, and a recursive search does not
    // descend into it.
    if (useCapture && m_wndCapture)
        return GetControlCapture();

    for (int index = GetControlCount() - 1; index >= 0; --index)
    {
        KXControlWnd* control = AsControl(m_aryControls[index].m_wndControl);
        if (!control || !control->GetParentPtInItem(point, mode))
            continue;
        // The point is converted anew at each level, since a control searches in its own client
        // coordinates. When nothing inside is hit, the control itself is the answer.
        KXControlWnd* inner =
            recursive ? control->GetControl(control->GetClientFromParent(point), mode, useCapture, recursive) : nullptr;
        return inner ? inner : control;
    }
    return nullptr;
}

bool KXCompositeWnd::GetNeedsLayout() const
{
    const auto needsLayout = [](const CControl& record) {
        return record.m_wndControl && record.m_wndControl->GetNeedsLayout();
    };
    return KXLayoutWnd::GetNeedsLayout() || std::any_of(m_aryControls.begin(), m_aryControls.end(), needsLayout);
}

void KXCompositeWnd::OnBeforeLayout()
{
    // The snapshot lets OnAfterLayout tell which controls the layout has placed. A control that
    // enters with count 7 and still has 7 was left out and may be hidden; with 8 it was placed.
    for (CControl& record : m_aryControls)
        record.m_nPositionSnapshot = record.m_wndControl ? record.m_wndControl->GetPositionCount() : -1;
}

void KXCompositeWnd::OnLayout(CLayoutHelper&)
{
    UpdateLabelsForUniform();
}

void KXCompositeWnd::OnAfterLayout()
{
    for (int index = 0; index < GetControlCount(); ++index)
    {
        const int snapshot = std::exchange(m_aryControls[index].m_nPositionSnapshot, -1);
        KXWnd* control = m_aryControls[index].m_wndControl.Get();
        if (m_bHideUnplacedControls && control && control->GetPositionCount() == snapshot &&
            control->IsWindowVisible(false, false))
            control->HideWindow();
    }
}

void KXCompositeWnd::UpdateDrawState(KXPoint mouse)
{
    for (int index = 0; index < GetControlCount(); ++index)
    {
        // Hidden controls are updated too, unlike in DrawSkinItems.
        if (KXWnd* control = m_aryControls[index].m_wndControl.Get())
            control->GetEvents()->UpdateDrawState(MouseFor(*control, mouse));
    }
}

void KXCompositeWnd::DrawSkinItems(CGDIBuffer* buffer, KXRect rect, KXPoint mouse)
{
    if (!buffer || !buffer->IsValid() || rect.IsEmpty())
        return;

    IKXImage* image = buffer->GetImage();
    for (int index = 0; index < GetControlCount(); ++index)
    {
        KXControlWnd* control = AsControl(m_aryControls[index].m_wndControl);
        if (!control || !control->IsWindowVisible(false, false))
            continue;
        const KXRect area = control->GetParentRect();
        if (!buffer->GetRectInvalidated(area))
            continue;
        // The clip is set while coordinates are still those of this window, which area is given
        // in. Then the origin moves to the control's corner, so that it draws from (0, 0): for a
        // control at (30, 10), its point (5, 5) lands on (35, 15) here.
        const KXClipScope clip(image, area);
        image->SetOrigin(image->GetOrigin() + area.TopLeft());
        control->OnDraw(buffer, KXRect(area.Size()), MouseFor(*control, mouse));
    }
}

KXControlWnd* KXCompositeWnd::GetControlCapture() const
{
    // SetControlCapture accepts nothing but a KXControlWnd, so the cast needs no class check.
    return static_cast<KXControlWnd*>(m_wndCapture.Get());
}

void KXCompositeWnd::SetControlCapture(KXControlWnd* control)
{
    m_wndCapture.Assign(control);
    if (control)
        SetCapture();
    else
        ReleaseCapture();
}

KXCompositeWnd::CControlTimer* KXCompositeWnd::FindControlTimer(const KXWnd* control, unsigned id)
{
    // Control and id together are the key, so two controls may use the same id without disturbing
    // each other.
    for (CControlTimer& timer : m_aryControlTimers)
    {
        if (timer.m_wndControl.Get() == control && timer.m_nControlId == id)
            return &timer;
    }
    return nullptr;
}

void KXCompositeWnd::SetControlTimer(KXControlWnd* control, unsigned id, unsigned ms)
{
    if (CControlTimer* timer = FindControlTimer(control, id))
    {
        timer->m_nPeriodMs = ms;
        SetTimer(timer->m_nHostId, ms);
        return;
    }

    // The records are in the order of their host ids, so the first gap is the lowest free id.
    unsigned hostId = TIMER_FIRST_LENT;
    // With host ids first, first + 1 and first + 3 in use, the loop stops at the third record and
    // hostId is first + 2. Inserting before that record keeps the order this search relies on.
    auto gap = m_aryControlTimers.begin();
    for (; gap != m_aryControlTimers.end() && gap->m_nHostId == hostId; ++gap)
        ++hostId;
    // With the whole range lent out, the request is dropped and the control gets no ticks.
    if (hostId > TIMER_LAST_LENT)
        return;
    m_aryControlTimers.insert(gap, {control, hostId, id, ms});
    SetTimer(hostId, ms);
}

bool KXCompositeWnd::KillControlTimer(KXControlWnd* control, unsigned id)
{
    const CControlTimer* timer = FindControlTimer(control, id);
    if (timer)
        DropControlTimer(timer->m_nHostId);
    // The record is gone by now, so the pointer may be compared with null but not followed.
    return timer != nullptr;
}

void KXCompositeWnd::DropControlTimer(unsigned hostId)
{
    std::erase_if(m_aryControlTimers, [hostId](const CControlTimer& timer) { return timer.m_nHostId == hostId; });
    KillTimer(hostId);
}

void KXCompositeWnd::KillControlTimers(KXWnd* control)
{
    // The loop runs over a copy because DropControlTimer erases from the member.
    for (const CControlTimer& timer : std::vector(m_aryControlTimers))
    {
        if (timer.m_wndControl.Get() == control)
            DropControlTimer(timer.m_nHostId);
    }
}

void KXCompositeWnd::MoveControlTimers(KXControlWnd* control, const KXWndPtr& newParent)
{
    if (!newParent || newParent.Get() == this)
        return;
    for (const CControlTimer& timer : std::vector(m_aryControlTimers))
    {
        if (timer.m_wndControl.Get() != control)
            continue;
        // The new parent picks a host id of its own, so just the control's id and period are
        // carried over, and the period starts afresh.
        DropControlTimer(timer.m_nHostId);
        newParent->SetControlTimer(control, timer.m_nControlId, timer.m_nPeriodMs);
    }
}

void KXCompositeWnd::OnTimer(unsigned id)
{
    // Ids outside the lent range are the window's own timers.
    if (id < TIMER_FIRST_LENT || id > TIMER_LAST_LENT)
    {
        KXCoreWnd::OnTimer(id);
        return;
    }

    const auto timer = std::find_if(m_aryControlTimers.begin(), m_aryControlTimers.end(),
                                    [id](const CControlTimer& candidate) { return candidate.m_nHostId == id; });
    // The control may kill this timer or destroy the window in its handler, so nothing is touched
    // after the call. A timer whose control is gone is stopped at its first tick.
    if (timer != m_aryControlTimers.end() && timer->m_wndControl)
        timer->m_wndControl->OnTimer(timer->m_nControlId);
    else
        DropControlTimer(id);
}
