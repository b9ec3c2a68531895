#include <velorin/print/print_server_probe.h>

#include <QDir>
#include <QFile>
#include <QTextStream>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

namespace velorin {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kProbeDeadline{2000};

// The ServerName line of a client.conf, if it has one.
std::optional<QString> ServerNameIn(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return std::nullopt;
    }
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1String("ServerName"), Qt::CaseInsensitive)) {
            const QString value = line.mid(10).trimmed();
            if (!value.isEmpty()) {
                return value;
            }
        }
    }
    return std::nullopt;
}

// Closes the socket however the probe ends.
class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int Fd() const { return fd_; }

private:
    int fd_;
};

int MillisecondsLeft(Clock::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Waits for `events` on the socket until `end`; false when time ran out.
bool WaitFor(int fd, short events, Clock::time_point end) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, MillisecondsLeft(end));
        if (n > 0) {
            return true;
        }
        if (n == 0 || errno != EINTR) {
            return false;
        }
    }
}

// Connects without blocking past `end`. Absent: refused or no such socket;
// Unanswered: the connection did not complete in time.
PrintServerState Connect(int fd, const sockaddr* address, socklen_t length, Clock::time_point end) {
    if (::connect(fd, address, length) == 0) {
        return PrintServerState::Answers;
    }
    if (errno != EINPROGRESS && errno != EAGAIN) {
        return PrintServerState::Absent;
    }
    if (!WaitFor(fd, POLLOUT, end)) {
        return PrintServerState::Unanswered;
    }
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
        return PrintServerState::Absent;
    }
    return PrintServerState::Answers;
}

// Sends a request any HTTP server answers and waits for the first byte back.
PrintServerState AwaitReply(int fd, Clock::time_point end) {
    static const char request[] = "OPTIONS * HTTP/1.1\r\nHost: localhost\r\n"
                                  "Connection: close\r\n\r\n";
    const ssize_t sent = ::send(fd, request, sizeof request - 1, MSG_NOSIGNAL);
    if (sent < 0) {
        return errno == EAGAIN ? PrintServerState::Unanswered : PrintServerState::Absent;
    }
    if (!WaitFor(fd, POLLIN, end)) {
        return PrintServerState::Unanswered;
    }
    char byte = 0;
    const ssize_t got = ::recv(fd, &byte, 1, 0);
    // A server that closes without a word is there but not answering.
    return got > 0 ? PrintServerState::Answers : PrintServerState::Unanswered;
}

PrintServerState ProbeLocal(const QByteArray& path, Clock::time_point end) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= static_cast<qsizetype>(sizeof address.sun_path)) {
        return PrintServerState::Absent;
    }
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    const Socket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (socket.Fd() < 0) {
        return PrintServerState::Absent;
    }
    const PrintServerState connected =
        Connect(socket.Fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address, end);
    return connected == PrintServerState::Answers ? AwaitReply(socket.Fd(), end) : connected;
}

PrintServerState ProbeNetwork(const QString& hostAndPort, Clock::time_point end) {
    QString host = hostAndPort;
    QString port = QStringLiteral("631");
    // host:port, [v6]:port or a bare host; an IPv6 literal keeps its colons.
    const qsizetype colon = host.lastIndexOf(QLatin1Char(':'));
    if (colon > 0 && host.indexOf(QLatin1Char(':')) == colon) {
        port = host.mid(colon + 1);
        host.truncate(colon);
    } else if (host.startsWith(QLatin1Char('[')) && host.contains(QLatin1String("]:"))) {
        const qsizetype close = host.indexOf(QLatin1String("]:"));
        port = host.mid(close + 2);
        host = host.mid(1, close - 1);
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // Names are resolved by the system: local names and numeric addresses
    // take no time; a name server that stalls is outside what this probe guards.
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.toUtf8().constData(), port.toUtf8().constData(), &hints, &found) != 0) {
        return PrintServerState::Absent;
    }
    PrintServerState state = PrintServerState::Absent;
    for (addrinfo* a = found; a && state == PrintServerState::Absent; a = a->ai_next) {
        const Socket socket(
            ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol));
        if (socket.Fd() < 0) {
            continue;
        }
        state = Connect(socket.Fd(), a->ai_addr, a->ai_addrlen, end);
        if (state == PrintServerState::Answers) {
            state = AwaitReply(socket.Fd(), end);
        }
    }
    ::freeaddrinfo(found);
    return state;
}

} // namespace

QString PrintServerAddress() {
    const QString fromEnvironment = qEnvironmentVariable("CUPS_SERVER");
    if (!fromEnvironment.isEmpty()) {
        return fromEnvironment;
    }
    for (const QString& conf : {QDir::homePath() + QStringLiteral("/.cups/client.conf"),
                                QStringLiteral("/etc/cups/client.conf")}) {
        if (const std::optional<QString> name = ServerNameIn(conf)) {
            return *name;
        }
    }
    const QString socket = QStringLiteral("/run/cups/cups.sock");
    if (QFile::exists(socket)) {
        return socket;
    }
    return QStringLiteral("localhost:631");
}

PrintServerState ProbePrintServer(const QString& address, std::chrono::milliseconds deadline) {
    const Clock::time_point end = Clock::now() + deadline;
    if (address.startsWith(QLatin1Char('/'))) {
        return ProbeLocal(QFile::encodeName(address), end);
    }
    return ProbeNetwork(address, end);
}

bool PrintServerUsable() {
    static const bool usable = [] {
        const QString address = PrintServerAddress();
        const PrintServerState state = ProbePrintServer(address, kProbeDeadline);
        if (state == PrintServerState::Unanswered) {
            std::fprintf(stderr,
                         "Warning: the print server at %s did not answer within %lld ms; "
                         "carrying on as if no printer were installed.\n",
                         qUtf8Printable(address), static_cast<long long>(kProbeDeadline.count()));
        }
        // Where nothing listens, the print system itself finds no printers
        // at once; only a server that keeps quiet is kept from being asked.
        return state != PrintServerState::Unanswered;
    }();
    return usable;
}

} // namespace velorin
