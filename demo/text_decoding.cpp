/*
 * Turns the bytes of a text file into a QString, or throws a DataError that says where the first
 * unusable character lies. DecodeText() settles the encoding, hands the bytes to the decoder for
 * it and refuses NUL characters in the result. The decoders find the offset of the first bad byte
 * or character, PlaceOfByte() or PlaceInText() turns that offset into line and column, and Fail()
 * throws. No character is replaced or dropped silently.
 */
#include "demo/text_decoding.h"

#include "demo/data_error.h"

#include <cerrno>
#include <iconv.h>

namespace velorin {

namespace {

// Where a problem lies in the text: line and column from 1.
struct TextPlace {
    qsizetype line = 1;
    qsizetype column = 1;
};

// The character count of valid text, counting a surrogate pair once.
qsizetype Characters(const QString& text) {
    // Only low surrogates are left out, so a pair counts once through its high half.
    qsizetype count = 0;
    for (const QChar c : text) {
        if (!c.isLowSurrogate()) {
            ++count;
        }
    }
    return count;
}

// Offset of the first byte that does not begin a valid UTF-8 sequence
// (overlong forms, surrogates and values past U+10FFFF are invalid), or -1.
qsizetype FirstInvalidUtf8(const QByteArray& bytes) {
    // Takes the length of a sequence from its first byte, then checks the bytes that follow. A
    // fault anywhere in a sequence returns the offset of its first byte, not of the byte that
    // broke it.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        // The range allowed for the second byte. Some first bytes narrow it: after ED it ends at
        // 9F, so ED A0 80, which would be the surrogate U+D800, is refused. E0 and F0 raise the
        // lower end against overlong forms, and F4 lowers the upper end to stop at U+10FFFF.
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0) {
                low = 0xA0;
            } else if (c == 0xED) {
                high = 0x9F;
            }
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0) {
                low = 0x90;
            } else if (c == 0xF4) {
                high = 0x8F;
            }
        } else {
            // A continuation byte without a first byte, C0 or C1 (which could only begin overlong
            // forms), or F5 and above.
            return i;
        }
        // The text ends inside the sequence; checked before the loop so that it does not read past
        // the end.
        if (i + length > n) {
            return i;
        }
        for (int k = 1; k < length; ++k) {
            const unsigned char t = p[i + k];
            const unsigned char lo = k == 1 ? low : 0x80;
            const unsigned char hi = k == 1 ? high : 0xBF;
            if (t < lo || t > hi) {
                return i;
            }
        }
        i += length;
    }
    return -1;
}

// Converts CP949 bytes to UTF-8 with the system's converter. On bytes that
// are not CP949, returns false with `badOffset` set to the first of them.
bool Cp949ToUtf8(const QByteArray& bytes, QByteArray* out, qsizetype* badOffset) {
    iconv_t converter = iconv_open("UTF-8", "CP949");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        throw DataError(QStringLiteral("This system cannot convert CP949 text."));
    }
    // Two bytes of CP949 become at most three of UTF-8, so half as much again is enough as a rule;
    // 10 bytes get a buffer of 31.
    out->resize(bytes.size() * 3 / 2 + 16);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = static_cast<size_t>(bytes.size());
    char* outStart = out->data();
    char* outPtr = outStart;
    size_t outLeft = static_cast<size_t>(out->size());
    bool ok = true;
    while (inLeft > 0) {
        // iconv moves `in` and `outPtr` forward and counts both lefts down, so each further turn
        // goes on where the last one stopped. Only -1 is a failure; other results are counts.
        if (iconv(converter, &in, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1)) {
            continue;
        }
        if (errno == E2BIG) {
            // Resizing may move the buffer, so the write position is kept as an offset and the
            // pointers are made again from it.
            const qsizetype used = outPtr - outStart;
            out->resize(out->size() * 2);
            outStart = out->data();
            outPtr = outStart + used;
            outLeft = static_cast<size_t>(out->size() - used);
            continue;
        }
        ok = false; // EILSEQ, or EINVAL: a sequence cut off at the end
        *badOffset = in - bytes.constData();
        break;
    }
    iconv_close(converter);
    out->resize(outPtr - outStart);
    return ok;
}

