#pragma once

#include "encoders/loader/CEncoderPlugins.h"
#include "host/app/Catalogue.h"

// All of these throw a Failure.

void RegisterPlugin();
void UnregisterPlugin();

// When the settings store has failed a read or a change in this run, says so after `doing`.
void ThrowIfSettingsFailed(const std::string& doing);

// The encoders of the plug-in beside this program, which is registered first when that is needed.
class InstalledEncoders
{
public:
    // Whether a registration that cannot be stored may serve this run, as for a command that stores nothing.
    enum class EUnstored
    {
        kRefused,
        kServesThisRun,
    };

    explicit InstalledEncoders(std::span<const EncoderName> wanted, EUnstored unstored = EUnstored::kRefused);

    // With its stored settings.
    CEncoderPlugin& Open(const EncoderName& encoder, IKXEncoderCallback* callback = nullptr);

private:
    std::unique_ptr<CEncoderPlugins> m_pList;
};
