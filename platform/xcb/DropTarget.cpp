/*
 * Turns the client messages of XDND into calls on the view under the pointer, and answers the
 * source with XdndStatus and XdndFinished. Enter records the source and its types. The first
 * Position over a view that takes drops starts a reading, which goes through kKinds one conversion
 * at a time by way of ReadNext, HandleAnswer or HandlePropertyChange, and TakeValue. While
 * m_bReading is set, Position and Drop just queue their messages, and FinishReading replays them
 * through HandleMessage. Reset ends a drag from whatever state it is in; Enter, Drop and a leave
 * message run it.
 */
#include "platform/xcb/DropTarget.h"

#include "platform/xcb/Encoding.h"
#include "platform/xcb/XWindow.h"

#include <algorithm>
#include <unistd.h>
#include <utility>

namespace platform
{
namespace
{

// The words of the messages, by the protocol's numbering.
constexpr int kSourceWord = 0;
constexpr int kFlagsWord = 1;
constexpr int kPointWord = 2;
constexpr int kPositionTimeWord = 3;
constexpr int kActionWord = 4;
constexpr int kFirstTypeWord = 2;
constexpr int kTypeWords = 3;

constexpr uint32_t kHasMoreTypes = 1;
// Counted afresh for each request and each piece, so a long value that keeps coming does not run
// out of time.
constexpr int kPatienceMs = 5000;
constexpr size_t kLongestValue = 256 * 1024 * 1024;
constexpr int kVersionShift = 24;
constexpr uint32_t kAccepts = 1;
constexpr uint32_t kWantsEveryPosition = 2;
constexpr uint32_t kDropTaken = 1;

// The lines are views into the text, which must outlive them. A run of CR and LF counts as one
// break, so no line is empty and callers may take front() unasked: "a\r\n\r\nb" gives "a" and "b".
std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty())
    {
        const size_t end = std::min(text.find_first_of("\r\n"), text.size());
        if (end > 0)
            lines.push_back(text.substr(0, end));
        text.remove_prefix(std::min(text.find_first_not_of("\r\n", end), text.size()));
    }
    return lines;
}

std::string DecodePercents(std::string_view text)
{
    const auto digit = [](char c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : -1;
    };
    std::string decoded;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // Both digits must lie inside the text and be hexadecimal, else the percent sign stays as
        // it is: "%41" gives 4 << 4 | 1 = 0x41, "A", while "%4" and "%zz" come through unchanged.
        const int high = i + 2 < text.size() && text[i] == '%' ? digit(text[i + 1]) : -1;
        const int low = high >= 0 ? digit(text[i + 2]) : -1;
        if (low < 0)
        {
            decoded += text[i];
            continue;
        }
        decoded += static_cast<char>(high << 4 | low);
        i += 2;
    }
    return decoded;
}

// A path on this machine; nothing for a file on another host.
std::optional<std::string> FileNameFromUri(std::string_view uri)
{
    constexpr std::string_view kScheme = "file:";
    if (uri.substr(0, kScheme.size()) != kScheme)
        return std::nullopt;
    uri.remove_prefix(kScheme.size());
    if (uri.substr(0, 2) == "//")
    {
        uri.remove_prefix(2);
        const size_t path = std::min(uri.find('/'), uri.size());
        const std::string_view host = uri.substr(0, path);
        char name[256] = {};
        // A name that is cut short may come back without a terminator; the byte held back stays
        // zero and ends it.
        gethostname(name, sizeof name - 1);
        if (!host.empty() && host != "localhost" && host != name)
            return std::nullopt;
        uri.remove_prefix(path);
    }
    if (uri.empty() || uri[0] != '/')
        return std::nullopt;
    return DecodePercents(uri);
}

// One program sends the address of a link in UTF-16, another in UTF-8; a line with its title may follow.
std::string FirstLineOfUrl(std::string_view bytes)
{
    // In UTF-16 each ASCII character has a zero byte, which an address in UTF-8 does not contain.
    const bool isWide = bytes.size() >= 2 && bytes.find('\0') != std::string_view::npos;
    const std::string text = isWide ? Utf16ToUtf8(bytes) : std::string(bytes);
    const std::vector<std::string_view> lines = SplitLines(text);
    return lines.empty() ? std::string() : std::string(lines.front());
}

