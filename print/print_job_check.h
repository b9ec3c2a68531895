#pragma once

#include <QString>

namespace velorin {

// What the print server says about a queue and about the job a print run
// sent to it. The platform's print engine hands a job to the server and
// passes on nothing the server answers, so a refused or failed job would
// look like a printed one; this asks the server itself.
//
// Use: Refusal() before the job starts, Begin() right before it is sent,
// Failure() once it has been sent. Each gives an empty text when all is
// well, otherwise the server's reason. Main thread only, like all printing.
class PrintJobCheck {
public:
    explicit PrintJobCheck(QString queue);

    // Why the queue takes no job now (it is not accepting jobs, or the
    // server does not know it); empty when it takes jobs.
    QString Refusal() const;
    // Notes the jobs the queue holds before ours, so that ours can be told apart.
    void Begin();
    // Why the job titled `title` that was just sent did not go through: the
    // server refused it, or it was aborted or cancelled. A job still
    // waiting or printing after a short while counts as gone through.
    QString Failure(const QString& title) const;

private:
    QString queue_;
    int lastJobBefore_ = 0;
};

} // namespace velorin
