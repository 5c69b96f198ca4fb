#pragma once

#include "core/threads/KXGlobalSingleLock.h"

class IKXGraphCallback;

// Finds, and installs on demand, the outside programs and libraries that the host's modules share.
class DependencyInstaller
{
public:
    // Other modules use the same numbers.
    enum DEPENDENCIES : int
    {
        MP3_ENCODER = 0, // Stands for MAC_MP3_ENCODER.
        WINDOWS_MP3_ENCODER = 1,
        WINDOWS_MPC_ENCODER = 2,
        WINDOWS_OGG_ENCODER = 3,
        CHROMIUM = 4,
        CHROMIUM_64 = 5,
        LAV_SPLITTER = 6,
        LAV_AUDIO = 7,
        LAV_VIDEO = 8,
        LAV_SPLITTER_64 = 9,
        LAV_AUDIO_64 = 10,
        LAV_VIDEO_64 = 11,
        MADVR = 12,
        MADVR_PROFILES = 13,
        AVCODEC = 14, // Stands for MAC_AVCODEC.
        AVCODEC_64 = 15,
        MC2XML = 16,
        AAC_ENCODER = 17,
        LIBBLURAY = 18,
        LIBBLURAY_64 = 19,
        JAVA = 20,
        JAVA_64 = 21,
        YOUTUBE_DOWNLOADER = 22, // Stands for MAC_YOUTUBE_DOWNLOADER.
        LIBASS = 23,             // Stands for MAC_LIBASS.
        LIBASS_64 = 24,
        MAC_MP3_ENCODER = 25,
        MAC_AVCODEC = 26,
        MAC_YOUTUBE_DOWNLOADER = 27,
        MAC_LIBASS = 28,
        LINUX_MP3_ENCODER = 29,
        LINUX_OGG_ENCODER = 30,
        LINUX_MPC_ENCODER = 31,
        LINUX_AVCODEC = 32,
        LINUX_AVCODEC_64 = 33,
        LINUX_MP3_ENCODER_64 = 34,
        LINUX_MP3_ENCODER_ARM = 35,
        LINUX_AVCODEC_ARM = 36,
        LINUX_CHROMIUM = 37,
        LINUX_CHROMIUM_64 = 38,
        LINUX_CHROMIUM_ARM = 39,
        LINUX_CHROMIUM_ARM64 = 40,
        LINUX_MP3_ENCODER_ARM64 = 41,
        LINUX_AVCODEC_ARM64 = 42,
        LINUX_YOUTUBE_DOWNLOADER = 43,
        LINUX_LIBASS = 44,
        LINUX_LIBASS_64 = 45,
        LINUX_LIBASS_ARM = 46,
        LINUX_LIBASS_ARM64 = 47,
    };

    DependencyInstaller() = delete;

    // The full path of the program or library, or an empty text. With `install` a missing one is downloaded, which
    // blocks, as does waiting for another process that is installing. Where the install fails, `failure` tells why in
    // words for the user; it stays empty where there is no package to install or no address to take it from.
    static KXString GetInstalledFilename(DEPENDENCIES id, bool install, IKXGraphCallback* = nullptr,
                                         KXString* failure = nullptr);

    // Replaces the folder's content by the package. An address that ends in "#sha256=" and a digest must give exactly
    // that package; any other must be a local path or HTTPS.
    static bool Install(DEPENDENCIES id, KXString version, KXString folder, KXString& path,
                        KXString* failure = nullptr);
    static bool DeleteOld(DEPENDENCIES id, const KXString& folder);
    static bool RenamePreservedFiles(bool before, DEPENDENCIES id, const KXString& folder);

    // Held by whoever checks and then changes an installation, in any process.
    static KXGlobalSingleLock Lock();

    // Remembers the folder, which ends with "/", as holding the current version. It is only ever read from there.
    static bool RecordInstallation(DEPENDENCIES id, const KXString& folder);

    // An unknown id has empty texts, and the package type ".zip".
    static KXString GetName(DEPENDENCIES id);
    static KXString GetPackageName(DEPENDENCIES id, bool translated);
    static KXString GetCurrentVersion(DEPENDENCIES id);
    static KXString GetFileName(DEPENDENCIES id);
    static KXString GetDependencyPackageType(DEPENDENCIES id);
    static KXString GetVersionedName(DEPENDENCIES id, const KXString& version);
    static KXString GetInstallBaseDirectory();
    static KXString GetInstallDirectory(DEPENDENCIES id);

    // The build of a dependency that this plug-in uses.
    static DEPENDENCIES GetPlatformDependency(DEPENDENCIES id);
};
