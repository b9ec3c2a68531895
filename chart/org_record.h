#pragma once

#include <QString>

namespace velorin {

class TOrgBase;
class TOrgBaseDataInfo;

// The working record of one node during a chart build.
struct TMOrgRecord {
    QString Code;
    double Level = 0.0;
    QString Name; // carried, not used for placement
    QString HighCode;
    TOrgBase* Box = nullptr; // the box made for the node; not owned
    int ChildCount = 0;
    bool Placed = false;
    QString TypeCode;
    const TOrgBaseDataInfo* DataInfo = nullptr; // borrowed from the feed
    int Node = -1;                              // the feed's node of the record
};

// Keys of the build's working lists. Each is formatted and then every blank
// in it becomes the digit "0", so that the text order of level keys follows
// the numeric order of non-negative levels.

// "%10.1f" of the level with the locale's decimal separator: 00000001.0.
QString LevelKey(double level);
// "%10.1f;%s" of the level and the code: 00000002.0;A0000.
QString ByLevelKey(double level, const QString& code);
// "%s" of a code: the code with its blanks replaced.
QString CodeKeyText(const QString& code);
// A level key read back as a number. Negative levels come back as such
// ("000000-1.0" is -1). False when the key holds no number (NaN, infinity).
bool ParseLevelKey(const QString& key, double& level);
// A parent code without leading and trailing blanks and control characters.
QString TrimCode(const QString& code);

} // namespace velorin