// What each kind of data gives, in the order in which they are asked for. File names and a link come from a list of
// addresses, or else from a link of its own; text from the first kind of text that is offered.
enum class Gives
{
    Addresses,
    Link,
    // Text of its kinds, which follow.
    Text,
    // ReadNext knows text by gives >= Text, so kinds of text must stay behind Text and the others
    // before it.
    Latin1Text,
    // UTF-8 where it is that, else Latin-1.
    AnyText,
    CompoundText,
};

struct Kind
{
    std::string_view type;
    Gives gives;
};

// ReadNext walks this from the top, so the order is the preference: the UTF-8 types stand before
// STRING, whose Latin-1 lacks most characters.
constexpr Kind kKinds[] = {
    {"text/uri-list", Gives::Addresses},    {"text/x-moz-url", Gives::Link},
    {"_NETSCAPE_URL", Gives::Link},         {"text/plain;charset=utf-8", Gives::Text},
    {"UTF8_STRING", Gives::Text},           {"text/plain", Gives::Text},
    {"STRING", Gives::Latin1Text},          {"TEXT", Gives::AnyText},
    {"COMPOUND_TEXT", Gives::CompoundText},
};

// Null comes only from compound text that switches its character set; TakeValue then leaves the
// text empty.
std::optional<std::string> ReadText(Gives gives, std::string bytes)
{
    switch (gives)
    {
    case Gives::Latin1Text:
        return Latin1ToUtf8(bytes);
    case Gives::AnyText:
        return TextToUtf8(bytes);
    case Gives::CompoundText:
        return CompoundTextToUtf8(bytes);
    default:
        return bytes;
    }
}

void TakeAddresses(Pasteboard& pasteboard, std::string_view list)
{
    for (const std::string_view line : SplitLines(list))
    {
        if (line.front() == '#')
            continue;
        // A file on another host is no name here, but its "://" lets it become the link. The first
        // such address wins.
        if (std::optional<std::string> name = FileNameFromUri(line))
            pasteboard.fileNames.push_back(std::move(*name));
        else if (pasteboard.url.empty() && line.find("://") != std::string_view::npos)
            pasteboard.url = line;
    }
}

} // namespace

DropTarget::~DropTarget()
{
    // The callback of the timer holds this object.
    RunLoop::StopTimer(m_nPatience);
}

void DropTarget::Announce(xcb_window_t window)
{
    m_Connection.SetProperty(window, m_Connection.Atom("XdndAware"), XCB_ATOM_ATOM, std::vector{kVersion});
}

// The type alone decides the result: a message of the protocol that is then ignored, such as one
// from an earlier source, still gives true.
bool DropTarget::HandleMessage(const xcb_client_message_event_t& message)
{
    const xcb_atom_t type = message.type;
    if (type == m_Connection.Atom("XdndEnter"))
        Enter(message);
    else if (type == m_Connection.Atom("XdndPosition"))
        Position(message);
    else if (type == m_Connection.Atom("XdndLeave"))
        Reset();
    else if (type == m_Connection.Atom("XdndDrop"))
        Drop(message);
    else
        return false;
    return true;
}

void DropTarget::Reset()
{
    // This must come before StopReading, which clears the flag. With its window gone, an answer to
    // the old drag cannot be taken for one to the next.
    if (m_bReading)
        AbandonReader();
    StopReading();
    m_Waiting.clear();
    m_nSource = m_nTop = XCB_NONE;
    m_Types.clear();
    m_Pasteboard.reset();
    m_nWindowNumber = Window::kNoWindow;
    m_nAccepted = kDragOperationNone;
    m_nSourceOperations = kDragOperationNone;
}

void DropTarget::Enter(const xcb_client_message_event_t& message)
{
    Reset();
    const uint32_t* words = message.data.data32;
    // The version is the top byte, and bit 0 tells of a longer list: 0x05000001 is version 5 with
    // more than three types. A newer version leaves m_nSource at XCB_NONE, so Position and Drop
    // pass over the rest of that drag.
    if (words[kFlagsWord] >> kVersionShift > kVersion)
        return;
    m_nSource = words[kSourceWord];
    m_nTop = message.window;
    if (words[kFlagsWord] & kHasMoreTypes)
        m_Types = m_Connection.GetProperty(m_nSource, m_Connection.Atom("XdndTypeList")).Words();
    else
        m_Types.assign(words + kFirstTypeWord, words + kFirstTypeWord + kTypeWords);
    // A source with fewer than three types leaves the other words zero.
    std::erase(m_Types, XCB_NONE);
}

