/*
 * Hands each message to the handler held in one function-local static, or without one to standard
 * error or a modal box. Show reads that static at every call, so a handler change takes effect
 * with the next message.
 */
#include <velorin/widgets/message_seam.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>

#include <cstdio>

namespace velorin {

namespace messages {

namespace {

Handler& CurrentHandler() {
    static Handler handler;
    return handler;
}

bool DisplayLess() {
    const QString platform = QGuiApplication::platformName();
    // The application test matters even with a real display: QMessageBox is a widget and needs a
    // QApplication, not just a QCoreApplication.
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal") ||
           qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr;
}

} // namespace

Handler SetHandler(Handler handler) {
    Handler previous = std::move(CurrentHandler());
    // The move above left the static handler with unspecified content, so this assignment has to
    // follow it.
    CurrentHandler() = std::move(handler);
    return previous;
}

void Show(Kind kind, const QString& text) {
    if (CurrentHandler()) {
        CurrentHandler()(Message{kind, text});
        return;
    }
    if (DisplayLess()) {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
        return;
    }
    if (kind == Kind::About) {
        QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok);
        box.exec();
    } else if (kind == Kind::Error) {
        QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(), text,
                        QMessageBox::Ok);
        box.exec();
    } else {
        QMessageBox box(QMessageBox::Information, QApplication::applicationDisplayName(), text,
                        QMessageBox::Yes);
        box.exec();
    }
}

} // namespace messages

} // namespace velorin
