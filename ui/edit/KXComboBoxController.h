#pragma once

#include "core/containers/KXStringArray.h"
#include "core/services/Geometry.h"

struct KXWndIdealSizeInfo;

// Keeps the values and the choices of a combo box, and runs its drop-down. As it stands it has none of them.
class KXComboBoxController
{
public:
    // As the key of Show.
    static constexpr int kNoKey = -1;

    virtual ~KXComboBoxController() = default;

    virtual void GetText(KXStringArray& values) { values.RemoveAll(); }
    virtual void GetChoices(KXStringArray& choices) { choices.RemoveAll(); }
    // One for each choice.
    virtual void GetItemData(KXStringArray& data) { data.RemoveAll(); }
    // A null array keeps what is there.
    virtual bool SetText(const KXStringArray* /*values*/, const KXStringArray* /*choices*/,
                         const KXStringArray* /*itemData*/)
    {
        return false;
    }
    virtual bool AddChoice(const KXString& /*text*/, const KXString& /*itemData*/) { return false; }

    // Returns when the drop-down, which is handed the key, has closed. `ended` tells that the combo box is gone or the
    // application is quitting.
    virtual bool Show(int /*key*/, KXRect /*comboRect*/, bool* /*ended*/, bool /*keepWhileHovered*/) { return false; }
    virtual bool Hide() { return false; }

    virtual KXSize GetIdealSize(KXWndIdealSizeInfo*) { return {-1, -1}; }
    // Whether the values may hold markup.
    virtual bool GetSupportTextFormatting() { return false; }
    virtual bool MouseWheel(short /*delta*/) { return false; }
    virtual bool GetHasFocus() { return false; }
    // Whether the user left the last drop-down with Tab, to move on rather than to commit.
    virtual bool GetClosedByTab() { return false; }
};