// Goes down one level with each round trip: the server names the child of the window found so far
// that holds the point. Where there is none, or it is hidden or not ours, the window found so far
// is the answer.
XWindow* DropTarget::FindWindowAt(xcb_window_t top, Point point) const
{
    XWindow* found = XWindow::FromId(top);
    while (found)
    {
        const auto step = m_Connection.Ask(xcb_translate_coordinates, xcb_translate_coordinates_reply,
                                           m_Connection.GetRoot(), found->m_nId, point.x, point.y);
        XWindow* child = step && step->child != XCB_NONE ? XWindow::FromId(step->child) : nullptr;
        if (!child || !child->IsVisibleWithParents())
            break;
        found = child;
    }
    return found && found->IsVisibleWithParents() ? found : nullptr;
}

// For XdndActionAsk the choices are in a list on the source's window. An action other than copy,
// move and link adds no bit, so the mask can end up as none.
uint64_t DropTarget::ReadSourceOperations(xcb_atom_t requested) const
{
    std::vector<xcb_atom_t> actions = {requested};
    if (requested == m_Connection.Atom("XdndActionAsk"))
        actions = m_Connection.GetProperty(m_nSource, m_Connection.Atom("XdndActionList")).Words();
    uint64_t operations = kDragOperationNone;
    for (const xcb_atom_t action : actions)
    {
        if (action == m_Connection.Atom("XdndActionCopy"))
            operations |= kDragOperationCopy;
        else if (action == m_Connection.Atom("XdndActionMove"))
            operations |= kDragOperationMove;
        else if (action == m_Connection.Atom("XdndActionLink"))
            operations |= kDragOperationLink;
    }
    return operations;
}

xcb_atom_t DropTarget::AtomOf(DragOperation operation)
{
    switch (operation)
    {
    case kDragOperationCopy:
        return m_Connection.Atom("XdndActionCopy");
    case kDragOperationMove:
        return m_Connection.Atom("XdndActionMove");
    case kDragOperationLink:
        return m_Connection.Atom("XdndActionLink");
    default:
        return XCB_NONE;
    }
}

bool DropTarget::Offers(std::string_view type)
{
    return std::count(m_Types.begin(), m_Types.end(), m_Connection.Atom(type)) > 0;
}

void DropTarget::Position(const xcb_client_message_event_t& message)
{
    const uint32_t* words = message.data.data32;
    if (words[kSourceWord] != m_nSource || m_nSource == XCB_NONE)
        return;
    if (m_bReading)
        return m_Waiting.push_back(message);
    // Root coordinates, with x in the upper half: 0x00640032 gives (100, 50). The signed casts
    // keep a place left of or above the origin, as 0xFFFF becomes -1.
    const Point point = {static_cast<int16_t>(words[kPointWord] >> 16), static_cast<int16_t>(words[kPointWord])};
    m_nSourceOperations = ReadSourceOperations(words[kActionWord]);

    XWindow* window = FindWindowAt(m_nTop, point);
    View* view = window ? window->m_pView : nullptr;
    m_nAccepted = kDragOperationNone;
    bool periodic = false;
    if (view && window->m_nNumber == window->GetModalFront().m_nNumber && view->HasDropDestination())
    {
        if (!m_Pasteboard)
        {
            // Queued before the reading starts, because a source that offers none of kKinds makes
            // StartReading finish at once and replay the queue. The pasteboard is then set, if
            // only to an empty one, so the replay does not start a second reading.
            m_Waiting.push_back(message);
            return StartReading(words[kPositionTimeWord]);
        }
        const int number = window->m_nNumber;
        const DraggingInfo info = {&*m_Pasteboard, m_nSourceOperations};
        // The view hears of the entry once for each window that the drag comes onto, and again if
        // it returns after a place that takes no drop.
        if (std::exchange(m_nWindowNumber, number) != number)
            view->DraggingEntered(info);
        // DraggingEntered may have deleted the window or given it another view, so it is looked up
        // by number again.
        if (XWindow* still = XWindow::FromNumber(number); still && still->m_pView == view)
        {
            m_nAccepted = view->DraggingUpdated(info);
            periodic = XWindow::FromNumber(number) && view->WantsPeriodicDraggingUpdates();
        }
    }
    else
        m_nWindowNumber = Window::kNoWindow;

    const uint32_t flags = (m_nAccepted != kDragOperationNone ? kAccepts : 0) | (periodic ? kWantsEveryPosition : 0);
    // The two zero words are an empty rectangle: there is no area within which the source may hold
    // back its positions.
    Send(m_nSource, "XdndStatus", {m_nTop, flags, 0, 0, AtomOf(m_nAccepted)});
}

