/*
 * Holds the facts about each dependency and looks them up by id. The getters that take an id all
 * reach Find, directly or through GetName, and Find maps a general id such as MP3_ENCODER to its
 * Mac build before it searches the table. A row's name and version lead to the package, the
 * install folder and the record of what is installed, so an edit to a row can cause a new
 * download.
 */
#include "core/files/KXFileSystem.h"
#include "core/services/Services.h"
#include "encoders/installer/DependencyInstaller.h"

namespace
{

using Installer = DependencyInstaller;

constexpr const wchar_t* kZip = L".zip";
constexpr const wchar_t* kTarXz = L".tar.xz";

struct Dependency
{
    // A plain int, so that kUnknown can hold -1, which no id uses.
    int id;
    // An empty name marks a program without a package: GetInstalledFilename returns its bare file
    // name, such as oggenc, and Install refuses it.
    const wchar_t* name; // Of the package, its folder and its key in the settings store.
    const wchar_t* displayName;
    // Used only as part of a name and not compared as a number, so lowering it makes an installed
    // copy count as missing just as raising it does.
    const wchar_t* version;
    const wchar_t* file; // What callers run or load, below the folder.
    const wchar_t* packageType;
};

// Find returns this row instead of null, so the getters need no test, and its empty name stops an
// install before anything is fetched.
constexpr Dependency kUnknown = {-1, L"", L"", L"", L"", kZip};

// Rows with the same name share one package, folder and record, so their version and package type
// must agree. If LAV_AUDIO alone went to 65, recording it would delete the value lav_v64; the next
// request for LAV_VIDEO would then put version 64 back, and so on in turn. The ids that
// GetPlatformDependency replaces have no row, since no search would reach it.
constexpr Dependency kDependencies[] = {
    {Installer::WINDOWS_MP3_ENCODER, L"mp3_encoder", L"MP3 Encoder", L"2", L"gogo.exe", kZip},
    {Installer::WINDOWS_MPC_ENCODER, L"mpc_encoder", L"MPC Encoder", L"1", L"mpcenc.exe", kZip},
    {Installer::WINDOWS_OGG_ENCODER, L"ogg_encoder", L"OGG Encoder", L"2", L"oggenc2.exe", kZip},
    {Installer::CHROMIUM, L"chromium", L"Chromium", L"17", L"libcef.dll", kTarXz},
    {Installer::CHROMIUM_64, L"chromium64", L"Chromium", L"17", L"libcef.dll", kTarXz},
    {Installer::LAV_SPLITTER, L"lav", L"LAV Splitter", L"64", L"LAVSplitter.ax", kTarXz},
    {Installer::LAV_AUDIO, L"lav", L"LAV Audio Decoder", L"64", L"LAVAudio.ax", kTarXz},
    {Installer::LAV_VIDEO, L"lav", L"LAV Video Decoder", L"64", L"LAVVideo.ax", kTarXz},
    {Installer::LAV_SPLITTER_64, L"lav64", L"LAV Splitter", L"64", L"LAVSplitter.ax", kTarXz},
    {Installer::LAV_AUDIO_64, L"lav64", L"LAV Audio Decoder", L"64", L"LAVAudio.ax", kTarXz},
    {Installer::LAV_VIDEO_64, L"lav64", L"LAV Video Decoder", L"64", L"LAVVideo.ax", kTarXz},
    {Installer::MADVR, L"madvr", L"madVR Video Renderer", L"40", L"madVR64.ax", kTarXz},
    {Installer::MADVR_PROFILES, L"madvr_profiles", L"madVR Profiles", L"2", L"medium.bin", kZip},
    {Installer::AVCODEC_64, L"avcodec64", L"AVCodec", L"21", L"avcodec-kx-58.dll", kTarXz},
    {Installer::MC2XML, L"mc2xml", L"mc2xml", L"3", L"mc2xml.dat", kZip},
    {Installer::AAC_ENCODER, L"aac_encoder", L"AAC External Encoder", L"3", L"qaac.exe", kZip},
    {Installer::LIBBLURAY, L"libbluray", L"libbluray", L"9", L"libbluray-2.dll", kTarXz},
    {Installer::LIBBLURAY_64, L"libbluray64", L"libbluray", L"9", L"libbluray-2.dll", kTarXz},
    {Installer::JAVA, L"java", L"Java", L"2", L"bin\\client\\jvm.dll", kTarXz},
    {Installer::JAVA_64, L"java64", L"Java", L"2", L"bin\\server\\jvm.dll", kTarXz},
    {Installer::LIBASS_64, L"libass64", L"LibASS", L"1", L"libass-9.dll", kTarXz},
    {Installer::MAC_MP3_ENCODER, L"mac_mp3_encoder", L"MP3 Encoder", L"3", L"lame", kZip},
    {Installer::MAC_AVCODEC, L"mac_avcodec", L"AVCodec", L"18", L"libavcodec-kx.58.dylib", kTarXz},
    {Installer::MAC_YOUTUBE_DOWNLOADER, L"mac_youtube-dl", L"YouTube Downloader", L"3", L"youtube-dl", kTarXz},
    {Installer::MAC_LIBASS, L"mac_libass", L"LibASS", L"2", L"libass.9.dylib", kTarXz},
    {Installer::LINUX_MP3_ENCODER, L"linux_mp3_encoder", L"MP3 Encoder", L"1", L"lame", kZip},
    {Installer::LINUX_OGG_ENCODER, L"", L"", L"", L"oggenc", kZip},
    {Installer::LINUX_MPC_ENCODER, L"", L"", L"", L"mpcenc", kZip},
    {Installer::LINUX_AVCODEC, L"linux_avcodec", L"AVCodec", L"13", L"libavcodec-kx.so.58", kTarXz},
    {Installer::LINUX_AVCODEC_64, L"linux_avcodec64", L"AVCodec", L"13", L"libavcodec-kx.so.58", kTarXz},
    {Installer::LINUX_MP3_ENCODER_64, L"linux_mp3_encoder64", L"MP3 Encoder", L"1", L"lame", kZip},
    {Installer::LINUX_MP3_ENCODER_ARM, L"linux_mp3_encoder_arm", L"MP3 Encoder", L"1", L"lame", kZip},
    {Installer::LINUX_AVCODEC_ARM, L"linux_avcodec_arm", L"AVCodec", L"13", L"libavcodec-kx.so.58", kTarXz},
    {Installer::LINUX_CHROMIUM, L"linux_chromium", L"Chromium", L"8", L"libcef.so", kTarXz},
    {Installer::LINUX_CHROMIUM_64, L"linux_chromium64", L"Chromium", L"8", L"libcef.so", kTarXz},
    {Installer::LINUX_CHROMIUM_ARM, L"linux_chromium_arm", L"Chromium", L"8", L"libcef.so", kTarXz},
    {Installer::LINUX_CHROMIUM_ARM64, L"linux_chromium_arm64", L"Chromium", L"8", L"libcef.so", kTarXz},
    {Installer::LINUX_MP3_ENCODER_ARM64, L"linux_mp3_encoder_arm64", L"MP3 Encoder", L"1", L"lame", kZip},
    {Installer::LINUX_AVCODEC_ARM64, L"linux_avcodec_arm64", L"AVCodec", L"13", L"libavcodec-kx.so.58", kTarXz},
    {Installer::LINUX_YOUTUBE_DOWNLOADER, L"linux_youtube-dl", L"YouTube Downloader", L"3", L"youtube-dl", kTarXz},
    {Installer::LINUX_LIBASS, L"linux_libass", L"LibASS", L"1", L"libass.so.9", kTarXz},
    {Installer::LINUX_LIBASS_64, L"linux_libass64", L"LibASS", L"1", L"libass.so.9", kTarXz},
    {Installer::LINUX_LIBASS_ARM, L"linux_libass_arm", L"LibASS", L"1", L"libass.so.9", kTarXz},
    {Installer::LINUX_LIBASS_ARM64, L"linux_libass_arm64", L"LibASS", L"1", L"libass.so.9", kTarXz},
};

const Dependency& Find(DependencyInstaller::DEPENDENCIES id)
{
    for (const Dependency& dependency : kDependencies)
    {
        // Mapping here lets the getters take a general id. A Mac id maps to itself, so an id that
        // the caller has already mapped gives the same row.
        if (dependency.id == DependencyInstaller::GetPlatformDependency(id))
            return dependency;
    }
    return kUnknown;
}

} // namespace

