/*
 * Unpacks a zip or tar archive entry by entry through libarchive, which is loaded at run time.
 * Unpack opens the archive, then reads one header after another and hands each to UnpackEntry,
 * which turns it into a call on a single ConfinedFolder, where the names are checked. The first
 * entry that fails ends the run, and what was unpacked before it stays on disk.
 */
#include "host/tools/Archive.h"

#include "core/app/CLogHelper.h"
#include "host/tools/ConfinedFolder.h"

#include <archive.h>
#include <archive_entry.h>
#include <dlfcn.h>
#include <memory>

// A function of libarchive, which must be loaded.
#define LIBARCHIVE(name) reinterpret_cast<decltype(&archive_##name)>(dlsym(GetLibArchive(), "archive_" #name))

namespace
{

constexpr size_t kReadBlockBytes = 1 << 16;

// No special bits, and only the user may write.
constexpr mode_t kKeptPermissions = 0755;
constexpr mode_t kOwnerReadWrite = 0600;

// It brings a dozen libraries with it, so only an unpack loads it; some of them cannot be unloaded.
void* GetLibArchive()
{
    // Set once per process, so a failed load is not tried again and later unpacks fail as well.
    static void* const s_hLibrary = dlopen("libarchive.so.13", RTLD_LAZY | RTLD_NODELETE);
    return s_hLibrary;
}

const char* FirstOf(const char* preferred, const char* other)
{
    return preferred ? preferred : other;
}

bool UnpackEntry(archive* reader, archive_entry* entry, const std::string& name, const ConfinedFolder& folder)
{
    // Asked before the type, because the entry of a hard link may also call itself a regular file,
    // and the switch would then make a new file instead of a link.
    if (const char* existing = FirstOf(LIBARCHIVE(entry_hardlink)(entry), LIBARCHIVE(entry_hardlink_utf8)(entry)))
        return folder.MakeHardLink(name, existing);

    switch (LIBARCHIVE(entry_filetype)(entry))
    {
    case AE_IFDIR:
        return folder.MakeFolder(name);
    case AE_IFLNK:
    {
        const char* target = FirstOf(LIBARCHIVE(entry_symlink)(entry), LIBARCHIVE(entry_symlink_utf8)(entry));
        return target && folder.MakeSymbolicLink(name, target);
    }
    case AE_IFREG:
    {
        // A mode of 04777 becomes 0755 and 0444 becomes 0644, before the umask is applied.
        Descriptor file = folder.MakeFile(name, (LIBARCHIVE(entry_perm)(entry) & kKeptPermissions) | kOwnerReadWrite);
        // Closing is part of the result, since a lost write may be reported only then.
        return file && LIBARCHIVE(read_data_into_fd)(reader, file.Get()) == ARCHIVE_OK && file.Close();
    }
    // Devices, pipes and sockets end up here, and refusing one ends the whole unpack.
    default:
        return false;
    }
}

} // namespace

bool Archive::Unpack(const wchar_t* archivePath, const wchar_t* folderPath)
{
    const auto fail = [&](const char* subject, const char* reason) {
        CLogHelper(LOG_CATEGORY_CORE, "Archive::Unpack").Log("%s: %s: %s", archivePath, subject, reason);
        return false;
    };
    // Has to come first: the LIBARCHIVE calls below go through pointers looked up in the loaded
    // library.
    if (!GetLibArchive())
        return fail("libarchive", "not installed");

    const std::unique_ptr<archive, decltype(&archive_read_free)> reader(LIBARCHIVE(read_new)(), LIBARCHIVE(read_free));
    const auto getReason = [&] { return FirstOf(LIBARCHIVE(error_string)(reader.get()), "refused or not writable"); };

    // Without a name libarchive would read standard input.
    const std::string file = KXString(archivePath).ToFileSystemName();
    if (!reader || file.empty())
        return false;
    LIBARCHIVE(read_support_format_zip)(reader.get());
    LIBARCHIVE(read_support_format_tar)(reader.get());
    LIBARCHIVE(read_support_filter_xz)(reader.get());
    LIBARCHIVE(read_support_filter_gzip)(reader.get());
    if (LIBARCHIVE(read_open_filename)(reader.get(), file.c_str(), kReadBlockBytes) != ARCHIVE_OK)
        return fail("opening", getReason());

    const ConfinedFolder folder(KXString(folderPath).ToFileSystemName());
    for (archive_entry* entry = nullptr;;)
    {
        // A warning here is about a name that the locale cannot express.
        const int result = LIBARCHIVE(read_next_header)(reader.get(), &entry);
        if (result == ARCHIVE_EOF)
            return true;
        if (result != ARCHIVE_OK && result != ARCHIVE_WARN)
            return fail("reading", getReason());

        const char* name = FirstOf(LIBARCHIVE(entry_pathname)(entry), LIBARCHIVE(entry_pathname_utf8)(entry));
        if (!name || !UnpackEntry(reader.get(), entry, name, folder))
            return fail(FirstOf(name, "an entry"), getReason());
    }
}
