#pragma once

#include "encoders/loader/CEncoderPlugins.h"
#include "host/app/Catalogue.h"

// All of these throw a Failure.

void RegisterPlugin();
void UnregisterPlugin();

// The encoders of the plug-in beside this program, which is registered first when that is needed.
class InstalledEncoders
{
public:
    explicit InstalledEncoders(std::span<const EncoderName> wanted);

    // With its stored settings.
    CEncoderPlugin& Open(const EncoderName& encoder, IKXEncoderCallback* callback = nullptr);

private:
    std::unique_ptr<CEncoderPlugins> m_pList;
};
