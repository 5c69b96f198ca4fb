#pragma once

#include "core/services/IKXUI.h"
#include "core/services/Services.h"

// Null when the host has none.
inline IKXFocusService* GetFocusService()
{
    IKXUI* ui = GetKXUI();
    return ui ? ui->GetFocusService() : nullptr;
}