void DropTarget::Drop(const xcb_client_message_event_t& message)
{
    const uint32_t* words = message.data.data32;
    if (words[kSourceWord] != m_nSource || m_nSource == XCB_NONE)
        return;
    if (m_bReading)
        return m_Waiting.push_back(message);
    // XdndDrop carries no point, so the drop goes to the window of the last position.
    XWindow* window = XWindow::FromNumber(m_nWindowNumber);
    View* view = window ? window->m_pView : nullptr;
    // The view may start another drag meanwhile, which replaces these.
    const DragOperation accepted = m_nAccepted;
    const xcb_window_t source = m_nSource, top = m_nTop;
    bool taken = false;
    if (view && accepted != kDragOperationNone && m_Pasteboard)
    {
        // A copy, since a Reset during the calls below destroys m_Pasteboard while info is still
        // in use.
        Pasteboard pasteboard = *m_Pasteboard;
        const DraggingInfo info = {&pasteboard, m_nSourceOperations};
        const int number = window->m_nNumber;
        taken = view->PrepareForDragOperation(info) && XWindow::FromNumber(number) && view->PerformDragOperation(info);
    }
    // Sent for a refused drop as well, since the source waits for it before it lets go of the
    // data.
    Send(source, "XdndFinished", {top, taken ? kDropTaken : 0, taken ? AtomOf(accepted) : xcb_atom_t{XCB_NONE}});
    Reset();
}

// A message has room for five words; those not given stay zero. With an empty event mask the
// server delivers it to the client that created the window.
void DropTarget::Send(xcb_window_t source, std::string_view type, const std::vector<uint32_t>& words)
{
    constexpr uint8_t kWordItems = 32;
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = kWordItems;
    message.window = source;
    message.type = m_Connection.Atom(type);
    std::copy(words.begin(), words.end(), message.data.data32);
    m_Connection.SendEvent(source, XCB_EVENT_MASK_NO_EVENT, message);
    xcb_flush(m_Connection);
}

void DropTarget::StartReading(xcb_timestamp_t time)
{
    m_bReading = true;
    m_Read = {};
    m_nReadTime = time;
    m_nNextType = 0;
    ReadNext();
}

void DropTarget::ReadNext()
{
    for (; m_nNextType < std::size(kKinds); ++m_nNextType)
    {
        const Kind& kind = kKinds[m_nNextType];
        // An address list that gave a link spares the link types, and a text that is there spares
        // the other texts; one that came back empty lets the next kind be tried.
        const bool wanted = kind.gives == Gives::Addresses || (kind.gives == Gives::Link && m_Read.url.empty()) ||
                            (kind.gives >= Gives::Text && m_Read.text.empty());
        if (wanted && Offers(kind.type))
            break;
    }
    if (m_nNextType == std::size(kKinds))
        return FinishReading();

    // The window is never mapped and serves only to receive the property. Its event mask is what
    // brings the pieces of a long value. It is kept for later requests until it is abandoned.
    if (m_nReader == XCB_NONE)
    {
        m_nReader = xcb_generate_id(m_Connection);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_Connection, XCB_COPY_FROM_PARENT, m_nReader, m_Connection.GetRoot(), 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    }
    m_nAsked = m_Connection.Atom(kKinds[m_nNextType].type);
    // A value that grew too long gets here with both still set.
    m_bInPieces = false;
    m_Pieces.clear();
    xcb_convert_selection(m_Connection, m_nReader, m_Connection.Atom("XdndSelection"), m_nAsked,
                          m_Connection.Atom("ORVANE_DRAG"), m_nReadTime);
    xcb_flush(m_Connection);
    AwaitSource();
}

