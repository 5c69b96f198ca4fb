#pragma once

#include "audio/CAudioFormat.h"
#include "core/app/KXLoadLibrary.h"
#include "core/threads/KXLock.h"
#include "encoders/IKXEncoder.h"
#include "encoders/Registration.h"

#include <memory>

class CEncoderPluginFileBasedEncodingEmulator;
class COptionsHelper;

// A host's handle of one registered encoder: it loads the library, drives the encoder and keeps its settings.
class CEncoderPlugin
{
public:
    enum EResults : int
    {
        kAccepted = 0,
        kRefused = -1, // The reason may be in "Last Error".
        kNotOpen = 8,
    };

    // Serialises the loading of libraries and the creation of encoders.
    static inline constinit KXLock s_LockEncoderCreation;

    // Loads nothing yet. A context names a set of stored settings of its own.
    explicit CEncoderPlugin(const KXString& name, const KXString& context = {});
    virtual ~CEncoderPlugin();

    const KXString& GetName() const { return m_strName; }
    IKXEncoder* GetEncoder() const { return m_pEncoder.get(); }

    // The registration, or null when there is none of our interface version.
    std::unique_ptr<COptionsHelper> GetOptionsAllUsers() const;

    // Creates the encoder with its stored settings. Without `force` an open one stays, and the answer is false.
    bool Open(IKXEncoderCallback* callback, bool force);
    void Close();

    // Opens a closed plug-in, without a callback.
    KXString GetInfo(const wchar_t* key);
    void SetInfo(const wchar_t* key, const wchar_t* value);

    // Applies a settings string and stores it. False when it could not be stored.
    bool SetOptions(const KXString& settings);
    // The settings string as it is stored, without the values that the encoder takes where none is stored.
    KXString LoadSettings() const;
    // Stores what changed from `before` to `after`, both whole with the encoder's defaults, into the settings as they
    // are stored now, in one step against the store. Every other value keeps its stored bytes, whatever they are, and
    // none is stored that the encoder only takes by default. For a change that the user is told of: the answer is one
    // line on why it could not be stored, empty when it is.
    KXString StoreSettingsChange(const KXString& before, const KXString& after) const;

    // Without `keepDestinationName` a name that is taken is counted on: "Song (1).flac".
    bool SetFilenamesInEncoder(const KXString& source, KXString destination, bool keepDestinationName,
                               bool addOutputExtension);

    // The format to start the encoder with for audio whose speakers the mask names, or 0 where none does. Apple
    // Lossless stores channels in an order of its own, which it takes from the speakers; the other encoders take the
    // plain form, and some refuse the extensible one.
    CAudioFormat GetFormatToHand(const CAudioFormat& format, uint32_t channelMask) const;

    // A null format means CD audio.
    int InitBufferInput(const KXString& destination, bool keepDestinationName, const tWAVEFORMATEX* format, bool,
                        int64_t totalBytes, bool addOutputExtension);
    int EncodeBuffer(unsigned char* data, int bytes);
    bool FinishBufferInput();

    // Encodes a WAVE file in the background, reporting to the callback of Open. An encoder that takes only buffers is
    // fed by an emulator.
    bool StartFileInput(const KXString& source, const KXString& destination, bool keepDestinationName,
                        bool addOutputExtension);
    // The callback hears of the end before this returns.
    void StopFileInput();

private:
    KXString GetSettingsValueName() const;

    KXString m_strName;
    KXString m_strLibraryPath;
    int m_nIndex = 0;
    KXString m_strContext;
    KXString m_strSettings;
    KXLoadLibrary m_Library;
    std::unique_ptr<IKXEncoder> m_pEncoder;
    std::unique_ptr<CEncoderPluginFileBasedEncodingEmulator> m_pEmulator;
    IKXEncoderCallback* m_pCallback = nullptr;
};