// The line and column of byte `offset` in 8-bit encoded `bytes`; `decode`
// turns the valid bytes before it on its line into text.
template <typename Decode>
TextPlace PlaceOfByte(const QByteArray& bytes, qsizetype offset, Decode decode) {
    TextPlace place;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < offset; ++i) {
        if (bytes[i] == '\n') {
            ++place.line;
            lineStart = i + 1;
        }
    }
    place.column = Characters(decode(bytes.mid(lineStart, offset - lineStart))) + 1;
    return place;
}

// The same for text already decoded. `index` may be the size of the text, which gives the place
// just after its last character.
TextPlace PlaceInText(const QString& text, qsizetype index) {
    TextPlace place;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < index; ++i) {
        if (text[i] == QLatin1Char('\n')) {
            ++place.line;
            lineStart = i + 1;
        }
    }
    place.column = Characters(text.mid(lineStart, index - lineStart)) + 1;
    return place;
}

[[noreturn]] void Fail(const QString& file, TextPlace place, const QString& what) {
    throw DataError(QStringLiteral("%1 line %2, column %3: %4")
                        .arg(file)
                        .arg(place.line)
                        .arg(place.column)
                        .arg(what));
}

QString HexByte(char byte) {
    // The cast keeps a byte of 80 or more from turning negative where char is signed; a small byte
    // is padded, so 10 becomes 0x0A.
    return QStringLiteral("0x") +
           QString::number(static_cast<unsigned char>(byte), 16).toUpper().rightJustified(2, u'0');
}

// NUL characters do not occur in text: a file that holds them is something
// else (or UTF-16 without its byte-order mark).
void RefuseNul(const QString& text, const QString& file) {
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0) {
        Fail(file, PlaceInText(text, nul),
             QStringLiteral("a NUL character: the file is not text (UTF-16 text needs a "
                            "byte-order mark)"));
    }
}

QString DecodeUtf8(const QByteArray& bytes, const QString& file) {
    const qsizetype bad = FirstInvalidUtf8(bytes);
    if (bad >= 0) {
        Fail(file,
             PlaceOfByte(bytes, bad,
                         [](const QByteArray& valid) { return QString::fromUtf8(valid); }),
             QStringLiteral("byte %1 is not valid UTF-8 text").arg(HexByte(bytes[bad])));
    }
    return QString::fromUtf8(bytes);
}

QString DecodeCp949(const QByteArray& bytes, const QString& file, const QString& hint = QString()) {
    QByteArray utf8;
    qsizetype bad = 0;
    if (!Cp949ToUtf8(bytes, &utf8, &bad)) {
        // Runs the converter again over the part of the line before the bad byte. That part is
        // valid, so its result and offset are not looked at.
        const auto decodeValid = [](const QByteArray& valid) {
            QByteArray text;
            qsizetype unused = 0;
            Cp949ToUtf8(valid, &text, &unused);
            return QString::fromUtf8(text);
        };
        Fail(file, PlaceOfByte(bytes, bad, decodeValid),
             QStringLiteral("byte %1 is not valid CP949 text%2").arg(HexByte(bytes[bad]), hint));
    }
    return QString::fromUtf8(utf8);
}

