#pragma once

// The doorway to the host's libraries. Whatever is absent gives null, an empty text or 0, and is no error.

#include "core/services/NativeWindow.h"
#include "core/text/KXString.h"

#include <cstdint>

class IFontManager;
class IGlobalLockManager;
class IKXArchive;
class IKXAudioPlayerDSPCore;
class IKXAudioPlayerFormatConverter;
class IKXAudioPlayerInputProcessor;
class IKXDateTimeHelper;
class IKXFileSystemManager;
class IKXImage;
class IKXImageCache;
class IKXMessageBoxHelper;
class IKXProductInfo;
class IKXReader;
class IKXSkinning;
class IKXSmallIconHelper;
class IKXTools;
class IKXUI;
class IKXZLib;
class ILogManager;
class IMainThreadMessageManager;
class IOptionsHelper;
class IStringHelper;
enum VQ_COLORS : int;

IKXTools* GetKXTools(bool load = true, const wchar_t* folder = nullptr);

// Loads the tools library and its product information. A failure goes to standard error with `reportError`.
bool LoadProductInfo(const KXString& productName, bool reportError, bool exitOnFailure, bool reload,
                     const wchar_t* parameter, int loadedValue);

// These never load the tools library. The host owns the services; without `create` it gives only one that exists.
IKXProductInfo* GetProductInfo(bool create = true);
IStringHelper* GetStringHelper(bool create = true);
IGlobalLockManager* GetGlobalLockManager(bool create = true);
IKXSkinning* GetKXSkinning(bool create = true);
ILogManager* GetLogManager(bool create = true);
IKXMessageBoxHelper* GetKXMessageBoxHelper(bool create = true);
IKXSmallIconHelper* GetKXSmallIconHelper(bool create = true);
IMainThreadMessageManager* GetMainThreadMessageManager(bool create = true);
IKXDateTimeHelper* GetDateTimeHelper(bool create = true);
IKXFileSystemManager* GetFileSystemManager(bool create = true);
IKXUI* GetKXUI(bool create = true);

// The first two differ: a `KXString` variable is translated in place.
void TranslateString(KXString& text);
[[nodiscard]] KXString TranslateString(const wchar_t* text);
void TranslateStringOnDraw(KXString& text, NSWindow* window);

uint32_t GetKXColor(VQ_COLORS color, const wchar_t* name = nullptr);
KXString GetProductInfoDependencyURL(const wchar_t* package, const wchar_t* version, const wchar_t* packageType);
void UpdateOptionsHelperTokenReplacer();

// These load their library on first use. The caller owns what is created, and lets go of it before the last detach.
IOptionsHelper* CreateOptionsHelperName(const wchar_t* keyPath, bool allUsers);
IKXZLib* CreateZLib();
IKXArchive* CreateLibArchive();
IKXImage* CreateKXImage();
IFontManager* GetFontManager();
IKXImageCache* GetImageCache();
IKXReader* CreateGenericReader(const wchar_t* name);
IKXAudioPlayerInputProcessor* CreateKXAudioPlayerInputProcessor(int type, IKXAudioPlayerDSPCore* core);
IKXAudioPlayerFormatConverter* CreateKXAudioPlayerFormatConverter();
