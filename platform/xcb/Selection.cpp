#include "platform/xcb/Selection.h"

#include "platform/Pasteboard.h"

namespace platform
{
namespace
{

// Below the smallest request that servers allow in practice.
constexpr size_t kPieceSize = 128 * 1024;
constexpr size_t kLongestText = 256 * 1024 * 1024;
constexpr int kPatienceMs = 5000;

std::string Latin1ToUtf8(std::string_view latin1)
{
    std::string utf8;
    for (const unsigned char character : latin1)
    {
        if (character < 0x80)
            utf8 += static_cast<char>(character);
        else
            utf8 += {static_cast<char>(0xC0 | character >> 6), static_cast<char>(0x80 | (character & 0x3F))};
    }
    return utf8;
}

// A character that Latin-1 lacks becomes a question mark.
std::string Utf8ToLatin1(std::string_view utf8)
{
    std::string latin1;
    for (size_t i = 0; i < utf8.size(); ++i)
    {
        const unsigned char byte = utf8[i];
        if (byte < 0x80)
            latin1 += utf8[i];
        else if ((byte == 0xC2 || byte == 0xC3) && i + 1 < utf8.size())
            latin1 += static_cast<char>(byte << 6 | (utf8[i + 1] & 0x3F));
        else if (byte >= 0xC0)
            latin1 += '?';
    }
    return latin1;
}

} // namespace

Selection::Selection(Connection& connection)
    : m_Connection(connection),
      m_nClipboard(connection.Atom("CLIPBOARD")),
      m_nUtf8(connection.Atom("UTF8_STRING")),
      m_nMailbox(connection.Atom("ORVANE_CLIPBOARD")),
      m_nWindow(xcb_generate_id(connection))
{
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, m_nWindow, connection.GetRoot(), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
}

bool Selection::IsOwner() const
{
    const auto reply = m_Connection.Ask(xcb_get_selection_owner, xcb_get_selection_owner_reply, m_nClipboard);
    return reply && reply->owner == m_nWindow;
}

bool Selection::SetText(std::string text)
{
    m_pText = std::make_shared<const std::string>(std::move(text));
    xcb_set_selection_owner(m_Connection, m_nWindow, m_nClipboard, XCB_CURRENT_TIME);
    return IsOwner();
}

void Selection::Clear()
{
    m_pText.reset();
    xcb_set_selection_owner(m_Connection, XCB_NONE, m_nClipboard, XCB_CURRENT_TIME);
    xcb_flush(m_Connection);
}

void Selection::HandleRequest(const xcb_selection_request_event_t& request)
{
    const xcb_atom_t property = request.property ? request.property : request.target;
    xcb_selection_notify_event_t answer = {};
    answer.response_type = XCB_SELECTION_NOTIFY;
    answer.time = request.time;
    answer.requestor = request.requestor;
    answer.selection = request.selection;
    answer.target = request.target;
    answer.property = Answer(request.requestor, property, request.target) ? property : XCB_NONE;
    m_Connection.SendEvent(request.requestor, XCB_EVENT_MASK_NO_EVENT, answer);
}

bool Selection::Answer(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t target)
{
    if (!m_pText)
        return false;
    const xcb_atom_t targets = m_Connection.Atom("TARGETS"), plain = m_Connection.Atom("text/plain;charset=utf-8");
    if (target == targets)
    {
        m_Connection.SetProperty(requestor, property, XCB_ATOM_ATOM,
                                 std::vector<uint32_t>{targets, m_nUtf8, plain, XCB_ATOM_STRING});
        return true;
    }
    if (target != m_nUtf8 && target != plain && target != XCB_ATOM_STRING)
        return false;

    const auto text = target == XCB_ATOM_STRING ? std::make_shared<const std::string>(Utf8ToLatin1(*m_pText)) : m_pText;
    if (text->size() <= kPieceSize)
    {
        m_Connection.SetProperty(requestor, property, target, *text);
        return true;
    }
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(m_Connection, requestor, XCB_CW_EVENT_MASK, &events);
    m_Connection.SetProperty(requestor, property, m_Connection.Atom("INCR"),
                             std::vector{static_cast<uint32_t>(text->size())});
    m_mapTransfers[{requestor, property}] = {text, target};
    return true;
}

// The reader asks for each piece by deleting the last; an empty piece is the end.
void Selection::HandlePropertyChange(const xcb_property_notify_event_t& change)
{
    const auto entry = m_mapTransfers.find({change.window, change.atom});
    if (change.state != XCB_PROPERTY_DELETE || entry == m_mapTransfers.end())
        return;
    Transfer& transfer = entry->second;
    const std::string_view piece = std::string_view(*transfer.text).substr(transfer.sent, kPieceSize);
    m_Connection.SetProperty(change.window, change.atom, transfer.type, piece);
    transfer.sent += piece.size();
    if (piece.empty())
        m_mapTransfers.erase(entry);
}

std::optional<std::string> Selection::GetText()
{
    if (m_pText && IsOwner())
        return *m_pText;
    m_pText.reset();
    if (std::optional<std::string> text = Fetch(m_nUtf8))
        return text;
    const std::optional<std::string> latin1 = Fetch(XCB_ATOM_STRING);
    return latin1 ? std::optional(Latin1ToUtf8(*latin1)) : std::nullopt;
}

std::optional<std::string> Selection::Fetch(xcb_atom_t target)
{
    std::optional<Property> value = Convert(m_nClipboard, target, XCB_CURRENT_TIME);
    return value && IsText(value->type) ? std::optional(std::move(value->bytes)) : std::nullopt;
}

std::optional<Property> Selection::Convert(xcb_atom_t selection, xcb_atom_t target, xcb_timestamp_t time)
{
    const auto isAnswer = [this, selection](const xcb_generic_event_t& event) {
        const auto& notice = As<xcb_selection_notify_event_t>(event);
        return TypeOf(event) == XCB_SELECTION_NOTIFY && notice.requestor == m_nWindow && notice.selection == selection;
    };
    // An answer that came after we had given up on it.
    while (m_Connection.WaitForEvent(isAnswer, 0))
        continue;

    xcb_convert_selection(m_Connection, m_nWindow, selection, target, m_nMailbox, time);
    const XEvent answer = m_Connection.WaitForEvent(isAnswer, kPatienceMs);
    if (!answer || As<xcb_selection_notify_event_t>(*answer).property == XCB_NONE)
        return std::nullopt;

    // The notice of this value must not pass for that of a first piece.
    while (WaitForNewValue(0))
        continue;
    Property value = m_Connection.GetProperty(m_nWindow, m_nMailbox, /*remove=*/true);
    if (value.type != m_Connection.Atom("INCR"))
        return value;
    std::optional<std::string> whole = FetchPieces();
    return whole ? std::optional(Property{target, std::move(*whole)}) : std::nullopt;
}

std::optional<std::string> Selection::FetchPieces()
{
    std::string text;
    while (text.size() <= kLongestText && WaitForNewValue(kPatienceMs))
    {
        const Property piece = m_Connection.GetProperty(m_nWindow, m_nMailbox, /*remove=*/true);
        if (piece.bytes.empty())
            return text;
        text += piece.bytes;
    }
    return std::nullopt;
}

bool Selection::WaitForNewValue(int timeoutMilliseconds)
{
    const auto isNewValue = [this](const xcb_generic_event_t& event) {
        const auto& change = As<xcb_property_notify_event_t>(event);
        return TypeOf(event) == XCB_PROPERTY_NOTIFY && change.window == m_nWindow &&
               change.state == XCB_PROPERTY_NEW_VALUE;
    };
    return m_Connection.WaitForEvent(isNewValue, timeoutMilliseconds) != nullptr;
}

bool Clipboard::SetText(std::string text)
{
    Connection* connection = Connection::Get();
    return connection && connection->GetSelection().SetText(std::move(text));
}

void Clipboard::Clear()
{
    if (Connection* connection = Connection::Get())
        connection->GetSelection().Clear();
}

std::optional<std::string> Clipboard::GetText()
{
    Connection* connection = Connection::Get();
    return connection ? connection->GetSelection().GetText() : std::nullopt;
}

} // namespace platform
