#include "core/services/IKXApps.h"
#include "host/player/CFormatConverter.h"
#include "host/player/CInputProcessor.h"

namespace
{

// Holds nothing, so there is nothing to set up or tear down for a module.
class CPlayerApp final : public IKXPlayerApp
{
public:
    void Initialize(bool) override {}
    void Uninitialize(bool) override {}

    IKXAudioPlayerInputProcessor* CreateInputProcessor(int type, IKXAudioPlayerDSPCore*) override
    {
        return type == IKXAudioPlayerInputProcessor::kGainType ? new CInputProcessor : nullptr;
    }

    IKXAudioPlayerFormatConverter* CreateFormatConverter() override { return new CFormatConverter; }
};

} // namespace

extern "C" [[gnu::visibility("default")]] IKXPlayerApp* GetKXPlayerDLL()
{
    static CPlayerApp app;
    return &app;
}
