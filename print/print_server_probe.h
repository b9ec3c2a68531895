#pragma once

#include <QString>

#include <chrono>

namespace velorin {

// Where the print server listens, as the print system's client finds it: the
// CUPS_SERVER variable, else ServerName in the user's or the system's
// client.conf, else the local socket when it exists, else localhost:631.
// A value that starts with '/' is a local socket path; otherwise host[:port].
QString PrintServerAddress();

enum class PrintServerState {
    Answers,   // it replied within the deadline
    Absent,    // nothing listens there: the print system finds no printers at once
    Unanswered // it took the connection or the request but gave no reply in time
};

// Sends the server one small request and waits for the first byte of its
// reply, for at most `deadline` in all (connecting included).
PrintServerState ProbePrintServer(const QString& address, std::chrono::milliseconds deadline);

// Whether the installed printers may be asked of the print server: the
// configured server is probed once per process with a deadline of two
// seconds. A server that does not answer in time counts as no printer, and
// a warning says so on standard error, so that a stalled server can never
// hang a run that merely needs page metrics.
bool PrintServerUsable();

} // namespace velorin
