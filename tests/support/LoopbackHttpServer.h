// A small HTTP server on 127.0.0.1 inside the test process: each request's path goes to a handler that
// chooses the answer (status, body, with or without Content-Length, cut off, delayed); it records every
// request target.
#pragma once
#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Raii.h"

// Binds a listening socket to a free loopback port and answers connections one at a time on a
// background thread. For each connection the thread reads up to the end of the headers, records
// the request target, asks the handler for a response, waits out its delay and sends the composed
// bytes. The test's thread reads the recorded targets under a mutex that the server thread also
// takes. Destruction sets a stop flag, wakes the blocked accept with a connection of its own and
// joins the thread before the sockets are shut down.
class LoopbackHttpServer {
public:
    struct Response {
        int status = 200;
        std::string body;
        bool withLength = true;  // false: HTTP/1.0 without Content-Length, the end of the body ends it
        bool cutOff = false;     // announces the whole length but sends only the first half
        int delayMs = 0;         // waits this long before answering; -1 waits until the server stops
    };
    // Called on the server's thread with the path (the query removed).
    using Handler = std::function<Response(const std::string& path)>;

    // Listening begins before the thread starts, so a client may connect as soon as the
    // constructor returns. If bind or listen fails, the port stays 0 and no thread runs.
    explicit LoopbackHttpServer(Handler handler) : handler_(std::move(handler)) {
        WSADATA data;
        // Remembered so that the destructor calls WSACleanup only to match a successful
        // WSAStartup.
        started_ = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
        listener_.reset(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
        sockaddr_in address = Loopback(0);  // a free port
        if (::bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) return;
        if (::listen(listener_.get(), 8) != 0) return;
        int length = sizeof(address);
        ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &length);
        // Binding to port 0 lets the system choose, so the real port is known only after
        // getsockname.
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~LoopbackHttpServer() {
        stopping_ = true;
        if (thread_.joinable()) {
            // One connection of our own wakes the accept loop, which then sees the stop.
            Socket wake(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
            sockaddr_in address = Loopback(port_);
            ::connect(wake.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address));
            thread_.join();
        }
        // Closed here rather than by the member's own destructor, which would run after
        // WSACleanup.
        listener_.reset();
        if (started_) ::WSACleanup();
    }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // The path is appended unchanged, so it needs its leading slash.
    std::wstring Url(const std::wstring& path) const { return L"http://127.0.0.1:" + std::to_wstring(port_) + path; }
    int Port() const { return port_; }
    std::vector<std::string> Targets() {
        std::lock_guard<std::mutex> lock(mutex_);
        return targets_;
    }
    // How many requests asked for the path (the query not counted).
    int Requests(const std::string& path) {
        int n = 0;
        // Works on the copy from Targets(), so the lock is not held while counting. A target
        // "/a?x=1" counts for "/a".
        for (const std::string& t : Targets())
            if (t.substr(0, t.find('?')) == path) ++n;
        return n;
    }

    static Response NotFound() {
        Response r;
        r.status = 404;
        r.body = "<html>missing</html>\r\n";
        return r;
    }
    static Response Ok(std::string body) {
        Response r;
        r.body = std::move(body);
        return r;
    }

private:
    struct SocketTraits {
        static SOCKET Invalid() { return INVALID_SOCKET; }
        static void Close(SOCKET s) { ::closesocket(s); }
    };
    using Socket = raii::Owner<SOCKET, SocketTraits>;

    static sockaddr_in Loopback(int port) {
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<u_short>(port));
        return address;
    }

    // Without a length the cutOff setting has no effect and the whole body is sent. With one,
    // cutOff on a 5-byte body announces 5 bytes but sends 2.
    static std::string Compose(const Response& r) {
        const std::string reason = r.status == 200 ? "OK" : r.status == 404 ? "Not Found" : "Status";
        if (!r.withLength)
            return "HTTP/1.0 " + std::to_string(r.status) + " " + reason +
                   "\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n" + r.body;
        return "HTTP/1.1 " + std::to_string(r.status) + " " + reason +
               "\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::to_string(r.body.size()) +
               "\r\nConnection: close\r\n\r\n" + (r.cutOff ? r.body.substr(0, r.body.size() / 2) : r.body);
    }

    void Serve() {
        while (!stopping_) {
            Socket client(::accept(listener_.get(), nullptr, nullptr));
            // The connection made by the destructor ends up here with the stop flag already set,
            // so it is neither recorded nor answered.
            if (!client || stopping_) return;
            std::string request;
            char buffer[4096];
            // One recv may bring only part of the request, so pieces are gathered until the blank
            // line that ends the headers. A request body is not waited for.
            while (request.find("\r\n\r\n") == std::string::npos) {
                int n = ::recv(client.get(), buffer, sizeof(buffer), 0);
                if (n <= 0) break;
                request.append(buffer, n);
            }
            // For "GET /a?b HTTP/1.1" start is 4 and end is 8, giving "/a?b". With no space at
            // all, npos + 1 wraps to 0, which the next line takes as an empty target.
            const size_t start = request.find(' ') + 1, end = request.find(' ', start);
            const std::string target = start == 0 || end == std::string::npos ? "" : request.substr(start, end - start);
            {
                // Recorded before the handler and the delay, so a test can see a request that is
                // still waiting for its answer. The lock is released before the handler runs,
                // which may therefore call Targets() or Requests().
                std::lock_guard<std::mutex> lock(mutex_);
                targets_.push_back(target);
            }
            const Response response = handler_(target.substr(0, target.find('?')));
            // Sleeps in 10 ms slices so that a stop is noticed during a long or endless delay. A
            // delay of 25 takes three slices.
            for (int waited = 0; !stopping_ && (response.delayMs < 0 || waited < response.delayMs); waited += 10)
                ::Sleep(10);
            if (stopping_) return;
            const std::string bytes = Compose(response);
            // send may accept fewer bytes than offered, so the loop goes on from what was sent and
            // gives up once the client is gone.
            for (size_t sent = 0; sent < bytes.size();) {
                int n = ::send(client.get(), bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
                if (n <= 0) break;
                sent += n;
            }
            ::shutdown(client.get(), SD_SEND);
            // Reads until the client closes its side, since closing a socket with unread data can
            // reset the connection and lose the end of the answer. The next connection is accepted
            // only after that.
            while (::recv(client.get(), buffer, sizeof(buffer), 0) > 0) {
            }
        }
    }

    Handler handler_;
    bool started_ = false;
    Socket listener_;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> targets_;
};
