/*
 * Builds and reads XML through a cursor over a pugixml tree. The level and the current element are
 * handles into the document of the same State, and a null current is the place before the first
 * element. FindElem and AddElem move along a level, IntoElem and OutOfElem change it, and the
 * attribute and text methods work on the current element.
 */
#include "core/files/CMarkup.h"

#include <pugixml.hpp>
#include <sstream>

namespace
{

// Line ends and blanks are content: nothing is normalised.
constexpr unsigned kParseOptions = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_ws_pcdata;

std::string ToUTF8(const wchar_t* text)
{
    return KXString(text).ToUTF8();
}

} // namespace

struct CMarkup::State
{
    // Must stay the first member, since level is initialised from it.
    pugi::xml_document document;
    pugi::xml_node level = document;
    pugi::xml_node current;
};

CMarkup::CMarkup() : m_pState(std::make_unique<State>()) {}

CMarkup::CMarkup(const wchar_t* text) : CMarkup()
{
    // A failed parse can leave part of a tree, so the whole State is replaced, handles included.
    if (!m_pState->document.load_string(ToUTF8(text).c_str(), kParseOptions))
        m_pState = std::make_unique<State>();
}

CMarkup::~CMarkup() = default;

bool CMarkup::FindElem(const wchar_t* name)
{
    const std::string wanted = ToUTF8(name);
    pugi::xml_node& current = m_pState->current;
    // Searches only behind the current element: among a, b, a, with the first a current, a finds
    // the third element and b then finds nothing.
    const pugi::xml_node found = current ? current.next_sibling(wanted.c_str()) : m_pState->level.child(wanted.c_str());
    if (found)
        current = found;
    return !found.empty();
}

bool CMarkup::IntoElem()
{
    if (!m_pState->current)
        return false;
    m_pState->level = m_pState->current;
    // The next FindElem then starts at the first child.
    m_pState->current = {};
    return true;
}

bool CMarkup::OutOfElem()
{
    if (!m_pState->level.parent())
        return false;
    // The element just left becomes current, so that FindElem goes on behind it.
    m_pState->current = m_pState->level;
    m_pState->level = m_pState->level.parent();
    return true;
}

KXString CMarkup::GetAttrib(const wchar_t* name) const
{
    return KXString(std::string_view(m_pState->current.attribute(ToUTF8(name).c_str()).value()));
}

KXString CMarkup::GetData() const
{
    std::string text;
    // Joins the direct text and CDATA pieces; a child element has no value and adds nothing.
    for (const pugi::xml_node child : m_pState->current)
        text += child.value();
    return KXString(text);
}

bool CMarkup::AddElem(const wchar_t* name, const wchar_t* data)
{
    const std::string tag = ToUTF8(name);
    pugi::xml_node& current = m_pState->current;
    pugi::xml_node& level = m_pState->level;
    current = current ? level.insert_child_after(tag.c_str(), current) : level.append_child(tag.c_str());
    return current && (!data || !*data || current.text().set(ToUTF8(data).c_str()));
}

bool CMarkup::SetAttrib(const wchar_t* name, const wchar_t* value)
{
    const std::string key = ToUTF8(name);
    pugi::xml_attribute attribute = m_pState->current.attribute(key.c_str());
    if (!attribute)
        attribute = m_pState->current.append_attribute(key.c_str());
    return attribute.set_value(ToUTF8(value).c_str());
}

KXString CMarkup::GetDoc() const
{
    std::ostringstream text;
    m_pState->document.save(text, "", pugi::format_no_declaration, pugi::encoding_utf8);
    return KXString(text.view());
}