DependencyInstaller::DEPENDENCIES DependencyInstaller::GetPlatformDependency(DEPENDENCIES id)
{
    // Ids for a certain platform, Windows and Linux ones included, pass unchanged. A new general
    // id needs a case here and a row for the id it turns into.
    switch (id)
    {
    case MP3_ENCODER:
        return MAC_MP3_ENCODER;
    case AVCODEC:
        return MAC_AVCODEC;
    case YOUTUBE_DOWNLOADER:
        return MAC_YOUTUBE_DOWNLOADER;
    case LIBASS:
        return MAC_LIBASS;
    default:
        return id;
    }
}

KXString DependencyInstaller::GetName(DEPENDENCIES id)
{
    return Find(id).name;
}

KXString DependencyInstaller::GetPackageName(DEPENDENCIES id, bool translated)
{
    // Without translation this is the package name, such as mac_libass, and not the display name
    // LibASS.
    return translated ? TranslateString(Find(id).displayName) : GetName(id);
}

KXString DependencyInstaller::GetCurrentVersion(DEPENDENCIES id)
{
    return Find(id).version;
}

KXString DependencyInstaller::GetFileName(DEPENDENCIES id)
{
    return Find(id).file;
}

KXString DependencyInstaller::GetDependencyPackageType(DEPENDENCIES id)
{
    return Find(id).packageType;
}

KXString DependencyInstaller::GetVersionedName(DEPENDENCIES id, const KXString& version)
{
    // Names both the package file and the value in the record: MAC_LIBASS with version 2 gives
    // mac_libass_v2.
    return GetName(id) + L"_v" + version;
}

KXString DependencyInstaller::GetInstallBaseDirectory()
{
    // Packages are downloaded straight into this folder, beside the install folders, so clearing
    // an install folder leaves the new package in place.
    KXString folder = KXFileSystem::GetDirectoryAppdataKX();
    folder.AddDirectory(L"Plugins");
    return folder;
}

KXString DependencyInstaller::GetInstallDirectory(DEPENDENCIES id)
{
    KXString folder = GetInstallBaseDirectory();
    // The folder name has no version in it, so a new version takes the place of the old one.
    folder.AddDirectory(GetName(id));
    return folder;
}
