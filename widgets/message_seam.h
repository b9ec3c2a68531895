#pragma once

#include <QString>

#include <functional>

namespace velorin {

// The one way the component shows a modal message box. Embedding code and
// tests install a handler to answer messages themselves; without one, the
// box is shown modally, except on a display-less platform (offscreen,
// minimal), where the message goes to standard error so nothing blocks.
namespace messages {

enum class Kind {
    About,       // plain message box with an OK button
    Information, // information box with a single Yes button
    Error,       // warning box with an OK button: something could not be done
};

struct Message {
    Kind kind = Kind::Information;
    QString text;
};

using Handler = std::function<void(const Message&)>;

// Installs a handler (an empty one restores the default) and returns the previous one.
Handler SetHandler(Handler handler);

// Shows the message modally and returns when it has been answered.
void Show(Kind kind, const QString& text);

} // namespace messages

} // namespace velorin
