#pragma once

#include "core/containers/KXVector3.h"

#include <memory>
#include <vector>

class CPosition;
class KXLock;

enum POSITION_ACTION_TYPES : int
{
    POSITION_ACTION_RUBBER_BAND = 8,
    POSITION_ACTION_RUBBER_BAND_SECOND = 9
};

// Something that moves a position as time passes.
class IPositionAction
{
public:
    enum ERunModes
    {
        RUN_NORMAL,
        RUN_ALWAYS,
        // The actions after it wait, except those that always run.
        RUN_BLOCKING
    };

    explicit IPositionAction(POSITION_ACTION_TYPES type, ERunModes runMode = RUN_NORMAL)
        : m_nType(type), m_nRunMode(runMode)
    {}
    virtual ~IPositionAction() = default;

    virtual bool PreProcess(CPosition*, float /*ms*/) { return true; }
    virtual bool Process(CPosition* position, float ms) = 0;
    virtual bool PostProcess(CPosition*, float /*ms*/) { return true; }
    virtual bool GetIsDone() const = 0;
    // The caller owns the copy.
    virtual IPositionAction* CreateCopy() const = 0;

    POSITION_ACTION_TYPES GetType() const { return m_nType; }
    ERunModes GetRunMode() const { return m_nRunMode; }

private:
    POSITION_ACTION_TYPES m_nType;
    ERunModes m_nRunMode;
};

// Pulls a vector towards a target by `speed` times the remaining distance a second, and snaps to it when it is near.
class CPositionActionRubberBand : public IPositionAction
{
public:
    CPositionActionRubberBand(KXVector3 target, float speed, float snapDistance, bool stopOnSnap, bool second);

    bool Process(CPosition* position, float ms) override;
    bool GetIsDone() const override { return m_bDone; }
    IPositionAction* CreateCopy() const override;

    // With a reference position, the target is relative to its current vector.
    void Retarget(KXVector3 target, float speed, const CPosition* reference = nullptr);

private:
    const CPosition* m_pReference = nullptr;
    KXVector3 m_Target;
    float m_fSpeed;
    float m_fSnapDistance;
    bool m_bStopOnSnap;
    bool m_bDone = false;
    bool m_bSecond;
};

// Two vectors and the actions that move them. With a lock, it may be used from several threads.
class CPosition
{
public:
    static constexpr int kAppend = 0x7fffffff;

    explicit CPosition(KXLock* lock = nullptr) : m_pLock(lock) {}

    KXVector3 GetVector(bool second = false) const;
    void SetVector(KXVector3 vector, bool second = false);

    // Takes ownership.
    bool AddAction(IPositionAction* action, int index = kAppend);
    // Returns how many it removed.
    int RemoveAction(POSITION_ACTION_TYPES type);
    bool RemoveAllActions();
    int GetActionCount() const;

    bool Update(float ms);

    // A rubber band that is already pulling takes the new target and speed, and keeps the rest.
    void RubberBandToPoint(KXVector3 target, float speed, float snapDistance, bool stopOnSnap, bool second);

private:
    KXLock* m_pLock;
    KXVector3 m_Current;
    KXVector3 m_Second;
    std::vector<std::unique_ptr<IPositionAction>> m_aryActions;
};
