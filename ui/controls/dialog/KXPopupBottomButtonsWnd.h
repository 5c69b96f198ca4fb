#pragma once

#include "ui/window/KXControlWnd.h"

// What a dialog may show in place of its row of buttons: the dialog hides its own buttons and gives the panel the strip
// that they would take. A derived panel adds its controls and places them in its OnLayout.
class KXPopupBottomButtonsWnd : public KXControlWnd
{
public:
    KX_WINDOW_CLASS(KXPopupBottomButtonsWnd, KXControlWnd)
};
