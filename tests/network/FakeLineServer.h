#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>

// A server on a loopback port that takes one connection and plays the conversation the test
// gives it on a thread of its own; every wait is bounded.
class FakeLineServer {
public:
    static constexpr int kWaitMs = 20000;

    // The conversation gets the connected descriptor.
    explicit FakeLineServer(std::function<void(FakeLineServer&)> conversation) {
        listening = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(listening, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        ::listen(listening, 1);
        thread = std::thread([this, conversation] {
            pollfd waiting{listening, POLLIN, 0};
            if (::poll(&waiting, 1, kWaitMs) == 1) {
                connection = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
                // Replies sent in pieces go out at once, as a server's do, never behind a
                // delayed acknowledgement.
                const int on = 1;
                ::setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                conversation(*this);
                ::close(connection);
            }
        });
    }
    FakeLineServer(const FakeLineServer&) = delete;
    FakeLineServer& operator=(const FakeLineServer&) = delete;
    ~FakeLineServer() {
        if (thread.joinable()) {
            thread.join();
        }
        ::close(listening);
    }

    int Port() const { return port; }
    // Everything the client sent; read it after the client is done.
    const std::string& Received() {
        if (thread.joinable()) {
            thread.join();
        }
        return received;
    }

    // False when the client closed or stopped reading.
    bool Send(const std::string& text) {
        return ::send(connection, text.data(), text.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(text.size());
    }
    // The next line without its CR LF; false when the client closed first.
    bool ReadLine(std::string& line) {
        for (;;) {
            const size_t end = received.find("\r\n", consumed);
            if (end != std::string::npos) {
                line = received.substr(consumed, end - consumed);
                consumed = end + 2;
                return true;
            }
            if (!ReadMore()) {
                return false;
            }
        }
    }
    // Reads until the client closes its side.
    void ReadToEnd() {
        while (ReadMore()) {
        }
    }

private:
    bool ReadMore() {
        pollfd readable{connection, POLLIN, 0};
        if (::poll(&readable, 1, kWaitMs) != 1) {
            return false;
        }
        char buffer[4096];
        const ssize_t count = ::recv(connection, buffer, sizeof buffer, 0);
        if (count <= 0) {
            return false;
        }
        received.append(buffer, static_cast<size_t>(count));
        return true;
    }

    int listening = -1;
    int connection = -1;
    int port = 0;
    std::string received;
    size_t consumed = 0;
    std::thread thread;
};