// UTF-16 after its byte-order mark; lone surrogates are refused.
QString DecodeUtf16(const QByteArray& bytes, bool bigEndian, const QString& file) {
    if (bytes.size() % 2 != 0) {
        // Decodes the whole characters first, so that an unpaired surrogate earlier in the file is
        // reported before the odd byte at its end.
        QString partial = DecodeUtf16(bytes.left(bytes.size() - 1), bigEndian, file);
        Fail(file, PlaceInText(partial, partial.size()),
             QStringLiteral("the file ends in half a UTF-16 character"));
    }
    QString text(bytes.size() / 2, Qt::Uninitialized);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const unsigned char a = p[2 * i];
        const unsigned char b = p[2 * i + 1];
        // The bytes 00 41 read big-endian and 41 00 read little-endian both give U+0041.
        text[i] = QChar(static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a)));
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool paired =
            c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if (paired) {
            // Steps over the low half, which would otherwise be taken for an unpaired one on the
            // next turn.
            ++i;
        } else if (c.isSurrogate()) {
            Fail(file, PlaceInText(text, i),
                 QStringLiteral("an unpaired UTF-16 surrogate (0x%1)")
                     .arg(c.unicode(), 4, 16, QLatin1Char('0')));
        }
    }
    return text;
}

} // namespace

std::optional<TextEncoding> TextEncodingFromName(const QString& name) {
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("utf-8") || n == QLatin1String("utf8")) {
        return TextEncoding::Utf8;
    }
    if (n == QLatin1String("utf-16") || n == QLatin1String("utf16")) {
        return TextEncoding::Utf16;
    }
    if (n == QLatin1String("cp949") || n == QLatin1String("uhc") || n == QLatin1String("ms949") ||
        n == QLatin1String("euc-kr") || n == QLatin1String("euckr")) {
        return TextEncoding::Cp949;
    }
    return std::nullopt;
}

QString TextEncodingName(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Utf16:
        return QStringLiteral("UTF-16");
    case TextEncoding::Cp949:
        return QStringLiteral("CP949");
    case TextEncoding::Utf8:
    case TextEncoding::Detect:
        break;
    }
    // Detect has no name of its own and shows as UTF-8.
    return QStringLiteral("UTF-8");
}

DecodedText DecodeText(const QByteArray& bytes, TextEncoding encoding, const QString& file) {
    const bool utf8Bom = bytes.startsWith("\xEF\xBB\xBF");
    const bool littleBom = bytes.startsWith("\xFF\xFE");
    const bool bigBom = bytes.startsWith("\xFE\xFF");

    DecodedText decoded;
    if (encoding == TextEncoding::Detect) {
        if (littleBom || bigBom) {
            encoding = TextEncoding::Utf16;
        } else if (utf8Bom || FirstInvalidUtf8(bytes) < 0) {
            // With a UTF-8 mark the bytes are not checked here: a bad byte after the mark is then
            // reported as bad UTF-8 and does not make the file CP949.
            encoding = TextEncoding::Utf8;
        } else {
            // The bytes C7 D1 come here: C7 calls for a second byte from 80 to BF, and D1 is not
            // one.
            encoding = TextEncoding::Cp949;
            decoded.guessed = true;
        }
    }
    decoded.encoding = encoding;
    switch (encoding) {
    case TextEncoding::Utf16:
        if (!littleBom && !bigBom) {
            throw DataError(QStringLiteral("%1 line 1, column 1: UTF-16 text must begin with a "
                                           "byte-order mark, and this file has none")
                                .arg(file));
        }
        // The decoder gets the bytes after the mark, so columns on the first line do not count it.
        decoded.text = DecodeUtf16(bytes.mid(2), bigBom, file);
        break;
    case TextEncoding::Cp949:
        decoded.text =
            DecodeCp949(bytes, file,
                        decoded.guessed ? QStringLiteral(" (the file is not UTF-8 either; name its "
                                                         "encoding with --encoding)")
                                        : QString());
        break;
    case TextEncoding::Utf8:
    // Detect has been replaced by a real encoding above; its label only completes the switch.
    case TextEncoding::Detect:
        decoded.text = DecodeUtf8(utf8Bom ? bytes.mid(3) : bytes, file);
        break;
    }
    RefuseNul(decoded.text, file);
    return decoded;
}

} // namespace velorin
