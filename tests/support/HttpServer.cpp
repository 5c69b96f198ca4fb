/*
 * Serves HTTP on the loopback interface from handlers that a test registers by path, with a TLS
 * relay in front if wanted. One thread accepts connections and gives each a thread of its own,
 * which reads one request, records it, asks the handler and sends one response. The mutex guards
 * the handlers and the recorded requests, which those threads share with the test. Sockets are
 * closed by the accepting thread alone, when the server is destroyed.
 */
#include "tests/support/HttpServer.h"

#include <algorithm>
#include <netinet/in.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace test
{
namespace
{

// Takes the certificate, the key and the server's port as arguments, and prints the port that the
// system gave it, for HttpsFront to read. When either side ends its stream, both connections are
// closed.
constexpr const char* kTlsProxy = R"(
import select, socket, ssl, sys, threading
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(sys.argv[1], sys.argv[2])

def relay(client):
    try:
        with context.wrap_socket(client, server_side=True) as front, \
                socket.create_connection(('127.0.0.1', int(sys.argv[3]))) as back:
            while True:
                source = select.select([front, back], [], [])[0][0]
                data = source.recv(65536)
                if not data:
                    return
                (back if source is front else front).sendall(data)
    except OSError:
        pass

listener = socket.create_server(('127.0.0.1', 0))
print(listener.getsockname()[1], flush=True)
while True:
    threading.Thread(target=relay, args=(listener.accept()[0],), daemon=True).start()
)";

// False at the end of the stream as well as on an error.
bool Receive(int connection, std::string& data)
{
    char block[4096];
    const ssize_t count = recv(connection, block, sizeof block, 0);
    if (count > 0)
        data.append(block, count);
    return count > 0;
}

bool ReadRequest(int connection, HttpRequest& request)
{
    constexpr std::string_view kEndOfHead = "\r\n\r\n";
    std::string data;
    while (data.find(kEndOfHead) == std::string::npos)
        if (!Receive(connection, data))
            return false;
    // The last block may have brought part of the body along, which is kept below.
    const size_t headSize = data.find(kEndOfHead) + kEndOfHead.size();

    std::istringstream head(data.substr(0, headSize));
    std::string line;
    std::getline(head >> request.method >> request.path, line);
    // For "Host: a" the name is read as "Host:", loses its colon and is stored as "host" with the
    // value "a". Reading stops at the carriage return, and the line feed is skipped as white space
    // before the next name.
    for (std::string name; head >> name && std::getline(head >> std::ws, line, '\r');)
    {
        name.pop_back();
        std::transform(name.begin(), name.end(), name.begin(), tolower);
        request.headers[name] = line;
    }

    request.body = data.substr(headSize);
    // The "0" in front turns a missing header into a length of 0 and leaves "12" as 12, since the
    // number is read as decimal.
    while (request.body.size() < std::stoul("0" + request.Header("content-length")))
        if (!Receive(connection, request.body))
            return false;
    return true;
}

std::string Serialize(const HttpResponse& response, bool withBody)
{
    std::ostringstream out;
    out << "HTTP/1.1 " << response.status << " Status\r\nConnection: close\r\n";
    for (const std::string& header : response.headers)
        out << header << "\r\n";
    if (response.chunked)
        out << "Transfer-Encoding: chunked\r\n\r\n";
    else
        out << "Content-Length: " << response.body.size() << "\r\n\r\n";
    if (!withBody)
        return out.str();

    // With a body of 100 bytes and cutAfter at 40, the head still says 100 and 40 follow, so the
    // client can tell that some are missing.
    const std::string body = response.body.substr(0, response.cutAfter);
    if (!response.chunked)
        return out.str() + body;
    // A chunk of size zero would mark the end, so an empty body gets none. Sizes are hexadecimal:
    // 26 bytes are announced as "1a".
    if (!body.empty())
        out << std::hex << body.size() << "\r\n" << body << "\r\n";
    // Left out for any cutAfter that is set, so the client sees a chunked body without its end.
    if (response.cutAfter == std::string::npos)
        out << "0\r\n\r\n";
    return out.str();
}

} // namespace

std::string HttpRequest::Header(const std::string& lowerCaseName) const
{
    const auto found = headers.find(lowerCaseName);
    return found == headers.end() ? "" : found->second;
}

HttpResponse Redirect(const std::string& url)
{
    return {.status = 302, .headers = {"Location: " + url}, .body = "moved"};
}

HttpResponse Ranged(const HttpRequest& request, const std::string& content)
{
    const std::string range = request.Header("range");
    if (range.empty())
        return {.body = content};
    // "bytes=5-" gives 5, as the number stops at the dash, and an end after the dash is not looked
    // at. Of 10 bytes the answer is then "bytes 5-9/10", while a start of 10 gives 416.
    const size_t start = std::stoul(range.substr(range.find('=') + 1));
    if (start >= content.size())
        return {.status = 416};
    return {.status = 206,
            .headers = {"Content-Range: bytes " + std::to_string(start) + "-" + std::to_string(content.size() - 1) +
                        "/" + std::to_string(content.size())},
            .body = content.substr(start)};
}

