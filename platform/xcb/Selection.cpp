#include "platform/xcb/Selection.h"

#include "platform/xcb/Encoding.h"

#include <xcb/xfixes.h>

namespace platform
{
namespace
{

// Below the smallest request that servers allow in practice.
constexpr size_t kPieceSize = 128 * 1024;
constexpr size_t kLongestText = 256 * 1024 * 1024;
constexpr int kPatienceMs = 5000;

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

    const xcb_query_extension_reply_t* fixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
    if (fixes && fixes->present &&
        connection.Ask(xcb_xfixes_query_version, xcb_xfixes_query_version_reply, XCB_XFIXES_MAJOR_VERSION,
                       XCB_XFIXES_MINOR_VERSION))
        m_nOwnerChangeEvent = fixes->first_event + XCB_XFIXES_SELECTION_NOTIFY;
}

bool Selection::IsOwner() const
{
    const auto reply = m_Connection.Ask(xcb_get_selection_owner, xcb_get_selection_owner_reply, m_nClipboard);
    return reply && reply->owner == m_nWindow;
}

// That of a change to a property of our own window, which the server reports at once.
xcb_timestamp_t Selection::GetServerTime()
{
    const xcb_atom_t clock = m_Connection.Atom("ORVANE_CLOCK");
    m_Connection.SetProperty(m_nWindow, clock, XCB_ATOM_STRING, std::string_view());
    const auto isTick = [this, clock](const xcb_generic_event_t& event) {
        const auto& change = As<xcb_property_notify_event_t>(event);
        return TypeOf(event) == XCB_PROPERTY_NOTIFY && change.window == m_nWindow && change.atom == clock;
    };
    const XEvent tick = m_Connection.WaitForEvent(isTick, kPatienceMs);
    return tick ? As<xcb_property_notify_event_t>(*tick).time : XCB_CURRENT_TIME;
}

bool Selection::Set(ClipboardContents contents)
{
    m_pServedText =
        contents.texts.empty() ? nullptr : std::make_shared<const std::string>(ValidUtf8(contents.texts[0]));
    m_pServedLatin1.reset();
    if (std::string latin1 = m_pServedText ? Utf8ToLatin1(*m_pServedText) : std::string();
        m_pServedText && Latin1ToUtf8(latin1) == *m_pServedText)
        m_pServedLatin1 = std::make_shared<const std::string>(std::move(latin1));
    m_pContents = std::make_shared<const ClipboardContents>(std::move(contents));
    m_nOwnedSince = GetServerTime();
    xcb_set_selection_owner(m_Connection, m_nWindow, m_nClipboard, m_nOwnedSince);
    return IsOwner();
}

void Selection::Clear()
{
    m_pContents.reset();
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
    if (!m_pContents)
        return false;
    const ClipboardContents& contents = *m_pContents;
    const xcb_atom_t targets = m_Connection.Atom("TARGETS"), timestamp = m_Connection.Atom("TIMESTAMP"),
                     multiple = m_Connection.Atom("MULTIPLE"), text = m_Connection.Atom("TEXT"),
                     plain = m_Connection.Atom("text/plain"), utf8Plain = m_Connection.Atom("text/plain;charset=utf-8"),
                     html = m_Connection.Atom("text/html");
    if (target == targets)
    {
        std::vector<uint32_t> offered = {targets, timestamp, multiple};
        if (!contents.texts.empty())
            offered.insert(offered.end(), {m_nUtf8, utf8Plain, plain, text});
        if (m_pServedLatin1)
            offered.push_back(XCB_ATOM_STRING);
        if (contents.html)
            offered.push_back(html);
        m_Connection.SetProperty(requestor, property, XCB_ATOM_ATOM, offered);
        return true;
    }
    if (target == timestamp)
    {
        m_Connection.SetProperty(requestor, property, XCB_ATOM_INTEGER, std::vector{m_nOwnedSince});
        return true;
    }
    if (target == multiple)
        return AnswerEach(requestor, property);

    // A value that is sent as it is stored shares the contents, which a transfer in pieces then keeps alive.
    std::shared_ptr<const std::string> value;
    xcb_atom_t type = target;
    const auto stored = [&](const std::string& text) { return std::shared_ptr<const std::string>(m_pContents, &text); };
    if (target == html && contents.html)
        value = stored(*contents.html);
    else if (contents.texts.empty())
        return false;
    else if (target == m_nUtf8 || target == utf8Plain || target == plain)
        value = m_pServedText;
    // STRING is Latin-1: a text with a character outside it is refused there rather than given as another text.
    else if (target == XCB_ATOM_STRING)
        value = m_pServedLatin1;
    else if (target == text)
    {
        // Latin-1 where that loses nothing, for the programs that know no other encoding.
        value = m_pServedLatin1 ? m_pServedLatin1 : m_pServedText;
        type = m_pServedLatin1 ? xcb_atom_t{XCB_ATOM_STRING} : m_nUtf8;
    }
    if (!value)
        return false;
    if (value->size() <= kPieceSize)
    {
        m_Connection.SetProperty(requestor, property, type, *value);
        return true;
    }
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(m_Connection, requestor, XCB_CW_EVENT_MASK, &events);
    m_Connection.SetProperty(requestor, property, m_Connection.Atom("INCR"),
                             std::vector{static_cast<uint32_t>(value->size())});
    m_mapTransfers[{requestor, property}] = {value, type};
    return true;
}

// The requestor's property lists pairs of a target and the property for its value; a pair whose target is refused
// gets none for its property.
bool Selection::AnswerEach(xcb_window_t requestor, xcb_atom_t property)
{
    const Property pairs = m_Connection.GetProperty(requestor, property);
    std::vector<uint32_t> words = pairs.Words();
    if (words.size() < 2)
        return false;
    for (size_t pair = 0; pair + 1 < words.size(); pair += 2)
    {
        const xcb_atom_t target = words[pair], into = words[pair + 1];
        if (into == XCB_NONE || target == m_Connection.Atom("MULTIPLE") || !Answer(requestor, into, target))
            words[pair + 1] = XCB_NONE;
    }
    m_Connection.SetProperty(requestor, property, pairs.type, words);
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

const ClipboardContents* Selection::GetOwnContents()
{
    if (m_pContents && IsOwner())
        return m_pContents.get();
    m_pContents.reset();
    return nullptr;
}

ClipboardContents Selection::Get()
{
    if (const ClipboardContents* own = GetOwnContents())
        return *own;
    ClipboardContents contents;
    if (std::optional<std::string> text = GetText())
        contents.texts.push_back(std::move(*text));
    contents.html = GetHtml();
    return contents;
}

// Best first. Some programs offer their text only by its type for the web, which without a character set is taken as
// UTF-8, as in a drop.
std::optional<std::string> Selection::GetText()
{
    if (const ClipboardContents* own = GetOwnContents())
        return own->texts.empty() ? std::nullopt : std::optional(own->texts.front());
    for (const std::string_view target :
         {"UTF8_STRING", "text/plain;charset=utf-8", "STRING", "text/plain", "TEXT", "COMPOUND_TEXT"})
    {
        if (std::optional<std::string> text = Fetch(m_Connection.Atom(target)))
            return text;
    }
    return std::nullopt;
}

// Some programs give HTML in UTF-16, with a byte order mark.
std::optional<std::string> Selection::GetHtml()
{
    if (const ClipboardContents* own = GetOwnContents())
        return own->html;
    std::optional<Property> value = Convert(m_nClipboard, m_Connection.Atom("text/html"), XCB_CURRENT_TIME);
    if (!value)
        return std::nullopt;
    const std::string_view bytes = value->bytes;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE)
        return Utf16ToUtf8(bytes.substr(2));
    return std::move(value->bytes);
}

// The owner was only busy: it is asked again.
void Selection::HandleLateAnswer(const xcb_selection_notify_event_t& answer)
{
    if (answer.requestor == m_nWindow)
        m_mapSilentOwners.erase(answer.selection);
}

bool Selection::HandleOwnerChange(const xcb_generic_event_t& event)
{
    if (m_nOwnerChangeEvent < 0 || TypeOf(event) != m_nOwnerChangeEvent)
        return false;
    m_mapSilentOwners.erase(As<xcb_xfixes_selection_notify_event_t>(event).selection);
    return true;
}

// The server reports a new owner, and an owner whose window or program has gone, before the reply that names the
// owner, so they are in the queue by the time the owner is known.
void Selection::ForgetOwnersThatChanged()
{
    const auto isChange = [this](const xcb_generic_event_t& event) { return TypeOf(event) == m_nOwnerChangeEvent; };
    while (const XEvent change = m_nOwnerChangeEvent < 0 ? nullptr : m_Connection.WaitForEvent(isChange, 0))
        HandleOwnerChange(*change);
}

// Before the owner is first asked, so that no change of hands during the wait goes unseen: X may give the window id of
// an owner that quits meanwhile to the program that takes its place.
void Selection::Follow(xcb_atom_t selection)
{
    if (m_nOwnerChangeEvent < 0 || !m_FollowedSelections.insert(selection).second)
        return;
    constexpr uint32_t kChangesOfHands = XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                         XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                         XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE;
    xcb_xfixes_select_selection_input(m_Connection, m_nWindow, selection, kChangesOfHands);
}

void Selection::RememberSilentOwner(xcb_atom_t selection, xcb_window_t owner)
{
    if (m_nOwnerChangeEvent >= 0)
        m_mapSilentOwners[selection] = owner;
}

// As UTF-8, by the type of the answer: one that asks for TEXT may be given any of the three encodings of text, or, from
// some owners, text of the type TEXT itself, which is taken as UTF-8 where it is that and else as Latin-1.
std::optional<std::string> Selection::Fetch(xcb_atom_t target)
{
    std::optional<Property> value = Convert(m_nClipboard, target, XCB_CURRENT_TIME);
    if (!value)
        return std::nullopt;
    if (value->type == XCB_ATOM_STRING)
        return Latin1ToUtf8(value->bytes);
    if (value->type == m_Connection.Atom("COMPOUND_TEXT"))
        return CompoundTextToUtf8(value->bytes);
    if (value->type == m_Connection.Atom("TEXT"))
        return TextToUtf8(value->bytes);
    if (value->type == m_nUtf8 || value->type == target)
        return std::move(value->bytes);
    return std::nullopt;
}

std::optional<Property> Selection::Convert(xcb_atom_t selection, xcb_atom_t target, xcb_timestamp_t time)
{
    const auto isAnswer = [this, selection](const xcb_generic_event_t& event) {
        const auto& notice = As<xcb_selection_notify_event_t>(event);
        return TypeOf(event) == XCB_SELECTION_NOTIFY && notice.requestor == m_nWindow && notice.selection == selection;
    };
    while (const XEvent late = m_Connection.WaitForEvent(isAnswer, 0))
        HandleLateAnswer(As<xcb_selection_notify_event_t>(*late));
    Follow(selection);
    const auto owner = m_Connection.Ask(xcb_get_selection_owner, xcb_get_selection_owner_reply, selection);
    if (!owner || owner->owner == XCB_NONE)
        return std::nullopt;
    ForgetOwnersThatChanged();
    const auto silent = m_mapSilentOwners.find(selection);
    if (silent != m_mapSilentOwners.end() && silent->second == owner->owner)
        return std::nullopt;

    xcb_convert_selection(m_Connection, m_nWindow, selection, target, m_nMailbox, time);
    const XEvent answer = m_Connection.WaitForEvent(isAnswer, kPatienceMs);
    if (!answer)
        RememberSilentOwner(selection, owner->owner);
    if (!answer || As<xcb_selection_notify_event_t>(*answer).property == XCB_NONE)
        return std::nullopt;

    // The notice of this value must not pass for that of a first piece.
    while (WaitForNewValue(0))
        continue;
    Property value = m_Connection.GetProperty(m_nWindow, m_nMailbox, /*remove=*/true);
    if (value.type != m_Connection.Atom("INCR"))
        return value;
    std::optional<Property> whole = FetchPieces();
    if (!whole)
        RememberSilentOwner(selection, owner->owner);
    return whole;
}

// Of the type that the pieces carry.
std::optional<Property> Selection::FetchPieces()
{
    Property whole;
    while (whole.bytes.size() <= kLongestText && WaitForNewValue(kPatienceMs))
    {
        const Property piece = m_Connection.GetProperty(m_nWindow, m_nMailbox, /*remove=*/true);
        if (whole.type == XCB_NONE || !piece.bytes.empty())
            whole.type = piece.type;
        if (piece.bytes.empty())
            return whole;
        whole.bytes += piece.bytes;
    }
    return std::nullopt;
}

bool Selection::WaitForNewValue(int timeoutMilliseconds)
{
    const auto isNewValue = [this](const xcb_generic_event_t& event) {
        const auto& change = As<xcb_property_notify_event_t>(event);
        return TypeOf(event) == XCB_PROPERTY_NOTIFY && change.window == m_nWindow && change.atom == m_nMailbox &&
               change.state == XCB_PROPERTY_NEW_VALUE;
    };
    return m_Connection.WaitForEvent(isNewValue, timeoutMilliseconds) != nullptr;
}

bool Clipboard::Set(ClipboardContents contents)
{
    Connection* connection = Connection::Get();
    return connection && connection->GetSelection().Set(std::move(contents));
}

bool Clipboard::SetText(std::string text)
{
    return Set({{std::move(text)}, std::nullopt});
}

void Clipboard::Clear()
{
    if (Connection* connection = Connection::Get())
        connection->GetSelection().Clear();
}

ClipboardContents Clipboard::Get()
{
    Connection* connection = Connection::Get();
    return connection ? connection->GetSelection().Get() : ClipboardContents();
}

std::optional<std::string> Clipboard::GetText()
{
    Connection* connection = Connection::Get();
    return connection ? connection->GetSelection().GetText() : std::nullopt;
}

std::optional<std::string> Clipboard::GetHtml()
{
    Connection* connection = Connection::Get();
    return connection ? connection->GetSelection().GetHtml() : std::nullopt;
}

} // namespace platform
