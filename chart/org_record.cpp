#include <velorin/chart/org_record.h>

#include <QLocale>

#include <bit>
#include <cmath>
#include <cstdint>

namespace velorin {

namespace {

// The locale's decimal separator; digits and the minus sign stay ASCII, as
// the level keys have always been written.
QString DecimalSeparator() {
    return QLocale().decimalPoint();
}

QString BlanksToZeros(QString text) {
    return text.replace(QLatin1Char(' '), QLatin1Char('0'));
}

QString FormatLevel(double level) {
    const QString separator = DecimalSeparator();
    // Each unit's keys are made from its level, and a chart has a few levels
    // that its units mostly come in order of; formatting one anew costs
    // thousands of instructions. The last level each thread formatted is
    // kept, with the separator it was written with.
    struct Formatted {
        std::uint64_t bits = 0;
        QString separator;
        QString text;
    };
    thread_local Formatted last;
    const auto bits = std::bit_cast<std::uint64_t>(level);
    if (!last.text.isEmpty() && last.bits == bits && last.separator == separator) {
        return last.text;
    }
    QString text = QString::asprintf("%10.1f", level);
    if (separator != QLatin1String(".")) {
        text.replace(QLatin1Char('.'), separator);
    }
    last = Formatted{bits, separator, text};
    return text;
}

} // namespace

QString LevelKey(double level) {
    return BlanksToZeros(FormatLevel(level));
}

QString ByLevelKey(double level, const QString& code) {
    return BlanksToZeros(FormatLevel(level) + QLatin1Char(';') + code);
}

QString CodeKeyText(const QString& code) {
    return BlanksToZeros(code);
}

bool ParseLevelKey(const QString& key, double& level) {
    QString text = key;
    const QString separator = DecimalSeparator();
    if (separator != QLatin1String(".")) {
        text.replace(separator, QLatin1String("."));
    }
    // The padding zeros stand before the sign of a negative level.
    bool negative = false;
    const qsizetype minus = text.indexOf(QLatin1Char('-'));
    if (minus >= 0) {
        for (qsizetype i = 0; i < minus; ++i) {
            if (text.at(i) != QLatin1Char('0')) {
                return false;
            }
        }
        text = text.mid(minus + 1);
        negative = true;
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(value)) {
        return false;
    }
    level = negative ? -value : value;
    return true;
}

QString TrimCode(const QString& code) {
    qsizetype begin = 0;
    qsizetype end = code.size();
    while (begin < end && code.at(begin).unicode() <= 0x20) {
        ++begin;
    }
    while (end > begin && code.at(end - 1).unicode() <= 0x20) {
        --end;
    }
    return code.mid(begin, end - begin);
}

} // namespace velorin
