#include "host/app/Commands.h"
#include "host/app/Failure.h"
#include "host/app/Plugins.h"
#include "platform/Application.h"

#include <cstdio>

void ListEncoders()
{
    InstalledEncoders installed(GetEncoderNames());
    for (const EncoderName& encoder : GetEncoderNames())
    {
        CEncoderPlugin& plugin = installed.Open(encoder);
        const auto show = [&](const wchar_t* key) {
            const KXString value = plugin.GetInfo(key);
            return value.IsEmpty() ? std::string("-") : value.ToUTF8();
        };
        std::printf("%-9s %-5s %s\n", encoder.name, show(EncoderInfo::kExtension).c_str(),
                    show(EncoderInfo::kSettings).c_str());
    }
    if (std::fflush(stdout) != 0)
        throw Failure::OfSystem("cannot write the list");
}

void ShowOptions(const std::string& name)
{
    const EncoderName& encoder = FindEncoderName(name);
    InstalledEncoders installed({&encoder, 1});
    CEncoderPlugin& plugin = installed.Open(encoder);
    if (plugin.GetInfo(EncoderInfo::kConfigurable).GetInt() == CONFIGURABLE_NO)
        throw Failure("the " + name + " encoder has no options window");
    if (!platform::Application::Connect())
        throw Failure("there is no display for the options window; \"orvane encode\" takes settings with --set");

    // The answer does not tell OK from Cancel; the settings do.
    const KXString before = plugin.GetInfo(EncoderInfo::kSettings);
    plugin.GetEncoder()->Options();
    const KXString after = plugin.GetInfo(EncoderInfo::kSettings);
    if (after != before && !plugin.SetOptions(after))
        throw Failure("cannot store the settings");
}
