#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace velorin {

// The encodings a text export may come in. CP949 is the Korean code page
// that spreadsheets write; it is a superset of EUC-KR (which lacks thousands
// of syllables, such as 똠), so EUC-KR files read as CP949 too.
enum class TextEncoding { Detect, Utf8, Utf16, Cp949 };

// "utf-8", "utf8", "utf-16", "utf16", "cp949", "uhc", "ms949", "euc-kr",
// without regard to case; nothing for any other name.
std::optional<TextEncoding> TextEncodingFromName(const QString& name);
// The encoding's name as messages show it ("UTF-8", "UTF-16", "CP949").
QString TextEncodingName(TextEncoding encoding);

// A whole text file turned into text.
struct DecodedText {
    QString text;                               // without the byte-order mark
    TextEncoding encoding = TextEncoding::Utf8; // the one that was used
    bool guessed = false;                       // CP949 taken because the bytes are not UTF-8
};

// Decodes `bytes`, the contents of the file `displayName` names in messages.
// With Detect: a byte-order mark decides (UTF-8 or UTF-16); without one, the
// bytes are UTF-8 when they are valid UTF-8, else CP949 when they are valid
// CP949. UTF-16 needs its byte-order mark. Bytes that are not valid in the
// encoding, and NUL characters (a file that is not text), throw DataError
// naming the line and column (both from 1; the column counts characters) of
// the first one.
DecodedText DecodeText(const QByteArray& bytes, TextEncoding encoding, const QString& displayName);

} // namespace velorin
