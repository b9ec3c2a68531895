#include <velorin/print/print_job_check.h>

#include <QDeadlineTimer>
#include <QStringList>
#include <QThread>

#include <cups/cups.h>

#include <memory>
#include <utility>

namespace velorin {

namespace {

// How long a job that is still waiting or printing is watched for a failure.
constexpr int kJobWatchMs = 3000;
constexpr int kJobPollMs = 100;

struct IppDelete {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using IppPtr = std::unique_ptr<ipp_t, IppDelete>;

QString LastError() {
    return QString::fromUtf8(cupsLastErrorString());
}

bool Failed(const IppPtr& response) {
    return !response || ippGetStatusCode(response.get()) > IPP_STATUS_OK_CONFLICTING;
}

// Every value of a text or keyword attribute, joined; empty when it is missing.
QString TextOf(const IppPtr& response, const char* name) {
    ipp_attribute_t* attribute = ippFindAttribute(response.get(), name, IPP_TAG_ZERO);
    QStringList parts;
    for (int i = 0; attribute && i < ippGetCount(attribute); ++i) {
        if (const char* text = ippGetString(attribute, i, nullptr)) {
            parts << QString::fromUtf8(text);
        }
    }
    parts.removeAll(QStringLiteral("none"));
    return parts.join(QStringLiteral(", "));
}

// Asks the server for some attributes of the object at `resource` (a
// printer's or a job's path), named in the request by `uriName`.
IppPtr Ask(ipp_op_t operation, const char* uriName, const QByteArray& resource,
           std::initializer_list<const char*> attributes) {
    ipp_t* request = ippNewRequest(operation);
    char uri[HTTP_MAX_URI];
    httpAssembleURI(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                    resource.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, uriName, nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(attributes.size()), nullptr, attributes.begin());
    return IppPtr(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/")); // frees the request
}

// The newest of this user's jobs on the queue after `after` whose title is
// `title` (any title when empty): its id and state; id 0 when there is none.
std::pair<int, ipp_jstate_t> NewestJob(const QString& queue, int after, const QString& title) {
    cups_job_t* jobs = nullptr;
    const int count =
        cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toUtf8().constData(), 1, CUPS_WHICHJOBS_ALL);
    std::pair<int, ipp_jstate_t> newest{0, IPP_JSTATE_PENDING};
    for (int i = 0; i < count; ++i) {
        const cups_job_t& job = jobs[i];
        const bool titled = title.isEmpty() || (job.title && QString::fromUtf8(job.title) == title);
        if (job.id > after && job.id > newest.first && titled) {
            newest = {job.id, job.state};
        }
    }
    cupsFreeJobs(count, jobs);
    return newest;
}

} // namespace

PrintJobCheck::PrintJobCheck(QString queue) : queue_(std::move(queue)) {}

QString PrintJobCheck::Refusal() const {
    const IppPtr printer =
        Ask(IPP_OP_GET_PRINTER_ATTRIBUTES, "printer-uri", "/printers/" + queue_.toUtf8(),
            {"printer-is-accepting-jobs", "printer-state-message", "printer-state-reasons"});
    if (Failed(printer)) {
        return QStringLiteral("the print server gives no answer about the printer \"%1\": %2")
            .arg(queue_, LastError());
    }
    ipp_attribute_t* accepting =
        ippFindAttribute(printer.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    if (accepting && !ippGetBoolean(accepting, 0)) {
        const QString why = TextOf(printer, "printer-state-message");
        return QStringLiteral("the printer \"%1\" is not accepting jobs%2")
            .arg(queue_, why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why));
    }
    return {};
}

void PrintJobCheck::Begin() {
    lastJobBefore_ = NewestJob(queue_, 0, QString()).first;
}

QString PrintJobCheck::Failure(const QString& title) const {
    // The engine's last request to the server was the job itself.
    if (cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
        return QStringLiteral("the print server refused the job for \"%1\": %2")
            .arg(queue_, LastError());
    }
    // A job can fail moments after the server took it (a filter or the
    // device gives up): watch it for a short while.
    const QDeadlineTimer deadline(kJobWatchMs);
    for (;;) {
        const auto [id, state] = NewestJob(queue_, lastJobBefore_, title);
        if (id == 0) {
            return {}; // the server keeps no record of finished jobs
        }
        if (state == IPP_JSTATE_ABORTED || state == IPP_JSTATE_CANCELED) {
            const IppPtr job =
                Ask(IPP_OP_GET_JOB_ATTRIBUTES, "job-uri", "/jobs/" + QByteArray::number(id),
                    {"job-printer-state-message", "job-state-reasons"});
            QString why = TextOf(job, "job-printer-state-message");
            if (why.isEmpty()) {
                why = TextOf(job, "job-state-reasons");
            }
            return QStringLiteral("the print job %1 on \"%2\" was %3%4")
                .arg(id)
                .arg(queue_,
                     state == IPP_JSTATE_ABORTED ? QStringLiteral("aborted")
                                                 : QStringLiteral("cancelled"),
                     why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why));
        }
        if ((state != IPP_JSTATE_PENDING && state != IPP_JSTATE_PROCESSING) ||
            deadline.hasExpired()) {
            return {};
        }
        QThread::msleep(kJobPollMs);
    }
}

} // namespace velorin
