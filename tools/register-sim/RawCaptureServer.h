#pragma once

#include <httplib.h>

#include <string>

// An HTTP server that keeps every request's bytes exactly as they came off the
// socket. The library trims header values (" PATCH" becomes "PATCH"), but the
// request log must show the header lines as the client wrote them, so this
// server runs the connections itself over a stream that records what the
// library consumes, and hands each request to the library's own parser.
class RawCaptureServer : public httplib::Server {
public:
    // Inside a handler: the raw bytes of the request being handled (request line,
    // header lines, blank line and body).
    static std::string currentRawRequest();
    // Inside a handler: close the connection without sending the answer.
    static void dropCurrentConnection();

private:
    bool process_and_close_socket(socket_t sock) override;
};
