#pragma once

// What controls report through KXCallbackWnd::FireEvent.
enum CONTROL_EVENTS : int
{
    // Combo boxes.
    EVENT_DROPDOWN_OPENING = 11,
    EVENT_DROPDOWN_CHANGED_TEXT = 12,
    EVENT_DROPDOWN_CLOSED = 13,

    // Edit controls.
    EVENT_TEXT_CHANGED = 20,
    EVENT_TEXT_CHANGES_STOPPED = 21,
    EVENT_EDIT_FINISHED = 22,
    EVENT_RETURN_PRESSED = 23,
    EVENT_SUGGESTION_INSERTED = 24,
    EVENT_EDIT_COMMIT = 1000,
    EVENT_EDIT_CANCEL = 1001,

    // Edit and report controls.
    EVENT_FOCUS_LOST = 1002,

    // Report controls.
    EVENT_SELECTION_CHANGED = 30,
    EVENT_ITEM_ACTIVATED = 31, // double click or Return
    EVENT_CHECK_CHANGED = 1004,

    // Buttons, check boxes, radio buttons and clickable text.
    EVENT_CLICK = 70, // also any change of a check
    EVENT_HOLD_DOWN = 71,
    EVENT_HOVER_MENU = 72,
    EVENT_DOUBLE_CLICK = 73,
    EVENT_RIGHT_BUTTON_UP = 74,

    // Scrollbars; the value is the new position.
    EVENT_SCROLL = 90,
};
