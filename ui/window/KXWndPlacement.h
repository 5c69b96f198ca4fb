#pragma once

class KXWndPtr;
struct tagWINDOWPLACEMENT;

// Of a placement only the length, the show state and the normal rectangle carry anything.
class KXWndPlacement
{
public:
    static bool Get(KXWndPtr window, tagWINDOWPLACEMENT* placement);
    // Applies the rectangle alone.
    static bool Set(KXWndPtr window, tagWINDOWPLACEMENT* placement);
};
