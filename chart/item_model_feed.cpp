/*
 * Turns the rows of a Qt item model into a node feed and folds bursts of model changes into one
 * signal. MakeFeed reads the model afresh on each call: it flattens the rows into a list, collects
 * codes, parents and levels, fills in levels still unknown, then describes and adds the units in
 * list order. Separately, model signals reach NoteChange, which queues a single Flush that emits
 * Changed.
 */
#include <velorin/chart/item_model_feed.h>

#include <velorin/chart/org_data_info.h>
#include <velorin/chart/parent_levels.h>
#include <velorin/chart/unit_description.h>

#include <QAbstractItemModel>

#include <optional>
#include <utility>
#include <vector>

namespace velorin {

ItemModelFeed::ItemModelFeed(const QAbstractItemModel* model, ItemModelFields fields,
                             QObject* parent)
    : QObject(parent), model_(model), fields_(fields) {
    if (!model) {
        return;
    }
    // Every kind of change to rows or their data; each only marks the feed
    // stale, and one queued call reports them all.
    const auto note = [this] { NoteChange(); };
    connect(model, &QAbstractItemModel::rowsInserted, this, note);
    connect(model, &QAbstractItemModel::rowsRemoved, this, note);
    connect(model, &QAbstractItemModel::rowsMoved, this, note);
    connect(model, &QAbstractItemModel::columnsInserted, this, note);
    connect(model, &QAbstractItemModel::columnsRemoved, this, note);
    connect(model, &QAbstractItemModel::dataChanged, this, note);
    connect(model, &QAbstractItemModel::modelReset, this, note);
    connect(model, &QAbstractItemModel::layoutChanged, this, note);
    // The QPointer is already null when the queued call runs, so a MakeFeed made in response
    // returns a feed with just the root code.
    connect(model, &QObject::destroyed, this, note);
}

void ItemModelFeed::NoteChange() {
    if (pending_) {
        return;
    }
    pending_ = true;
    QMetaObject::invokeMethod(this, &ItemModelFeed::Flush, Qt::QueuedConnection);
}

void ItemModelFeed::Flush() {
    // Cleared before emitting, so that a change made by a connected slot queues another call
    // instead of being swallowed.
    pending_ = false;
    Q_EMIT Changed();
}

QString ItemModelFeed::Text(const QModelIndex& row, const ModelField& field) const {
    if (field.column < 0) {
        return QString();
    }
    const QModelIndex cell = model_->index(row.row(), field.column, row.parent());
    return cell.isValid() ? model_->data(cell, field.role).toString() : QString();
}

std::unique_ptr<TDataControl> ItemModelFeed::MakeFeed() const {
    auto feed = std::make_unique<TDataControl>();
    feed->SetRootCode(rootCode_);
    if (!model_) {
        return feed;
    }

    // Holds plain model indexes, which a change to the model's structure can invalidate, so the
    // model must stay unchanged until MakeFeed returns.
    struct Unit {
        QModelIndex row;
        QString parentCode; // from the tree, where the model has no parent column
        int depth = 0;
    };
    std::vector<Unit> units;
    // Depth first, each item before the items under it, without recursion.
    std::vector<Unit> pending;
    // Rows go onto the stack last to first so that they come off in model order. With rows A and
    // B, and A1 under A, the stack holds B, A; A comes off and A1 goes on, giving A, A1, B.
    for (int r = model_->rowCount() - 1; r >= 0; --r) {
        pending.push_back({model_->index(r, 0), QString(), 0});
    }
    while (!pending.empty()) {
        Unit unit = std::move(pending.back());
        pending.pop_back();
        const QString code = Text(unit.row, fields_.code);
        for (int r = model_->rowCount(unit.row) - 1; r >= 0; --r) {
            pending.push_back({model_->index(r, 0, unit.row), code, unit.depth + 1});
        }
        units.push_back(std::move(unit));
    }

    QStringList codes, parents;
    // An empty entry means the level is not known yet.
    std::vector<std::optional<double>> levels(units.size());
    // The missing parent column decides this, not the model's shape. With such a column, nested
    // rows are still visited but take their parent from the column.
    const bool tree = fields_.parent.column < 0;
    for (size_t i = 0; i < units.size(); ++i) {
        const Unit& unit = units[i];
        codes << Text(unit.row, fields_.code);
        parents << (tree ? unit.parentCode : Text(unit.row, fields_.parent));
        if (fields_.level.column >= 0) {
            bool ok = false;
            const QModelIndex cell =
                model_->index(unit.row.row(), fields_.level.column, unit.row.parent());
            const QVariant value = model_->data(cell, fields_.level.role);
            const double level = value.toDouble(&ok);
            // A cell that does not convert to a number leaves the level empty for the fill below.
            if (ok) {
                levels[i] = level;
            }
        } else if (tree) {
            // Depth counts from 0 and levels from 1, so a top row gets 1 and its children 2.
            levels[i] = unit.depth + 1;
        }
    }
    // Must come before the loop below, which dereferences every level without a check.
    FillLevelsFromParents(levels, codes, parents);

    // One description serves all units, because AddNode stores a copy.
    TOrgBaseDataInfo scratch;
    scratch.ContentInfo().Font.SetColor(clBlack);
    const bool hasPerson = fields_.duty.column >= 0 || fields_.person.column >= 0;
    for (size_t i = 0; i < units.size(); ++i) {
        const QModelIndex& row = units[i].row;
        const auto index = static_cast<qsizetype>(i);
        const QString name = Text(row, fields_.name);
        const QString type = Text(row, fields_.type);
        const UnitPerson person{Text(row, fields_.duty), Text(row, fields_.person)};
        // Either text is enough: a duty with an empty name still passes the person on, while two
        // empty texts pass null.
        const bool shown = hasPerson && (!person.Duty.isEmpty() || !person.Name.isEmpty());
        DescribeUnit(scratch, codes[index], name, type, shown ? &person : nullptr);
        feed->AddNode(codes[index], name, *levels[i], parents[index], type, &scratch);
    }
    return feed;
}

} // namespace velorin
