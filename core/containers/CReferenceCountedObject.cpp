#include "core/containers/CReferenceCountedObject.h"

int CReferenceCountedObject::Release()
{
    const int references = --m_nReferences;
    if (references == 0)
    {
        // A reference that the destructor takes and releases must not delete the object again.
        m_nReferences = 1;
        delete this;
    }
    return references;
}
