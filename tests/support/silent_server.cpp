/*
 * Binds a Unix socket to a path and listens without accepting. fd_ stays -1 when a step fails, and
 * the destructor closes and unlinks only after success.
 */
#include "support/silent_server.h"

#include <QFile>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace velorin {

SilentServer::SilentServer(const QString& path) : path_(path) {
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path needs room for its terminating zero, so one that fills sun_path is refused too.
    if (name.size() >= static_cast<qsizetype>(sizeof address.sun_path)) {
        return;
    }
    std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
    ::unlink(name.constData());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return;
    }
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 64) != 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
}

SilentServer::~SilentServer() {
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(QFile::encodeName(path_).constData());
    }
}

} // namespace velorin
