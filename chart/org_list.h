#pragma once

#include <QString>

#include <utility>
#include <vector>

class QCollator;

namespace velorin {

class TOrgBase;

// Two code-keyed lists of boxes: ordinary boxes in the main list, side boxes
// in the side list. Keys are the box codes at the time of adding; lookups and
// sorting compare them without regard to letter case in the user's locale
// collation. The lists refer to boxes and own none of them, except that
// FreeAll frees the main boxes and their side children.
class TOrgList {
public:
    using Entry = std::pair<QString, TOrgBase*>;

    TOrgList() = default;
    TOrgList(const TOrgList&) = delete;
    TOrgList& operator=(const TOrgList&) = delete;

    void Add(TOrgBase* box);
    // The first main entry with an equal key, else the first side entry, else null.
    TOrgBase* FindBox(const QString& code) const;

    int MainCount() const { return static_cast<int>(main_.size()); }
    QString MainKey(int index) const { return main_.at(static_cast<size_t>(index)).first; }
    TOrgBase* MainItem(int index) const { return main_.at(static_cast<size_t>(index)).second; }
    int SideCount() const { return static_cast<int>(side_.size()); }
    TOrgBase* SideItem(int index) const { return side_.at(static_cast<size_t>(index)).second; }

    // Sorts each list by key; entries with equal keys keep no particular order.
    void Sort();
    // Empties both lists; no box is freed.
    void Clear();
    // Frees every main box after freeing the side boxes in its Children, then
    // empties the main list. The side list is left alone.
    void FreeAll();

    const std::vector<Entry>& MainList() const { return main_; }
    const std::vector<Entry>& SideList() const { return side_; }

private:
    std::vector<Entry> main_;
    std::vector<Entry> side_;
};

// Case-insensitive comparison of codes in the user's locale collation: <0, 0, >0.
int CompareCodes(const QString& a, const QString& b);
// The collator behind CompareCodes.
const QCollator& CodeCollator();

} // namespace velorin
