#pragma once

#include "core/containers/KXArray.h"

// A bounded history of snapshots, one of which is the present one.
template <class T>
class CHistoryArray
{
public:
    static constexpr int kUnlimited = -1;

    explicit CHistoryArray(int maximum = kUnlimited) : m_nMaximum(maximum) {}

    // Takes the state in every case. Unless the history is locked, it becomes the present one, in place of whatever
    // could have been redone.
    bool Add(T* state)
    {
        std::unique_ptr<T> owned(state);
        if (m_bLocked)
            return true;

        m_aryStates.RemoveAt(m_nPosition + 1, GetCount());
        m_aryStates.Add(std::move(owned));
        if (m_nMaximum >= 0 && GetCount() > m_nMaximum)
        {
            m_aryStates.RemoveAt(0, GetCount() - m_nMaximum);
            m_bTrimmed = true;
        }
        m_nPosition = GetCount() - 1;
        return true;
    }

    bool GetCanUndo() const { return m_nPosition > 0; }
    bool GetCanRedo() const { return m_nPosition + 1 < GetCount(); }
    // Both give the new present state, or null when there is none in that direction.
    const T* Undo() { return GetCanUndo() ? m_aryStates[--m_nPosition] : nullptr; }
    const T* Redo() { return GetCanRedo() ? m_aryStates[++m_nPosition] : nullptr; }

    int GetCount() const { return m_aryStates.GetCount(); }
    // -1 while there is no state.
    int GetPosition() const { return m_nPosition; }
    // Whether old states have ever been dropped to keep to the maximum.
    bool GetTrimmed() const { return m_bTrimmed; }
    void SetLocked(bool locked) { m_bLocked = locked; }

private:
    int m_nPosition = -1;
    bool m_bLocked = false;
    int m_nMaximum;
    bool m_bTrimmed = false;
    KXOwnedPtrArray<T> m_aryStates;
};
