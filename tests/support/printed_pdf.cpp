/*
 * Fetches the PDF a print job left behind and reads it back through external command-line tools.
 * takeJobPdf asks the queue script for the output folder, polls until the queue is idle and the
 * job's file is there, and moves that file to the artifact folder. The path it returns is what the
 * page count, size, raster and text functions take, each starting its own process through run.
 * Failures come back as empty or invalid values, not as exceptions.
 */
#include "support/printed_pdf.h"

#include "support/testenv.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

namespace velorin {

namespace printed {

namespace {

// The script's output ends up as a path, so surrounding white space is trimmed; an empty string
// stands for a failed script.
QString outputFolder() {
    bool ok = false;
    const QString out =
        run(testenv::sourceDir() + QStringLiteral("/scripts/cups-queue.sh"), {"--out-dir"}, &ok);
    return ok ? out.trimmed() : QString();
}

// A failing lpstat counts as busy, so the caller goes on polling until its deadline.
bool queueIdle() {
    bool ok = false;
    const QString jobs = run(QStringLiteral("lpstat"), {"-o", queueName()}, &ok);
    return ok && jobs.trimmed().isEmpty();
}

QString findJobFile(const QString& folder, const QString& title) {
    // QDir::Time sorts the newest file first, so with several matches the latest one is taken.
    const QStringList files =
        QDir(folder).entryList({title + QStringLiteral("*.pdf")}, QDir::Files, QDir::Time);
    return files.isEmpty() ? QString() : QDir(folder).filePath(files.first());
}

} // namespace

QString queueName() {
    return QStringLiteral("VelorinPDF");
}

QString uniqueTitle(const QString& tag) {
    // The process id keeps test programs running at the same time apart: process 4711 with tag
    // "a3" gives "velorin-test-4711-a3".
    return QStringLiteral("velorin-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(tag);
}

QString takeJobPdf(const QString& title) {
    const QString folder = outputFolder();
    if (folder.isEmpty()) {
        return {};
    }
    // The job leaves the queue only after the PDF printer has written its
    // file; poll that condition (bounded), the job runs in another process.
    QDeadlineTimer deadline(60000);
    QString file;
    while (!deadline.hasExpired()) {
        if (queueIdle()) {
            file = findJobFile(folder, title);
            // An idle queue without the file is not final, since the job may not have been queued
            // yet; the loop goes on.
            if (!file.isEmpty()) {
                break;
            }
        }
        QThread::msleep(50);
    }
    if (file.isEmpty()) {
        return {};
    }
    const QString target = QDir(testenv::artifactDir()).filePath(title + QStringLiteral(".pdf"));
    // QFile::rename does not overwrite, so a file left under the same name has to go first.
    QFile::remove(target);
    if (!QFile::rename(file, target)) {
        return {};
    }
    return target;
}

QString run(const QString& program, const QStringList& arguments, bool* ok,
            const QStringList& unsetEnvironment) {
    QProcess process;
    if (!unsetEnvironment.isEmpty()) {
        // The child gets a copy of this process's environment without the named variables; this
        // process keeps them.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& name : unsetEnvironment) {
            env.remove(name);
        }
        process.setProcessEnvironment(env);
    }
    process.start(program, arguments);
    // False also when the program could not be started. One still running after two minutes is
    // killed when the QProcess is destroyed.
    const bool finished = process.waitForFinished(120000);
    if (ok) {
        *ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }
    // Whatever was printed is returned even on failure, so callers that pass no `ok` have to judge
    // the text itself.
    return QString::fromUtf8(process.readAllStandardOutput());
}

namespace {

QString pdfInfo(const QString& pdf, int page = 0) {
    QStringList args;
    // Page 0 asks about the document as a whole; a page range makes pdfinfo print a size line for
    // each page in it.
    if (page > 0) {
        args << "-f" << QString::number(page) << "-l" << QString::number(page);
    }
    args << pdf;
    return run(QStringLiteral("pdfinfo"), args);
}

} // namespace

int pageCount(const QString& pdf) {
    // The multiline option lets ^ match at every line start, as "Pages:" is not the first line of
    // the output.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(pdfInfo(pdf));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QSizeF pageSizePoints(const QString& pdf, int page) {
    const QRegularExpressionMatch m =
        QRegularExpression(
            QStringLiteral("^Page\\s+%1 size:\\s+([\\d.]+) x ([\\d.]+) pts").arg(page),
            QRegularExpression::MultilineOption)
            .match(pdfInfo(pdf, page));
    // "Page    2 size: 595.32 x 841.92 pts" gives 595.32 x 841.92; without a match the size is
    // invalid.
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

QImage rasterise(const QString& pdf, int page, int dpi) {
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    bool ok = false;
    // With -singlefile the picture is named after the prefix without a page number. It is loaded
    // before the temporary folder goes away on return.
    run(QStringLiteral("pdftoppm"),
        {"-f", QString::number(page), "-l", QString::number(page), "-r", QString::number(dpi),
         "-png", "-singlefile", pdf, prefix},
        &ok);
    return ok ? QImage(prefix + QStringLiteral(".png")) : QImage();
}

QString text(const QString& pdf, int page) {
    return run(QStringLiteral("pdftotext"),
               {"-f", QString::number(page), "-l", QString::number(page), "-layout", pdf, "-"});
}

QRectF onSheet(const QRect& rect, const QPrinter& printer, QSizeF sheetPoints, int dpi) {
    const int res = printer.resolution();
    const QRect paint = printer.pageLayout().paintRectPixels(res);
    const QRect full = printer.pageLayout().fullRectPixels(res);
    // Page pictures start at the printable area; adding its corner gives positions on the paper.
    const QRectF paper = QRectF(rect).translated(paint.topLeft());
    const bool turned =
        (full.width() > full.height()) != (sheetPoints.width() > sheetPoints.height());
    // A point (x, y) moves to (y, full width - x). On paper 7016 wide, a rectangle at (100, 200)
    // of 300 x 50 lands at (200, 6616) as 50 x 300; from 600 to 150 dpi that is (50, 1654), 12.5 x
    // 75.
    const QRectF sheet =
        turned ? QRectF(paper.top(), full.width() - paper.right(), paper.height(), paper.width())
               : paper;
    const double k = double(dpi) / res;
    return QRectF(sheet.left() * k, sheet.top() * k, sheet.width() * k, sheet.height() * k);
}

QRect darkBounds(const QImage& image, int threshold) {
    QRect bounds;
    // One byte per pixel, so a row can be read directly as grey values.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            if (line[x] < threshold) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

} // namespace printed

} // namespace velorin
