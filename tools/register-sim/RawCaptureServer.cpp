/*
 * Replaces the library's per-connection loop with one that reads through RecordingStream, which
 * keeps a copy of every byte handed to the parser until startRequest clears it for the next
 * request. A thread_local pointer to the stream lets handlers on the same thread read that copy
 * and mark the connection dropped. Once it is dropped, writes fail and the loop ends. The pointer
 * is set only while process_and_close_socket runs, so outside it currentRawRequest returns an
 * empty text and dropCurrentConnection does nothing.
 */
#include "RawCaptureServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace {

// A socket stream that records the bytes the library reads, per request.
class RecordingStream : public httplib::Stream {
public:
    RecordingStream(socket_t sock, int readTimeoutMs) : m_sock(sock), m_readTimeoutMs(readTimeoutMs) {}

    // Called before each request; bytes still buffered from an earlier recv stay there and are
    // recorded when the parser takes them.
    void startRequest()
    {
        m_recorded.clear();
        m_dropped = false;
    }
    const std::string &recorded() const { return m_recorded; }
    bool hasBufferedData() const { return m_pos < m_buffer.size(); }
    void drop() { m_dropped = true; }
    bool dropped() const { return m_dropped; }

    // Buffered bytes count as readable without polling, since poll only sees the socket and would
    // wait for data that has already been read off it.
    bool waitReadable(int timeoutMs) const
    {
        if (hasBufferedData())
            return true;
        pollfd pfd{m_sock, POLLIN, 0};
        int r;
        do {
            r = ::poll(&pfd, 1, timeoutMs);
        } while (r < 0 && errno == EINTR);
        return r > 0;
    }

    bool is_readable() const override { return waitReadable(m_readTimeoutMs); }
    bool is_writable() const override { return !m_dropped; }

    ssize_t read(char *ptr, size_t size) override
    {
        if (!hasBufferedData()) {
            if (!is_readable())
                return -1;
            // Reads up to 4 KiB at once, which may take in the start of a following request; those
            // bytes reach m_recorded only as the parser reads them.
            m_buffer.resize(4096);
            ssize_t n;
            do {
                n = ::recv(m_sock, m_buffer.data(), m_buffer.size(), 0);
            } while (n < 0 && errno == EINTR);
            // A closed peer (0) or an error is passed up as is and leaves the buffer empty.
            if (n <= 0) {
                m_buffer.clear();
                m_pos = 0;
                return n;
            }
            m_buffer.resize(size_t(n));
            m_pos = 0;
        }
        // Hands over no more than asked for; the rest stays buffered for the next read.
        const size_t n = std::min(size, m_buffer.size() - m_pos);
        std::copy_n(m_buffer.data() + m_pos, n, ptr);
        m_recorded.append(m_buffer.data() + m_pos, n);
        m_pos += n;
        return ssize_t(n);
    }

    ssize_t write(const char *ptr, size_t size) override
    {
        if (m_dropped)
            return -1;
        size_t sent = 0;
        while (sent < size) {
            // MSG_NOSIGNAL turns a send to a closed peer into an error return rather than SIGPIPE;
            // the loop resends until every byte has gone.
            const ssize_t n = ::send(m_sock, ptr + sent, size - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return -1;
            sent += size_t(n);
        }
        return ssize_t(size);
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override { address(::getpeername, ip, port); }
    void get_local_ip_and_port(std::string &ip, int &port) const override { address(::getsockname, ip, port); }
    socket_t socket() const override { return m_sock; }

private:
    // Only IPv4 is reported; on failure or another address family, ip and port are left as the
    // caller had them.
    template <typename Query> void address(Query query, std::string &ip, int &port) const
    {
        sockaddr_in addr{};
        socklen_t len = sizeof addr;
        if (query(m_sock, reinterpret_cast<sockaddr *>(&addr), &len) != 0 || addr.sin_family != AF_INET)
            return;
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &addr.sin_addr, text, sizeof text);
        ip = text;
        port = ntohs(addr.sin_port);
    }

    socket_t m_sock;
    int m_readTimeoutMs;
    std::string m_buffer;
    size_t m_pos = 0;
    std::string m_recorded;
    bool m_dropped = false;
};

thread_local RecordingStream *currentStream = nullptr;

} // namespace

std::string RawCaptureServer::currentRawRequest()
{
    return currentStream ? currentStream->recorded() : std::string();
}

void RawCaptureServer::dropCurrentConnection()
{
    if (currentStream)
        currentStream->drop();
}

bool RawCaptureServer::process_and_close_socket(socket_t sock)
{
    // The library's read time-out, held as seconds plus microseconds, turned into milliseconds for
    // poll.
    RecordingStream stream(sock, int(read_timeout_sec_ * 1000 + read_timeout_usec_ / 1000));
    currentStream = &stream;
    bool ok = true;
    // At most keep_alive_max_count_ requests per connection, ending early after a failed request
    // or once the server stops.
    for (size_t left = keep_alive_max_count_; left > 0 && ok && is_running(); --left) {
        // Wait for the next request of a kept-alive connection in short steps, so
        // that stopping the server is not held up by an idle client.
        bool readable = false;
        // In 100 ms steps up to the keep-alive time-out: an idle connection is closed after that
        // time, and a stop is noticed within one step.
        for (time_t waited = 0; !readable && is_running() && waited < keep_alive_timeout_sec_ * 1000; waited += 100)
            readable = stream.waitReadable(100);
        if (!readable)
            break;
        stream.startRequest();
        bool closed = false;
        // The register never compresses its answers: hide the client's
        // Accept-Encoding from the library, which would otherwise gzip them.
        ok = process_request(stream, left == 1 || !is_running(), closed,
                             [](httplib::Request &req) { req.headers.erase("Accept-Encoding"); });
        // A dropped request ends the connection without reading anything more from it.
        if (closed || stream.dropped())
            break;
    }
    // Cleared before the stream goes out of scope, so the pointer never outlives it.
    currentStream = nullptr;
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
}
