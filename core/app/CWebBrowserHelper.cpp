#include "core/app/CWebBrowserHelper.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

bool CWebBrowserHelper::GotoURL(KXString url)
{
    if (url.Find(L"://") < 0)
        url = L"http://" + url;
    if (url.BeginsWith(L'-'))
        return false;

    // The opener may live as long as the browser, so a shell leaves it behind. The address is never shell text.
    const char* script = "command -v xdg-open >/dev/null && { xdg-open \"$1\" >/dev/null 2>&1 & }";
    const std::string address = url.ToUTF8();
    const char* arguments[] = {"sh", "-c", script, "sh", address.c_str(), nullptr};
    pid_t shell = 0;
    if (posix_spawn(&shell, "/bin/sh", nullptr, nullptr, const_cast<char**>(arguments), environ) != 0)
        return false;

    int status = 0;
    return TEMP_FAILURE_RETRY(waitpid(shell, &status, 0)) == shell && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
