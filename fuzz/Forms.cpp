// The text forms that come back from storage: an encoder's settings string, the save form and the XML forms. The input
// is a list of UTF-8 texts with zero bytes between them. The first is read as each form, and what came of it must
// survive being written and read again. So must all of them when they are taken as names and values.

#include "core/containers/KXPropertyMap.h"
#include "core/containers/KXStringArray.h"
#include "core/files/KXFilename.h"
#include "encoders/CApeEncoder.h"
#include "encoders/CDSDEncoderPlugin.h"
#include "encoders/CExternalEncoder.h"
#include "encoders/CFlacEncoder.h"
#include "encoders/CMp3Encoder.h"
#include "fuzz/Support.h"

#include <algorithm>

namespace
{

constexpr const wchar_t* kRoot = L"Settings";
constexpr double kVersion = 1.0;
constexpr int kStringArrayVersion = 1;

// Gives at least one text, since the loop body runs before the test: an empty input becomes one
// empty text. The checks rely on that when they take texts[0].
KXStringArray SplitInput(std::string_view input)
{
    KXStringArray texts;
    do
    {
        const std::string_view bytes = input.substr(0, input.find('\0'));
        texts.Add(KXString(bytes));
        // Drops the text and its zero byte. The last text may have no zero byte, and the minimum
        // then keeps the cut within the input. "a\0b" gives "a" and "b", while "a\0" gives only
        // "a".
        input.remove_prefix(std::min(bytes.size() + 1, input.size()));
    } while (!input.empty());
    return texts;
}

// Derives from the encoder under test so that the checks can read its parsed `m_Settings`. The
// base depends on the template parameter, so its members are found only through `this->`.
template <class Encoder>
class CSettingsHolder : public Encoder
{
public:
    explicit CSettingsHolder(const KXString& settings) : Encoder(nullptr)
    {
        Require(this->SetInfo(EncoderInfo::kSettings, settings), "the settings were refused");
    }

    const KXPropertyMap& GetSettings() const { return this->m_Settings; }

    KXString Ask(const wchar_t* key)
    {
        KXString answer;
        answer.FromBSTR(this->GetInfo(key), /*free=*/true);
        return answer;
    }
};

template <class Encoder>
void CheckSettings(const KXStringArray& texts)
{
    CSettingsHolder<Encoder> encoder(texts[0]);
    // The answers are dropped: it is enough that the encoder can work them out from whatever
    // settings the input gave.
    for (const wchar_t* key : {EncoderInfo::kExtension, EncoderInfo::kEstimatedBitrate, EncoderInfo::kConfigurable})
        encoder.Ask(key);
    // The numbered names keep equal texts from replacing one another, so each text has to survive
    // as a value of the settings string.
    for (int index = 0; index < texts.GetCount(); index++)
        encoder.SetSetting(KXFormatString(L"Text%d", index), texts[index]);

    const CSettingsHolder<Encoder> again(encoder.Ask(EncoderInfo::kSettings));
    Require(again.GetSettings().CompareProperties(encoder.GetSettings()), "the settings changed");
}

// Takes the properties through both stored forms and compares each result with the original. The
// save form must also be read to its very end, so `position` has to stop at the length of the
// text.
void CheckProperties(const KXPropertyMap& properties)
{
    KXString saved;
    properties.SaveProperties(saved);
    KXPropertyMap loaded;
    int position = 0;
    loaded.LoadProperties(saved, position);
    Require(loaded.CompareProperties(properties) && position == saved.GetLength(), "the save form changed them");

    // An empty map has to make the round trip too, so it is written out like the others.
    const KXString xml = properties.SavePropertiesXML(kRoot, /*emptyIfNone=*/false, kVersion);
    Require(loaded.LoadPropertiesXML(xml, kRoot, kVersion), "the XML form was refused");
    Require(loaded.CompareProperties(properties), "the XML form changed them");
}

void CheckPropertyMaps(const KXStringArray& texts)
{
    KXPropertyMap properties;
    properties.LoadProperties(texts[0]);
    CheckProperties(properties);

    const bool accepted = properties.LoadPropertiesXML(texts[0], kRoot, kVersion);
    // The map still held what the first load gave it, so a refusal has to clear the old properties
    // as well.
    Require(accepted || properties.IsEmpty(), "a refused text left properties");
    CheckProperties(properties);

    // Each text is the name for the one after it, and the last wraps round: a, b, c give a=b, b=c,
    // c=a. A single text is its own value.
    for (int index = 0; index < texts.GetCount(); index++)
        properties.SetProperty(texts[index], texts[(index + 1) % texts.GetCount()]);
    CheckProperties(properties);
}

// Writes the array's stored form by hand, as version, count and strings, so this order must stay
// the one that KXStringArray::Load reads.
void CheckStringArray(const KXStringArray& texts)
{
    KXString saved;
    saved.SaveInt(kStringArrayVersion);
    saved.SaveInt(texts.GetCount());
    for (const KXString& text : texts)
        saved.SaveString(text);
    KXStringArray loaded;
    Require(loaded.Load(saved) && std::ranges::equal(loaded, texts), "the strings changed");

    // The input may claim any count. Whether it is accepted does not matter, but it must not yield
    // more strings than it has characters.
    loaded.Load(texts[0]);
    Require(loaded.GetCount() <= texts[0].GetLength(), "strings came from nowhere");
}

// The reader that cuts values off is the more lenient one, and agrees wherever the other succeeds.
void CheckSavedValues(const KXString& text)
{
    KXString rest = text;
    KXString value;
    // `position` moves through `text` while `rest` loses the same values from its front, so after
    // each step what is left of both must be equally long.
    for (int position = 0; text.LoadStringFast(position, value);)
        Require(rest.LoadString() == value && rest.GetLength() == text.GetLength() - position, "the readers differ");

    // `rest` now starts where the faster reader gave up. LoadInt must shorten it exactly when
    // GetIsSave sees a saved value there.
    const KXString before = rest;
    rest.LoadInt();
    Require((rest != before) == KXString::GetIsSave(before), "a value was not cut off");
}

void CheckFilename(const KXFilename& name)
{
    const KXFilename again(name.GetFilenameWithProperties());
    Require(again.GetFilename() == name.GetFilename(), "the file name changed");
    Require(again.GetProperties().CompareProperties(name.GetProperties()), "the file name's properties changed");
}

void CheckEscapes(const KXString& text)
{
    KXString html = text;
    html.Htmlify(KXString::kHtmlApostrophe | KXString::kHtmlQuote | KXString::kHtmlControls);
    html.Dehtmlify();
    Require(html == text, "the entities changed the text");

    // A second pass decodes entities that the input itself spelled out. The two lengths differ if
    // one of them put a NUL inside the string.
    html.Dehtmlify();
    Require(html.GetLength() == KXString::GetLength(html), "an entity gave a NUL");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const KXStringArray texts = SplitInput({reinterpret_cast<const char*>(data), size});
    CheckSettings<CApeEncoder>(texts);
    CheckSettings<CDSDEncoderPlugin>(texts);
    CheckSettings<CExternalEncoder>(texts);
    CheckSettings<CFlacEncoder>(texts);
    CheckSettings<CMp3Encoder>(texts);
    CheckPropertyMaps(texts);
    CheckStringArray(texts);
    CheckSavedValues(texts[0]);
    CheckFilename(texts[0]);
    // The same text again, this time taken literally.
    CheckFilename(KXFilename::FromLiteral(texts[0]));
    CheckEscapes(texts[0]);
    return 0;
}
