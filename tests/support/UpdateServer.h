/*
 * Runs an HTTP responder on a background thread that the constructor starts and the destructor
 * stops, handling one connection at a time. Serve accepts connections, and Handle reads each
 * request head, records its method and path, waits while answers are held, then sends the current
 * status and body and closes. Status, body, holding and the request list all sit behind one mutex,
 * and the condition variable wakes held answers on Release. Call Answer or Hold before the request
 * they should affect arrives.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

/** A small HTTP server on 127.0.0.1 (inside the test's own network namespace) that plays the
    maker's update server: it answers every request with one status and body, records what was
    asked, and can hold its answers back until the test releases them. Stops within about
    50 ms; any thread. */
class UpdateServer
{
public:
    struct Request
    {
        std::string method;
        std::string path;
    };

    UpdateServer()
    {
        // The update check must reach this server directly, whatever the environment says.
        for (const char* name : { "http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy" })
            unsetenv (name);

        // Port 0 in the zeroed address lets the system choose a free port, which getsockname then
        // reads back. If any step fails, port stays 0 and no thread starts.
        listener = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        socklen_t length = sizeof (address);
        if (listener < 0 || ::bind (listener, (sockaddr*) &address, sizeof (address)) != 0 || ::listen (listener, 16) != 0
            || ::getsockname (listener, (sockaddr*) &address, &length) != 0)
            return;
        port = ntohs (address.sin_port);
        thread = std::thread ([this] { Serve(); });
    }

    ~UpdateServer()
    {
        // Release after setting stopping wakes a Handle blocked on a held answer, so join cannot
        // hang. The listener is closed only after the thread that polls it has ended.
        stopping = true;
        Release();
        if (thread.joinable())
            thread.join();
        if (listener >= 0)
            ::close (listener);
    }

    /** "http://127.0.0.1:<port>", the site to hand to the update check. */
    std::string Site() const { return "http://127.0.0.1:" + std::to_string (port); }

    void Answer (int newStatus, std::string newBody)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        status = newStatus;
        body = std::move (newBody);
    }

    /** Answers wait until Release. */
    void Hold()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        holding = true;
    }

    void Release()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            holding = false;
        }
        released.notify_all();
    }

    std::vector<Request> Requests() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return requests;
    }

private:
    void Serve()
    {
        while (! stopping)
        {
            pollfd waiting { listener, POLLIN, 0 };
            // A 50 ms poll instead of a blocking accept lets the loop see stopping in time. A held
            // answer keeps the next connection waiting, since each connection is handled before
            // the next one is accepted.
            if (::poll (&waiting, 1, 50) <= 0)
                continue;
            const auto connection = ::accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection >= 0)
            {
                Handle (connection);
                ::close (connection);
            }
        }
    }

    void Handle (int connection)
    {
        std::string raw;
        char buffer[2048];
        // Only the head, up to the blank line, is read; a request body is left unread.
        while (raw.find ("\r\n\r\n") == std::string::npos && ! stopping)
        {
            pollfd readable { connection, POLLIN, 0 };
            if (::poll (&readable, 1, 50) <= 0)
                continue;
            const auto got = ::recv (connection, buffer, sizeof (buffer), 0);
            if (got <= 0)
                return;
            raw.append (buffer, (size_t) got);
        }

        std::unique_lock<std::mutex> lock (mutex);
        // For "GET /info HTTP/1.1" the blanks sit at 3 and 9, so the method is "GET" and the path
        // is the 5 bytes from 4, "/info".
        const auto firstBlank = raw.find (' ');
        const auto secondBlank = raw.find (' ', firstBlank + 1);
        requests.push_back ({ raw.substr (0, firstBlank), raw.substr (firstBlank + 1, secondBlank - firstBlank - 1) });
        // The request is recorded before the wait, so Requests shows it while its answer is still
        // held. Status and body are read after the wait, so an Answer given during the hold
        // applies to this reply.
        released.wait (lock, [this] { return ! holding; });

        const auto answer = "HTTP/1.1 " + std::to_string (status) + " Answer\r\nContent-Type: text/plain\r\nContent-Length: "
                            + std::to_string (body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        lock.unlock();
        for (size_t sent = 0; sent < answer.size() && ! stopping;)
        {
            // MSG_NOSIGNAL makes a client that already hung up produce an error return instead of
            // a SIGPIPE.
            const auto n = ::send (connection, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += (size_t) n;
        }
    }

    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping { false };
    mutable std::mutex mutex;
    std::condition_variable released;
    bool holding = false;
    int status = 200;
    std::string body;
    std::vector<Request> requests;
    std::thread thread;
};
