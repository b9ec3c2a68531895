/*
 * Checks how a print server probe sorts what it meets: a server that replies, one that accepts but
 * stays silent, and an address where nothing listens. Local sockets in a temporary folder stand in
 * for the first two, so the deadlines can be short. The last tests use the machine's own server
 * and the address lookup behind it.
 */
#include "support/silent_server.h"
#include "support/testenv.h"

#include <velorin/print/print_server_probe.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <thread>

using namespace velorin;

namespace {

// The silent server test may wait this out twice, about 600 ms together.
constexpr std::chrono::milliseconds kShortDeadline{300};

// A local server that takes one connection, reads the request and replies
// with a status line, from a thread of its own.
class AnsweringServer {
public:
    // Binding and listening finish before the thread starts, so a client can connect as soon as
    // the object exists and waits in the backlog until accept. On failure fd_ stays -1, no thread
    // runs and Listening() is false.
    explicit AnsweringServer(const QString& path) : path_(path) {
        const QByteArray name = QFile::encodeName(path);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(fd_, 4) != 0) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        // The descriptor is captured by value, so the thread touches no member of the object.
        thread_ = std::thread([fd = fd_] {
            const int peer = ::accept(fd, nullptr, nullptr);
            if (peer < 0) {
                return;
            }
            char request[256];
            // Waits for the first bytes of a request; a client that hangs up without sending gets
            // no reply.
            if (::recv(peer, request, sizeof request, 0) > 0) {
                // The length sent leaves out the terminating null. MSG_NOSIGNAL turns a peer that
                // has already gone into an error return, where a SIGPIPE would end the test
                // program.
                static const char reply[] = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
                ::send(peer, reply, sizeof reply - 1, MSG_NOSIGNAL);
            }
            ::close(peer);
        });
    }
    ~AnsweringServer() {
        // The thread ends after its one connection. It is joined before the descriptor closes
        // because accept works on that descriptor.
        if (thread_.joinable()) {
            thread_.join();
        }
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    // A copy would close the same descriptor a second time.
    AnsweringServer(const AnsweringServer&) = delete;
    AnsweringServer& operator=(const AnsweringServer&) = delete;

    bool Listening() const { return fd_ >= 0; }
    const QString& Path() const { return path_; }

private:
    QString path_;
    int fd_ = -1;
    std::thread thread_;
};

} // namespace

class TestPrintServerProbe : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

private Q_SLOTS:
    void aServerThatNeverAnswersIsUnanswered() {
        const SilentServer server(dir_.filePath(QStringLiteral("silent.sock")));
        QVERIFY(server.Listening());
        QCOMPARE(ProbePrintServer(server.Path(), kShortDeadline), PrintServerState::Unanswered);
        // Nor does a second probe wait past its own deadline on the same server.
        QCOMPARE(ProbePrintServer(server.Path(), kShortDeadline), PrintServerState::Unanswered);
    }

    void nothingListeningIsAbsent_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("no such socket") << dir_.filePath(QStringLiteral("none.sock"));
        QTest::newRow("a plain file") << dir_.filePath(QStringLiteral("file"));
        QTest::newRow("no port open") << QStringLiteral("127.0.0.1:1");
    }
    void nothingListeningIsAbsent() {
        QFETCH(QString, address);
        // Made for each row, though just the "a plain file" row probes it: a path that exists but
        // is no socket has to count as absent too.
        QFile file(dir_.filePath(QStringLiteral("file")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QCOMPARE(ProbePrintServer(address, kShortDeadline), PrintServerState::Absent);
    }

    void aServerThatRepliesAnswers() {
        const AnsweringServer server(dir_.filePath(QStringLiteral("answering.sock")));
        QVERIFY(server.Listening());
        // The reply comes from another thread, so the longer deadline leaves time for it to be
        // scheduled.
        QCOMPARE(ProbePrintServer(server.Path(), std::chrono::milliseconds(5000)),
                 PrintServerState::Answers);
    }

    void theMachinesPrintServerAnswers() {
        // The print queue the printing tests use is up: its server replies.
        QCOMPARE(ProbePrintServer(PrintServerAddress(), std::chrono::milliseconds(2000)),
                 PrintServerState::Answers);
    }

    void theServerComesFromTheEnvironmentFirst() {
        // The path need not exist, since the address is looked up and not probed. The variable
        // belongs to the whole process and is unset afterwards, and Qt Test runs slots in
        // declaration order, so the machine's server has been tested before this.
        qputenv("CUPS_SERVER", "/some/where.sock");
        QCOMPARE(PrintServerAddress(), QStringLiteral("/some/where.sock"));
        qunsetenv("CUPS_SERVER");
        QVERIFY(!PrintServerAddress().isEmpty());
    }
};

VELORIN_TEST_MAIN(TestPrintServerProbe)
#include "test_print_server_probe.moc"
