#pragma once

#include <QString>

namespace velorin {

// A local stream socket that takes connections and never answers: a print
// server that hangs. The backlog completes connections without an accept.
// Listens for the object's lifetime.
class SilentServer {
public:
    explicit SilentServer(const QString& path);
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    bool Listening() const { return fd_ >= 0; }
    const QString& Path() const { return path_; }

private:
    QString path_;
    int fd_ = -1;
};

} // namespace velorin
