#pragma once

// Runs the demo program for the demo's tests, with arguments given as raw
// bytes where a file name must reach it unchanged (names that are not UTF-8
// cannot pass through QProcess).

#include "support/testenv.h"

#include <QByteArray>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryFile>

#include <algorithm>

#include <vector>

#include <dirent.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace demoprocess {

struct Result {
    int exitCode = -1; // -1: killed, or it did not end in time
    QString errors;
};

// Runs the demo with `arguments` (after --no-window) and waits up to
// `seconds`; a run that takes longer is killed and reported as -1.
// `environment` adds "NAME=value" entries to the test's own environment.
inline Result Run(const std::vector<QByteArray>& arguments, int seconds = 60,
                  const std::vector<QByteArray>& environment = {}) {
    QTemporaryFile errors;
    if (!errors.open()) {
        return {};
    }
    std::vector<QByteArray> argv{velorin::testenv::demoExecutable().toLocal8Bit(), "--no-window"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    for (QByteArray& a : argv) {
        pointers.push_back(a.data());
    }
    pointers.push_back(nullptr);
    std::vector<QByteArray> variables(environment);
    for (char** entry = environ; *entry; ++entry) {
        variables.emplace_back(*entry);
    }
    std::vector<char*> variablePointers;
    for (QByteArray& v : variables) {
        variablePointers.push_back(v.data());
    }
    variablePointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errors.handle(), 2);
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), variablePointers.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return {};
    }
    Result result;
    int status = 0;
    const timespec pause{0, 20 * 1000 * 1000};
    for (int waited = 0;; ++waited) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        if (waited >= seconds * 50) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        nanosleep(&pause, nullptr);
    }
    QFile read(errors.fileName());
    if (read.open(QIODevice::ReadOnly)) {
        result.errors = QString::fromUtf8(read.readAll());
    }
    return result;
}

// The names in a folder as bytes, sorted (QDir passes over names that are
// not UTF-8).
inline std::vector<QByteArray> RawEntries(const QByteArray& folder) {
    std::vector<QByteArray> names;
    if (DIR* dir = opendir(folder.constData())) {
        while (const dirent* entry = readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace demoprocess
