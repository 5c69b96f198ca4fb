#pragma once

// The operations of a host interface are called by their position, counted from 0; a virtual destructor takes two.
// KX_UNUSED_POSITIONS(13, 14); fills up to twelve that nothing here calls.
#define KX_UNUSED_POSITIONS(...)                                                                                       \
    KX_POSITIONS_SCAN(KX_POSITIONS_SCAN(KX_POSITIONS_SCAN(KX_POSITIONS_EACH(__VA_ARGS__)))) static_assert(true)

#define KX_POSITIONS_EACH(position, ...)                                                                               \
    virtual void Unused##position() {}                                                                                 \
    __VA_OPT__(KX_POSITIONS_AGAIN KX_POSITIONS_CALL(__VA_ARGS__))
#define KX_POSITIONS_AGAIN() KX_POSITIONS_EACH
#define KX_POSITIONS_CALL ()
#define KX_POSITIONS_SAME(...) __VA_ARGS__
#define KX_POSITIONS_SCAN(...) KX_POSITIONS_SAME(KX_POSITIONS_SAME(KX_POSITIONS_SAME(__VA_ARGS__)))
