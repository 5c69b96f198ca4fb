#include "ui/window/CPosition.h"

#include "core/threads/KXLock.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr float kMillisecondsPerSecond = 1000;
constexpr float kArrivalTolerance = 0.0001f;

POSITION_ACTION_TYPES GetRubberBandType(bool second)
{
    return second ? POSITION_ACTION_RUBBER_BAND_SECOND : POSITION_ACTION_RUBBER_BAND;
}

} // namespace

CPositionActionRubberBand::CPositionActionRubberBand(KXVector3 target, float speed, float snapDistance, bool stopOnSnap,
                                                     bool second)
    : IPositionAction(GetRubberBandType(second)),
      m_Target(target),
      m_fSpeed(speed),
      m_fSnapDistance(snapDistance),
      m_bStopOnSnap(stopOnSnap),
      m_bSecond(second)
{}

bool CPositionActionRubberBand::Process(CPosition* position, float ms)
{
    const KXVector3 goal = m_pReference ? m_Target + m_pReference->GetVector() : m_Target;
    const KXVector3 vector = position->GetVector(m_bSecond);
    const KXVector3 rest = goal - vector;
    const bool snaps = m_fSnapDistance > 0 && std::hypot(rest.x, rest.y, rest.z) <= m_fSnapDistance;
    const float share = ms * m_fSpeed / kMillisecondsPerSecond;
    position->SetVector(snaps || share >= 1 ? goal : vector + rest * share, m_bSecond);
    m_bDone |= snaps && m_bStopOnSnap;
    return true;
}

IPositionAction* CPositionActionRubberBand::CreateCopy() const
{
    auto* copy = new CPositionActionRubberBand(*this);
    copy->m_bDone = false;
    return copy;
}

void CPositionActionRubberBand::Retarget(KXVector3 target, float speed, const CPosition* reference)
{
    m_Target = target;
    m_fSpeed = speed;
    m_pReference = reference;
}

KXVector3 CPosition::GetVector(bool second) const
{
    const KXSingleLock lock(m_pLock);
    return second ? m_Second : m_Current;
}

void CPosition::SetVector(KXVector3 vector, bool second)
{
    const KXSingleLock lock(m_pLock);
    (second ? m_Second : m_Current) = vector;
}

bool CPosition::AddAction(IPositionAction* action, int index)
{
    const KXSingleLock lock(m_pLock);
    m_aryActions.emplace(m_aryActions.begin() + std::clamp(index, 0, GetActionCount()), action);
    return true;
}

int CPosition::RemoveAction(POSITION_ACTION_TYPES type)
{
    const KXSingleLock lock(m_pLock);
    return std::erase_if(m_aryActions, [type](const auto& action) { return action->GetType() == type; });
}

bool CPosition::RemoveAllActions()
{
    const KXSingleLock lock(m_pLock);
    m_aryActions.clear();
    return true;
}

int CPosition::GetActionCount() const
{
    const KXSingleLock lock(m_pLock);
    return m_aryActions.size();
}

bool CPosition::Update(float ms)
{
    const KXSingleLock lock(m_pLock);
    std::vector<IPositionAction*> running;
    bool blocked = false;
    for (const auto& action : m_aryActions)
    {
        if (blocked && action->GetRunMode() != IPositionAction::RUN_ALWAYS)
            continue;
        running.push_back(action.get());
        blocked |= action->GetRunMode() == IPositionAction::RUN_BLOCKING;
    }

    for (const auto phase : {&IPositionAction::PreProcess, &IPositionAction::Process, &IPositionAction::PostProcess})
    {
        for (IPositionAction* action : running)
            (action->*phase)(this, ms);
    }
    std::erase_if(m_aryActions, [&](const auto& action) {
        return std::count(running.begin(), running.end(), action.get()) > 0 && action->GetIsDone();
    });
    return true;
}

void CPosition::RubberBandToPoint(KXVector3 target, float speed, float snapDistance, bool stopOnSnap, bool second)
{
    const KXSingleLock lock(m_pLock);
    const POSITION_ACTION_TYPES type = GetRubberBandType(second);
    const KXVector3 rest = target - GetVector(second);
    if (std::max({std::abs(rest.x), std::abs(rest.y), std::abs(rest.z)}) <= kArrivalTolerance)
    {
        RemoveAction(type);
        return;
    }
    for (const auto& action : m_aryActions)
    {
        if (action->GetType() == type)
            return static_cast<CPositionActionRubberBand&>(*action).Retarget(target, speed);
    }
    AddAction(new CPositionActionRubberBand(target, speed, snapDistance, stopOnSnap, second));
}
