/*
 * Files boxes under their codes in a main or a side list, and finds and sorts them through one
 * collator per thread. Lookup scans linearly, so it needs no prior sort.
 */
#include <velorin/chart/org_list.h>

#include <velorin/chart/org_base.h>

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace velorin {

namespace {

const QCollator& Collator() {
    // One collator per thread: the chart runs on the user-interface thread.
    thread_local QCollator collator = [] {
        // The locale is fixed at the thread's first comparison; a later change of the default
        // locale does not reorder anything.
        QCollator c{QLocale()};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

} // namespace

int CompareCodes(const QString& a, const QString& b) {
    return Collator().compare(a, b);
}

const QCollator& CodeCollator() {
    return Collator();
}

void TOrgList::Add(TOrgBase* box) {
    Entry entry{box->DataInfo().GetCode(), box};
    if (box->DataInfo().SideBox()) {
        side_.push_back(std::move(entry));
    } else {
        main_.push_back(std::move(entry));
    }
}

TOrgBase* TOrgList::FindBox(const QString& code) const {
    for (const Entry& e : main_) {
        if (CompareCodes(e.first, code) == 0) {
            return e.second;
        }
    }
    for (const Entry& e : side_) {
        if (CompareCodes(e.first, code) == 0) {
            return e.second;
        }
    }
    return nullptr;
}

void TOrgList::Sort() {
    // Numeric mode stays off, so digits compare one by one: "A10" sorts before "A2".
    const auto less = [](const Entry& a, const Entry& b) {
        return CompareCodes(a.first, b.first) < 0;
    };
    std::sort(main_.begin(), main_.end(), less);
    std::sort(side_.begin(), side_.end(), less);
}

void TOrgList::Clear() {
    main_.clear();
    side_.clear();
}

void TOrgList::FreeAll() {
    for (Entry& e : main_) {
        TOrgBase* box = e.second;
        if (!box) {
            continue;
        }
        // Ordinary children are not deleted through their parent: one also listed here would be
        // freed twice.
        TOrgList& children = box->Children();
        for (Entry& side : children.side_) {
            delete side.second;
        }
        // Emptied before the box goes, so its destructor finds no pointers to freed side boxes.
        children.side_.clear();
        delete box;
    }
    main_.clear();
}

} // namespace velorin
