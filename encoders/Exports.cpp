// The plug-in's boundary. No exception gets past these functions.

#include "core/app/COptionsHelper.h"
#include "core/app/KXApp.h"
#include "core/files/KXFileSystem.h"
#include "core/services/IKXProductInfo.h"
#include "core/services/Services.h"
#include "encoders/AIFFEncoder.h"
#include "encoders/CApeEncoder.h"
#include "encoders/CDSDEncoderPlugin.h"
#include "encoders/CExternalEncoder.h"
#include "encoders/CFlacEncoder.h"
#include "encoders/CMp3Encoder.h"
#include "encoders/CWavEncoder.h"
#include "encoders/KXALACEncoder.h"

namespace
{

// Adds nothing to KXDllApp; Attach and Detach drive its one object through DllMain.
class KXEncoderApp : public KXDllApp
{};

// This file is linked first, so the application object is the first static object to be built.
KXEncoderApp theApp;

// The work's result, or zero when it throws.
template <class Work>
auto Contained(Work work) -> decltype(work())
{
    try
    {
        return work();
    }
    catch (...)
    {
        // Value-initializes whatever type the work returns: false for an encoder's step, null for
        // GetInfo and CreateEncoder, 0 for Attach.
        return {};
    }
}

// An encoder that runs out of memory fails the call, instead of throwing into a host that may not know exceptions.
template <class Base>
class ContainedEncoder final : public Base
{
public:
    using Base::Base;
    // A thread of the encoder must be gone before the object begins to lose its type.
    ~ContainedEncoder() override { StopFileBased(); }

