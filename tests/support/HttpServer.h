#pragma once

#include "tests/support/Process.h"

#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test
{

struct HttpRequest
{
    std::string method;
    std::string path;
    std::map<std::string, std::string> headers; // By lower-case name.
    std::string body;

    // Empty when absent.
    std::string Header(const std::string& lowerCaseName) const;
};

struct HttpResponse
{
    int status = 200;
    std::vector<std::string> headers = {}; // "Name: value"
    std::string body = {};
    bool chunked = false; // In place of announcing the length.

    // Only so many bytes of the body are sent. Then the connection is closed or, with `stall`, left silent.
    size_t cutAfter = std::string::npos;
    bool stall = false;
    bool silent = false; // Not even the status line is sent.
};

HttpResponse Redirect(const std::string& url);

// The content, or the part of it that the request's "Range" asks for.
HttpResponse Ranged(const HttpRequest& request, const std::string& content);

// A server on the loopback interface. A path that nothing serves gives 404.
class HttpServer
{
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    HttpServer();
    ~HttpServer();

    // Both give the path's address. A handler runs on the thread of its connection.
    template <std::invocable<const HttpRequest&> Function>
    std::string Serve(const std::string& path, Function handler)
    {
        return Add(path, std::move(handler));
    }
    std::string Serve(const std::string& path, HttpResponse response);

    int Port() const { return m_nPort; }
    std::string Url(const std::string& path) const;
    std::vector<HttpRequest> Requests() const;

private:
    std::string Add(const std::string& path, Handler handler);
    void Accept();
    void Answer(int connection);

    int m_nListener = -1;
    int m_nPort = 0;
    mutable std::mutex m_Mutex;
    std::map<std::string, Handler> m_mapHandlers;
    std::vector<HttpRequest> m_aryRequests;
    std::thread m_Acceptor;
};

// HTTPS in front of a server, under a certificate of its own that nobody trusts until Trust is called.
class HttpsFront
{
public:
    explicit HttpsFront(const HttpServer& server);

    // For this process and those it starts from now on.
    void Trust() const;
    std::string Url(const std::string& path) const;

private:
    TempFolder m_Keys;
    std::unique_ptr<Process> m_pProxy;
    int m_nPort = 0;
};

} // namespace test
