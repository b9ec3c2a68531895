#pragma once

#include <velorin/chart/data_control.h>

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QAbstractItemModel;
class QModelIndex;

namespace velorin {

// Where one field of a unit is found in an item model: a column of the
// unit's row and a data role.
struct ModelField {
    int column = -1; // -1: the model does not hold this field
    int role = Qt::DisplayRole;
};

// The fields of a unit in an item model. Code is needed; the others may be
// left out (column -1). Without a parent column the unit's parent is the
// item its row hangs under (a tree model); without a level column the level
// follows the parent chain (1 for a unit without a parent). A unit shows its
// person when the duty or the person's name is there, else three "NA" lines.
struct ItemModelFields {
    ModelField code{0};
    ModelField parent;
    ModelField name;
    ModelField duty;
    ModelField person; // the person's name
    ModelField type;   // "01": a staff unit
    ModelField level;
};

// A node feed made from any QAbstractItemModel: a flat table with code and
// parent columns, or a tree whose items are units. Reads the model when
// asked (MakeFeed) and tells when the model changed, once per batch of
// changes: a host that rebuilds its chart on Changed() rebuilds once however
// many rows were inserted, removed or edited before the event loop ran again.
//
// The model is not owned; a model that is destroyed reads as empty.
class ItemModelFeed : public QObject {
    Q_OBJECT
public:
    ItemModelFeed(const QAbstractItemModel* model, ItemModelFields fields,
                  QObject* parent = nullptr);

    // The code of the unit at the top; empty: none named (units without a
    // parent stand as roots).
    void SetRootCode(const QString& code) { rootCode_ = code; }

    // Every unit of the model now, with its box description: rows in model
    // order, a tree depth first with each item before the items under it.
    // Children of one parent stand in the chart in the order of their rows;
    // a model sorted by level, then code, gives the order the demo's
    // database loads give.
    std::unique_ptr<TDataControl> MakeFeed() const;

Q_SIGNALS:
    // The model changed; emitted from the event loop, once for every change
    // made since the last emission.
    void Changed();

private:
    void NoteChange();
    void Flush();
    QString Text(const QModelIndex& row, const ModelField& field) const;

    QPointer<const QAbstractItemModel> model_;
    ItemModelFields fields_;
    QString rootCode_;
    bool pending_ = false;
};

} // namespace velorin
