#include "host/app/Commands.h"
#include "host/app/Failure.h"
#include "host/app/Plugins.h"
#include "host/app/Shown.h"
#include "platform/Application.h"

#include "core/app/COptionsHelper.h"
#include "core/containers/KXStringArray.h"
#include "encoders/Registration.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace
{

// The settings as --set takes them: each value as it was written, not in its stored form.
std::string ShowSettings(const KXString& stored)
{
    KXStringArray items;
    items.InitFromList(stored, L"|");
    std::string shown;
    for (const KXString& item : items)
    {
        const int equals = item.Find(L'=');
        KXString value = equals < 0 ? KXString() : item.Mid(equals + 1);
        value.Dehexify(L'%', /*guardEscapedEscapes=*/true);
        shown.append(shown.empty() ? "" : "|").append((equals < 0 ? item : item.Left(equals + 1) + value).ToUTF8());
    }
    return shown.empty() ? "-" : shown;
}

using SettingItems = std::vector<std::pair<KXString, KXString>>;

// Each value in its stored form, in the order of the text.
SettingItems SplitSettings(const KXString& stored)
{
    KXStringArray items;
    items.InitFromList(stored, L"|");
    SettingItems split;
    for (const KXString& item : items)
    {
        const int equals = item.Find(L'=');
        split.emplace_back(equals < 0 ? item : item.Left(equals), equals < 0 ? KXString() : item.Mid(equals + 1));
    }
    return split;
}

auto FindSetting(SettingItems& items, const KXString& name)
{
    return std::ranges::find_if(items, [&](const auto& item) { return item.first.IsEqualNoCase(name); });
}

// The settings as they are stored now, with what the window changed of those it started from: another window of the
// same encoder, or another program, may have stored its own changes meanwhile, and they stay. `before` and `after` are
// whole, with the encoder's defaults; `now` is the stored text, which may hold a value in another escaped form.
KXString MergeSettings(const KXString& now, const KXString& before, const KXString& after)
{
    SettingItems merged = SplitSettings(now);
    SettingItems started = SplitSettings(before);
    SettingItems ended = SplitSettings(after);
    for (const auto& [name, value] : ended)
    {
        const auto old = FindSetting(started, name);
        if (old != started.end() && old->second == value)
            continue;
        // A name stored twice holds its last value: each gets the new one.
        bool stored = false;
        for (auto& item : merged)
        {
            if (item.first.IsEqualNoCase(name))
            {
                item.second = value;
                stored = true;
            }
        }
        if (!stored)
            merged.emplace_back(name, value);
    }
    for (const auto& [name, value] : started)
    {
        if (FindSetting(ended, name) == ended.end())
            std::erase_if(merged, [&](const auto& item) { return item.first.IsEqualNoCase(name); });
    }
    KXStringArray items;
    for (const auto& [name, value] : merged)
        items.Add(name + L'=' + value);
    return items.GetList(L'|');
}

} // namespace

void ListEncoders()
{
    // A list stores nothing, so it runs where the store cannot be made, from the defaults.
    InstalledEncoders installed(GetEncoderNames(), InstalledEncoders::EUnstored::kServesThisRun);
    for (const EncoderName& encoder : GetEncoderNames())
    {
        CEncoderPlugin& plugin = installed.Open(encoder);
        const KXString extension = plugin.GetInfo(EncoderInfo::kExtension);
        // Valid text, as the clipboard gives others: a byte that is no UTF-8 shows as its Latin-1 character. A control
        // character shows escaped, so that each encoder keeps one row.
        const std::string shownExtension = extension.IsEmpty() ? "-" : GetShown(extension.ToUTF8());
        std::printf("%-9s %-5s %s\n", encoder.name, shownExtension.c_str(),
                    GetShown(ShowSettings(plugin.GetInfo(EncoderInfo::kSettings))).c_str());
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
    if (after == before)
        return;
    // The changes go into the text as it is stored now, which keeps every other value in its stored form,
    // and stores none that the encoder only takes by default. Reading and writing are one step, so that another
    // window's OK at the same moment comes before or after this one, and neither loses its change.
    const bool stored = COptionsHelper(EncoderRegistration::GetKey(plugin.GetName())).Transact([&] {
        return plugin.SetOptions(MergeSettings(CEncoderPlugin(plugin.GetName()).LoadSettings(), before, after));
    });
    if (!stored)
    {
        ThrowIfSettingsFailed("cannot store the settings");
        throw Failure("cannot store the settings");
    }
}
