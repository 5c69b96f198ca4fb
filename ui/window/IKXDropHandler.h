#pragma once

#include "core/services/Geometry.h"

#include <cstdint>

namespace platform
{
struct Pasteboard;
}

struct KXDropInfo
{
    platform::Pasteboard* m_pPasteboard = nullptr;
    // The platform::DragOperation bits that the source allows.
    uint64_t m_nSourceOperations = 0;
    int64_t m_nReserved = 0;
};

// Takes what is dropped on a window, or on a control below it that has no handler of its own. The point is in the
// client coordinates of the control under the pointer.
class IKXDropHandler
{
public:
    enum EDropEffects : int
    {
        DROP_NONE,
        DROP_COPY,
        DROP_MOVE,
        DROP_LINK,
    };

    virtual ~IKXDropHandler() = default;

    // True when the drop was taken.
    virtual bool OnDrop(const KXDropInfo& info, KXPoint point) = 0;
    // One of EDropEffects; anything else counts as none.
    virtual int OnDragOver(const KXDropInfo& info, KXPoint point) = 0;
    virtual void OnDragEnter() = 0;
};
