/*
 * Small helpers for counted labels, message boxes and unpacking archives; the last two give up
 * quietly when the host does not supply the service.
 */
#include "core/app/HostHelpers.h"

#include "core/app/KXProcess.h"
#include "core/services/IKXArchive.h"
#include "core/services/IKXMessageBoxHelper.h"
#include "core/services/Services.h"

#include <memory>

KXString GetNumberWithLabel(long long count, const wchar_t* singular, const wchar_t* pluralSuffix,
                            bool labelAloneForOne)
{
    KXString label = singular;
    // The suffix is added before translation, so singular and plural are looked up as separate
    // texts. Any count but 1 takes the plural, 0 included: "0 matches".
    if (count != 1)
        label += pluralSuffix;
    TranslateString(label);
    if (count == 1 && labelAloneForOne)
        return label;
    return KXFormatString(L"%d %s", count, label);
}

void IMB(const wchar_t* text, const wchar_t* caption, KXString noShowAgainKey, bool noShowAgainFlag, bool flag)
{
    // Off the main thread the helper is not even asked for.
    IKXMessageBoxHelper* helper = KXProcess::GetInMainThread() ? GetKXMessageBoxHelper() : nullptr;
    if (!helper)
        return;

    KXMessageBoxDescriptor descriptor;
    descriptor.m_strText.Set(text);
    descriptor.m_strCaption.Set(caption);
    descriptor.m_bFlag = flag;
    helper->PrepareMessageBox(&descriptor, 0, true, true);
    if (!noShowAgainKey.IsEmpty())
        descriptor.SetNoShowAgain(noShowAgainKey, nullptr, noShowAgainFlag, nullptr);
    helper->ShowMessageBox(&descriptor, /*modal=*/true);
}

bool CArchiveHelper::UnpackFile(const wchar_t* archive, const wchar_t* folder)
{
    const std::unique_ptr<IKXArchive> unpacker(CreateLibArchive());
    // False also when no unpacker could be made.
    return unpacker && unpacker->Unpack(archive, folder);
}
