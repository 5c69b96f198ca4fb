#include "core/app/CProcessInfo.h"
#include "core/app/KXApp.h"
#include "core/services/ILogManager.h"
#include "core/services/Services.h"
#include "host/app/Commands.h"
#include "host/app/Failure.h"
#include "host/app/Interruption.h"
#include "host/app/Plugins.h"
#include "host/app/Shown.h"

#include <CLI/App.hpp>
#include <CLI/Config.hpp>
#include <CLI/Formatter.hpp>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <span>
#include <unistd.h>

namespace
{

// A message may hold a name or a program's words, which are any bytes.
int Report(const std::string& message, ExitCode code)
{
    std::fprintf(stderr, "orvane: %s\n", GetShown(message).c_str());
    return code;
}

// Output that cannot be written, to a closed stream or a full device, is a failure.
int EndOutput(const char* what)
{
    std::cout.flush();
    if (std::fflush(stdout) == 0 && !std::ferror(stdout) && std::cout)
        return kExitSuccess;
    return Report(std::string("cannot write ") + what + ": " + std::strerror(errno != 0 ? errno : EIO), kExitFailure);
}

// Undoes what a parent may have left us with and an encode cannot live with. False where standard output was closed.
bool NormalizeProcess()
{
    const bool outputOpen = fcntl(STDOUT_FILENO, F_GETFD) >= 0;
    // The next file opened would take the number of a closed stream, and with it every message.
    for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
    {
        if (fcntl(stream, F_GETFD) < 0)
            open("/dev/null", O_RDWR);
    }
    // While this is ignored, the exit code of an encoder's program is lost.
    std::signal(SIGCHLD, SIG_DFL);
    return outputOpen;
}

// The parser takes a word it does not know for a missing command, and one that begins with "-" for an option. It
// leaves the "--" that ends the options among those words, which is no option either; after it every word is a name.
std::string DescribeParseError(const CLI::App& parser, const CLI::ParseError& error, std::span<char*> arguments)
{
    std::vector<std::string> unknown = parser.remaining(/*recurse=*/true);
    std::erase(unknown, "--");
    const bool namesOnly = std::find(arguments.begin(), arguments.end(), std::string_view("--")) != arguments.end();
    if (!unknown.empty() && namesOnly && !parser.get_subcommands().empty())
    {
        std::string names;
        for (const std::string& name : unknown)
            names.append(names.empty() ? "\"" : ", \"").append(name).append("\"");
        return (unknown.size() == 1 ? std::string("there is one name too many: ")
                                    : "there are " + std::to_string(unknown.size()) + " names too many: ") +
               names;
    }
    if (!unknown.empty() && unknown.front().starts_with('-'))
    {
        const std::string& word = unknown.front();
        const bool mayBeName = !word.starts_with("--") || word.find_first_of("./") != std::string::npos;
        return "there is no option \"" + word + "\"" +
               (mayBeName ? "; \"--\" ends the options, so that a name after it may begin with \"-\"" : "");
    }
    if (!parser.get_subcommands().empty() || unknown.empty())
        return error.what();

    std::string commands;
    for (const CLI::App* command : parser.get_subcommands({}))
        commands.append(commands.empty() ? "" : ", ").append(command->get_name());
    return "there is no command \"" + unknown.front() + "\"; the commands are " + commands;
}

// Runs one command between loading the host's libraries and unloading them.
class HostApp : public KXDllApp
{
public:
    HostApp(std::function<void()> command, bool verbose, bool storesSettings)
        : m_Command(std::move(command)), m_bVerbose(verbose), m_bStoresSettings(storesSettings)
    {
        m_nExitCode = kExitFailure;
    }

    void Run() override
    {
        if (m_bVerbose)
            GetLogManager()->SetCategories(ILogManager::kAllCategories);
        try
        {
            m_Command();
            // Also when nothing on the way looked at the result of the change that failed.
            if (m_bStoresSettings)
                ThrowIfSettingsFailed("not every setting could be stored");
            m_nExitCode = kExitSuccess;
        }
        catch (const Failure& failure)
        {
            m_nExitCode = Report(failure.what(), failure.GetExitCode());
        }
        catch (const std::exception& error)
        {
            Report(error.what(), kExitFailure);
        }
    }

private:
    std::function<void()> m_Command;
    bool m_bVerbose;
    bool m_bStoresSettings;
};

} // namespace

int main(int argc, char** argv)
{
    EndOnInterruption();
    constexpr const char* kNames = "flac, wav, aiff, alac, ape, dsd, mp3 or external";

    std::function<void()> command;
    EncodeRequest request;

    CLI::App parser("Encodes WAVE files through the Orvane encoder plug-in.", "orvane");
    parser.require_subcommand(1)->fallthrough();
    parser.set_version_flag("--version", "orvane " ORVANE_VERSION);
    parser.add_flag("--verbose", request.verbose, "Show the log, and what an encoder's program prints");
    const auto addCommand = [&](const char* name, const char* description, std::function<void()> work) {
        return parser.add_subcommand(name, description)->callback([&command, work] { command = work; });
    };

    CLI::App* encode = addCommand("encode", "Encode a WAVE or RF64 file", [&] { Encode(request); });
    encode->add_option("INPUT", request.input, "A WAVE or RF64 file of integer or floating-point PCM")->required();
    encode->add_option("OUTPUT", request.output, "Without --encoder its extension chooses the format")->required();
    encode->add_option("--encoder", request.encoder, kNames)->type_name("NAME");
    encode->add_option("--set", request.settings, "Change a setting for this run only")
        ->type_name("KEY=VALUE")
        ->allow_extra_args(false);
    encode->add_flag("--force", request.force, "Replace an existing OUTPUT");
    encode->add_flag("--quiet", request.quiet, "Show neither progress nor summary");

    addCommand("list", "Show each encoder's name, extension and settings", ListEncoders);
    addCommand("options", "Open an encoder's options window", [&] { ShowOptions(request.encoder); })
        ->add_option("NAME", request.encoder, kNames)
        ->required();
    addCommand("register", "Register the plug-in's encoders", RegisterPlugin);
    addCommand("unregister", "Remove the encoders' registration and their settings", UnregisterPlugin);

    try
    {
        parser.parse(argc, argv);
    }
    catch (const CLI::Success& helpOrVersion)
    {
        errno = 0;
        parser.exit(helpOrVersion);
        return EndOutput(dynamic_cast<const CLI::CallForVersion*>(&helpOrVersion) ? "the version" : "the help");
    }
    catch (const CLI::ParseError& error)
    {
        return Report(DescribeParseError(parser, error, {argv, static_cast<size_t>(argc)}) + "; see \"orvane --help\"",
                      kExitUsage);
    }

    // The list is all that the command gives; nothing else would show that it was not written.
    if (!NormalizeProcess() && parser.got_subcommand("list"))
        return Report(std::string("cannot write the list: ") + std::strerror(EBADF), kExitFailure);
    CreateProcessInfo();
    return HostApp(command, request.verbose, /*storesSettings=*/!parser.got_subcommand("list")).CommandLineMain();
}
