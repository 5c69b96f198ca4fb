#pragma once

class CUniversalEditCtrl;

enum UNIVERSAL_EDIT_NOTIFICATIONS : int
{
    UNIVERSAL_EDIT_NAVIGATE = 0, // the value is the code of a key for the owner to act on
    UNIVERSAL_EDIT_END = 1,      // the editor's end result tells how
    UNIVERSAL_EDIT_FOCUS_LOST = 2,
    UNIVERSAL_EDIT_CHANGED = 3,
    UNIVERSAL_EDIT_BEFORE_DROPDOWN = 4,
};

class IUniversalEditNotification
{
public:
    // May destroy the editor. For Tab, true means that the key was used.
    virtual bool UniversalEdit_Notify(CUniversalEditCtrl* editor, UNIVERSAL_EDIT_NOTIFICATIONS code,
                                      long long value) = 0;

protected:
    ~IUniversalEditNotification() = default;
};