    // The call names Base explicitly, here and in the overrides below. Without that, virtual
    // dispatch would lead back to this override and recurse without end.
    bool StartFileBased() override
    {
        return Contained([&] { return Base::StartFileBased(); });
    }
    bool StopFileBased() override
    {
        return Contained([&] { return Base::StopFileBased(); });
    }
    bool StartBufferBased(const tWAVEFORMATEX* format, int64_t totalBytes) override
    {
        return Contained([&] { return Base::StartBufferBased(format, totalBytes); });
    }
    bool EncodeBufferBased(unsigned char* data, int bytes) override
    {
        return Contained([&] { return Base::EncodeBufferBased(data, bytes); });
    }
    bool FinishBufferBased() override
    {
        return Contained([&] { return Base::FinishBufferBased(); });
    }
    bool Options() override
    {
        return Contained([&] { return Base::Options(); });
    }
    bool Verify() override
    {
        return Contained([&] { return Base::Verify(); });
    }
    // A throw turns into null, which a host can tell from the empty string that answers an unknown
    // key.
    wchar_t* GetInfo(const wchar_t* key) override
    {
        return Contained([&] { return Base::GetInfo(key); });
    }
    bool SetInfo(const wchar_t* key, const wchar_t* value) override
    {
        return Contained([&] { return Base::SetInfo(key, value); });
    }
};

// Without product information every feature counts as absent.
bool GetHasFeature(PRODUCT_FEATURES feature)
{
    IKXProductInfo* product = GetProductInfo();
    return product && product->GetFeature(feature);
}

// Gives null both for an index that has no encoder, such as 1 or 5, and for one whose product
// feature is absent, so callers treat the two alike. Otherwise the caller owns the result.
IKXEncoder* NewEncoder(int index, IKXEncoderCallback* callback)
{
    switch (index)
    {
    case ENCODER_INDEX_APE:
        return GetHasFeature(PRODUCT_FEATURE_APE_ENCODER) ? new ContainedEncoder<CApeEncoder>(callback) : nullptr;
    case ENCODER_INDEX_WAV:
        return new ContainedEncoder<CWavEncoder>(callback);
    case ENCODER_INDEX_MP3:
        return new ContainedEncoder<CMp3Encoder>(callback);
    case ENCODER_INDEX_EXTERNAL:
        return new ContainedEncoder<CExternalEncoder>(callback);
    case ENCODER_INDEX_FLAC:
        return new ContainedEncoder<CFlacEncoder>(callback);
    case ENCODER_INDEX_AIFF:
        return new ContainedEncoder<AIFFEncoder>(callback);
    case ENCODER_INDEX_ALAC:
        return new ContainedEncoder<KXALACEncoder>(callback);
    case ENCODER_INDEX_DSD:
        return GetHasFeature(PRODUCT_FEATURE_DSD_ENCODER) ? new ContainedEncoder<CDSDEncoderPlugin>(callback) : nullptr;
    default:
        return nullptr;
    }
}

KXString GetInfo(IKXEncoder& encoder, const wchar_t* key)
{
    KXString text;
    // The encoder's string belongs to its caller, so it is released here once the text is taken.
    text.FromBSTR(encoder.GetInfo(key), /*free=*/true);
    return text;
}

void WriteRegistration(const KXString& name, int index, const KXString& extension)
{
    using namespace EncoderRegistration;

    COptionsHelper key(GetKey(name), /*allUsers=*/true);
    // Clears the key before the values are written, so that nothing from an earlier registration
    // lingers among them.
    key.DeleteAll();
    key.Set(kInterfaceVersion, kEncoderInterfaceVersion);
    key.Set(L"Company", ORVANE_COMPANY);
    key.Set(kPath, KXFileSystem::GetFilenameInstance());
    // Together with the path, this leads back to the encoder: the path names the module, and the
    // index is what CreateEncoder takes.
    key.Set(kIndex, index);
    key.Set(L"Version", ORVANE_VERSION);
    key.Set(L"Ext", extension);
    key.Set(L"URL", ORVANE_URL);
    key.Set(L"Copyright", ORVANE_COPYRIGHT);
    key.Set(kDescription, L"Orvane main encoder plug-ins.");
}

void DeleteRegistration(const KXString& name)
{
    // Registration writes for all users only, but removal covers the current user's entries as
    // well.
    for (const bool allUsers : {true, false})
        COptionsHelper(EncoderRegistration::kRootKey, allUsers).DeleteChild(name);
}

int Register(bool add)
{
    // ENCODER_INDEX_COUNT follows the highest index, 11, and so is 12: a bound for the loop, not
    // the number of encoders. The gaps in the numbering are passed over below, where no encoder
    // means no name.
    for (int index = 0; index < ENCODER_INDEX_COUNT; ++index)
    {
        // Made only to be asked for its name and extension, and destroyed at the end of the pass.
        // It runs nothing, so it needs no callback.
        const std::unique_ptr<IKXEncoder> encoder(NewEncoder(index, nullptr));
        const KXString name = encoder ? GetInfo(*encoder, EncoderInfo::kDisplayName) : KXString();
        if (name.IsEmpty())
            continue;
        if (add)
            WriteRegistration(name, index, GetInfo(*encoder, EncoderInfo::kExtension));
        else
            DeleteRegistration(name);
    }
    return 0;
}

} // namespace

KX_EXPORT int Attach(HINSTANCE instance)
{
    return Contained([&] { return theApp.DllMain(instance, DLL_PROCESS_ATTACH, nullptr); });
}

KX_EXPORT int Detach()
{
    return Contained([] { return theApp.DllMain({}, DLL_PROCESS_DETACH, nullptr); });
}

KX_EXPORT IKXEncoder* CreateEncoder(int index, IKXEncoderCallback* callback)
{
    // The overrides of ContainedEncoder guard an encoder only once it exists. A throw from its
    // allocation or constructor is caught here and gives the host null.
    return Contained([&] { return NewEncoder(index, callback); });
}

KX_EXPORT int DllRegisterServer()
{
    return Contained([] { return Register(/*add=*/true); });
}

KX_EXPORT int DllUnregisterServer()
{
    return Contained([] { return Register(/*add=*/false); });
}