void DropTarget::AwaitSource()
{
    RunLoop::StopTimer(m_nPatience);
    // When the time runs out, the values read so far are kept and the remaining kinds are not
    // asked for.
    m_nPatience = RunLoop::StartTimer(kPatienceMs, [this] {
        AbandonReader();
        FinishReading();
    });
}

void DropTarget::AbandonReader()
{
    if (m_nReader != XCB_NONE)
        xcb_destroy_window(m_Connection, m_nReader);
    m_nReader = XCB_NONE;
}

bool DropTarget::HandleAnswer(const xcb_selection_notify_event_t& answer)
{
    if (answer.requestor == XCB_NONE || answer.requestor != m_nReader)
        return false;
    // A doubled or outdated answer is swallowed here, so that the caller does not offer it to the
    // selection.
    if (!m_bReading || m_bInPieces || answer.target != m_nAsked)
        return true;
    if (answer.property == XCB_NONE)
    {
        TakeValue(std::nullopt);
        return true;
    }
    Property value = m_Connection.GetProperty(m_nReader, answer.property, /*remove=*/true);
    // The bytes are then no data but the notice of a value in pieces. Its removal just above tells
    // the source to begin.
    if (value.type == m_Connection.Atom("INCR"))
    {
        m_bInPieces = true;
        AwaitSource();
    }
    else
        TakeValue(std::move(value.bytes));
    return true;
}

// The source sends each piece once the last is deleted; an empty piece is the end.
bool DropTarget::HandlePropertyChange(const xcb_property_notify_event_t& change)
{
    if (change.window == XCB_NONE || change.window != m_nReader)
        return false;
    // Our own removals are reported here too, and so is the property of a value that comes whole,
    // which HandleAnswer takes.
    if (!m_bInPieces || change.state != XCB_PROPERTY_NEW_VALUE)
        return true;
    const Property piece = m_Connection.GetProperty(m_nReader, change.atom, /*remove=*/true);
    if (piece.bytes.empty())
    {
        m_bInPieces = false;
        TakeValue(std::exchange(m_Pieces, {}));
        return true;
    }
    m_Pieces += piece.bytes;
    // A value of exactly 256 * 1024 * 1024 bytes still passes. Each piece that fits starts the
    // waiting time again.
    if (m_Pieces.size() <= kLongestValue)
        AwaitSource();
    else
    {
        // The rest of it must not be taken for a later value.
        AbandonReader();
        TakeValue(std::nullopt);
    }
    return true;
}

void DropTarget::TakeValue(std::optional<std::string> bytes)
{
    // The index moves on even when there is no value; otherwise ReadNext would ask for the same
    // kind for ever.
    const Gives gives = kKinds[m_nNextType++].gives;
    if (bytes && gives == Gives::Addresses)
        TakeAddresses(m_Read, *bytes);
    else if (bytes && gives == Gives::Link)
        m_Read.url = FirstLineOfUrl(*bytes);
    else if (bytes)
        m_Read.text = ReadText(gives, std::move(*bytes)).value_or(std::string());
    ReadNext();
}

void DropTarget::StopReading()
{
    RunLoop::StopTimer(m_nPatience);
    m_nPatience = RunLoop::kNoTimer;
    m_bReading = m_bInPieces = false;
    m_nAsked = XCB_NONE;
    m_Pieces.clear();
}

// What the source sent meanwhile is taken in its order, unless a view has ended the drag.
void DropTarget::FinishReading()
{
    StopReading();
    // Set before the replay, in which Position and Drop look for it.
    m_Pasteboard = std::exchange(m_Read, {});
    const xcb_window_t source = m_nSource;
    for (const xcb_client_message_event_t& message : std::exchange(m_Waiting, {}))
    {
        if (m_nSource != source)
            break;
        HandleMessage(message);
    }
}

} // namespace platform
