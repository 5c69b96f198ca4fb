// Another process of the same user.
//   tools_guest count NAME   stores values under its own key, and adds 1 to a shared one while it holds the lock
//   tools_guest hold NAME    takes the lock of that name, says so, and waits to be killed
//   tools_guest merge NAME   as an options window's OK, 100 times: reads the settings text, sets NAME in it to the
//                            round's number and writes it back, in one step

#include "core/app/COptionsHelper.h"
#include "core/app/CProcessInfo.h"
#include "core/containers/KXStringArray.h"
#include "core/threads/KXGlobalSingleLock.h"
#include "tests/support/Host.h"

#include <cstdio>
#include <unistd.h>

int main(int, char** arguments)
{
    const test::Host host;
    const KXString name(arguments[2]);
    if (arguments[1] == std::string_view("hold"))
    {
        const KXGlobalSingleLock lock(name, -1, 1);

        // A killed process cannot tidy up.
        KXSharedMemory::s_Remove(CProcessInfo::s_GetBlockName());
        std::puts("held");
        std::fflush(stdout);
        pause();
    }

    if (arguments[1] == std::string_view("merge"))
    {
        COptionsHelper key(L"Merged");
        for (int round = 1; round <= 100; ++round)
        {
            const bool stored = key.Transact([&] {
                KXStringArray items;
                items.InitFromList(key.Get(L"Settings", KXString()), L"|");
                items.RemoveString(name + L'=' + KXIntString(round - 1), /*caseSensitive=*/true);
                items.Add(name + L'=' + KXIntString(round));
                return key.Set(L"Settings", items.GetList(L'|')) != 0;
            });
            if (!stored)
                return 1;
        }
        return 0;
    }

    COptionsHelper own(L"Guests\\" + name);
    for (int value = 1; value <= 20; ++value)
    {
        if (!own.Set(L"Value", value) || own.Get(L"Value", 0) != value)
            return 1;
    }

    const KXGlobalSingleLock lock(L"Counter", 60'000, 1);
    COptionsHelper shared(L"Guests");
    return lock.m_bLocked && shared.Set(L"Count", shared.Get(L"Count", 0) + 1) ? 0 : 1;
}