HttpServer::HttpServer() : m_nListener(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
{
    setenv("no_proxy", "127.0.0.1", 1);

    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    auto* generic = reinterpret_cast<sockaddr*>(&address);
    // The port in the address is zero, so the system picks a free one, and getsockname tells
    // which.
    if (bind(m_nListener, generic, size) != 0 || listen(m_nListener, SOMAXCONN) != 0 ||
        getsockname(m_nListener, generic, &size) != 0)
        throw std::runtime_error("Cannot listen on the loopback interface");
    m_nPort = ntohs(address.sin_port);
    m_Acceptor = std::thread(&HttpServer::Accept, this);
}

HttpServer::~HttpServer()
{
    // Wakes the accepting thread, whose accept4 then fails and ends its loop. The descriptor is
    // closed only after the join, or its number could be reused while the thread still has it.
    shutdown(m_nListener, SHUT_RDWR);
    m_Acceptor.join();
    close(m_nListener);
}

std::string HttpServer::Add(const std::string& path, Handler handler)
{
    const std::lock_guard lock(m_Mutex);
    // A later handler for the same path replaces the earlier one.
    m_mapHandlers[path] = std::move(handler);
    return Url(path);
}

std::string HttpServer::Serve(const std::string& path, HttpResponse response)
{
    return Serve(path, [response](const HttpRequest&) { return response; });
}

std::string HttpServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_nPort) + path;
}

std::vector<HttpRequest> HttpServer::Requests() const
{
    const std::lock_guard lock(m_Mutex);
    return m_aryRequests;
}

void HttpServer::Accept()
{
    // Keyed by descriptor, which stays unique because none is closed before the loop ends. A
    // reused number would assign over a thread that is still joinable, which ends the program.
    std::map<int, std::thread> connections;
    for (;;)
    {
        const int connection = accept4(m_nListener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0)
            connections[connection] = std::thread(&HttpServer::Answer, this, connection);
        else if (errno != EINTR && errno != ECONNABORTED)
            break;
    }
    for (auto& [connection, thread] : connections)
    {
        // Wakes a thread that still waits for its client, so that the join returns. A handler that
        // never returns would hold it up.
        shutdown(connection, SHUT_RDWR);
        thread.join();
        close(connection);
    }
}

void HttpServer::Answer(int connection)
{
    HttpRequest request;
    if (!ReadRequest(connection, request))
        return;
    Handler handler;
    {
        const std::lock_guard lock(m_Mutex);
        m_aryRequests.push_back(request);
        // An unknown path gets an empty handler here, which leads to the 404. The handler is
        // copied so that it runs without the lock and may itself call Serve or Requests.
        handler = m_mapHandlers[request.path];
    }
    const HttpResponse response = handler ? handler(request) : HttpResponse{.status = 404, .body = "not found"};
    if (response.silent)
        return;

    const std::string bytes = Serialize(response, request.method != "HEAD");
    for (std::string_view rest = bytes; !rest.empty();)
    {
        // May take only part of the bytes. If the client has gone, the flag makes this an error
        // instead of a signal that would end the test program.
        const ssize_t sent = send(connection, rest.data(), rest.size(), MSG_NOSIGNAL);
        if (sent < 0)
            return;
        rest.remove_prefix(sent);
    }
    // Tells the client that the response is over. With `stall` it is left waiting until the server
    // is destroyed.
    if (!response.stall)
        shutdown(connection, SHUT_WR);
}

HttpsFront::HttpsFront(const HttpServer& server)
{
    Output({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-subj",
            "/CN=loopback", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", m_Keys / "key", "-out",
            m_Keys / "certificate"});
    m_pProxy = std::make_unique<Process>(
        Command{"python3", "-c", kTlsProxy, m_Keys / "certificate", m_Keys / "key", std::to_string(server.Port())});
    // The newline shows that the port number has arrived in full.
    if (!WaitUntil([&] { return m_pProxy->Output().ends_with('\n'); }))
        throw std::runtime_error("The HTTPS front did not start");
    m_nPort = std::stoi(m_pProxy->Output());
}

void HttpsFront::Trust() const
{
    // OpenSSL reads its default certificates from the file named here. The file is removed
    // together with this object, which therefore has to outlive the clients.
    setenv("SSL_CERT_FILE", (m_Keys / "certificate").c_str(), 1);
}

std::string HttpsFront::Url(const std::string& path) const
{
    return "https://127.0.0.1:" + std::to_string(m_nPort) + path;
}

} // namespace test
