#include "host/app/Commands.h"
#include "host/app/Failure.h"
#include "host/app/Plugins.h"
#include "host/app/Shown.h"
#include "platform/Application.h"

#include "core/containers/KXStringArray.h"

#include <cstdio>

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

// Stores what OK in the options window accepted while the window is still open, so that the window can tell the user
// why it could not and let them try again.
class AcceptedOptions final : public IKXEncoderCallback
{
public:
    void Start(CEncoderPlugin& plugin)
    {
        m_pPlugin = &plugin;
        m_strBefore = plugin.GetInfo(EncoderInfo::kSettings);
    }
    bool GetHasFailed() const { return !m_strProblem.IsEmpty(); }

    void OnEncodeFinished(IKXEncoder*) override {}
    void OnEncodeFailed(IKXEncoder*, int, const wchar_t*) override {}
    void OnEncodeProgress(IKXEncoder*, int) override {}

    const wchar_t* OnOptionsAccepted(IKXEncoder*) override
    {
        const KXString after = m_pPlugin->GetInfo(EncoderInfo::kSettings);
        m_strProblem = after == m_strBefore ? KXString() : m_pPlugin->StoreSettingsChange(m_strBefore, after);
        return m_strProblem.IsEmpty() ? nullptr : static_cast<const wchar_t*>(m_strProblem);
    }

private:
    CEncoderPlugin* m_pPlugin = nullptr;
    KXString m_strBefore;
    KXString m_strProblem;
};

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
    AcceptedOptions accepted;
    CEncoderPlugin& plugin = installed.Open(encoder, &accepted);
    if (plugin.GetInfo(EncoderInfo::kConfigurable).GetInt() == CONFIGURABLE_NO)
        throw Failure("the " + name + " encoder has no options window");
    if (!platform::Application::Connect())
        throw Failure("there is no display for the options window; \"orvane encode\" takes settings with --set");

    // OK stores the change before the window closes; a window that the user leaves after a try that could not be
    // stored fails the command, in the words of that try.
    accepted.Start(plugin);
    plugin.GetEncoder()->Options();
    if (accepted.GetHasFailed())
    {
        ThrowIfSettingsFailed("cannot store the settings");
        throw Failure("cannot store the settings");
    }
}
